// Device contexts over window surfaces and memory bitmaps.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Internal.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"

namespace vemo::platform::gdi::detail {

namespace {

// cairo's largest image surface side.
constexpr int kMaxSide = 32767;

int ClampSide(long v) { return static_cast<int>(std::clamp<long>(v, 0, kMaxSide)); }

}  // namespace

Surface::Surface(int width, int height)
    : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ClampSide(width), ClampSide(height))) {}

Surface::~Surface() { cairo_surface_destroy(image); }

namespace {

struct Bitmap;

struct DeviceContext {
    HWND hwnd = nullptr;  // window contexts only
    std::shared_ptr<Surface> target;
    Bitmap* selected = nullptr;  // memory contexts only
};

struct Bitmap {
    std::shared_ptr<Surface> surface;
    DeviceContext* selectedInto = nullptr;
    bool stock = false;
};

struct State {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<Surface>> windows;
    std::unordered_set<DeviceContext*> contexts;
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

// The surface of a window of this process, made or resized to its client size.
std::shared_ptr<Surface> WindowSurface(HWND hWnd) {
    DWORD pid = 0;
    RECT client{};
    if (!hWnd || !IsWindow(hWnd) || !GetWindowThreadProcessId(hWnd, &pid) || pid != GetCurrentProcessId() ||
        !GetClientRect(hWnd, &client)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const int width = ClampSide(client.right - client.left);
    const int height = ClampSide(client.bottom - client.top);

    std::lock_guard<std::mutex> g(S().lock);
    auto& windows = S().windows;
    auto it = windows.find(hWnd);
    if (it == windows.end()) {
        // Surfaces of windows that are gone go when a new one comes.
        for (auto i = windows.begin(); i != windows.end();) {
            i = IsWindow(i->first) ? std::next(i) : windows.erase(i);
        }
        auto surface = std::make_shared<Surface>(width, height);
        FillOpaqueWhite(surface->image);
        it = windows.emplace(hWnd, std::move(surface)).first;
    }
    std::shared_ptr<Surface> surface = it->second;
    std::lock_guard<std::mutex> sg(surface->lock);
    if (surface->Width() != width || surface->Height() != height) ResizeLocked(*surface, width, height);
    return surface;
}

}  // namespace

bool WithTarget(HDC hdc, const std::function<void(cairo_surface_t*)>& fn) {
    std::shared_ptr<Surface> target;
    {
        std::lock_guard<std::mutex> g(S().lock);
        DeviceContext* dc = FindContextLocked(hdc);
        if (!dc) return false;
        target = dc->target;
    }
    std::lock_guard<std::mutex> sg(target->lock);
    fn(target->image);
    cairo_surface_flush(target->image);
    return true;
}

}  // namespace vemo::platform::gdi::detail

using namespace vemo::platform::gdi::detail;

HDC GetDC(HWND hWnd) {
    std::shared_ptr<Surface> surface = WindowSurface(hWnd);
    if (!surface) return nullptr;
    auto* dc = new DeviceContext{hWnd, std::move(surface), nullptr};
    std::lock_guard<std::mutex> g(S().lock);
    S().contexts.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    std::lock_guard<std::mutex> g(S().lock);
    DeviceContext* dc = FindContextLocked(hDC);
    if (!dc || dc->selected || dc->hwnd != hWnd) return 0;
    S().contexts.erase(dc);
    delete dc;
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    std::lock_guard<std::mutex> g(S().lock);
    Bitmap* stock = S().stockBitmap;
    auto* dc = new DeviceContext{nullptr, stock->surface, stock};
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
    Bitmap* bm = FindBitmapLocked(ho);
    if (!bm || bm->selectedInto) return FALSE;
    if (bm->stock) return TRUE;
    S().bitmaps.erase(bm);
    delete bm;
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    COLORREF colour = CLR_INVALID;
    WithTarget(hdc, [&](cairo_surface_t* s) {
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return;
        const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
        uint32_t px;
        std::memcpy(&px, row + static_cast<size_t>(x) * 4, 4);
        colour = RGB((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff);
    });
    return colour;
}

namespace vemo::platform::gdi {

bool SaveWindowSurfacePng(HWND hWnd, const std::wstring& path) {
    std::shared_ptr<Surface> surface = WindowSurface(hWnd);
    if (!surface) return false;
    const std::string file = vemo::platform::NativePath(path);
    std::lock_guard<std::mutex> sg(surface->lock);
    return cairo_surface_write_to_png(surface->image, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace vemo::platform::gdi
