// Regions as banded disjoint rectangles: every operation works band by band on sorted spans.
#include "Platform/Gdi/Region.h"

#include <algorithm>

#include "Platform/Gdi/Gdi.h"

namespace vemo::platform::gdi::detail {

namespace {

// Does set arithmetic on regions by sweeping down their horizontal edges. Build cuts the plane
// into bands at each top and bottom, asks a callback for the spans of each band and joins equal
// bands that touch; Union feeds it SpansAt, and Combine feeds it CombineSpans over SpansAt of both
// inputs. Intersecting with a single rectangle takes the shorter way through ClipToRect, which
// must leave the same form. Equality, Kind and the early exit in Contains rely on that form.
struct Span {
    LONG left, right;
    bool operator==(const Span& o) const { return left == o.left && right == o.right; }
};

// The merged spans of the rectangles covering the band starting at y.
std::vector<Span> SpansAt(const std::vector<RECT>& rs, LONG y) {
    std::vector<Span> spans;
    for (const RECT& r : rs) {
        // Top is inside and bottom is not, so a rectangle ending at y and one starting there do
        // not share the row.
        if (r.top <= y && y < r.bottom) spans.push_back(Span{r.left, r.right});
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        // Spans that merely touch are joined too, and the maximum keeps a contained span from
        // shortening the result: {0,5}, {5,9}, {7,8} become {0,9}.
        if (!merged.empty() && s.left <= merged.back().right) merged.back().right = std::max(merged.back().right, s.right);
        else merged.push_back(s);
    }
    return merged;
}

bool Keep(int mode, bool a, bool b) {
    switch (mode) {
        case RGN_AND: return a && b;
        case RGN_OR: return a || b;
        case RGN_XOR: return a != b;
        case RGN_DIFF: return a && !b;
        // Other modes keep the first input.
        default: return a;
    }
}

std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode) {
    // Every edge of both inputs is a cut, so each piece between two cuts lies wholly inside or
    // outside each input and testing its left end is enough. With a {0,10}, b {4,6} and RGN_DIFF,
    // the cuts 0, 4, 6, 10 give {0,4} and {6,10}.
    std::vector<LONG> xs;
    for (const Span& s : a) xs.insert(xs.end(), {s.left, s.right});
    for (const Span& s : b) xs.insert(xs.end(), {s.left, s.right});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> out;
    // The indexes only move forward, which needs both inputs sorted and disjoint, as SpansAt
    // returns them.
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const LONG x0 = xs[i], x1 = xs[i + 1];
        while (ia < a.size() && a[ia].right <= x0) ++ia;
        while (ib < b.size() && b[ib].right <= x0) ++ib;
        const bool inA = ia < a.size() && a[ia].left <= x0;
        const bool inB = ib < b.size() && b[ib].left <= x0;
        if (!Keep(mode, inA, inB)) continue;
        // Kept pieces that touch become one span again. Otherwise RGN_OR of the same two inputs
        // would give three spans in place of {0,10}, and equal sets would have different lists.
        if (!out.empty() && out.back().right == x0) out.back().right = x1;
        else out.push_back(Span{x0, x1});
    }
    return out;
}

// Bands from the edges of both inputs, each band's spans from fn.
template <class F>
Region Build(const std::vector<RECT>& a, const std::vector<RECT>& b, F spansOf) {
    std::vector<LONG> ys;
    for (const auto* rs : {&a, &b}) {
        for (const RECT& r : *rs) ys.insert(ys.end(), {r.top, r.bottom});
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    std::vector<Span> previous;
    LONG previousBottom = 0;
    size_t previousStart = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const LONG y0 = ys[i], y1 = ys[i + 1];
        // No rectangle starts or ends between y0 and y1, so the spans at y0 hold for each row of
        // the band.
        std::vector<Span> spans = spansOf(y0);
        if (spans.empty()) {
            // After a gap the next band must start new rectangles, even with the same spans as
            // before.
            previous.clear();
            continue;
        }
        // Two rectangles {0,0,10,5} and {0,5,10,9} give bands 0 to 5 and 5 to 9, both with the
        // span {0,10}. The second lengthens the first, leaving {0,0,10,9}.
        if (!previous.empty() && previousBottom == y0 && spans == previous) {
            for (size_t k = previousStart; k < out.rects.size(); ++k) out.rects[k].bottom = y1;
        } else {
            previousStart = out.rects.size();
            for (const Span& s : spans) out.rects.push_back(RECT{s.left, y0, s.right, y1});
            previous = std::move(spans);
        }
        previousBottom = y1;
    }
    return out;
}

std::vector<RECT> NonEmpty(const std::vector<RECT>& rs) {
    std::vector<RECT> out;
    for (const RECT& r : rs) {
        // A rectangle of no width but some height would pass the row test of SpansAt and leave an
        // empty span in the result.
        if (r.right > r.left && r.bottom > r.top) out.push_back(r);
    }
    return out;
}

}  // namespace

Region Region::Of(const RECT& r) {
    Region out;
    // An empty or reversed rectangle gives the empty region.
    if (r.right > r.left && r.bottom > r.top) out.rects.push_back(r);
    return out;
}

Region Region::Union(const std::vector<RECT>& rs) {
    const std::vector<RECT> in = NonEmpty(rs);
    // A single rectangle is already in banded form.
    if (in.size() <= 1) {
        Region out;
        out.rects = in;
        return out;
    }
    return Build(in, {}, [&](LONG y) { return SpansAt(in, y); });
}

namespace {

// The banded region cut to one rectangle: each band's rectangles cut across, the bands cut
// down, and bands that now touch with equal spans merged, as Build leaves them.
Region ClipToRect(const Region& a, const RECT& c) {
    Region out;
    if (c.right <= c.left || c.bottom <= c.top) return out;
    size_t previousStart = 0, previousEnd = 0;  // the last band written
    for (size_t i = 0; i < a.rects.size();) {
        // Rectangles with the same top form one band, and i to end is that band.
        size_t end = i;
        while (end < a.rects.size() && a.rects[end].top == a.rects[i].top) ++end;
        const LONG top = std::max(a.rects[i].top, c.top), bottom = std::min(a.rects[i].bottom, c.bottom);
        if (top < bottom) {
            const size_t start = out.rects.size();
            for (size_t k = i; k < end; ++k) {
                const LONG left = std::max(a.rects[k].left, c.left), right = std::min(a.rects[k].right, c.right);
                if (left < right) out.rects.push_back(RECT{left, top, right, bottom});
            }
            const size_t count = out.rects.size() - start;
            bool merged = false;
            // Cutting the sides can make two bands equal that were not. Rows 0 to 5 with {0,10}
            // and rows 5 to 9 with {0,4} and {6,10}, cut to x 0 to 4, both become {0,4}, and the
            // result is the single rectangle {0,0,4,9}.
            if (count > 0 && previousEnd > previousStart && previousEnd == start && count == previousEnd - previousStart &&
                out.rects[previousStart].bottom == top) {
                merged = true;
                for (size_t k = 0; k < count && merged; ++k)
                    merged = out.rects[previousStart + k].left == out.rects[start + k].left &&
                             out.rects[previousStart + k].right == out.rects[start + k].right;
            }
            if (merged) {
                // The band was written first in order to compare it; now it is taken off again and
                // the one above grows down to its bottom.
                out.rects.resize(start);
                for (size_t k = previousStart; k < previousEnd; ++k) out.rects[k].bottom = bottom;
            } else if (count > 0) {
                previousStart = start;
                previousEnd = out.rects.size();
            } else {
                previousStart = previousEnd = 0;
            }
        }
        i = end;
    }
    return out;
}

}  // namespace

Region Region::Combine(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    // The common case of clipping, without the general band sweep.
    if (mode == RGN_AND && b.rects.size() == 1) return ClipToRect(a, b.rects.front());
    // The inputs may change places because intersection is symmetric.
    if (mode == RGN_AND && a.rects.size() == 1) return ClipToRect(b, a.rects.front());
    if (mode == RGN_AND && (a.rects.empty() || b.rects.empty())) return Region{};
    return Build(a.rects, b.rects, [&](LONG y) { return CombineSpans(SpansAt(a.rects, y), SpansAt(b.rects, y), mode); });
}

RECT Region::Box() const {
    if (rects.empty()) return RECT{0, 0, 0, 0};
    // Starts from a real rectangle. All are visited because any band may reach furthest left or
    // right.
    RECT box = rects.front();
    for (const RECT& r : rects) UnionRect(&box, &box, &r);
    return box;
}

int Region::Kind() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

void Region::Offset(int dx, int dy) {
    // Moving all rectangles by the same amount keeps their order and bands, so nothing is rebuilt.
    for (RECT& r : rects) OffsetRect(&r, dx, dy);
}

bool Region::Contains(int x, int y) const {
    const POINT p{x, y};
    for (const RECT& r : rects) {
        // Rectangles are sorted by top, so none after this one can hold y.
        if (r.top > y) break;
        if (PtInRect(&r, p)) return true;
    }
    return false;
}

bool Region::Touches(const RECT& r) const {
    RECT i;
    for (const RECT& c : rects) {
        // Needs a shared pixel: rectangles that meet just along an edge do not intersect.
        if (IntersectRect(&i, &c, &r)) return true;
    }
    return false;
}

bool Region::operator==(const Region& o) const {
    if (rects.size() != o.rects.size()) return false;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!EqualRect(&rects[i], &o.rects[i])) return false;
    }
    return true;
}

}  // namespace vemo::platform::gdi::detail
