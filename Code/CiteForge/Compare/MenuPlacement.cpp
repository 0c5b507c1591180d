// Where a popup menu is tracked.

#include "Code/CiteForge/Compare/MenuPlacement.h"

#include <cstdint>

#include "Platform/Window/Window.h"

namespace citeforge {
namespace {

// Right and bottom edges are exclusive: for a monitor spanning 0 to 1920, x 1919 is on it and x
// 1920 is not.
bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Distance along one axis to the half-open range [low, high), 0 inside it. For 0..1920, x = 1920
// gives 1, because the last column is 1919. One operand is widened first, so the subtraction is
// done in 64 bits.
int64_t Gap(int v, int low, int high) {
    if (v < low) return static_cast<int64_t>(low) - v;
    if (v >= high) return static_cast<int64_t>(v) - (high - 1);
    return 0;
}

int Clamp(int x, const RECT& work) {
    if (x < work.left) return work.left;
    if (x > work.right) return work.right;
    return x;
}

}  // namespace

int ClampMenuX(int x, int y, const std::vector<SMonitorArea>& monitors) {
    const SMonitorArea* nearest = nullptr;
    int64_t best = 0;
    for (const auto& m : monitors) {
        if (Contains(m.monitor, x, y)) return x;
        const int64_t dx = Gap(x, m.monitor.left, m.monitor.right), dy = Gap(y, m.monitor.top, m.monitor.bottom);
        const int64_t d = dx * dx + dy * dy;
        // Squared distances order the monitors as well as real ones do, and the strict comparison
        // keeps the first of equals.
        if (!nearest || d < best) {
            nearest = &m;
            best = d;
        }
    }
    return nearest ? Clamp(x, nearest->work) : x;
}

int ClampMenuX(int x, int y) {
    const POINT pt{x, y};
    // DEFAULTTONULL answers whether the point is on a monitor at all; only a point off all of them
    // goes on to the clamp.
    if (MonitorFromPoint(pt, MONITOR_DEFAULTTONULL)) return x;
    HMONITOR nearest = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    if (!nearest) return x;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(nearest, &info)) return x;
    return Clamp(x, info.rcWork);
}

}  // namespace citeforge
