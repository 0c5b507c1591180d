#pragma once
// Symbols the Toolbox library exports (everything else in it stays hidden).

#define TOOLBOX_API __attribute__((visibility("default")))
