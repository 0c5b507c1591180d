#pragma once
// What the Switchboard library exports; everything else in it stays hidden.

#define SWITCHBOARD_API __attribute__((visibility("default")))
