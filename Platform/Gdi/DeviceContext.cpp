// Device contexts over surfaces (window backing stores) and memory bitmaps; solid brushes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Internal.h"
#include "Platform/Gdi/Surface.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"

namespace vemo::platform::gdi::detail {

namespace {

constexpr int kMaxSide = vemo::platform::gdi::kMaxSurfaceSide;

int ClampSide(long v) { return static_cast<int>(std::clamp<long>(v, 0, kMaxSide)); }

}  // namespace

Surface::Surface(int width, int height)
    : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ClampSide(width), ClampSide(height))) {}

Surface::~Surface() { cairo_surface_destroy(image); }

namespace {

struct Bitmap;

struct DeviceContext {
    std::shared_ptr<Surface> target;
    Bitmap* selected = nullptr;  // memory contexts only
    // Surface contexts: the logical origin and the clip, in surface coordinates.
    bool surfaceContext = false;
    POINT origin{};
    std::vector<RECT> clip;
};

struct Brush {
    COLORREF color = 0;
};

struct Bitmap {
    std::shared_ptr<Surface> surface;
    DeviceContext* selectedInto = nullptr;
    bool stock = false;
};

struct State {
    std::mutex lock;
    std::unordered_set<DeviceContext*> contexts;
    std::unordered_set<Brush*> brushes;
    std::unordered_set<Bitmap*> bitmaps;
    Bitmap* stockBitmap = nullptr;
};

State& S() {
    static State* s = [] {
        auto* st = new State;
        st->stockBitmap = new Bitmap{std::make_shared<Surface>(1, 1), nullptr, true};
        st->bitmaps.insert(st->stockBitmap);
        return st;
    }();
    return *s;
}

DeviceContext* FindContextLocked(HDC hdc) {
    auto* dc = reinterpret_cast<DeviceContext*>(hdc);
    return S().contexts.count(dc) ? dc : nullptr;
}

Bitmap* FindBitmapLocked(HGDIOBJ h) {
    auto* bm = static_cast<Bitmap*>(h);
    return S().bitmaps.count(bm) ? bm : nullptr;
}

void FillOpaqueWhite(cairo_surface_t* s) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// A new surface of the size with the old one's pixels at the top left and white elsewhere.
void ResizeLocked(Surface& surface, int width, int height) {
    cairo_surface_t* resized = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    FillOpaqueWhite(resized);
    cairo_t* cr = cairo_create(resized);
    cairo_set_source_surface(cr, surface.image, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, surface.Width(), surface.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface.image);
    surface.image = resized;
}

}  // namespace

bool WithTarget(HDC hdc, const std::function<void(cairo_surface_t*)>& fn) {
    return WithTargetAt(hdc, [&](cairo_surface_t* s, const TargetPlace&) { fn(s); });
}

bool WithTargetAt(HDC hdc, const std::function<void(cairo_surface_t*, const TargetPlace&)>& fn) {
    std::shared_ptr<Surface> target;
    TargetPlace place;
    {
        std::lock_guard<std::mutex> g(S().lock);
        DeviceContext* dc = FindContextLocked(hdc);
        if (!dc) return false;
        target = dc->target;
        place.clipped = dc->surfaceContext;
        place.origin = dc->origin;
        place.clip = dc->clip;
    }
    std::lock_guard<std::mutex> sg(target->lock);
    fn(target->image, place);
    cairo_surface_flush(target->image);
    return true;
}

cairo_t* CreateContext(cairo_surface_t* target, const TargetPlace& place) {
    cairo_t* cr = cairo_create(target);
    if (place.clipped) {
        for (const RECT& r : place.clip) {
            if (r.right > r.left && r.bottom > r.top) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        cairo_clip(cr);
        cairo_translate(cr, place.origin.x, place.origin.y);
    }
    return cr;
}

bool TargetPlace::Contains(int x, int y) const {
    if (!clipped) return true;
    for (const RECT& r : clip) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> g(S().lock);
    Bitmap* stock = S().stockBitmap;
    auto* dc = new DeviceContext{stock->surface, stock, false, POINT{0, 0}, {}};
    S().contexts.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
    std::lock_guard<std::mutex> g(S().lock);
    DeviceContext* dc = FindContextLocked(hdc);
    if (!dc || !dc->selected) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (dc->selected->selectedInto == dc) dc->selected->selectedInto = nullptr;
    S().contexts.erase(dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_shared<Surface>(cx, cy);
    if (cairo_surface_status(surface->image) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* bm = new Bitmap{std::move(surface), nullptr, false};
    std::lock_guard<std::mutex> g(S().lock);
    S().bitmaps.insert(bm);
    return reinterpret_cast<HBITMAP>(bm);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    std::lock_guard<std::mutex> g(S().lock);
    DeviceContext* dc = FindContextLocked(hdc);
    Bitmap* bm = FindBitmapLocked(h);
    if (!dc || !dc->selected || !bm || (bm->selectedInto && bm->selectedInto != dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Bitmap* previous = dc->selected;
    if (previous->selectedInto == dc) previous->selectedInto = nullptr;
    if (!bm->stock) bm->selectedInto = dc;
    dc->selected = bm;
    dc->target = bm->surface;
    return previous;
}

BOOL DeleteObject(HGDIOBJ ho) {
    std::lock_guard<std::mutex> g(S().lock);
    if (auto* br = static_cast<Brush*>(ho); S().brushes.count(br)) {
        S().brushes.erase(br);
        delete br;
        return TRUE;
    }
    Bitmap* bm = FindBitmapLocked(ho);
    if (!bm || bm->selectedInto) return FALSE;
    if (bm->stock) return TRUE;
    S().bitmaps.erase(bm);
    delete bm;
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    COLORREF colour = CLR_INVALID;
    WithTargetAt(hdc, [&](cairo_surface_t* s, const TargetPlace& place) {
        if (place.clipped) {
            x += place.origin.x;
            y += place.origin.y;
            if (!place.Contains(x, y)) return;
        }
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return;
        const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
        uint32_t px;
        std::memcpy(&px, row + static_cast<size_t>(x) * 4, 4);
        colour = RGB((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff);
    });
    return colour;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* br = new Brush{color & 0x00FFFFFF};
    std::lock_guard<std::mutex> g(S().lock);
    S().brushes.insert(br);
    return reinterpret_cast<HBRUSH>(br);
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
    if (nIndex < 0 || nIndex >= static_cast<int>(sizeof kColors / sizeof kColors[0])) return 0;
    return kColors[nIndex];
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!lprc || !hbr) return 0;
    COLORREF color = 0;
    const auto value = reinterpret_cast<uintptr_t>(hbr);
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
        color = GetSysColor(static_cast<int>(value - 1));
    } else {
        std::lock_guard<std::mutex> g(S().lock);
        auto* br = reinterpret_cast<Brush*>(hbr);
        if (!S().brushes.count(br)) return 0;
        color = br->color;
    }
    if (lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 1;
    const bool drawn = WithTargetAt(hDC, [&](cairo_surface_t* s, const TargetPlace& place) {
        cairo_t* cr = CreateContext(s, place);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
        cairo_rectangle(cr, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top);
        cairo_fill(cr);
        cairo_destroy(cr);
    });
    return drawn ? 1 : 0;
}

namespace vemo::platform::gdi {

SurfacePtr CreateSurface(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto surface = std::make_shared<Surface>(width, height);
    if (cairo_surface_status(surface->image) != CAIRO_STATUS_SUCCESS) return nullptr;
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
    std::lock_guard<std::mutex> sg(surface->lock);
    if (surface->Width() != width || surface->Height() != height) ResizeLocked(*surface, width, height);
    return true;
}

HDC CreateSurfaceDC(const SurfacePtr& surface, POINT origin, const std::vector<RECT>& clip) {
    if (!surface) return nullptr;
    auto* dc = new DeviceContext{surface, nullptr, true, origin, clip};
    std::lock_guard<std::mutex> g(S().lock);
    S().contexts.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

bool DeleteSurfaceDC(HDC hdc) {
    std::lock_guard<std::mutex> g(S().lock);
    DeviceContext* dc = FindContextLocked(hdc);
    if (!dc || !dc->surfaceContext) return false;
    S().contexts.erase(dc);
    delete dc;
    return true;
}

bool IsSurfaceDC(HDC hdc) {
    std::lock_guard<std::mutex> g(S().lock);
    DeviceContext* dc = FindContextLocked(hdc);
    return dc && dc->surfaceContext;
}

namespace {

RECT ClipToSurface(const Surface& surface, const RECT& part) {
    RECT r{std::max<LONG>(part.left, 0), std::max<LONG>(part.top, 0), std::min<LONG>(part.right, surface.Width()),
           std::min<LONG>(part.bottom, surface.Height())};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

}  // namespace

bool WriteSurfacePng(const SurfacePtr& surface, const RECT& part, const std::wstring& path) {
    if (!surface) return false;
    const std::string file = vemo::platform::NativePath(path);
    std::lock_guard<std::mutex> sg(surface->lock);
    const RECT r = ClipToSurface(*surface, part);
    cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.right - r.left, r.bottom - r.top);
    cairo_t* cr = cairo_create(piece);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface->image, -r.left, -r.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(piece, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(piece);
    return ok;
}

bool ReadSurfacePixels(const SurfacePtr& surface, const RECT& part, std::vector<uint32_t>* pixels) {
    if (!surface || !pixels) return false;
    std::lock_guard<std::mutex> sg(surface->lock);
    const RECT r = ClipToSurface(*surface, part);
    cairo_surface_flush(surface->image);
    const unsigned char* data = cairo_image_surface_get_data(surface->image);
    const int stride = cairo_image_surface_get_stride(surface->image);
    pixels->resize(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top));
    size_t k = 0;
    for (LONG y = r.top; y < r.bottom; ++y) {
        const unsigned char* row = data + static_cast<size_t>(y) * stride;
        std::memcpy(pixels->data() + k, row + static_cast<size_t>(r.left) * 4, static_cast<size_t>(r.right - r.left) * 4);
        k += static_cast<size_t>(r.right - r.left);
    }
    return true;
}

}  // namespace vemo::platform::gdi

namespace {
std::atomic<SIZE (*)()> g_screenSize{nullptr};
}

void vemo::platform::gdi::SetScreenSizeSource(SIZE (*source)()) { g_screenSize.store(source); }

int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case HORZRES:
        case VERTRES: {
            SIZE (*source)() = g_screenSize.load();
            const SIZE size = source ? source() : SIZE{0, 0};
            return index == HORZRES ? size.cx : size.cy;
        }
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        default: return 0;
    }
}
