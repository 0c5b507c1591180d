// Image drags of image lists: the dragged picture in a pop-up of its own that follows the
// positions given, topmost, never activated and transparent to the pointer, so that hit tests
// and drops see the windows below it. One drag at a time per process.
#include "Platform/Controls/CommCtrl.h"

namespace {

constexpr wchar_t kDragClass[] = L"VemoImageListDrag";

struct SDrag {
    HIMAGELIST list = nullptr;  // our copy of the dragged list
    int track = -1;             // the dragged picture in it
    POINT hotspot{};
    HWND lock = nullptr;        // the window whose top-left corner the positions count from, or none
    HWND window = nullptr;      // the pop-up showing the picture
    bool shown = false;
    POINT at{};                 // the last position given
};
SDrag g_drag;

LRESULT CALLBACK DragProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc && g_drag.list) ImageList_Draw(g_drag.list, g_drag.track, dc, 0, 0, ILD_NORMAL);
            EndPaint(h, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

void Place() {
    if (!g_drag.window) return;
    POINT corner{g_drag.at.x - g_drag.hotspot.x, g_drag.at.y - g_drag.hotspot.y};
    if (g_drag.lock) {
        RECT r{};
        GetWindowRect(g_drag.lock, &r);
        corner.x += r.left;
        corner.y += r.top;
    }
    SetWindowPos(g_drag.window, HWND_TOPMOST, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (g_drag.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

}  // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int track, int dxHotspot, int dyHotspot) {
    if (!list || track < 0 || track >= ImageList_GetImageCount(list)) return FALSE;
    ImageList_EndDrag();
    // A copy, so that the caller may free its list while the drag runs.
    g_drag.list = ImageList_Duplicate(list);
    if (!g_drag.list) return FALSE;
    g_drag.track = track;
    g_drag.hotspot = POINT{dxHotspot, dyHotspot};
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DragProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kDragClass;
        return RegisterClassExW(&wc) != 0;
    }();
    int cx = 0, cy = 0;
    ImageList_GetIconSize(g_drag.list, &cx, &cy);
    if (registered)
        g_drag.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT,
                                        kDragClass, L"", WS_POPUP, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y) {
    if (!g_drag.list) return FALSE;
    g_drag.lock = lock;
    g_drag.at = POINT{x, y};
    g_drag.shown = true;
    Place();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    if (!g_drag.list) return FALSE;
    g_drag.at = POINT{x, y};
    Place();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show) {
    if (!g_drag.list) return FALSE;
    g_drag.shown = show != FALSE;
    Place();
    return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
    if (!g_drag.list) return FALSE;
    g_drag.shown = false;
    Place();
    return TRUE;
}

void ImageList_EndDrag() {
    if (g_drag.window) DestroyWindow(g_drag.window);
    if (g_drag.list) ImageList_Destroy(g_drag.list);
    g_drag = SDrag{};
}

HIMAGELIST ImageList_GetDragImage(POINT* position, POINT* hotspot) {
    if (!g_drag.list) return nullptr;
    if (position) *position = g_drag.at;
    if (hotspot) *hotspot = g_drag.hotspot;
    return g_drag.list;
}

namespace vemo::platform::controls {
HWND DragImageWindow() { return g_drag.shown ? g_drag.window : nullptr; }
}  // namespace vemo::platform::controls
