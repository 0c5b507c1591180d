#pragma once
// Shapes rasterised by cairo without anti-aliasing into masks of the pixels they set, and the
// masks of rounded rectangles and ellipses kept for the next shape of the same size.
//
// A kept mask is the one a fresh rasterisation gives: it is made unclipped at the shape's own
// place and written through the canvas's clip, so clipping and position change no pixel. The
// kept masks are bounded in number and in size (larger shapes are rasterised each time, cut
// to the clip).

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Gdi/Internal.h"

namespace vemo::platform::gdi::detail {

struct Mask {
    RECT box{};
    int stride = 0;
    std::vector<uint8_t> alpha;
    bool At(int x, int y) const {
        return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
               alpha[static_cast<size_t>(y - box.top) * stride + (x - box.left)] >= 128;
    }
};

struct StrokeStyle {
    double width = 1;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
};

// build adds the path in surface coordinates; fill or stroke it into a mask within limit.
Mask Rasterize(const RECT& limit, const std::function<void(cairo_t*)>& build, bool fill, bool winding,
               const StrokeStyle& stroke);

// Writes px (through rop2) or the brush wherever the mask is set.
template <class F>
void ApplyMask(Canvas& c, const Mask& m, F pixelAt) {
    c.Runs(m.box, [&](int y, int x0, int x1) {
        uint32_t* row = c.Row(y);
        const uint8_t* a = m.alpha.data() + static_cast<size_t>(y - m.box.top) * m.stride;
        for (int x = x0; x < x1; ++x) {
            if (a[x - m.box.left] >= 128) pixelAt(x, y, row[x]);
        }
    });
}

// The set pixels of a mask as runs of rows, relative to the shape's top left corner.
struct MaskRuns {
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
};

// The path of a rounded rectangle (l, t) - (r, b) with corner radii rx, ry.
void RoundedPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry);

// The kept mask of a rounded rectangle w x h with radii rx, ry: its inside (stroke null) or
// its outline inset by inset and drawn with the stroke. Null for shapes too large to keep.
std::shared_ptr<const MaskRuns> RoundMask(int w, int h, double rx, double ry, const StrokeStyle* stroke, double inset);

// Calls f(y, x0, x1) for each part of the runs, placed with the shape's corner at `at`, that
// the canvas's clip lets through (surface coordinates).
template <class F>
void ForRuns(const Canvas& c, const MaskRuns& m, POINT at, F f) {
    for (const MaskRuns::Run& run : m.runs) {
        const RECT r{at.x + run.x0, at.y + run.y, at.x + run.x1, at.y + run.y + 1};
        c.Runs(r, f);
    }
}

// Forgets the kept masks (tests compare fresh and kept masks).
void ForgetRoundMasks();

}  // namespace vemo::platform::gdi::detail
