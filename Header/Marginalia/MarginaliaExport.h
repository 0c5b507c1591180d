#pragma once
// What the Marginalia library exports; everything else in it stays hidden.

#define MARGINALIA_API __attribute__((visibility("default")))
