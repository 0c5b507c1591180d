// Placement: window and client rectangles, the frame of a style, SetWindowPos and its
// messages, minimized and maximized states, coordinates between windows, windows by point,
// z order.

#include <algorithm>
#include <cstring>

#include "Platform/Window/Display.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/SharedInternal.h"

namespace vemo::platform::window::detail {

namespace {

// Frame widths of the classic metrics.
constexpr int kBorder = 1;
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 8;
// Only FrameOf adds the caption, and only to the top edge.
constexpr int kCaption = 23;

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Set while a placement the display reported is applied: the display is not told it back.
thread_local bool t_placedByDisplay = false;

}  // namespace

// Takes the client area's new screen origin from the display and turns it into a window rectangle.
// The stored client rectangle is relative to the window's corner, so with client.left 8 and
// client.top 31 an origin of (108, 131) puts the window at (100, 100). Child windows and unknown
// handles are ignored.
void PlacedByDisplay(HWND top, POINT clientOrigin, const SIZE* clientSize) {
    RECT rect{}, client{};
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(top);
        if (!w || w->parent) return;
        rect = w->rect;
        client = w->client;
    }
    // The frame around the client area stays what the window's styles make it.
    const LONG x = clientOrigin.x - client.left, y = clientOrigin.y - client.top;
    LONG cx = Width(rect), cy = Height(rect);
    // A null clientSize means a pure move. Otherwise the outer size changes by the same amount as
    // the client size: a 416 wide window whose client goes from 400 to 500 becomes 516 wide.
    if (clientSize) {
        cx += clientSize->cx - Width(client);
        cy += clientSize->cy - Height(client);
    }
    // A report that matches the stored rectangle ends here, so it causes no window messages.
    if (x == rect.left && y == rect.top && cx == Width(rect) && cy == Height(rect)) return;
    // SetWindowPos reads this flag near its end, on this same thread, and then skips the Placed
    // call. Without it the display would be sent its own placement again.
    t_placedByDisplay = true;
    SetWindowPos(top, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    t_placedByDisplay = false;
}

// Fills in defaults first, then lets the window's own WM_GETMINMAXINFO handler change them. An
// unknown window gets an all-zero record.
MINMAXINFO MinMaxInfoOf(HWND top) {
    MINMAXINFO mmi{};
    DWORD style = 0, exStyle = 0;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(top);
        if (!w) return mmi;
        style = w->style;
        exStyle = w->exStyle;
    }
    // With the caption bits cleared the top edge equals the side width. A sizing frame thus gives
    // a maximized position of (-8, -8), which puts just the frame outside the screen edge, and not
    // (-8, -31).
    const RECT frame = FrameOf(style & ~static_cast<DWORD>(WS_CAPTION), exStyle);
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mmi.ptMaxPosition = POINT{-frame.left, -frame.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 16, GetSystemMetrics(SM_CYVIRTUALSCREEN) + 16};
    // Asked of the window on its own thread only (a call from another would wait for it).
    if (GetWindowThreadProcessId(top, nullptr) == CurrentThreadId())
        SendMessageW(top, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// Turns styles, owner and tracking sizes into what a window manager needs to know. Everything is
// copied under the lock and worked out after it is released, because MinMaxInfoOf takes the lock
// again and may send a message. An unknown window gets default hints.
ManagerHints ManagerHintsOf(HWND top) {
    ManagerHints h;
    DWORD style = 0, exStyle = 0;
    RECT rect{}, client{};
    bool dialogClass = false;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(top);
        if (!w) return h;
        style = w->style;
        exStyle = w->exStyle;
        rect = w->rect;
        client = w->client;
        dialogClass = w->cls && w->cls->name == L"#32770";
        // The owner may be a child window, so its top-level ancestor is used. If that ancestor is
        // disabled, this window counts as modal to it.
        if (auto o = w->owner ? FindLocked(w->owner) : nullptr) {
            o = TopLevelOfLocked(o);
            h.owner = o->hwnd;
            h.modal = (o->style & WS_DISABLED) != 0;
        }
    }
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    // A window with neither WS_POPUP nor WS_CHILD is an overlapped one and is decorated even
    // without caption bits.
    h.decorated = caption || !(style & (WS_POPUP | WS_CHILD));
    h.resizable = (style & WS_THICKFRAME) != 0;
    h.closeBox = (style & WS_SYSMENU) != 0;
    h.minimizeBox = h.closeBox && (style & WS_MINIMIZEBOX);
    // The maximize box also needs a sizing frame, so a fixed-size window does not offer it.
    h.maximizeBox = h.closeBox && (style & WS_MAXIMIZEBOX) && h.resizable;
    // An owned window with a caption counts as a dialog even if its class and extended style do
    // not say so. A dialog is never marked as utility below.
    h.dialog = dialogClass || (exStyle & WS_EX_DLGMODALFRAME) || (h.owner && caption);
    h.utility = !h.dialog && (exStyle & WS_EX_TOOLWINDOW);
    // The frame around the client area, as the tracking sizes count it.
    const SIZE frame{Width(rect) - Width(client), Height(rect) - Height(client)};
    const SIZE now{std::max<LONG>(Width(client), 1), std::max<LONG>(Height(client), 1)};
    // Equal minimum and maximum sizes hold a fixed window at its present client size, which is at
    // least 1 by 1.
    if (!h.resizable) {
        h.minClient = h.maxClient = now;
        return h;
    }
    const MINMAXINFO mmi = MinMaxInfoOf(top);
    // Tracking sizes count the whole window while the hints count the client area, so the frame is
    // taken off: a minimum of 136 with 16 of frame leaves 120. The maximum is then kept from
    // falling below the minimum.
    h.minClient = SIZE{std::max<LONG>(mmi.ptMinTrackSize.x - frame.cx, 1), std::max<LONG>(mmi.ptMinTrackSize.y - frame.cy, 1)};
    h.maxClient = SIZE{std::max<LONG>(mmi.ptMaxTrackSize.x - frame.cx, h.minClient.cx),
                       std::max<LONG>(mmi.ptMaxTrackSize.y - frame.cy, h.minClient.cy)};
    return h;
}

// Records a minimized, maximized or restored state that the display has already applied. It only
// edits the style bits and the restore data, then sends WM_SIZE. Minimized wins if both arguments
// are true.
void StateByDisplay(HWND top, bool minimized, bool maximized) {
    bool changed = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(top);
        if (!w || w->parent) return;
        DWORD s = w->style & ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        if (minimized) s |= WS_MINIMIZE;
        else if (maximized) s |= WS_MAXIMIZE;
        // A window minimised from maximised is restored to maximised.
        if (minimized && !(w->style & WS_MINIMIZE)) w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
        // The restore rectangle is taken only on the way out of the normal state and only if none
        // is stored, so going from maximized to minimized does not overwrite it.
        if ((s & (WS_MINIMIZE | WS_MAXIMIZE)) && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && Empty(w->normal))
            w->normal = w->rect;  // where it restores to: the rectangle it has now
        // Back in the normal state the restore data is cleared, so that the next minimize or
        // maximize records a new rectangle.
        if (!(s & (WS_MINIMIZE | WS_MAXIMIZE))) {
            w->normal = RECT{};
            w->restoreToMaximized = false;
        }
        // Only the two state bits can differ here, so a repeated report of the same state sends no
        // message.
        changed = s != w->style;
        w->style = s;
    }
    if (!changed) return;
    // The lock is released by now. GetClientRect takes it itself, and so may the code that handles
    // WM_SIZE.
    RECT c{};
    GetClientRect(top, &c);
    const WPARAM kind = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(top, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
}

// Returns thicknesses per edge, not a rectangle on screen. The sizing frame wins over the fixed
// frame, and that over the thin border. WS_THICKFRAME with WS_CAPTION gives {8, 31, 8, 8}, and
// WS_EX_CLIENTEDGE makes that {10, 33, 10, 10}.
RECT FrameOf(DWORD style, DWORD exStyle) {
    int side = 0;
    if (style & WS_THICKFRAME) side = kSizingFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) side = kFixedFrame;
    else if (style & WS_BORDER) side = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE) side += 2;
    else if (exStyle & WS_EX_STATICEDGE) side += 1;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. A plain border
    // must not gain a caption.
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return RECT{side, side + caption, side, side};
}

// The caller holds the state lock and passes a non-null window. If a parent handle is no longer
// found, the walk ends at the last window it reached.
std::shared_ptr<Window> TopLevelOfLocked(const std::shared_ptr<Window>& w) {
    std::shared_ptr<Window> cur = w;
    while (cur->parent) {
        auto p = FindLocked(cur->parent);
        if (!p) break;
        cur = std::move(p);
    }
    return cur;
}

// A child's rectangle is relative to its parent's client area, so each level adds the parent's
// client offset. With a top-level window at (100, 100), a client offset of (8, 31) and a child at
// (10, 20), the child's origin is (118, 151). The caller holds the lock.
POINT ScreenOriginLocked(const Window& w) {
    if (!w.parent) return POINT{w.rect.left, w.rect.top};
    auto p = FindLocked(w.parent);
    if (!p) return POINT{w.rect.left, w.rect.top};
    const POINT po = ScreenOriginLocked(*p);
    return POINT{po.x + p->client.left + w.rect.left, po.y + p->client.top + w.rect.top};
}

// The same walk as ScreenOriginLocked, but the top-level window counts as (0, 0), so the result is
// relative to its outer corner, frame included. The child in that example comes out at (18, 51).
POINT StoreOriginLocked(const Window& w) {
    if (!w.parent) return POINT{0, 0};
    auto p = FindLocked(w.parent);
    if (!p) return POINT{0, 0};
    const POINT po = StoreOriginLocked(*p);
    return POINT{po.x + p->client.left + w.rect.left, po.y + p->client.top + w.rect.top};
}

// Asks the window for its client area through WM_NCCALCSIZE and stores the answer relative to the
// window's own corner. The lock is dropped around the message because the handler may call
// functions that take it.
void RecalcClient(HWND h) {
    RECT r{};
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return;
        r = RECT{0, 0, Width(w->rect), Height(w->rect)};
    }
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = r;
    // With wParam FALSE a handler reads lParam as a RECT. That works here because rgrc[0] is the
    // first member of the structure.
    SendMessageW(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params));
    RECT c = params.rgrc[0];
    // A handler can return any rectangle, so it is forced inside the window. The right edge is
    // clamped against the already clamped left edge: a 10 wide window with frames of 8 gives left
    // 8 and right 2, which becomes 8, an empty client area and not a negative one.
    c.left = std::clamp(c.left, r.left, r.right);
    c.right = std::clamp(c.right, c.left, r.right);
    c.top = std::clamp(c.top, r.top, r.bottom);
    c.bottom = std::clamp(c.bottom, c.top, r.bottom);
    std::unique_lock<std::shared_mutex> g(S().lock);
    // Looked up again, as the handler may have destroyed the window.
    if (auto w = FindLocked(h)) w->client = c;
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// Grows a client rectangle outward by the frame thicknesses. {0, 0, 400, 300} with a sizing frame
// and caption becomes {-8, -31, 408, 308}.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
    if (!lpRect) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT f = FrameOf(dwStyle, dwExStyle);
    lpRect->left -= f.left;
    lpRect->top -= f.top;
    lpRect->right += f.right;
    lpRect->bottom += f.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w || !lpRect) {
        // A bad handle is reported before a null pointer when both are wrong.
        SetError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The stored rectangle of a child is in its parent's client coordinates, so only its size is
    // used directly and the origin is worked out through the parents.
    const POINT o = ScreenOriginLocked(*w);
    *lpRect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w || !lpRect) {
        SetError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = ClientOf(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w || !lpPoint) {
        SetError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const POINT o = ScreenOriginLocked(*w);
    lpPoint->x += o.x + w->client.left;
    lpPoint->y += o.y + w->client.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w || !lpPoint) {
        SetError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const POINT o = ScreenOriginLocked(*w);
    lpPoint->x -= o.x + w->client.left;
    lpPoint->y -= o.y + w->client.top;
    return TRUE;
}

// A null or desktop handle stands for screen coordinates, with origin (0, 0). If the client
// origins are (108, 131) and (50, 60), each point moves by (58, 71).
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    POINT from{0, 0}, to{0, 0};
    if (hWndFrom && hWndFrom != kDesktop && !ClientToScreen(hWndFrom, &from)) return 0;
    if (hWndTo && hWndTo != kDesktop && !ClientToScreen(hWndTo, &to)) return 0;
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The offset can rightly be 0, the same value a failure returns. Clearing the last error lets
    // a caller tell the two apart.
    SetError(NO_ERROR);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL IsIconic(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hWnd) { return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

// Works in stages: snapshot, WM_WINDOWPOSCHANGING, commit under the lock, client area and
// visibility, WM_WINDOWPOSCHANGED, then display, activation and redraw. Messages are sent with the
// lock released, since handlers may call back into this code. A child's X and Y are in its
// parent's client coordinates.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    if (ForeignWindow(hWnd)) return ForeignSetWindowPos("SetWindowPos", hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
    RECT before{};
    bool topLevel = false;
    DWORD exStyle = 0;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        before = w->rect;
        topLevel = w->TopLevel();
        exStyle = w->exStyle;
    }
    WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
    // The ignored arguments are replaced by the current values, so the handler sees a true
    // rectangle and the comparison with the old one finds no change.
    if (uFlags & SWP_NOMOVE) {
        pos.x = before.left;
        pos.y = before.top;
    }
    if (uFlags & SWP_NOSIZE) {
        pos.cx = Width(before);
        pos.cy = Height(before);
    }
    if (!(uFlags & SWP_NOSENDCHANGING)) SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // Done after the message, because the handler may have rewritten the size. No stored rectangle
    // set here has a negative width or height, which the clamps in RecalcClient rely on.
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    const RECT after{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    const bool moved = after.left != before.left || after.top != before.top;
    const bool sized = Width(after) != Width(before) || Height(after) != Height(before);
    bool zChanged = false, raise = false;
    {
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        // The handler of WM_WINDOWPOSCHANGING may have destroyed the window.
        if (!w) return FALSE;
        w->rect = after;
        if (!(uFlags & SWP_NOZORDER)) {
            if (hWndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
            else if (hWndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
            if (!w->parent) {
                // Top-level windows: raised to the top of their band, or sent to the bottom
                // (which also ends being topmost).
                if (hWndInsertAfter == HWND_BOTTOM) {
                    w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
                    // Zero is the lowest stamp, so the window sorts at the bottom of the
                    // non-topmost band.
                    w->zStamp = 0;
                } else if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST ||
                           hWndInsertAfter == HWND_NOTOPMOST) {
                    // Only noted here; RaiseTopLevel is called once the lock is released.
                    raise = true;
                }
            } else if (w->parent) {
                // Siblings are kept topmost first. The window is taken out and put back at the
                // front, at the end, or just behind the given sibling: moving the third of three
                // children behind the first gives first, third, second. A sibling that is not
                // found means the front.
                if (auto p = FindLocked(w->parent)) {
                    auto& c = p->children;
                    c.erase(std::remove(c.begin(), c.end(), hWnd), c.end());
                    auto at = c.begin();
                    if (hWndInsertAfter == HWND_BOTTOM) {
                        at = c.end();
                    } else if (hWndInsertAfter && hWndInsertAfter != HWND_TOPMOST &&
                               hWndInsertAfter != HWND_NOTOPMOST) {
                        auto it = std::find(c.begin(), c.end(), hWndInsertAfter);
                        at = it == c.end() ? c.begin() : it + 1;
                    }
                    c.insert(at, hWnd);
                }
            }
            zChanged = true;
        }
    }
    if (raise) RaiseTopLevel(hWnd);
    // Other processes read the extended style from the published window.
    if (topLevel && (GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != (exStyle & WS_EX_TOPMOST)) Republish(hWnd);
    // Must come before WM_WINDOWPOSCHANGED, so that a handler asking for the client rectangle gets
    // the new one.
    if (moved || sized || (uFlags & SWP_FRAMECHANGED)) RecalcClient(hWnd);
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    // The flags report what really changed: a call that repeats the old position carries
    // SWP_NOMOVE even if the caller did not pass it.
    pos.flags = uFlags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (topLevel && (moved || sized) && !t_placedByDisplay) TheDisplay().Placed(hWnd, after);
    if (topLevel && zChanged) TheDisplay().StateChanged(hWnd);
    if (Display* d = ChosenDisplay(); d && topLevel && (uFlags & SWP_FRAMECHANGED)) d->FrameChanged(hWnd);
    // Activation is limited to visible top-level windows of the calling thread, and
    // SWP_NOACTIVATE, SWP_HIDEWINDOW or WS_EX_NOACTIVATE prevents it.
    if (topLevel && !(uFlags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && !(exStyle & WS_EX_NOACTIVATE) && IsWindowVisible(hWnd) &&
        GetWindowThreadProcessId(hWnd, nullptr) == CurrentThreadId())
        ActivateWindow(hWnd, WA_ACTIVE);
    if (!topLevel && (moved || sized)) ForeignPlacementChanged(hWnd);
    if (sized && !(uFlags & SWP_NOREDRAW)) InvalidateTree(hWnd, nullptr, true);
    if (!topLevel && (moved || sized) && !(uFlags & SWP_NOREDRAW) && IsWindowVisible(hWnd)) {
        // The window's pixels live in its top-level window's store: moved, it is drawn again
        // where it now is (no bits are copied), and the parent and the siblings below draw the
        // part of the old place the window no longer covers.
        if (moved && !sized) InvalidateTree(hWnd, nullptr, true);
        // Both rectangles are in the parent's client coordinates, so the strips can be passed to
        // the parent unchanged.
        if (HWND parent = GetParent(hWnd)) {
            // The old rectangle minus the new one, as strips above, below, left and right. Moving
            // {0, 0, 100, 100} to {30, 20, 130, 120} leaves {0, 0, 100, 20} above and {0, 20, 30,
            // 100} at the left. The other two come out inverted and are skipped. With no overlap
            // the strips still cover the whole old place.
            const RECT bands[] = {
                {before.left, before.top, before.right, std::min(before.bottom, after.top)},
                {before.left, std::max(before.top, after.bottom), before.right, before.bottom},
                {before.left, std::max(before.top, after.top), std::min(before.right, after.left),
                 std::min(before.bottom, after.bottom)},
                {std::max(before.left, after.right), std::max(before.top, after.top), before.right,
                 std::min(before.bottom, after.bottom)},
            };
            for (const RECT& band : bands)
                if (band.left < band.right && band.top < band.bottom) InvalidateExposed(parent, band);
        }
    }
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd) {
    if (ForeignWindow(hWnd))
        return ForeignSetWindowPos("BringWindowToTop", hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // SWP_NOACTIVATE is left out, so SetWindowPos may also activate the window.
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void SwitchToThisWindow(HWND hWnd, BOOL) {
    if (!IsWindow(hWnd)) return;
    // Restored first, so that the window raised and brought to the foreground is no longer
    // minimized.
    if (IsIconic(hWnd)) ShowWindow(hWnd, SW_RESTORE);
    BringWindowToTop(hWnd);
    SetForegroundWindow(hWnd);
}

// Looks at direct children only. The point is in client coordinates, as are the children's
// rectangles, so they compare directly. A point outside the client area gives null, and one that
// hits no child gives the window itself.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hwnd);
    if (!w) return nullptr;
    const RECT c = ClientOf(*w);
    if (pt.x < c.left || pt.y < c.top || pt.x >= c.right || pt.y >= c.bottom) return nullptr;
    // The list runs topmost first, so the first match is the one in front. Right and bottom edges
    // are exclusive, so two children that touch never both match.
    for (HWND ch : w->children) {
        auto cw = FindLocked(ch);
        if (!cw) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->exStyle & WS_EX_TRANSPARENT)) continue;
        if (pt.x >= cw->rect.left && pt.x < cw->rect.right && pt.y >= cw->rect.top && pt.y < cw->rect.bottom)
            return ch;
    }
    return hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) { return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL); }


// Picks the frontmost visible top-level window under the point, then goes down through its
// children until no deeper one matches.
HWND WindowFromPoint(POINT Point) {
    HWND best = nullptr;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        // The band of -1 is below any real key, so even a window with stamp 0 can be chosen.
        std::pair<int, uint64_t> bestKey{-1, 0};
        for (auto& [k, w] : S().windows) {
            if (!w->TopLevel() || w->messageOnly || !(w->style & WS_VISIBLE)) continue;
            if (Point.x < w->rect.left || Point.x >= w->rect.right || Point.y < w->rect.top || Point.y >= w->rect.bottom)
                continue;
            // Pairs compare the band first: a topmost window with stamp 3 beats a normal one with
            // stamp 900.
            std::pair<int, uint64_t> key{(w->exStyle & WS_EX_TOPMOST) ? 1 : 0, w->zStamp};
            if (key > bestKey) {
                bestKey = key;
                best = w->hwnd;
            }
        }
    }
    for (HWND cur = best; cur;) {
        POINT c = Point;
        ScreenToClient(cur, &c);
        HWND next = ChildWindowFromPointEx(cur, c, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        // Null means the point is on the frame of this window, outside its client area; the same
        // handle means no child was hit. Either way this window is the answer.
        if (!next || next == cur) return cur;
        cur = next;
    }
    return best;
}

namespace {

// Top-level windows of this process (of one thread, or all), topmost first, then by z.
std::vector<HWND> TopLevelsInZOrder(DWORD tid) {
    std::vector<std::pair<std::pair<int, uint64_t>, HWND>> all;
    // The lock is held only while the list is built. Callers get a copy and can run callbacks
    // without it.
    std::shared_lock<std::shared_mutex> g(S().lock);
    for (auto& [k, w] : S().windows) {
        // A tid of 0 matches windows of every thread.
        if (!w->TopLevel() || w->messageOnly || (tid && w->tid != tid)) continue;
        all.push_back({{(w->exStyle & WS_EX_TOPMOST) ? 1 : 0, w->zStamp ? w->zStamp : 0}, w->hwnd});
    }
    // Only the keys are compared, since the order of handles means nothing. Windows with equal
    // keys keep the order of the window table.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HWND> out;
    for (auto& [key, h] : all) out.push_back(h);
    return out;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    for (HWND h : TopLevelsInZOrder(0)) {
        // The list is a snapshot, and an earlier callback may have destroyed a window in it.
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) break;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
    if (!lpfn) return FALSE;
    for (HWND h : TopLevelsInZOrder(dwThreadId)) {
        if (IsWindow(h) && !lpfn(h, lParam)) break;
    }
    return TRUE;
}

// Collects all descendants, each parent before its children, and only then calls back, so changes
// made by a callback do not disturb the walk.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) return FALSE;
    std::vector<HWND> all;
    std::vector<HWND> stack = ChildrenOf(hWndParent);
    // The stack is popped from its end, so children go on in reverse to come off topmost first. If
    // the children are 1 and 2, and 1 has a child 3, the order is 1, 3, 2.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        all.push_back(h);
        auto kids = ChildrenOf(h);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    for (HWND h : all) {
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) break;
    }
    return TRUE;
}

HWND GetTopWindow(HWND hWnd) {
    if (!hWnd || hWnd == kDesktop) {
        auto list = TopLevelsInZOrder(0);
        return list.empty() ? nullptr : list.front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

// Falls back to the window itself when no popup is recorded, or when the recorded one is gone or
// hidden.
HWND GetLastActivePopup(HWND hWnd) {
    if (ForeignWindow(hWnd)) return ForeignLastActivePopup(hWnd);
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w) return nullptr;
    auto p = w->lastActivePopup ? FindLocked(w->lastActivePopup) : nullptr;
    return p && (p->style & WS_VISIBLE) ? p->hwnd : hWnd;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl) return FALSE;
    if (ForeignWindow(hWnd)) return ForeignGetPlacement(hWnd, lpwndpl);
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hWnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = (w->style & WS_MINIMIZE) && w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // Hidden is tested first, so a hidden window reports SW_HIDE even while it is minimized or
    // maximized.
    lpwndpl->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                       : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    // While minimized or maximized, the current rectangle is not the one to restore to, so the
    // saved one is given if there is one.
    lpwndpl->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && !Empty(w->normal) ? w->normal : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl) return FALSE;
    if (ForeignWindow(hWnd)) return ForeignSetPlacement(hWnd, *lpwndpl);
    const RECT& r = lpwndpl->rcNormalPosition;
    bool kept = false;
    {
        // A minimized or maximized window stays so: the rectangle is where it restores to.
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Only the restore rectangle changes here. Calling SetWindowPos as well would move the
        // window out of its present state's place.
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            w->normal = r;
            kept = true;
        }
    }
    // Runs after the lock is released, because SetWindowPos takes it itself.
    if (!kept &&
        !SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    {
        // A minimised window restores to maximised as the record says.
        std::unique_lock<std::shared_mutex> g(S().lock);
        // Set after ShowWindow, as that call may be what minimizes the window.
        if (auto w = FindLocked(hWnd); w && (w->style & WS_MINIMIZE))
            w->restoreToMaximized = (lpwndpl->flags & WPF_RESTORETOMAXIMIZED) != 0;
    }
    return TRUE;
}
