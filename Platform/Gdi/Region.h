#pragma once
// A region: a set of pixels kept as disjoint rectangles in bands (rows of equal top and
// bottom, sorted by top then left, neighbours merged), so equal sets have equal lists.

#include <vector>

#include "Platform/Base/Geometry.h"

namespace vemo::platform::gdi::detail {

struct Region {
    std::vector<RECT> rects;

    static Region Of(const RECT& r);
    // The union of any rectangles (they may overlap; empty ones are left out).
    static Region Union(const std::vector<RECT>& rs);
    // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF; RGN_COPY gives a.
    static Region Combine(const Region& a, const Region& b, int mode);

    bool Empty() const { return rects.empty(); }
    RECT Box() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    bool Touches(const RECT& r) const;
    bool operator==(const Region& o) const;
};

}  // namespace vemo::platform::gdi::detail
