// Window device contexts over the surfaces of Platform/Gdi.

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "Platform/Gdi/Surface.h"
#include "Platform/System/Error.h"
#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

namespace {

namespace gdi = vemo::platform::gdi;

// The window of each context handed out by GetDC.
struct Contexts {
    // Guards the map below; GetDC and ReleaseDC take it just around their map access, never while
    // the surface code runs.
    std::mutex lock;
    std::unordered_map<HDC, HWND> windows;
};
Contexts& C() {
    // Allocated once and never destroyed, so a context released during process exit still finds a
    // live map.
    static auto* c = new Contexts();
    return *c;
}

// The surface of a window of this process, made or resized to its client size.
gdi::SurfacePtr SurfaceOf(HWND h) {
    // Exclusive rather than shared, because the surface may be created and stored in the window
    // here.
    std::unique_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(h);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // An inverted rectangle counts as empty: left 140 and right 100 give -40, which is clamped to
    // 0.
    const int width = std::clamp<LONG>(w->rect.right - w->rect.left, 0, gdi::kMaxSurfaceSide);
    const int height = std::clamp<LONG>(w->rect.bottom - w->rect.top, 0, gdi::kMaxSurfaceSide);
    if (!w->surface) {
        w->surface = gdi::CreateSurface(width, height);
        if (!w->surface) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    } else {
        gdi::ResizeSurface(w->surface, width, height);
    }
    return w->surface;
}

}  // namespace

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

HDC GetDC(HWND hWnd) {
    if (!hWnd) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto surface = SurfaceOf(hWnd);
    if (!surface) return nullptr;
    // The size is read back from the surface, so the clip rectangle covers exactly what was made,
    // even where the window's own size was clamped.
    const SIZE size = vemo::platform::gdi::SurfaceSize(surface);
    HDC dc = vemo::platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, {RECT{0, 0, size.cx, size.cy}});
    if (!dc) return nullptr;
    std::lock_guard<std::mutex> g(C().lock);
    C().windows[dc] = hWnd;
    return dc;
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    {
        std::lock_guard<std::mutex> g(C().lock);
        auto it = C().windows.find(hDC);
        // The context must have been handed out for this same window. A second release, or one
        // naming another window, returns 0 and leaves the map as it was.
        if (it == C().windows.end() || it->second != hWnd) return 0;
        C().windows.erase(it);
    }
    return vemo::platform::gdi::DeleteSurfaceDC(hDC) ? 1 : 0;
}

namespace vemo::platform::gdi {

bool SaveWindowSurfacePng(HWND hWnd, const std::wstring& path) {
    if (!hWnd) return false;
    auto surface = SurfaceOf(hWnd);
    if (!surface) return false;
    const SIZE size = SurfaceSize(surface);
    // The rectangle starts at the surface's own origin, so the whole window is written.
    return WriteSurfacePng(surface, RECT{0, 0, size.cx, size.cy}, path);
}

}  // namespace vemo::platform::gdi
