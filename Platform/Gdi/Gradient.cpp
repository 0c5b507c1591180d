// GradientFill of rectangles.
#include <algorithm>

#include "Platform/Gdi/Internal.h"
#include "Platform/System/Error.h"

using namespace vemo::platform::gdi::detail;

namespace {

// The colour at step i of n from a to b (16-bit channels, drawn by their high byte).
uint32_t Between(const TRIVERTEX& a, const TRIVERTEX& b, long long i, long long n) {
    // Signed 64-bit arithmetic lets a channel fall as well as rise. From 0 to 0xFF00, step 1 of 4
    // gives 16320 (0x3FC0), drawn as 0x3F. The divisor is at least 1, so an empty span does not
    // divide by zero.
    auto channel = [&](COLOR16 x, COLOR16 y) {
        const long long v = static_cast<long long>(x) + (static_cast<long long>(y) - x) * i / std::max(n, 1LL);
        return static_cast<uint32_t>(std::clamp(v, 0LL, 0xFFFFLL) >> 8);
    };
    return 0xFF000000u | (channel(a.Red, b.Red) << 16) | (channel(a.Green, b.Green) << 8) | channel(a.Blue, b.Blue);
}

}  // namespace

// Handles the two rectangle modes and refuses others, triangles included. The indices of all
// meshes are checked before anything is drawn, so a bad one leaves the surface untouched.
BOOL GradientFill(HDC hdc, PTRIVERTEX vertices, ULONG count, PVOID mesh, ULONG meshes, ULONG mode) {
    if ((mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) || (!vertices && count) || (!mesh && meshes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < meshes; ++m) {
        if (rects[m].UpperLeft >= count || rects[m].LowerRight >= count) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    Snapshot s;
    if (!TakeSnapshot(hdc, &s)) return FALSE;
    const bool vertical = mode == GRADIENT_FILL_RECT_V;
    Draw(s, [&](Canvas& c) {
        for (ULONG m = 0; m < meshes; ++m) {
            // These are copies, since the swap must not reach the caller's vertices.
            TRIVERTEX a = vertices[rects[m].UpperLeft], b = vertices[rects[m].LowerRight];
            // The colours run from the upper (left) corner to the lower (right) one.
            if (vertical ? a.y > b.y : a.x > b.x) std::swap(a, b);
            RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            const long long steps = vertical ? r.bottom - r.top : r.right - r.left;
            OffsetRect(&r, s.offset.x, s.offset.y);
            // Steps are counted from the rectangle's own edge after the offset, not from the start
            // of a run, so a run that begins further in still gets the colour of its position.
            const LONG sTop = r.top, sLeft = r.left;
            c.Runs(r, [&](int y, int x0, int x1) {
                uint32_t* row = c.Row(y);
                // A vertical gradient has one colour per row; a horizontal one is worked out for
                // each pixel.
                if (vertical) {
                    const uint32_t px = Between(a, b, y - sTop, steps);
                    std::fill(row + x0, row + x1, px);
                } else {
                    for (int x = x0; x < x1; ++x) row[x] = Between(a, b, x - sLeft, steps);
                }
            });
        }
    });
    return TRUE;
}
