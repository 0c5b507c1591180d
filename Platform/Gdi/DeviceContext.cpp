// Device contexts over surfaces (window backing stores) and memory bitmaps: their state, the
// SaveDC stack, coordinates, clipping and the snapshot every drawing call starts from.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/Gdi/ImageCodec.h"
#include "Platform/Gdi/Internal.h"
#include "Platform/Gdi/Surface.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"

namespace vemo::platform::gdi::detail {

namespace {

// The limit on each side of a surface, shared by the clamp below and the checks in CreateSurface
// and ResizeSurface.
constexpr int kMaxSide = vemo::platform::gdi::kMaxSurfaceSide;

int ClampSide(long v) { return static_cast<int>(std::clamp<long>(v, 0, kMaxSide)); }

// Asked by GetDeviceCaps for the screen size; while null, 1920x1080 is assumed. Set through
// SetScreenSizeSource.
SIZE (*g_screenSize)() = nullptr;

}  // namespace

// Sides out of range are clamped here, not refused. CreateSurface checks them first, so its
// callers get a null surface instead of one of another size.
Surface::Surface(int width, int height)
    : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ClampSide(width), ClampSide(height))) {}

Surface::~Surface() { cairo_surface_destroy(image); }

namespace {

// The 1x1 bitmap of new memory contexts.
HGDIOBJ StockBitmapLocked() {
    // Made on first use and then shared by all memory contexts. The initialiser inserts into the
    // handle table, so the caller must already hold the table lock.
    static HGDIOBJ h = [] {
        auto b = std::make_shared<Bitmap>();
        b->surface = std::make_shared<Surface>(1, 1);
        b->stock = true;
        return InsertLocked(b);
    }();
    return h;
}

// Counts how many current and saved states refer to an object. When a bitmap's count falls to zero
// its owner is cleared, and another memory context may select it. Null and unknown handles are
// ignored.
void HoldLocked(HGDIOBJ h, int delta) {
    if (!h) return;
    auto o = FindLocked(h);
    if (!o) return;
    o->selections += delta;
    if (o->type == OBJ_BITMAP && o->selections <= 0) static_cast<Bitmap&>(*o).owner = nullptr;
}

// Takes or drops the holds of one whole state. Each DcState kept in a context or on its SaveDC
// stack must be matched by one +1 and one -1, or owners and counts go wrong.
void HoldStateLocked(const DcState& s, int delta) {
    for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap}) HoldLocked(h, delta);
}

// Sets handles without holding them; AddContextLocked takes the holds once the state is complete.
void DefaultStateLocked(DcState* s) {
    s->pen = StockLocked(BLACK_PEN);
    s->brush = StockLocked(WHITE_BRUSH);
    s->font = StockLocked(SYSTEM_FONT);
}

// The state must be final before this call, since what it holds now is what FreeContextLocked
// later releases.
HDC AddContextLocked(std::shared_ptr<DeviceContext> dc) {
    HoldStateLocked(dc->state, +1);
    return static_cast<HDC>(InsertLocked(std::move(dc)));
}

// Releases the current state and every level left on the SaveDC stack, so bitmaps selected at an
// unrestored level become free too. The caller keeps its own shared pointer, which keeps dc valid
// past the removal.
void FreeContextLocked(HDC hdc, DeviceContext& dc) {
    HoldStateLocked(dc.state, -1);
    for (const DcState& s : dc.saved) HoldStateLocked(s, -1);
    RemoveLocked(hdc);
}

// Runs fn on the context's state under the table lock; fails with ERROR_INVALID_HANDLE.
template <class F>
auto WithDc(HDC hdc, F fn, decltype(fn(std::declval<DeviceContext&>())) failed) {
    // The lock is held for the whole of fn. fn must therefore use the Locked helpers; calling a
    // public function that takes the table lock again would deadlock on the non-recursive mutex.
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return fn(*dc);
}

POINT LogicalOffset(const DcState& s) {
    // With map mode MM_TEXT there is no scaling, so logical to device is a plain shift. Viewport
    // origin (10,20) and window origin (3,5) give (7,15).
    return POINT{s.viewportOrg.x - s.windowOrg.x, s.viewportOrg.y - s.windowOrg.y};
}

// The region a context may draw on in device coordinates (before its clip region).
Region DeviceArea(DeviceContext& dc) {
    // The visible region of a surface context is in surface coordinates. It is cut to the surface
    // and then shifted by -origin into device coordinates, where the clip region lives.
    Region r = dc.surfaceContext ? dc.visible : Region::Of(RECT{0, 0, dc.target->Width(), dc.target->Height()});
    if (dc.surfaceContext) {
        r = Region::Combine(r, Region::Of(RECT{0, 0, dc.target->Width(), dc.target->Height()}), RGN_AND);
        r.Offset(-dc.origin.x, -dc.origin.y);
    }
    return r;
}

// Puts a new region in place and never edits the old one. Saved states and snapshots may share the
// old pointer, and EffectiveClipLocked notices a change by comparing pointers.
void SetClipLocked(DeviceContext& dc, Region r) { dc.state.clip = std::make_shared<const Region>(std::move(r)); }

// The context's clip region, or all it may draw on when it has none (device coordinates).
Region ClipOrAreaLocked(DeviceContext& dc) { return dc.state.clip ? *dc.state.clip : DeviceArea(dc); }

}  // namespace

// Gives the drawable region in surface coordinates: visible area, surface bounds and clip region
// combined. The caller holds the table lock and this takes the surface lock inside it, so code
// that holds a surface lock must not wait for the table lock.
std::shared_ptr<const Region> EffectiveClipLocked(DeviceContext& dc) {
    SIZE size{0, 0};
    {
        std::lock_guard<std::mutex> sg(dc.target->lock);
        size = SIZE{dc.target->Width(), dc.target->Height()};
    }
    // The size is compared because a surface can be resized while contexts on it exist. dc.visible
    // is not compared, so the cache relies on it staying as it was when the context was made. A
    // bitmap of equal size may reuse the region, which depends on size and not on content.
    if (dc.clipCache && dc.clipCacheFrom == dc.state.clip && dc.clipCacheSize.cx == size.cx &&
        dc.clipCacheSize.cy == size.cy && dc.clipCacheOrigin.x == dc.origin.x && dc.clipCacheOrigin.y == dc.origin.y)
        return dc.clipCache;
    const Region bounds = Region::Of(RECT{0, 0, size.cx, size.cy});
    Region r = dc.surfaceContext ? Region::Combine(dc.visible, bounds, RGN_AND) : bounds;
    if (dc.state.clip) {
        Region c = *dc.state.clip;
        // The clip region is kept in device coordinates and must be moved by the origin before it
        // meets the surface's own.
        c.Offset(dc.origin.x, dc.origin.y);
        r = Region::Combine(r, c, RGN_AND);
    }
    dc.clipCache = std::make_shared<const Region>(std::move(r));
    dc.clipCacheFrom = dc.state.clip;
    dc.clipCacheSize = size;
    dc.clipCacheOrigin = dc.origin;
    return dc.clipCache;
}

// Copies all that a drawing call needs, with shared pointers to surface, clip and tools. Drawing
// can then go on after the table lock is released, even if a handle is deleted meanwhile.
bool TakeSnapshotLocked(HDC hdc, Snapshot* out) {
    auto dc = FindDcLocked(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    out->surface = dc->target;
    out->clip = EffectiveClipLocked(*dc);
    out->state = dc->state;
    const POINT lo = LogicalOffset(dc->state);
    out->origin = dc->origin;
    // The full shift from logical to surface coordinates. A logical offset of (7,15) on a context
    // with origin (100,50) gives (107,65).
    out->offset = POINT{lo.x + dc->origin.x, lo.y + dc->origin.y};
    out->pen = std::static_pointer_cast<Pen>(FindLocked(dc->state.pen));
    out->brush = std::static_pointer_cast<Brush>(FindLocked(dc->state.brush));
    out->font = std::static_pointer_cast<Font>(FindLocked(dc->state.font));
    out->bitmap = std::static_pointer_cast<Bitmap>(FindLocked(dc->state.bitmap));
    // Moved last, as the lines above still read through dc.
    out->dc = std::move(dc);
    return true;
}

bool TakeSnapshot(HDC hdc, Snapshot* out) {
    std::lock_guard<std::mutex> g(TableLock());
    return TakeSnapshotLocked(hdc, out);
}

// Runs fn on a snapshot taken earlier, without holding the table lock. The Canvas holds raw
// pointers into snap and must not be kept after fn returns.
void Draw(const Snapshot& snap, const std::function<void(Canvas&)>& fn) {
    SurfaceAccess access(*snap.surface);
    Canvas c{snap.surface.get(), snap.clip.get(), snap.surface->Width(), snap.surface->Height()};
    fn(c);
}

bool WithTarget(HDC hdc, const std::function<void(cairo_surface_t*)>& fn) {
    // For callers that need no placement; they get the bare surface, without clip or origin
    // applied.
    return WithTargetAt(hdc, [&](cairo_surface_t* s, const TargetPlace&) { fn(s); });
}

bool WithTargetAt(HDC hdc, const std::function<void(cairo_surface_t*, const TargetPlace&)>& fn) {
    // The snapshot takes and releases the table lock before the surface is accessed. With a bad
    // handle fn is not run and the result is false.
    Snapshot snap;
    if (!TakeSnapshot(hdc, &snap)) return false;
    TargetPlace place;
    place.clipped = true;
    place.origin = snap.offset;
    place.clip = snap.clip->rects;
    SurfaceAccess access(*snap.surface);
    fn(snap.surface->image, place);
    // Finishes pending cairo drawing, so that code reading the pixels directly afterwards sees it.
    cairo_surface_flush(snap.surface->image);
    return true;
}

// The caller owns the returned context and must destroy it.
cairo_t* CreateContext(cairo_surface_t* target, const TargetPlace& place) {
    cairo_t* cr = cairo_create(target);
    if (place.clipped) {
        // The rectangles add up to one path, which becomes the clip. If all are empty, the path is
        // empty and cairo clips everything away, as wanted for a fully hidden context.
        for (const RECT& r : place.clip) {
            if (r.right > r.left && r.bottom > r.top) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        cairo_clip(cr);
        // Has to follow the clip: the rectangles are in surface coordinates, while drawing after
        // this line uses logical ones.
        cairo_translate(cr, place.origin.x, place.origin.y);
    }
    return cr;
}

// Takes a point in the coordinates of the clip rectangles, before the translation by origin.
// PtInRect leaves out the right and bottom edges, so neighbouring rectangles don't both claim a
// point.
bool TargetPlace::Contains(int x, int y) const {
    if (!clipped) return true;
    const POINT p{x, y};
    for (const RECT& r : clip) {
        if (PtInRect(&r, p)) return true;
    }
    return false;
}

}  // namespace vemo::platform::gdi::detail

namespace vemo::platform::gdi::detail {

HDC AddPrinterContext(std::shared_ptr<PrinterState> printer) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = std::make_shared<DeviceContext>(OBJ_DC);
    // A 1x1 surface stands in as the target, so code that reads the size or takes a snapshot finds
    // one for printer contexts too.
    dc->target = std::make_shared<Surface>(1, 1);
    DefaultStateLocked(&dc->state);
    dc->printer = std::move(printer);
    return AddContextLocked(std::move(dc));
}

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

// The argument is ignored, since all contexts here share one pixel format. The new context draws
// on the shared 1x1 bitmap until another one is selected.
HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = std::make_shared<DeviceContext>(OBJ_MEMDC);
    const HGDIOBJ stock = StockBitmapLocked();
    dc->target = FindAsLocked<Bitmap>(stock, OBJ_BITMAP)->surface;
    DefaultStateLocked(&dc->state);
    dc->state.bitmap = stock;
    return AddContextLocked(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    std::shared_ptr<PrinterState> printer;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto dc = FindDcLocked(hdc);
        // Contexts made on surfaces are refused here and must go through DeleteSurfaceDC.
        if (!dc || dc->surfaceContext) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        printer = std::move(dc->printer);
        FreeContextLocked(hdc, *dc);
    }
    // The printer state was moved out under the lock and its document is dropped after it, so this
    // work neither blocks the table nor meets a lock already held.
    if (printer) DropPrinterDocument(*printer);
    return TRUE;
}

// Replaces the tool of the object's type and returns the one it displaced. A manual lock is used
// instead of WithDc because the region case has to release it midway.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    std::unique_lock<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    auto o = FindLocked(h);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
        case OBJ_PEN:
        case OBJ_EXTPEN: slot = &dc->state.pen; break;
        case OBJ_BRUSH: slot = &dc->state.brush; break;
        case OBJ_FONT: slot = &dc->state.font; break;
        case OBJ_BITMAP: {
            auto& bm = static_cast<Bitmap&>(*o);
            // Bitmaps go into memory contexts alone, and into one at a time. The stock bitmap
            // never gets an owner, which lets all new contexts share it.
            if (dc->type != OBJ_MEMDC || (bm.owner && bm.owner != hdc)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
            slot = &dc->state.bitmap;
            if (!bm.stock) bm.owner = hdc;
            // The surface changes together with the bitmap, so later drawing goes to the newly
            // selected pixels.
            dc->target = bm.surface;
            break;
        }
        case OBJ_REGION: {
            // SelectClipRgn takes the table lock itself, so this one must be given up first. The
            // value returned is the kind of region, not a handle to a former one.
            g.unlock();
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
        }
        default: SetLastError(ERROR_INVALID_PARAMETER); return HGDI_ERROR;
    }
    const HGDIOBJ previous = *slot;
    // Selecting the object already in place leaves its count as it is.
    if (previous == h) return previous;
    // The new object is held before the slot changes, and the old one is released after. An old
    // bitmap loses its owner here unless a saved state still holds it.
    HoldLocked(h, +1);
    *slot = h;
    HoldLocked(previous, -1);
    if (o->type == OBJ_BITMAP) {
        auto bm = static_cast<Bitmap*>(o.get());
        if (!bm->stock) bm->owner = hdc;
    }
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> HGDIOBJ {
            switch (type) {
                case OBJ_PEN:
                case OBJ_EXTPEN: return dc.state.pen;
                case OBJ_BRUSH: return dc.state.brush;
                case OBJ_FONT: return dc.state.font;
                case OBJ_BITMAP: return dc.state.bitmap;
                default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
            }
        },
        static_cast<HGDIOBJ>(nullptr));
}

int SaveDC(HDC hdc) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            // The saved copy gets holds of its own, so a bitmap selected at this level stays owned
            // by the context while another is in use. The result is the new depth, counted from 1.
            HoldStateLocked(dc.state, +1);
            dc.saved.push_back(dc.state);
            return static_cast<int>(dc.saved.size());
        },
        0);
}

BOOL RestoreDC(HDC hdc, int n) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            const int levels = static_cast<int>(dc.saved.size());
            // Negative numbers count back from the top: with 3 saved levels, -1 is level 3 and -2
            // is level 2. Positive ones name a level directly, and 0 is refused.
            const int level = n < 0 ? levels + 1 + n : n;
            if (n == 0 || level < 1 || level > levels) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // Copied before the stack is cut, which destroys the entry.
            DcState restored = dc.saved[static_cast<size_t>(level - 1)];
            // Levels above the restored one are discarded, so their holds are dropped. Restoring
            // level 1 of 3 releases levels 3 and 2 and leaves the stack empty.
            for (int i = levels - 1; i >= level - 1; --i) {
                if (i > level - 1) HoldStateLocked(dc.saved[static_cast<size_t>(i)], -1);
            }
            dc.saved.resize(static_cast<size_t>(level - 1));
            // The restored state's holds move from the stack to the context.
            HoldStateLocked(dc.state, -1);
            // The target isn't part of the saved state and must be set again from the restored
            // bitmap. Surface and printer contexts keep theirs.
            if (dc.type == OBJ_MEMDC) {
                if (auto bm = FindAsLocked<Bitmap>(restored.bitmap, OBJ_BITMAP)) {
                    dc.target = bm->surface;
                    if (!bm->stock) bm->owner = hdc;
                }
            }
            dc.state = std::move(restored);
            return TRUE;
        },
        FALSE);
}

// ---- Attributes ----

namespace {

// Shared by the setters: stores a value under the lock and returns the previous one, or failed for
// a bad handle. It checks nothing, so range tests belong before the call.
template <class V>
V Swap(HDC hdc, V DcState::*field, V value, V failed) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) {
            V old = dc.state.*field;
            dc.state.*field = value;
            return old;
        },
        failed);
}

// The matching getter; field picks the member of the current state to copy out.
template <class V>
V Read(HDC hdc, V DcState::*field, V failed) {
    return WithDc(hdc, [&](DeviceContext& dc) { return dc.state.*field; }, failed);
}

}  // namespace

// The mask drops the top byte: 0x02112233 is stored as 0x112233. A previous colour set this way
// can't be confused with CLR_INVALID, whose bits are all ones.
COLORREF SetBkColor(HDC hdc, COLORREF c) { return Swap(hdc, &DcState::bkColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return Read(hdc, &DcState::bkColor, CLR_INVALID); }
COLORREF SetTextColor(HDC hdc, COLORREF c) { return Swap(hdc, &DcState::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return Read(hdc, &DcState::textColor, CLR_INVALID); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) { return Swap(hdc, &DcState::dcBrushColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF SetDCPenColor(HDC hdc, COLORREF c) { return Swap(hdc, &DcState::dcPenColor, c & 0xFFFFFF, CLR_INVALID); }

int SetBkMode(HDC hdc, int mode) {
    // Both valid modes are nonzero, which leaves 0 free to signal failure. The other checked
    // setters work the same way.
    if (mode != OPAQUE && mode != TRANSPARENT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Swap(hdc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC hdc) { return Read(hdc, &DcState::bkMode, 0); }

int SetROP2(HDC hdc, int rop2) {
    // The raster operations run without gaps from R2_BLACK (1) to R2_WHITE (16), so a range test
    // is enough.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Swap(hdc, &DcState::rop2, rop2, 0);
}
int GetROP2(HDC hdc) { return Read(hdc, &DcState::rop2, 0); }

int SetPolyFillMode(HDC hdc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Swap(hdc, &DcState::polyFill, mode, 0);
}
int GetPolyFillMode(HDC hdc) { return Read(hdc, &DcState::polyFill, 0); }

int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Swap(hdc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC hdc) { return Read(hdc, &DcState::stretchMode, 0); }

// Flags are stored unchecked. GDI_ERROR marks failure here because 0 is a valid alignment (left,
// top, position not updated).
UINT SetTextAlign(HDC hdc, UINT align) { return Swap(hdc, &DcState::textAlign, align, static_cast<UINT>(GDI_ERROR)); }
UINT GetTextAlign(HDC hdc) { return Read(hdc, &DcState::textAlign, static_cast<UINT>(GDI_ERROR)); }

// ---- Coordinates ----

namespace {

// The shared body of the four origin setters. field selects viewport or window origin, and
// relative adds to the present value instead of replacing it.
BOOL MovePoint(HDC hdc, POINT DcState::*field, int x, int y, bool relative, LPPOINT old) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            POINT& p = dc.state.*field;
            // Written before the change, so the caller receives the former origin. Null is
            // accepted when it isn't wanted.
            if (old) *old = p;
            p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
            return TRUE;
        },
        FALSE);
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return MovePoint(hdc, &DcState::viewportOrg, x, y, false, lppt); }
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return MovePoint(hdc, &DcState::viewportOrg, x, y, true, lppt); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return MovePoint(hdc, &DcState::windowOrg, x, y, false, lppt); }
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return MovePoint(hdc, &DcState::windowOrg, x, y, true, lppt); }

BOOL GetViewportOrgEx(HDC hdc, LPPOINT p) {
    // A null pointer returns FALSE without touching the last error; the handle is not looked at.
    if (!p) return FALSE;
    return WithDc(hdc, [&](DeviceContext& dc) { *p = dc.state.viewportOrg; return TRUE; }, FALSE);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT p) {
    if (!p) return FALSE;
    return WithDc(hdc, [&](DeviceContext& dc) { *p = dc.state.windowOrg; return TRUE; }, FALSE);
}

int SetMapMode(HDC hdc, int mode) {
    return WithDc(
        hdc,
        [&](DeviceContext&) {
            // MM_TEXT is the one mode supported, so it is also the previous mode to report. Others
            // return 0 and change nothing, which lets LogicalOffset do without scaling.
            if (mode != MM_TEXT) SetLastError(ERROR_INVALID_PARAMETER);
            return mode == MM_TEXT ? MM_TEXT : 0;
        },
        0);
}

int GetMapMode(HDC hdc) { return WithDc(hdc, [](DeviceContext&) { return MM_TEXT; }, 0); }

BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            // Null is accepted when there are no points to convert.
            if (!pts && c > 0) return FALSE;
            // Device coordinates are relative to the context, so dc.origin isn't added. With an
            // offset of (7,15), logical (1,1) becomes (8,16), and DPtoLP subtracts the same
            // amount.
            const POINT o = LogicalOffset(dc.state);
            for (int i = 0; i < c; ++i) pts[i] = POINT{pts[i].x + o.x, pts[i].y + o.y};
            return TRUE;
        },
        FALSE);
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            if (!pts && c > 0) return FALSE;
            const POINT o = LogicalOffset(dc.state);
            for (int i = 0; i < c; ++i) pts[i] = POINT{pts[i].x - o.x, pts[i].y - o.y};
            return TRUE;
        },
        FALSE);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            if (lppt) *lppt = dc.state.position;
            dc.state.position = POINT{x, y};
            // While a path is being recorded, each move starts a new figure at that point, so
            // later segments don't join the earlier figure.
            if (dc.pathOpen) dc.path.push_back(PathFigure{{POINT{x, y}}, false});
            return TRUE;
        },
        FALSE);
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT p) {
    if (!p) return FALSE;
    return WithDc(hdc, [&](DeviceContext& dc) { *p = dc.state.position; return TRUE; }, FALSE);
}

// ---- Clipping ----

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> int {
            // A null region with RGN_COPY removes the clip region, leaving the context's whole
            // area; with another mode there is nothing to combine, so it fails.
            if (!hrgn) {
                if (mode != RGN_COPY) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return ERROR;
                }
                dc.state.clip.reset();
                return DeviceArea(dc).Kind() == NULLREGION ? NULLREGION : SIMPLEREGION;
            }
            auto rgn = FindAsLocked<RegionObject>(hrgn, OBJ_REGION);
            // The valid modes run from RGN_AND (1) to RGN_COPY (5). Which error is set depends on
            // whether the region or the mode was at fault.
            if (!rgn || mode < RGN_AND || mode > RGN_COPY) {
                SetLastError(rgn ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
                return ERROR;
            }
            // The region's value is used and not its handle, so the caller may change or delete
            // its region afterwards. Without a clip region, combining starts from the whole
            // drawable area, so RGN_DIFF cuts a hole in it.
            Region r = mode == RGN_COPY ? rgn->region : Region::Combine(ClipOrAreaLocked(dc), rgn->region, mode);
            SetClipLocked(dc, std::move(r));
            Region area = DeviceArea(dc);
            // Reports the kind of what can really be drawn on, while the stored clip region keeps
            // its parts outside the area.
            return Region::Combine(*dc.state.clip, area, RGN_AND).Kind();
        },
        static_cast<int>(ERROR));
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> int {
            // The caller supplies an existing region to be overwritten. 1 means it was filled in
            // device coordinates, 0 that there is no clip region and it was left alone, -1 a bad
            // handle.
            auto rgn = FindAsLocked<RegionObject>(hrgn, OBJ_REGION);
            if (!rgn) {
                SetLastError(ERROR_INVALID_HANDLE);
                return -1;
            }
            if (!dc.state.clip) return 0;
            rgn->region = *dc.state.clip;
            return 1;
        },
        -1);
}

namespace {

// Shared by the two functions below, which differ in mode alone: RGN_AND keeps the rectangle and
// RGN_DIFF takes it out.
int CombineClipRect(HDC hdc, int left, int top, int right, int bottom, int mode) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> int {
            const POINT o = LogicalOffset(dc.state);
            RECT r{left, top, right, bottom};
            // Corners may come in either order; they are sorted before the rectangle becomes a
            // region. It is then shifted from logical to device coordinates, where the clip region
            // is kept.
            if (r.right < r.left) std::swap(r.left, r.right);
            if (r.bottom < r.top) std::swap(r.top, r.bottom);
            OffsetRect(&r, o.x, o.y);
            SetClipLocked(dc, Region::Combine(ClipOrAreaLocked(dc), Region::Of(r), mode));
            return Region::Combine(*dc.state.clip, DeviceArea(dc), RGN_AND).Kind();
        },
        static_cast<int>(ERROR));
}

}  // namespace

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) { return CombineClipRect(hdc, l, t, r, b, RGN_AND); }
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) { return CombineClipRect(hdc, l, t, r, b, RGN_DIFF); }

int OffsetClipRgn(HDC hdc, int x, int y) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> int {
            // Without a clip region there is nothing to move; the kind of the whole area is
            // reported.
            if (!dc.state.clip) return DeviceArea(dc).Kind();
            // Works on a copy, because the present region may be shared with saved states.
            Region r = *dc.state.clip;
            r.Offset(x, y);
            SetClipLocked(dc, std::move(r));
            return dc.state.clip->Kind();
        },
        static_cast<int>(ERROR));
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    if (!lprect) return ERROR;
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> int {
            Region r = DeviceArea(dc);
            if (dc.state.clip) r = Region::Combine(r, *dc.state.clip, RGN_AND);
            RECT box = r.Box();
            const POINT o = LogicalOffset(dc.state);
            // The box goes back to the caller in logical coordinates, hence the negative shift.
            // When nothing is visible it is all zeros, not a shifted empty rectangle.
            OffsetRect(&box, -o.x, -o.y);
            *lprect = r.Empty() ? RECT{0, 0, 0, 0} : box;
            return r.Kind();
        },
        static_cast<int>(ERROR));
}

BOOL RectVisible(HDC hdc, const RECT* lprect) {
    if (!lprect) return FALSE;
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            RECT r = *lprect;
            const POINT o = LogicalOffset(dc.state);
            // Both the logical offset and the context's origin are added, because the effective
            // clip is in surface coordinates. PtVisible does the same.
            OffsetRect(&r, o.x + dc.origin.x, o.y + dc.origin.y);
            return EffectiveClipLocked(dc)->Touches(r) ? TRUE : FALSE;
        },
        FALSE);
}

BOOL PtVisible(HDC hdc, int x, int y) {
    return WithDc(
        hdc,
        [&](DeviceContext& dc) -> BOOL {
            const POINT o = LogicalOffset(dc.state);
            return EffectiveClipLocked(dc)->Contains(x + o.x + dc.origin.x, y + o.y + dc.origin.y) ? TRUE : FALSE;
        },
        FALSE);
}

// ---- Pixels ----

COLORREF GetPixel(HDC hdc, int x, int y) {
    Snapshot snap;
    if (!TakeSnapshot(hdc, &snap)) return CLR_INVALID;
    COLORREF colour = CLR_INVALID;
    Draw(snap, [&](Canvas& c) {
        const int sx = x + snap.offset.x, sy = y + snap.offset.y;
        // Points that fail the Inside test leave the result at CLR_INVALID, the same answer as for
        // a bad handle.
        if (c.Inside(sx, sy)) colour = ColorOf(c.Row(sy)[sx]);
    });
    return colour;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Snapshot snap;
    if (!TakeSnapshot(hdc, &snap)) return static_cast<COLORREF>(-1);
    COLORREF set = static_cast<COLORREF>(-1);
    Draw(snap, [&](Canvas& c) {
        const int sx = x + snap.offset.x, sy = y + snap.offset.y;
        if (!c.Inside(sx, sy)) return;
        c.Row(sy)[sx] = Pixel(color);
        // Returns the colour without its top byte, so even white (0xFFFFFF) differs from the -1
        // that means nothing was drawn. SetPixelV depends on this.
        set = color & 0xFFFFFF;
    });
    return set;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != static_cast<COLORREF>(-1) ? TRUE : FALSE;
}

// There is no batch to flush: the drawing calls here finish before they return.
BOOL GdiFlush() { return TRUE; }

int GetDeviceCaps(HDC hdc, int index) {
    // NULL answers for the screen, as the layer's callers have relied on.
    if (hdc) {
        // The lock covers the handle check and the printer's answer. It is released before the
        // screen size is asked for, so the source function runs without it.
        std::lock_guard<std::mutex> g(TableLock());
        auto dc = FindDcLocked(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (dc->printer) return PrinterCaps(*dc->printer, index);
    }
    const SIZE screen = g_screenSize ? g_screenSize() : SIZE{1920, 1080};
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case SIZEPALETTE: return 0;
        case HORZRES:
        case DESKTOPHORZRES: return screen.cx;
        case VERTRES:
        case DESKTOPVERTRES: return screen.cy;
        // Millimetres at 96 dots per inch: 25.4 / 96, written in whole numbers as 254 / 960. A
        // width of 1920 gives 508 and a height of 1080 gives 285.
        case HORZSIZE: return static_cast<int>(screen.cx * 254 / 960);
        case VERTSIZE: return static_cast<int>(screen.cy * 254 / 960);
        default: return 0;
    }
}

// ---- Surfaces for the window facility ----

namespace vemo::platform::gdi {

namespace {

void FillOpaqueWhite(cairo_surface_t* s) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// A new surface of the size with the old one's pixels at the top left and white elsewhere.
void ResizeLocked(Surface& surface, int width, int height) {
    // Callers hold the surface's lock and have checked the size.
    cairo_surface_t* resized = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    FillOpaqueWhite(resized);
    cairo_t* cr = cairo_create(resized);
    cairo_set_source_surface(cr, surface.image, 0, 0);
    // SOURCE copies the old pixels with their alpha; the default operator would blend translucent
    // ones with the white beneath.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Limited to the old size. Painting everything with SOURCE would also replace the white
    // outside the old image with transparent pixels.
    cairo_rectangle(cr, 0, 0, surface.Width(), surface.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface.image);
    // The Surface object stays the same and just its image changes, so contexts that share it draw
    // on the new one from here on.
    surface.image = resized;
}

RECT ClipToSurface(const Surface& surface, const RECT& part) {
    RECT r;
    const RECT all{0, 0, surface.Width(), surface.Height()};
    // A part that misses the surface becomes an empty rectangle at the origin, so callers can
    // compute sizes and loops from it without a special case.
    if (!IntersectRect(&r, &part, &all)) r = RECT{0, 0, 0, 0};
    return r;
}

}  // namespace

SurfacePtr CreateSurface(int width, int height) {
    // Zero sides are allowed. Others out of range give null here, before the constructor could
    // clamp them.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto surface = std::make_shared<Surface>(width, height);
    // cairo returns an error object instead of null when it fails, so the status has to be asked
    // for.
    if (cairo_surface_status(surface->image) != CAIRO_STATUS_SUCCESS) return nullptr;
    surface->opaque = true;
    FillOpaqueWhite(surface->image);
    return surface;
}

SIZE SurfaceSize(const SurfacePtr& surface) {
    if (!surface) return SIZE{0, 0};
    std::lock_guard<std::mutex> sg(surface->lock);
    return SIZE{surface->Width(), surface->Height()};
}

bool ResizeSurface(const SurfacePtr& surface, int width, int height) {
    if (!surface || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
    // The lock keeps users of the surface from meeting a half-replaced image. Contexts notice the
    // new size when EffectiveClipLocked next compares it.
    std::lock_guard<std::mutex> sg(surface->lock);
    if (surface->Width() != width || surface->Height() != height) ResizeLocked(*surface, width, height);
    return true;
}

void SetSurfaceOpaque(const SurfacePtr& surface, bool opaque) {
    if (!surface) return;
    std::lock_guard<std::mutex> sg(surface->lock);
    // Changes no pixels. The flag tells WriteSurfacePng whether translucent pixels are
    // premultiplied.
    surface->opaque = opaque;
}

// origin is where the context's (0,0) lies on the surface, and clip lists the visible rectangles
// in surface coordinates. Release the context with DeleteSurfaceDC.
HDC CreateSurfaceDC(const SurfacePtr& surface, POINT origin, const std::vector<RECT>& clip) {
    if (!surface) return nullptr;
    auto dc = std::make_shared<DeviceContext>(OBJ_DC);
    dc->target = surface;
    dc->surfaceContext = true;
    dc->origin = origin;
    dc->visible = Region::Union(clip);
    // Taken this late because until the context is in the table no other thread can reach it.
    std::lock_guard<std::mutex> g(TableLock());
    DefaultStateLocked(&dc->state);
    return AddContextLocked(std::move(dc));
}

HDC CreateScreenDC() {
    // Never destroyed: screen contexts are made and freed until the very end of the process
    // (a control pooled by a static object measures the screen while it is reset at exit).
    static const SurfacePtr* screen = new SurfacePtr(CreateSurface(1, 1));
    // CreateSurfaceDC takes the table lock itself, so the lock for setting the screen mark comes
    // after it. All screen contexts share the one 1x1 surface; they serve for measuring.
    HDC dc = CreateSurfaceDC(*screen, POINT{0, 0}, {RECT{0, 0, 1, 1}});
    std::lock_guard<std::mutex> g(TableLock());
    if (auto d = FindDcLocked(dc)) d->screen = true;
    return dc;
}

// Passing null brings back the built-in 1920x1080.
void SetScreenSizeSource(SIZE (*source)()) { g_screenSize = source; }

bool DeleteSurfaceDC(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    // The counterpart of the check in DeleteDC: other contexts are refused, here without setting
    // the last error.
    if (!dc || !dc->surfaceContext) return false;
    FreeContextLocked(hdc, *dc);
    return true;
}

bool IsSurfaceDC(HDC hdc) {
    std::lock_guard<std::mutex> g(TableLock());
    auto dc = FindDcLocked(hdc);
    // Also true for screen contexts, which are made by CreateSurfaceDC. An unknown handle gives
    // false.
    return dc && dc->surfaceContext;
}

bool WriteSurfacePng(const SurfacePtr& surface, const RECT& part, const std::wstring& path) {
    if (!surface) return false;
    const std::string file = vemo::platform::NativePath(path);
    std::vector<unsigned char> png;
    {
        std::lock_guard<std::mutex> sg(surface->lock);
        const RECT r = ClipToSurface(*surface, part);
        const int width = r.right - r.left, height = r.bottom - r.top;
        if (width <= 0 || height <= 0) return false;
        // cairo may still hold drawing back; it must reach memory before the rows are read
        // directly.
        cairo_surface_flush(surface->image);
        // Straight B, G, R, A bytes: a surface that is not opaque holds straight colour already;
        // an opaque one holds cairo's premultiplied form, straight wherever alpha is 0xFF.
        std::vector<uint8_t> bgra(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        uint8_t* o = bgra.data();
        for (LONG y = r.top; y < r.bottom; ++y) {
            const uint32_t* in = surface->Row(y) + r.left;
            for (int x = 0; x < width; ++x, o += 4) {
                const uint32_t p = in[x];
                const uint32_t a = p >> 24;
                uint32_t red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
                if (surface->opaque && a != 0xff) {
                    // Undoes the premultiplication with rounding: alpha 128 and stored 64 give (64
                    // * 255 + 64) / 128 = 128. Alpha 0 is caught to avoid dividing by zero, and
                    // the limit of 255 covers channels larger than their alpha.
                    auto straight = [a](uint32_t c) { return a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                    red = straight(red);
                    green = straight(green);
                    blue = straight(blue);
                }
                o[0] = static_cast<uint8_t>(blue);
                o[1] = static_cast<uint8_t>(green);
                o[2] = static_cast<uint8_t>(red);
                o[3] = static_cast<uint8_t>(a);
            }
        }
        // The quick encoding: these are pictures of the screen, taken while a program runs.
        if (!detail::EncodePngBgra(bgra.data(), width, height, static_cast<size_t>(width) * 4, png,
                                   detail::PngEffort::Quick))
            return false;
    }
    // Written beside and renamed: whoever waits for the file (a UI script's "snap" is watched
    // for by the scripts that take the screen and then end the program) sees it whole or not
    // at all.
    const std::string partial = file + ".partial";
    // The surface lock has been released by now, so slow file access doesn't hold up drawing.
    FILE* f = std::fopen(partial.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose writes out what is still buffered, so a full disk may show up here first. The file is
    // closed whether or not the write succeeded.
    if (f && std::fclose(f) != 0) ok = false;
    ok = ok && std::rename(partial.c_str(), file.c_str()) == 0;
    // On failure no partial file is left behind, and nothing has been put in place under the final
    // name.
    if (!ok) std::remove(partial.c_str());
    return ok;
}

// Copies pixels as the surface holds them, row by row without gaps, with no change to
// premultiplied colour. A part outside the surface gives an empty vector and still returns true,
// unlike WriteSurfacePng.
bool ReadSurfacePixels(const SurfacePtr& surface, const RECT& part, std::vector<uint32_t>* pixels) {
    if (!surface || !pixels) return false;
    std::lock_guard<std::mutex> sg(surface->lock);
    const RECT r = ClipToSurface(*surface, part);
    cairo_surface_flush(surface->image);
    pixels->resize(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top));
    size_t k = 0;
    for (LONG y = r.top; y < r.bottom; ++y) {
        // Copied row by row because the part may be narrower than the surface, whose rows
        // therefore don't follow each other directly in the result.
        std::memcpy(pixels->data() + k, surface->Row(y) + r.left, static_cast<size_t>(r.right - r.left) * 4);
        k += static_cast<size_t>(r.right - r.left);
    }
    return true;
}

}  // namespace vemo::platform::gdi
