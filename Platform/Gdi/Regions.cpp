// Region objects: rectangles, rounded and elliptic regions (rasterised on the pixel grid),
// combining, testing, and filling or framing them on a context.
#include <algorithm>
#include <cmath>

#include "Platform/Gdi/Internal.h"
#include "Platform/System/Error.h"

using namespace vemo::platform::gdi::detail;

namespace {

// Puts regions behind handles in the shared object table and paints them on contexts. Creating
// calls build a Region first and lock the table just to insert it; testing and changing calls work
// on the object under the table lock, mostly through WithRegion. Painting calls go through
// OnRegion, which copies what it needs under that lock and draws after letting it go.
HRGN AddRegion(Region r) {
    auto o = std::make_shared<RegionObject>();
    o->region = std::move(r);
    std::lock_guard<std::mutex> g(TableLock());
    return static_cast<HRGN>(InsertLocked(std::move(o)));
}

// Corners may come in any order: 10, 8, 2, 3 gives {2,3,10,8}.
RECT Ordered(int x1, int y1, int x2, int y2) {
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The pixels whose centres are inside the rounded rectangle (radii rx, ry), row by row.
Region RoundRegion(const RECT& r, double rx, double ry) {
    std::vector<RECT> rows;
    const double w = r.right - r.left, h = r.bottom - r.top;
    // Radii stop at half the size, so opposite corners meet at most in the middle. At exactly
    // half, the shape is a full ellipse.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const double cy = y + 0.5;
        double inset = 0;
        if (ry > 0 && rx > 0) {
            // How far the row's centre lies beyond the centre line of the top or bottom corners.
            // It stays 0 for the straight rows between them, which keep their full width.
            double dy = 0;
            if (cy < r.top + ry) dy = r.top + ry - cy;
            else if (cy > r.bottom - ry) dy = cy - (r.bottom - ry);
            // The ellipse equation solved for x. For a 10 by 10 circle, row 0 has dy = 4.5 and
            // inset 5 - 5 * sqrt(1 - 0.81) = 2.82, rounded to 3, so the row covers x from 3 up to
            // but not including 7. The maximum keeps rounding errors from giving sqrt a negative
            // number.
            if (dy > 0) inset = rx - rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry)));
        }
        const LONG left = r.left + static_cast<LONG>(std::lround(inset));
        const LONG right = r.right - static_cast<LONG>(std::lround(inset));
        if (right > left) rows.push_back(RECT{left, y, right, y + 1});
    }
    // Joins neighbouring rows of equal width into bands, the form the other region operations
    // expect.
    return Region::Union(rows);
}

// Runs fn on the handle's region with the table lock held, so fn must not call anything that takes
// that lock again. The value for a bad handle has fn's own return type, which is why callers
// returning an int cast ERROR.
template <class F>
auto WithRegion(HRGN h, F fn, decltype(fn(std::declval<Region&>())) failed) {
    std::lock_guard<std::mutex> g(TableLock());
    auto o = FindAsLocked<RegionObject>(h, OBJ_REGION);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return fn(o->region);
}

}  // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return AddRegion(Region::Of(Ordered(x1, y1, x2, y2))); }

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    // The given width and height are the corner ellipse's full size, so they are halved into
    // radii.
    return AddRegion(RoundRegion(Ordered(x1, y1, x2, y2), std::abs(w) / 2.0, std::abs(h) / 2.0));
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    const RECT r = Ordered(x1, y1, x2, y2);
    return AddRegion(RoundRegion(r, (r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0));
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    // The object behind the handle is changed in place, so the handle stays valid.
    return WithRegion(h, [&](Region& rg) { rg = Region::Of(Ordered(l, t, r, b)); return TRUE; }, FALSE);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    std::lock_guard<std::mutex> g(TableLock());
    auto d = FindAsLocked<RegionObject>(dst, OBJ_REGION);
    auto ra = FindAsLocked<RegionObject>(a, OBJ_REGION);
    // RGN_COPY does not use b, so its handle may be null or invalid; a stands in to pass the check
    // below.
    auto rb = mode == RGN_COPY ? ra : FindAsLocked<RegionObject>(b, OBJ_REGION);
    if (!d || !ra || !rb) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The result is built in full before it is assigned, so dst may be the same handle as a or b.
    d->region = Region::Combine(ra->region, rb->region, mode);
    return d->region.Kind();
}

int OffsetRgn(HRGN h, int x, int y) {
    return WithRegion(h, [&](Region& r) { r.Offset(x, y); return r.Kind(); }, static_cast<int>(ERROR));
}

BOOL PtInRegion(HRGN h, int x, int y) {
    return WithRegion(h, [&](Region& r) { return r.Contains(x, y) ? TRUE : FALSE; }, FALSE);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
    if (!rc) return FALSE;
    // A reversed rectangle is put in order first, as IntersectRect would take it for empty.
    const RECT o = Ordered(rc->left, rc->top, rc->right, rc->bottom);
    return WithRegion(h, [&](Region& r) { return r.Touches(o) ? TRUE : FALSE; }, FALSE);
}

int GetRgnBox(HRGN h, LPRECT rc) {
    if (!rc) return ERROR;
    // An empty region gives a box of zeros and NULLREGION.
    return WithRegion(h, [&](Region& r) { *rc = r.Box(); return r.Kind(); }, static_cast<int>(ERROR));
}

BOOL EqualRgn(HRGN a, HRGN b) {
    // One lock covers both lookups and the comparison, so neither region can change in between.
    std::lock_guard<std::mutex> g(TableLock());
    auto ra = FindAsLocked<RegionObject>(a, OBJ_REGION);
    auto rb = FindAsLocked<RegionObject>(b, OBJ_REGION);
    if (!ra || !rb) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    return ra->region == rb->region ? TRUE : FALSE;
}

namespace {

// Paints the region (logical coordinates) with fn(canvas, snapshot, region in surface coordinates).
template <class F>
BOOL OnRegion(HDC hdc, HRGN h, HBRUSH hbr, F fn) {
    Snapshot s;
    Region region;
    std::shared_ptr<Brush> brush;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto o = FindAsLocked<RegionObject>(h, OBJ_REGION);
        if (!o || !TakeSnapshotLocked(hdc, &s)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // A copy, so that drawing runs without the table lock and other calls may change or delete
        // the region meanwhile.
        region = o->region;
        // A null brush means the one selected in the context. The shared pointer keeps the brush
        // alive for the drawing after the lock is gone.
        brush = hbr ? BrushArgLocked(hbr) : s.brush;
        if (!brush) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // Moves the copy from logical to surface coordinates; the caller's region stays where it was.
    region.Offset(s.offset.x, s.offset.y);
    Draw(s, [&](Canvas& c) { fn(c, s, region, *brush); });
    return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hbr) {
    // Refused here because OnRegion would take null for the context's own brush.
    if (!hbr) return FALSE;
    return OnRegion(hdc, h, hbr, [](Canvas& c, const Snapshot& s, const Region& r, const Brush& b) {
        // Fills with R2_COPYPEN whatever raster operation the context has set, unlike PaintRgn.
        for (const RECT& rc : r.rects) FillWithBrush(c, rc, b, s.state, s.origin, R2_COPYPEN);
    });
}

BOOL PaintRgn(HDC hdc, HRGN h) {
    return OnRegion(hdc, h, nullptr, [](Canvas& c, const Snapshot& s, const Region& r, const Brush& b) {
        for (const RECT& rc : r.rects) FillWithBrush(c, rc, b, s.state, s.origin, s.state.rop2);
    });
}

BOOL InvertRgn(HDC hdc, HRGN h) {
    return OnRegion(hdc, h, nullptr, [](Canvas& c, const Snapshot&, const Region& r, const Brush&) {
        // The rectangles are disjoint, so no pixel is inverted twice, which would undo it.
        for (const RECT& rc : r.rects) {
            c.Runs(rc, [&](int y, int x0, int x1) {
                uint32_t* row = c.Row(y);
                // R2_NOT depends on the destination alone, so the source is given as 0. The brush
                // OnRegion requires is not used.
                for (int x = x0; x < x1; ++x) row[x] = Rop2(R2_NOT, row[x], 0);
            });
        }
    });
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, int w, int ht) {
    if (!hbr || w < 0 || ht < 0) return FALSE;
    return OnRegion(hdc, h, hbr, [&](Canvas& c, const Snapshot& s, const Region& r, const Brush& b) {
        // The region less itself shifted every way by the frame's size.
        Region inner = r;
        // What survives all four shifts lies at least the frame's size from each edge. For
        // {0,0,10,10} with w = 2 and ht = 1, the shifts leave {2,1,8,9}, so the frame is 2 wide at
        // the sides and 1 high at top and bottom. A size of 0 leaves no frame in that direction.
        for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, ht}, {0, -ht}}) {
            Region shifted = r;
            shifted.Offset(dx, dy);
            inner = Region::Combine(inner, shifted, RGN_AND);
        }
        const Region frame = Region::Combine(r, inner, RGN_DIFF);
        for (const RECT& rc : frame.rects) FillWithBrush(c, rc, b, s.state, s.origin, R2_COPYPEN);
    });
}
