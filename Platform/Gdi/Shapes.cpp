// Pens, brushes and shapes on the pixel grid: lines (one-pixel pens by the integer line rule,
// wider ones through a cairo mask without anti-aliasing), rectangles, ellipses, polygons,
// paths, edges, and the binary raster operations they write with.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Gdi/Internal.h"
#include "Platform/Gdi/Masks.h"
#include "Platform/System/Error.h"

namespace vemo::platform::gdi::detail {

// Turns pen, brush and shape calls into pixel writes on the surface of a device context. Creation
// calls put a Pen or Brush into the shared object table under TableLock. Drawing calls take a
// Snapshot of the context under that lock, release it, shift logical points by the snapshot's
// offset and paint inside Draw, where brush and pen colours meet the old pixels through this
// function or a plain copy. While a path is open, lines, polygons and Rectangle add figures to it
// instead; after EndPath, UsePath consumes them.
uint32_t Rop2(int rop, uint32_t d, uint32_t p) {
    uint32_t r;
    switch (rop) {
        case R2_BLACK: r = 0; break;
        case R2_NOTMERGEPEN: r = ~(d | p); break;
        case R2_MASKNOTPEN: r = d & ~p; break;
        case R2_NOTCOPYPEN: r = ~p; break;
        case R2_MASKPENNOT: r = p & ~d; break;
        case R2_NOT: r = ~d; break;
        case R2_XORPEN: r = d ^ p; break;
        case R2_NOTMASKPEN: r = ~(d & p); break;
        case R2_MASKPEN: r = d & p; break;
        case R2_NOTXORPEN: r = ~(d ^ p); break;
        // Returns at once, so the old pixel keeps its high byte too; the other cases go through
        // the masking at the end.
        case R2_NOP: return d;
        case R2_MERGENOTPEN: r = d | ~p; break;
        case R2_MERGEPENNOT: r = p | ~d; break;
        case R2_MERGEPEN: r = d | p; break;
        case R2_WHITE: r = 0xFFFFFF; break;
        default: r = p; break;
    }
    // The complements also flip the high byte, so it is cut off and set to FF. R2_NOT on
    // 0xFF00FF00 gives 0x00FF00FF before this line and 0xFFFF00FF after it.
    return (r & 0xFFFFFFu) | 0xFF000000u;
}

namespace {

// Tells whether a pixel of the repeating 8 by 8 hatch cell is drawn. Masking with 7 also wraps
// negative coordinates, as -1 & 7 is 7, so the hatch runs on unbroken to the left of and above the
// brush origin.
bool HatchBit(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
        case HS_HORIZONTAL: return y == 7;
        case HS_VERTICAL: return x == 7;
        case HS_FDIAGONAL: return x == y;
        case HS_BDIAGONAL: return x + y == 7;
        case HS_CROSS: return x == 7 || y == 7;
        case HS_DIAGCROSS: return x == y || x + y == 7;
        default: return false;
    }
}

// Remainder that stays in 0 to m - 1 for negative v, where plain % would not: for v = -1 and m =
// 8, % gives -1, adding 8 gives 7. m must be positive.
int Mod(int v, int m) { return ((v % m) + m) % m; }

}  // namespace

// Finds the brush colour at dx, dy, measured from the brush origin. False means that the pixel
// must stay as it is, and then px is not set, so callers have to test the result before they use
// it.
bool BrushPixel(const Brush& b, const DcState& st, int dx, int dy, uint32_t* px) {
    // Checked before the style, because the colour of such a brush lives in the context and not in
    // the brush.
    if (b.dcBrush) {
        *px = Pixel(st.dcBrushColor);
        return true;
    }
    switch (b.style) {
        case BS_SOLID: *px = Pixel(b.color); return true;
        case BS_HATCHED:
            if (HatchBit(b.hatch, dx, dy)) {
                *px = Pixel(b.color);
                return true;
            }
            // Between hatch lines the background mode decides: TRANSPARENT leaves the old pixel,
            // OPAQUE paints the background colour.
            if (st.bkMode != OPAQUE) return false;
            *px = Pixel(st.bkColor);
            return true;
        case BS_PATTERN:
        case BS_DIBPATTERN:
            // Also keeps Mod from dividing by a zero width or height.
            if (b.pattern.empty()) return false;
            *px = b.pattern[static_cast<size_t>(Mod(dy, b.patternHeight)) * b.patternWidth + Mod(dx, b.patternWidth)] |
                  0xFF000000u;
            return true;
        default: return false;
    }
}

// Writes n equal pixels; n of 0 or less writes nothing. The vector stores are unaligned, so a run
// may start at any pixel. With n = 10, two stores cover 8 pixels and the last loop writes the
// other 2.
void FillPixels(uint32_t* row, int n, uint32_t px) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(px));
    for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
    for (; x < n; ++x) row[x] = px;
}

// Copies n pixels and sets alphaBits in each; 0 makes it a plain copy. It runs from low to high
// addresses, so to must not start inside the part of from that is still to be read.
void CopyPixels(uint32_t* to, const uint32_t* from, int n, uint32_t alphaBits) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i bits = _mm_set1_epi32(static_cast<int>(alphaBits));
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(v, bits));
    }
#endif
    for (; x < n; ++x) to[x] = from[x] | alphaBits;
}

// Fills r, in surface coordinates, with a brush at the clipped runs the canvas hands out. origin
// must be in surface coordinates too, since the pattern position is taken as the difference of the
// two.
void FillWithBrush(Canvas& c, const RECT& r, const Brush& b, const DcState& st, POINT origin, int rop2) {
    if (b.style == BS_NULL && !b.dcBrush) return;
    const bool solid = b.dcBrush || b.style == BS_SOLID;
    uint32_t solidPx = 0;
    // A solid colour does not depend on the position, so it is fetched once, at 0, 0.
    if (solid) BrushPixel(b, st, 0, 0, &solidPx);
    c.Runs(r, [&](int y, int x0, int x1) {
        uint32_t* row = c.Row(y);
        // A plain copy need not read the old pixels, so the whole run is written in one go.
        if (solid && rop2 == R2_COPYPEN) {
            FillPixels(row + x0, x1 - x0, solidPx);
            return;
        }
        for (int x = x0; x < x1; ++x) {
            uint32_t px = solidPx;
            // Skipping here is what keeps the old picture in the gaps of a transparent hatch.
            if (!solid && !BrushPixel(b, st, x - origin.x, y - origin.y, &px)) continue;
            row[x] = Rop2(rop2, row[x], px);
        }
    });
}

namespace {

// The box of the points (surface coordinates) widened by pad, cut to what the canvas clips to.
RECT LimitOf(const Canvas& c, const std::vector<POINT>& pts, int pad) {
    RECT box = c.clip->Box();
    if (pts.empty()) return RECT{0, 0, 0, 0};
    LONG l = pts[0].x, t = pts[0].y, r = pts[0].x, b = pts[0].y;
    for (const POINT& p : pts) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    // Right and bottom are exclusive, hence the extra 1: a single point at x = 10 with pad 0 gives
    // 10 to 11, one pixel wide.
    const RECT shape{l - pad, t - pad, r + pad + 1, b + pad + 1};
    RECT out;
    if (!IntersectRect(&out, &box, &shape)) return RECT{0, 0, 0, 0};
    return out;
}

// ---- Pens ----

struct PenDraw {
    // Stays false for a missing or PS_NULL pen; the shape code tests it before it strokes.
    bool visible = false;
    bool cosmetic = true;  // one pixel wide, by the integer line rule
    uint32_t px = 0;
    std::vector<int> dashes;  // on, off, on, off... (empty: solid)
    // Set for a broken pen in OPAQUE mode: the off pixels are then written with gapPx instead of
    // being skipped.
    bool fillGaps = false;
    uint32_t gapPx = 0;
    int rop2 = R2_COPYPEN;
    StrokeStyle stroke;
    // Read by Rectangle, which then keeps the whole frame within the given box.
    bool insideFrame = false;
    // At least 1, also for an invisible pen.
    int width = 1;
};

// Resolves the selected pen together with the context's pen colour, raster operation and
// background into one plain value, so that the stroking code needs neither the Pen nor the state.
PenDraw PenOf(const Snapshot& s) {
    PenDraw d;
    if (!s.pen || s.pen->style == PS_NULL) return d;
    const Pen& p = *s.pen;
    d.visible = true;
    d.px = Pixel(p.dcPen ? s.state.dcPenColor : p.color);
    d.rop2 = s.state.rop2;
    d.width = std::max(1, p.width);
    d.insideFrame = p.style == PS_INSIDEFRAME;
    // The width decides, not the pen type: a geometric pen of width 1 also follows the integer
    // line rule.
    d.cosmetic = d.width <= 1;
    d.stroke.width = d.width;
    const DWORD cap = p.extStyle & PS_ENDCAP_MASK, join = p.extStyle & PS_JOIN_MASK;
    // Caps and joins fall back to round when no other bit is set, as for a pen whose extStyle is
    // 0.
    d.stroke.cap = cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE : cap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND;
    d.stroke.join = join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND;
    // Patterns are set for one-pixel pens; a wider pen leaves dashes empty and is drawn solid.
    if (d.cosmetic) {
        switch (p.style) {
            // Lengths are in pixels: 18 on, 6 off, so pixels 0 to 17 are drawn, 18 to 23 are gap,
            // and 24 starts again.
            case PS_DASH: d.dashes = {18, 6}; break;
            case PS_DOT: d.dashes = {3, 3}; break;
            case PS_DASHDOT: d.dashes = {9, 6, 3, 6}; break;
            case PS_DASHDOTDOT: d.dashes = {9, 3, 3, 3, 3, 3}; break;
            case PS_ALTERNATE: d.dashes = {1, 1}; break;
            default: break;
        }
        d.fillGaps = !d.dashes.empty() && s.state.bkMode == OPAQUE;
        d.gapPx = Pixel(s.state.bkColor);
    }
    return d;
}

// Walks the dash pattern one pixel at a time across the segments of one call.
struct DashWalker {
    // Held by reference, so the PenDraw must outlive the walker.
    const PenDraw& pen;
    size_t index = 0;
    int left = 0;
    explicit DashWalker(const PenDraw& p) : pen(p) { left = p.dashes.empty() ? 0 : p.dashes[0]; }
    // Whether the next pixel is on; advances.
    bool Next() {
        if (pen.dashes.empty()) return true;
        // Even entries are drawn and odd ones are gaps. This holds across the wrap because each
        // pattern in PenOf has an even number of entries; an odd one would swap the two on every
        // round.
        const bool on = index % 2 == 0;
        // With {3, 3}, left counts 3, 2, 1 over three drawn pixels, reaches 0 on the third, and
        // the next call starts the gap.
        if (--left <= 0) {
            index = (index + 1) % pen.dashes.size();
            left = pen.dashes[index];
        }
        return on;
    }
};

// A one-pixel line from a to b without b (surface coordinates).
void CosmeticLine(Canvas& c, POINT a, POINT b, const PenDraw& pen, DashWalker& dash) {
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // One pixel per step of the longer axis, which is what leaves b out. With a equal to b nothing
    // is drawn.
    const int steps = std::max(dx, dy);
    // Integer line: the major axis steps every pixel, the minor one when the error passes half.
    int x = a.x, y = a.y;
    // Starting at half the major length centres the steps. From 0, 0 to 4, 2 err starts at 2 and
    // the pixels are (0,0), (1,0), (2,1), (3,1).
    int err = (dx >= dy ? dx : dy) / 2;
    const bool xMajor = dx >= dy;
    const RECT box = c.clip->Box();
    for (int i = 0; i < steps; ++i) {
        // Advances before the clip test, so clipped pixels use up the pattern too; otherwise the
        // dashes would shift with the clip.
        const bool on = dash.Next();
        // The cheap box test comes first and spares the exact clip test for pixels far outside.
        // The row is touched after both have passed.
        if ((on || pen.fillGaps) && x >= box.left && x < box.right && y >= box.top && y < box.bottom && c.Inside(x, y)) {
            uint32_t& d = c.Row(y)[x];
            d = Rop2(pen.rop2, d, on ? pen.px : pen.gapPx);
        }
        if (xMajor) {
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
}

// Adds the half pixel because pixel n covers n to n + 1 in cairo's coordinates. A stroke 3 wide
// along row 10 then spans 9 to 12, exactly rows 9, 10 and 11.
void PathThroughCentres(cairo_t* cr, const std::vector<POINT>& pts, bool closed) {
    if (pts.empty()) return;
    cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    if (closed) cairo_close_path(cr);
}

// Strokes connected segments (surface coordinates); closed joins the last point to the first.
void StrokePoints(Canvas& c, const std::vector<POINT>& pts, bool closed, const PenDraw& pen) {
    if (!pen.visible || pts.size() < 2) return;
    if (pen.cosmetic) {
        // One walker serves all segments, so the pattern runs on around the corners instead of
        // restarting at each.
        DashWalker dash(pen);
        // Each segment omits its end and the next one draws that pixel as its start, so a joint is
        // written once, which matters for R2_XORPEN. The last point of an open line stays undrawn.
        for (size_t i = 1; i < pts.size(); ++i) CosmeticLine(c, pts[i - 1], pts[i], pen, dash);
        if (closed) CosmeticLine(c, pts.back(), pts.front(), pen, dash);
        return;
    }
    // The stroke reaches beyond its points, so their box is widened by the pen width. All segments
    // share one mask, so where they overlap the raster operation is applied once.
    const Mask m = Rasterize(LimitOf(c, pts, pen.width), [&](cairo_t* cr) { PathThroughCentres(cr, pts, closed); }, false,
                             false, pen.stroke);
    ApplyMask(c, m, [&](int, int, uint32_t& d) { d = Rop2(pen.rop2, d, pen.px); });
}

// Fills all polygons as one shape. They go into a single mask so that the fill rule sees them
// together: under the alternate rule a polygon inside another becomes a hole.
void FillPoints(Canvas& c, const std::vector<std::vector<POINT>>& polys, bool winding, const Snapshot& s) {
    if (!s.brush || (s.brush->style == BS_NULL && !s.brush->dcBrush)) return;
    std::vector<POINT> all;
    for (const auto& p : polys) all.insert(all.end(), p.begin(), p.end());
    const Mask m = Rasterize(LimitOf(c, all, 1),
                             [&](cairo_t* cr) {
                                 for (const auto& p : polys) {
                                     if (p.empty()) continue;
                                     // Corners lie on pixel edges here, not on centres as in
                                     // strokes. An edge pair at 10 and 20 fills columns 10 to 19,
                                     // and the outline covers column 20.
                                     cairo_move_to(cr, p[0].x, p[0].y);
                                     for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
                                     cairo_close_path(cr);
                                 }
                             },
                             true, winding, StrokeStyle{});
    const Brush& b = *s.brush;
    ApplyMask(c, m, [&](int x, int y, uint32_t& d) {
        uint32_t px;
        // Brush positions are relative to the origin. When BrushPixel returns false, px is unset
        // and d must stay untouched.
        if (BrushPixel(b, s.state, x - s.origin.x, y - s.origin.y, &px)) d = Rop2(s.state.rop2, d, px);
    });
}

std::vector<POINT> ToSurface(const POINT* pts, size_t n, POINT offset) {
    std::vector<POINT> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = POINT{pts[i].x + offset.x, pts[i].y + offset.y};
    return out;
}

// Accepts corners in either order: 40, 10, 10, 30 becomes left 10, top 10, right 40, bottom 30.
// The rest of the code relies on left <= right and top <= bottom.
RECT Normalized(int l, int t, int r, int b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return RECT{l, t, r, b};
}

// Adds to the open path of the context (true when a path is being recorded).
bool RecordInPath(HDC hdc, const std::function<void(DeviceContext&)>& add) {
    // add runs with the table lock held, so it must not call anything that takes TableLock again;
    // the mutex is not recursive.
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    // An unknown handle also gives false, so the caller goes on to take its snapshot and fails
    // there.
    if (!dc || !dc->pathOpen) return false;
    add(*dc);
    return true;
}

}  // namespace

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

// ---- Pens and brushes ----

namespace {

// Takes the table lock itself, so callers must not hold it. The object is built beforehand, which
// keeps the locked part to the insertion.
HGDIOBJ Add(std::shared_ptr<Object> o) {
    std::lock_guard<std::mutex> g(TableLock());
    return InsertLocked(std::move(o));
}

}  // namespace

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    const int style = iStyle & PS_STYLE_MASK;
    // PS_USERSTYLE needs a dash array, which this call has no parameter for.
    if (style > PS_ALTERNATE || style == PS_USERSTYLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Pen>();
    p->style = style;
    // Width 0 or less means one pixel, which PenOf then draws by the integer line rule.
    p->width = std::max(1, cWidth);
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(Add(p));
}

// The width is a POINT of which x alone counts.
HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

// Makes a pen from a brush description. The dash count and array are unnamed and unused, so
// PS_USERSTYLE is refused.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD, const DWORD*) {
    if (!lb || (style & PS_STYLE_MASK) == PS_USERSTYLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Pen>();
    p->type = OBJ_EXTPEN;
    // A null brush makes the pen invisible whatever style was asked for.
    p->style = lb->lbStyle == BS_NULL ? PS_NULL : static_cast<int>(style & PS_STYLE_MASK);
    // Kept whole, since PenOf reads the cap and join bits from it.
    p->extStyle = style;
    // Cosmetic pens are one pixel wide whatever the argument. The upper limit is applied before
    // the cast, so 0xFFFFFFFF becomes 32767 and not a negative width.
    p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? std::max<int>(1, static_cast<int>(std::min<DWORD>(width, 32767))) : 1;
    p->color = lb->lbColor & 0xFFFFFF;
    return static_cast<HPEN>(Add(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<Brush>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Add(b));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
    // The six hatch styles are consecutive, so a range check is enough.
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->hatch = iHatch;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Add(b));
}

// Takes a private copy of the bitmap's pixels, so later drawing into the bitmap does not change
// the brush.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
    std::shared_ptr<Surface> surface;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto bm = FindAsLocked<Bitmap>(hbm, OBJ_BITMAP);
        if (!bm) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // The shared pointer keeps the surface alive after the lock is released, even if the
        // bitmap is deleted meanwhile.
        surface = bm->surface;
    }
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    {
        // The inner scope ends the surface access before Add takes the table lock.
        SurfaceAccess access(*surface);
        b->patternWidth = surface->Width();
        b->patternHeight = surface->Height();
        // Rows are packed without padding, because BrushPixel finds a pixel as y * patternWidth +
        // x. The cast makes the product a size_t and not an int.
        b->pattern.resize(static_cast<size_t>(b->patternWidth) * b->patternHeight);
        for (int y = 0; y < b->patternHeight; ++y)
            std::memcpy(b->pattern.data() + static_cast<size_t>(y) * b->patternWidth, surface->Row(y),
                        static_cast<size_t>(b->patternWidth) * 4);
    }
    // A bitmap without pixels gives no brush.
    if (b->pattern.empty()) return nullptr;
    return static_cast<HBRUSH>(Add(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (lb->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(lb->lbColor);
        case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
        // lbHatch has two meanings: the hatch style for BS_HATCHED and the bitmap handle for
        // BS_PATTERN.
        case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

DWORD GetSysColor(int nIndex) {
    // The classic default scheme.
    static const COLORREF kColors[] = {
        RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
        RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
        RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
        RGB(240, 240, 240)};
    // The position in the table is the COLOR_ constant, for example COLOR_BTNFACE, 15, is RGB(240,
    // 240, 240), so entries must not be moved. An index outside 0 to 30 gives 0, which looks the
    // same as black.
    if (nIndex < 0 || nIndex >= static_cast<int>(sizeof kColors / sizeof kColors[0])) return 0;
    return kColors[nIndex];
}

// ---- Rectangles filled by brushes ----

namespace {

// Runs fn on the canvas with the rectangle (logical) in surface coordinates.
template <class F>
BOOL DrawRect(HDC hdc, const RECT* lprc, HBRUSH hbr, F fn) {
    if (!lprc) return FALSE;
    Snapshot s;
    std::shared_ptr<Brush> brush;
    {
        std::lock_guard<std::mutex> g(TableLock());
        if (!TakeSnapshotLocked(hdc, &s)) return FALSE;
        // A null hbr is let through and reaches fn as a null brush, which InvertRect and
        // DrawFocusRect rely on. FillRect and FrameRect refuse it beforehand because they
        // dereference the brush.
        if (hbr) {
            // The shared pointer keeps the brush alive while fn draws, after the lock is gone.
            brush = BrushArgLocked(hbr);
            if (!brush) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
        }
    }
    RECT r = *lprc;
    OffsetRect(&r, s.offset.x, s.offset.y);
    Draw(s, [&](Canvas& c) { fn(c, s, r, brush.get()); });
    return TRUE;
}

}  // namespace

// Writes with R2_COPYPEN, so the raster operation set in the context has no effect here; the brush
// origin and background still count.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!hbr) return 0;
    return DrawRect(hDC, lprc, hbr, [](Canvas& c, const Snapshot& s, const RECT& r, Brush* b) {
        FillWithBrush(c, r, *b, s.state, s.origin, R2_COPYPEN);
    });
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!hbr) return 0;
    return DrawRect(hDC, lprc, hbr, [](Canvas& c, const Snapshot& s, const RECT& r, Brush* b) {
        if (IsRectEmpty(&r)) return;
        // The frame lies inside the rectangle: for 10 to 20 both ways it takes rows 10 and 19,
        // then columns 10 and 19 on rows 11 to 18. The side strips leave out the corners the rows
        // already cover.
        const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                              {r.left, r.bottom - 1, r.right, r.bottom},
                              {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                              {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
        for (const RECT& side : sides) FillWithBrush(c, side, *b, s.state, s.origin, R2_COPYPEN);
    });
}

// Complements the colour bits, so a second call on the same rectangle restores the picture. R2_NOT
// ignores the pen operand, hence the 0.
BOOL InvertRect(HDC hDC, const RECT* lprc) {
    return DrawRect(hDC, lprc, nullptr, [](Canvas& c, const Snapshot&, const RECT& r, Brush*) {
        c.Runs(r, [&](int y, int x0, int x1) {
            uint32_t* row = c.Row(y);
            for (int x = x0; x < x1; ++x) row[x] = Rop2(R2_NOT, row[x], 0);
        });
    });
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    return DrawRect(hDC, lprc, nullptr, [](Canvas& c, const Snapshot&, const RECT& r, Brush*) {
        if (IsRectEmpty(&r)) return;
        // Every other pixel of the one-pixel frame, inverted (drawing it twice removes it).
        auto dot = [&](int x, int y) {
            // Parity counts from the rectangle's own corner, so the same rectangle meets the same
            // pixels wherever it is drawn.
            if (((x - r.left) + (y - r.top)) % 2 == 0 && c.Inside(x, y)) c.Row(y)[x] = Rop2(R2_NOT, c.Row(y)[x], 0);
        };
        for (int x = r.left; x < r.right; ++x) {
            dot(x, r.top);
            // In a rectangle one pixel high both edges are the same row; inverting it twice would
            // make the frame vanish. The column loop has the same check for one pixel of width.
            if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
        }
        // Starts below the top row and stops above the bottom one, since the corners are done and
        // a second inversion would undo them.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            dot(r.left, y);
            if (r.right - 1 > r.left) dot(r.right - 1, y);
        }
    });
}

// Draws up to two one-pixel rings from the outside in, shrinking a copy of the rectangle after
// each, then fills what is left if BF_MIDDLE is set. A failed fill does not stop the rest; it
// shows in the result.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
    if (!qrc) return FALSE;
    RECT r = *qrc;
    const bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
    struct Ring {
        UINT raised, sunken;
        int tlRaised, brRaised, tlSunken, brSunken;
    };
    const Ring rings[] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    bool ok = true;
    for (const Ring& ring : rings) {
        const bool raised = edge & ring.raised, sunken = edge & ring.sunken;
        // A ring that was not asked for takes no space, so the next one is drawn at the edge.
        if (!raised && !sunken) continue;
        int tl = raised ? ring.tlRaised : ring.tlSunken;
        int br = raised ? ring.brRaised : ring.brSunken;
        // Mono wins over flat, and either one drops the light and dark sides in favour of a single
        // colour.
        if (mono) tl = br = COLOR_WINDOWFRAME;
        else if (flat) tl = br = (&ring == &rings[0]) ? COLOR_BTNSHADOW : COLOR_BTNFACE;
        HBRUSH tlb = GetSysColorBrush(tl), brb = GetSysColorBrush(br);
        const RECT sides[] = {{r.left, r.top, r.right, r.top + 1}, {r.left, r.top, r.left + 1, r.bottom}};
        if (flags & BF_TOP) ok &= FillRect(hdc, &sides[0], tlb) != 0;
        if (flags & BF_LEFT) ok &= FillRect(hdc, &sides[1], tlb) != 0;
        const RECT far[] = {{r.left, r.bottom - 1, r.right, r.bottom}, {r.right - 1, r.top, r.right, r.bottom}};
        // Painted after top and left, so the bottom and right strips own the top-right and
        // bottom-left corner pixels.
        if (flags & BF_BOTTOM) ok &= FillRect(hdc, &far[0], brb) != 0;
        if (flags & BF_RIGHT) ok &= FillRect(hdc, &far[1], brb) != 0;
        // Sides that were not drawn do not move. With BF_RECT and both rings, a 40 by 30 rectangle
        // leaves 36 by 26.
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if ((flags & BF_MIDDLE) && !IsRectEmpty(&r))
        ok &= FillRect(hdc, &r, GetSysColorBrush(mono ? COLOR_WINDOW : COLOR_BTNFACE)) != 0;
    // The caller's rectangle changes on this request alone; it then holds the area inside the
    // edges.
    if (flags & BF_ADJUST) *qrc = r;
    return ok ? TRUE : FALSE;
}

// ---- Lines ----

BOOL LineTo(HDC hdc, int x, int y) {
    if (RecordInPath(hdc, [&](DeviceContext& dc) {
            // The first line of an empty path opens a figure at the current position; later ones
            // extend the last figure.
            if (dc.path.empty()) dc.path.push_back(PathFigure{{dc.state.position}, false});
            dc.path.back().points.push_back(POINT{x, y});
            dc.state.position = POINT{x, y};
        }))
        return TRUE;
    Snapshot s;
    {
        std::lock_guard<std::mutex> g(TableLock());
        if (!TakeSnapshotLocked(hdc, &s)) return FALSE;
        // Moves the live context's position in the same locked step as the snapshot. The snapshot
        // still holds the old position, which is where the line starts.
        s.dc->state.position = POINT{x, y};
    }
    const POINT from = s.state.position;
    const std::vector<POINT> pts = ToSurface(std::vector<POINT>{from, POINT{x, y}}.data(), 2, s.offset);
    Draw(s, [&](Canvas& c) { StrokePoints(c, pts, false, PenOf(s)); });
    return TRUE;
}

namespace {

// Shared by Polyline and PolylineTo. With fromCurrent the line starts at the current position and
// moves it to the last point; without it apt[0] is the start and the position stays.
BOOL PolylineImpl(HDC hdc, const POINT* apt, size_t n, bool fromCurrent) {
    if (!apt || n == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (RecordInPath(hdc, [&](DeviceContext& dc) {
            // Polyline opens a figure of its own, while PolylineTo extends the last one if there
            // is any.
            if (!fromCurrent || dc.path.empty()) dc.path.push_back(PathFigure{{fromCurrent ? dc.state.position : apt[0]}, false});
            // Without fromCurrent the figure was opened with apt[0], so adding starts at 1 to
            // avoid a double point.
            for (size_t i = fromCurrent ? 0 : 1; i < n; ++i) dc.path.back().points.push_back(apt[i]);
            if (fromCurrent) dc.state.position = apt[n - 1];
        }))
        return TRUE;
    Snapshot s;
    {
        std::lock_guard<std::mutex> g(TableLock());
        if (!TakeSnapshotLocked(hdc, &s)) return FALSE;
        if (fromCurrent) s.dc->state.position = apt[n - 1];
    }
    std::vector<POINT> logical;
    if (fromCurrent) logical.push_back(s.state.position);
    for (size_t i = 0; i < n; ++i) logical.push_back(apt[i]);
    const std::vector<POINT> pts = ToSurface(logical.data(), logical.size(), s.offset);
    Draw(s, [&](Canvas& c) { StrokePoints(c, pts, false, PenOf(s)); });
    return TRUE;
}

}  // namespace

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    // Also stops negative counts before the cast to size_t would make them huge.
    if (cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PolylineImpl(hdc, apt, static_cast<size_t>(cpt), false);
}

// One point is enough here, because the current position is the other end; zero is refused in
// PolylineImpl.
BOOL PolylineTo(HDC hdc, const POINT* apt, DWORD cpt) { return PolylineImpl(hdc, apt, cpt, true); }

// ---- Filled shapes ----

BOOL PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz) {
    if (!apt || !asz || csz <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::vector<POINT>> polys;
    size_t k = 0;
    for (int i = 0; i < csz; ++i) {
        // Counts are checked while the points are copied, before anything is recorded or drawn, so
        // a bad one leaves no partial shape.
        if (asz[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // apt holds the polygons back to back: counts of 3 and 4 take points 0 to 2 and 3 to 6.
        polys.emplace_back(apt + k, apt + k + asz[i]);
        k += static_cast<size_t>(asz[i]);
    }
    if (RecordInPath(hdc, [&](DeviceContext& dc) {
            for (auto& p : polys) dc.path.push_back(PathFigure{p, true});
        }))
        return TRUE;
    Snapshot s;
    if (!TakeSnapshot(hdc, &s)) return FALSE;
    for (auto& p : polys) p = ToSurface(p.data(), p.size(), s.offset);
    Draw(s, [&](Canvas& c) {
        // All fills come before the first outline, so no fill can cover a border.
        FillPoints(c, polys, s.state.polyFill == WINDING, s);
        const PenDraw pen = PenOf(s);
        for (const auto& p : polys) StrokePoints(c, p, true, pen);
    });
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    if (cpt < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const INT n = cpt;
    return PolyPolygon(hdc, apt, &n, 1);
}

// Works out the frame and the interior as exact rectangles rather than through a mask. The two do
// not overlap, so each pixel meets the raster operation once.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    const RECT lr = Normalized(left, top, right, bottom);
    if (RecordInPath(hdc, [&](DeviceContext& dc) {
            dc.path.push_back(PathFigure{{{lr.left, lr.top}, {lr.right, lr.top}, {lr.right, lr.bottom}, {lr.left, lr.bottom}}, true});
        }))
        return TRUE;
    Snapshot s;
    if (!TakeSnapshot(hdc, &s)) return FALSE;
    RECT r = lr;
    OffsetRect(&r, s.offset.x, s.offset.y);
    Draw(s, [&](Canvas& c) {
        const PenDraw pen = PenOf(s);
        if (!pen.visible) {
            // Without a pen the fill stops one pixel short of the right and bottom edges.
            if (s.brush) FillWithBrush(c, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, *s.brush, s.state, s.origin, s.state.rop2);
            return;
        }
        const int w = pen.width;
        RECT outer, inner;
        // The frame stays within r: at width 3 a box from 10 to 50 has its interior from 13 to 47.
        if (pen.insideFrame || w == 1) {
            outer = r;
            inner = RECT{r.left + w, r.top + w, r.right - w, r.bottom - w};
        } else {
            // The frame is centred on the edge pixels. At width 3, lo and hi are 1, so a box from
            // 10 to 50 gives outer 9 to 51 and inner 12 to 48: columns 9 to 11 and 48 to 50. For
            // even widths the extra pixel goes right and down.
            const int lo = (w - 1) / 2, hi = w / 2;
            outer = RECT{r.left - lo, r.top - lo, r.right + hi, r.bottom + hi};
            inner = RECT{r.left + hi + 1, r.top + hi + 1, r.right - 1 - lo, r.bottom - 1 - lo};
        }
        if (s.brush && !IsRectEmpty(&inner)) FillWithBrush(c, inner, *s.brush, s.state, s.origin, s.state.rop2);
        if (IsRectEmpty(&outer)) return;
        if (pen.cosmetic && !pen.dashes.empty()) {
            // Right and bottom are exclusive, so the dashed outline runs through the last pixels
            // inside them, at right - 1 and bottom - 1.
            const std::vector<POINT> frame{{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
            StrokePoints(c, frame, true, pen);
            return;
        }
        // The frame: outer less inner, as four strips.
        Region frame = Region::Combine(Region::Of(outer), Region::Of(inner), RGN_DIFF);
        for (const RECT& strip : frame.rects) {
            c.Runs(strip, [&](int y, int x0, int x1) {
                uint32_t* row = c.Row(y);
                for (int x = x0; x < x1; ++x) row[x] = Rop2(pen.rop2, row[x], pen.px);
            });
        }
    });
    return TRUE;
}

namespace {

// An ellipse or rounded rectangle inside r (surface coordinates): corner radii rx, ry. Shapes
// of a size drawn before take their kept masks when the clip does not cut them.
void RoundShape(Canvas& c, const Snapshot& s, const RECT& r, double rx, double ry) {
    if (IsRectEmpty(&r)) return;
    const PenDraw pen = PenOf(s);
    const std::vector<POINT> corners{{r.left, r.top}, {r.right, r.bottom}};
    const RECT limit = LimitOf(c, corners, pen.width + 1);
    if (limit.right <= limit.left || limit.bottom <= limit.top) return;
    // Half the pen width, by which the stroke's centre line moves inwards so that its outer edge
    // lies on r.
    const double inset = pen.visible ? pen.width / 2.0 : 0;
    // A shape inside the clip's box is rasterised whole either way; one the clip cuts is
    // rasterised within the clip, which can set other pixels along the cut.
    RECT inside;
    const RECT clipBox = c.clip->Box();
    const bool whole = IntersectRect(&inside, &r, &clipBox) && EqualRect(&inside, &r);
    // The width is zeroed for a shape the clip cuts, so that neither lookup below uses a kept mask
    // for it.
    const int w = whole ? r.right - r.left : 0, h = r.bottom - r.top;
    const POINT corner{r.left, r.top};
    if (s.brush && (s.brush->style != BS_NULL || s.brush->dcBrush)) {
        const Brush& b = *s.brush;
        auto brushAt = [&](int x, int y, uint32_t& d) {
            uint32_t px;
            if (BrushPixel(b, s.state, x - s.origin.x, y - s.origin.y, &px)) d = Rop2(s.state.rop2, d, px);
        };
        // The fill takes the full shape without inset; the pen is drawn over its rim afterwards.
        // The mask holds no position, so corner places it.
        if (const auto kept = RoundMask(w, h, rx, ry, nullptr, 0)) {
            uint32_t solid = 0;
            // BrushPixel is evaluated last, for a solid brush in copy mode, so solid is set
            // whenever plain is true.
            const bool plain = (b.dcBrush || b.style == BS_SOLID) && s.state.rop2 == R2_COPYPEN &&
                               BrushPixel(b, s.state, 0, 0, &solid);
            ForRuns(c, *kept, corner, [&](int y, int x0, int x1) {
                uint32_t* row = c.Row(y);
                if (plain) FillPixels(row + x0, x1 - x0, solid);
                else
                    for (int x = x0; x < x1; ++x) brushAt(x, y, row[x]);
            });
        } else {
            // Limited to the clipped box, so a large shape with a small visible part costs only
            // that part.
            const Mask m = Rasterize(limit, [&](cairo_t* cr) { RoundedPath(cr, r.left, r.top, r.right, r.bottom, rx, ry); },
                                     true, true, StrokeStyle{});
            ApplyMask(c, m, brushAt);
        }
    }
    if (!pen.visible) return;
    StrokeStyle st = pen.stroke;
    st.width = pen.width;
    if (const auto kept = RoundMask(w, h, rx, ry, &st, inset)) {
        ForRuns(c, *kept, corner, [&](int y, int x0, int x1) {
            uint32_t* row = c.Row(y);
            if (pen.rop2 == R2_COPYPEN) FillPixels(row + x0, x1 - x0, pen.px);
            else
                for (int x = x0; x < x1; ++x) row[x] = Rop2(pen.rop2, row[x], pen.px);
        });
        return;
    }
    const Mask m = Rasterize(limit,
                             [&](cairo_t* cr) {
                                 // The radii shrink with the box to keep the corners parallel to
                                 // the outer shape. They stop at 0: a radius of 1 under a pen 3
                                 // wide would become -0.5.
                                 RoundedPath(cr, r.left + inset, r.top + inset, r.right - inset, r.bottom - inset,
                                             std::max(0.0, rx - inset), std::max(0.0, ry - inset));
                             },
                             false, true, st);
    ApplyMask(c, m, [&](int, int, uint32_t& d) { d = Rop2(pen.rop2, d, pen.px); });
}

BOOL DrawRound(HDC hdc, int left, int top, int right, int bottom, double rx, double ry, bool ellipse) {
    const RECT lr = Normalized(left, top, right, bottom);
    Snapshot s;
    if (!TakeSnapshot(hdc, &s)) return FALSE;
    RECT r = lr;
    OffsetRect(&r, s.offset.x, s.offset.y);
    // An ellipse is a rounded box whose radii are half its sides, so 60 by 40 gives 30 and 20; the
    // radii passed in are replaced.
    if (ellipse) {
        rx = (r.right - r.left) / 2.0;
        ry = (r.bottom - r.top) / 2.0;
    }
    Draw(s, [&](Canvas& c) { RoundShape(c, s, r, rx, ry); });
    return TRUE;
}

}  // namespace

// width and height are the full size of the corner ellipse, so 12 means a radius of 6. Their sign
// does not matter.
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    return DrawRound(hdc, left, top, right, bottom, std::abs(width) / 2.0, std::abs(height) / 2.0, false);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return DrawRound(hdc, left, top, right, bottom, 0, 0, true);
}

// ---- Paths ----

BOOL BeginPath(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Starting again throws away a path that is still open or was finished but not used.
    dc->pathOpen = true;
    dc->pathReady = false;
    dc->path.clear();
    return TRUE;
}

// Closes recording, so later drawing calls paint again, and marks the path ready for UsePath.
BOOL EndPath(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    if (!dc || !dc->pathOpen) {
        // Tells a bad handle from a good context that has no open path.
        SetLastError(dc ? ERROR_CAN_NOT_COMPLETE : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dc->pathOpen = false;
    dc->pathReady = true;
    return TRUE;
}

// Drops the path whether it is still recording or already finished; with no path at all it still
// succeeds.
BOOL AbortPath(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    if (!dc) return FALSE;
    dc->pathOpen = dc->pathReady = false;
    dc->path.clear();
    return TRUE;
}

// Marks the last figure, so that a stroke joins its last point to its first. It adds no point
// itself.
BOOL CloseFigure(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    if (!dc || !dc->pathOpen || dc->path.empty()) return FALSE;
    dc->path.back().closed = true;
    return TRUE;
}

namespace {

// Takes the finished path out of the context and fills it, strokes it, or both. It needs EndPath
// first, as pathReady is set there.
BOOL UsePath(HDC hdc, bool fill, bool stroke) {
    Snapshot s;
    std::vector<PathFigure> path;
    {
        std::lock_guard<std::mutex> g(TableLock());
        if (!TakeSnapshotLocked(hdc, &s)) return FALSE;
        if (!s.dc->pathReady) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return FALSE;
        }
        // The swap leaves the context with an empty path and happens under the lock, so a path is
        // used once; a second call fails until a new path has been recorded.
        path.swap(s.dc->path);
        s.dc->pathReady = false;
    }
    // Figures were recorded in logical coordinates, so the offset at this moment decides where
    // they land, not the one in force while recording.
    for (PathFigure& f : path) f.points = ToSurface(f.points.data(), f.points.size(), s.offset);
    Draw(s, [&](Canvas& c) {
        if (fill) {
            std::vector<std::vector<POINT>> polys;
            for (const PathFigure& f : path) polys.push_back(f.points);
            // All figures are filled in one go, so overlapping ones are combined by the polygon
            // fill mode.
            FillPoints(c, polys, s.state.polyFill == WINDING, s);
        }
        if (stroke) {
            const PenDraw pen = PenOf(s);
            // Filling treats each figure as closed, and the outline follows it. StrokePath alone
            // leaves a figure open unless it was marked closed.
            for (const PathFigure& f : path) StrokePoints(c, f.points, f.closed || fill, pen);
        }
    });
    return TRUE;
}

}  // namespace

BOOL FillPath(HDC hdc) { return UsePath(hdc, true, false); }
BOOL StrokePath(HDC hdc) { return UsePath(hdc, false, true); }
BOOL StrokeAndFillPath(HDC hdc) { return UsePath(hdc, true, true); }
