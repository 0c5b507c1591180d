#pragma once
// Symbols the LinkAide library exports (everything else in it stays hidden).

#define LINKAIDE_API __attribute__((visibility("default")))
