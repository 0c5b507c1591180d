#pragma once
// Where a popup menu is tracked: a point on a monitor keeps its x; a point off every monitor
// (a context menu asked for by keyboard at a point scrolled away, a monitor unplugged) has
// its x clamped into the work area of the monitor nearest to it.

#include <vector>

#include "Platform/Base/Geometry.h"

namespace citeforge {

struct SMonitorArea {
    RECT monitor;
    RECT work;
};

// Over the given monitors (none: x unchanged). The nearest monitor is the one with the
// smallest distance from the point to its rectangle, the first of equals.
int ClampMenuX(int x, int y, const std::vector<SMonitorArea>& monitors);

// Over this machine's monitors.
int ClampMenuX(int x, int y);

}  // namespace citeforge
