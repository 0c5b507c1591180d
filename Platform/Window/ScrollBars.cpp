// The standard scroll bars of a window: their values, their place in the frame, their drawing
// and the presses on them (ScrollBars.h).

#include "Platform/Window/ScrollBars.h"

#include <algorithm>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Error.h"
#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

namespace {

// Shortest thumb in pixels. LayoutOf also leaves the thumb out when the track itself is shorter
// than this.
constexpr int kMinThumb = 8;
constexpr COLORREF kTrack = RGB(240, 240, 240), kButton = RGB(218, 218, 218), kThumb = RGB(192, 192, 192),
                   kGlyph = RGB(96, 96, 96), kGlyphOff = RGB(170, 170, 170);

// The bar's thickness. LayoutOf also takes it as the wished length of an arrow button and of the
// thumb when no page is set.
int BarSize(int bar) { return GetSystemMetrics(bar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL); }
DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// One bar as it stands: its parts in the window's coordinates (0, 0 its top left corner).
struct Layout {
    bool shown = false;
    RECT whole{}, less{}, more{}, thumb{};  // thumb empty when nothing scrolls
    // span counts positions, not pixels: pos can run from min to min + span.
    int track = 0, thumbLength = 0, span = 0;  // track pixels between the arrows, the positions
    Window::ScrollBar values;
};

// The range is counted with both ends: 0 to 100 is 101 positions, so a page of 100 still scrolls
// by one step and a page of 101 does not. SetScrollInfo spells out the same test when it decides
// whether to show the bar, so the two must change together.
bool Scrolls(const Window::ScrollBar& v) {
    return v.page ? v.max - v.min + 1 > static_cast<int>(v.page) : v.max > v.min;
}

// Copies the values under the shared lock, so callers draw and hit-test without holding it. An
// unknown window or one without the style bit gives shown = false. A bar with nothing to scroll,
// or too short for a thumb, has shown = true and an empty thumb, which callers take as disabled.
Layout LayoutOf(HWND h, int bar) {
    Layout l;
    const int size = BarSize(bar);
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(h);
    if (!w || !(w->style & StyleBit(bar))) return l;
    l.shown = true;
    l.values = w->scroll[bar];
    const RECT c = w->client;
    const bool vertical = bar == SB_VERT;
    // The client rectangle leaves the bars out, so a bar starts right at its edge, and the corner
    // between two bars belongs to neither.
    l.whole = vertical ? RECT{c.right, c.top, c.right + size, c.bottom} : RECT{c.left, c.bottom, c.right, c.bottom + size};
    const int length = vertical ? c.bottom - c.top : c.right - c.left;
    // On a bar shorter than two buttons the arrows share the length: with size 17 and length 20
    // each gets 10 and the track is 0.
    const int arrow = std::min(size, length / 2);
    l.less = vertical ? RECT{l.whole.left, l.whole.top, l.whole.right, l.whole.top + arrow}
                      : RECT{l.whole.left, l.whole.top, l.whole.left + arrow, l.whole.bottom};
    l.more = vertical ? RECT{l.whole.left, l.whole.bottom - arrow, l.whole.right, l.whole.bottom}
                      : RECT{l.whole.right - arrow, l.whole.top, l.whole.right, l.whole.bottom};
    l.track = std::max(0, length - 2 * arrow);
    const Window::ScrollBar& v = l.values;
    if (!Scrolls(v) || l.track < kMinThumb) return l;
    const int range = v.max - v.min + 1;
    // The page's share of the track, multiplied in 64 bits so that a large page cannot overflow.
    // Track 200, range 101 and page 20 give 200 * 20 / 101 = 39 pixels.
    l.thumbLength = v.page ? std::max(kMinThumb, static_cast<int>(static_cast<long long>(l.track) * v.page / range))
                           : std::min(size, l.track);
    l.span = v.page ? range - static_cast<int>(v.page) : v.max - v.min;
    const int room = l.track - l.thumbLength;
    // Maps the position onto the pixels the thumb can move over. In the same example room is 161
    // and span 81, so position 40 puts the thumb 161 * 40 / 81 = 79 pixels past the first arrow.
    const int at = l.span > 0 ? static_cast<int>(static_cast<long long>(room) * (v.pos - v.min) / l.span) : 0;
    const int from = (vertical ? l.less.bottom : l.less.right) + std::clamp(at, 0, room);
    l.thumb = vertical ? RECT{l.whole.left + 1, from, l.whole.right - 1, from + l.thumbLength}
                       : RECT{from, l.whole.top + 1, from + l.thumbLength, l.whole.bottom - 1};
    return l;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// A small filled triangle pointing up, down, left or right in the middle of the button.
void Arrow(HDC dc, const RECT& r, int direction, bool enabled) {
    Fill(dc, r, kButton);
    // s is half the base of the triangle: a quarter of the button's width, at least 2 pixels. A 17
    // pixel button gives s = 4.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, s = std::max(2, (r.right - r.left) / 4);
    POINT p[3];
    switch (direction) {
        case 0: p[0] = {cx, cy - s / 2 - 1}, p[1] = {cx - s, cy + s / 2}, p[2] = {cx + s, cy + s / 2}; break;
        case 1: p[0] = {cx, cy + s / 2 + 1}, p[1] = {cx - s, cy - s / 2}, p[2] = {cx + s, cy - s / 2}; break;
        case 2: p[0] = {cx - s / 2 - 1, cy}, p[1] = {cx + s / 2, cy - s}, p[2] = {cx + s / 2, cy + s}; break;
        default: p[0] = {cx + s / 2 + 1, cy}, p[1] = {cx - s / 2, cy - s}, p[2] = {cx - s / 2, cy + s}; break;
    }
    const COLORREF c = enabled ? kGlyph : kGlyphOff;
    HBRUSH b = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    // The old brush and pen are put back before the new ones are deleted, as GDI objects must not
    // be deleted while selected into a device context.
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, pen);
    Polygon(dc, p, 3);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(pen);
}

// Sent, not posted, so the window has handled it when this returns. wParam has room for only the
// low 16 bits of pos: 70000 arrives as 4464. During a thumb drag the whole value is in trackPos.
void SendScroll(HWND h, int bar, int code, int pos) {
    SendMessageW(h, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

}  // namespace

// Four margin widths rather than a rectangle: nothing at the left and top, the bars' thickness at
// the right and bottom.
RECT ScrollBarFrame(DWORD style) {
    return RECT{0, 0, (style & WS_VSCROLL) ? BarSize(SB_VERT) : 0, (style & WS_HSCROLL) ? BarSize(SB_HORZ) : 0};
}

// Turns the screen point into window coordinates, which LayoutOf uses, and answers the code that
// TrackScrollBar takes as hit. 0 means no bar there, or no such window.
int ScrollBarHit(HWND h, POINT screen) {
    RECT wr{};
    if (!GetWindowRect(h, &wr)) return 0;
    const POINT p{screen.x - wr.left, screen.y - wr.top};
    for (int bar : {SB_VERT, SB_HORZ}) {
        const Layout l = LayoutOf(h, bar);
        if (l.shown && PtInRect(&l.whole, p)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
    return 0;
}

void DrawScrollBars(HWND h) {
    const Layout v = LayoutOf(h, SB_VERT), hz = LayoutOf(h, SB_HORZ);
    if (!v.shown && !hz.shown) return;
    // This context covers the whole window, frame included, so the layouts' coordinates can be
    // used as they are.
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    for (const Layout* l : {&v, &hz}) {
        if (!l->shown) continue;
        const bool vertical = l == &v;
        Fill(dc, l->whole, kTrack);
        const bool on = !IsRectEmpty(&l->thumb);
        Arrow(dc, l->less, vertical ? 0 : 2, on);
        Arrow(dc, l->more, vertical ? 1 : 3, on);
        if (on) Fill(dc, l->thumb, kThumb);
    }
    // Neither bar covers the square where the two meet, so it is filled separately.
    if (v.shown && hz.shown) Fill(dc, RECT{v.whole.left, hz.whole.top, v.whole.right, hz.whole.bottom}, kTrack);
    ReleaseDC(h, dc);
}

// Handles one press from start to end. An arrow or the track sends one step and returns; the thumb
// runs a message loop of its own until the drag is over. The layout is taken once, so a drag keeps
// to the range it started with even if the window changes it meanwhile.
void TrackScrollBar(HWND h, int hit, POINT screen) {
    const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    const Layout l = LayoutOf(h, bar);
    if (!l.shown || IsRectEmpty(&l.thumb)) return;
    RECT wr{};
    GetWindowRect(h, &wr);
    const POINT p{screen.x - wr.left, screen.y - wr.top};
    const bool vertical = bar == SB_VERT;
    const int along = vertical ? p.y : p.x;
    if (PtInRect(&l.less, p) || PtInRect(&l.more, p)) {
        SendScroll(h, bar, PtInRect(&l.less, p) ? SB_LINEUP : SB_LINEDOWN, 0);
        SendScroll(h, bar, SB_ENDSCROLL, 0);
        return;
    }
    const int thumbFrom = vertical ? l.thumb.top : l.thumb.left, thumbTo = vertical ? l.thumb.bottom : l.thumb.right;
    if (along < thumbFrom || along >= thumbTo) {
        SendScroll(h, bar, along < thumbFrom ? SB_PAGEUP : SB_PAGEDOWN, 0);
        SendScroll(h, bar, SB_ENDSCROLL, 0);
        return;
    }
    // The thumb follows the pointer until the button is let go.
    const int grab = along - thumbFrom;
    const int trackFrom = vertical ? l.less.bottom : l.less.right;
    // At least 1, because positionAt divides by it and a thumb as long as the track leaves no
    // room.
    const int room = std::max(1, l.track - l.thumbLength);
    // Mouse messages carry client coordinates while the layout counts from the window's corner;
    // client0 and wr link the two.
    POINT client0{0, 0};
    ClientToScreen(h, &client0);
    // The reverse of the mapping in LayoutOf. Taking off grab keeps the thumb from jumping to the
    // pointer. With min 0, room 161 and span 81, an offset of 80 gives 80 * 81 / 161 = 40.
    auto positionAt = [&](POINT clientPoint) {
        const int inWindow = (vertical ? clientPoint.y + client0.y - wr.top : clientPoint.x + client0.x - wr.left);
        const int offset = std::clamp(inWindow - grab - trackFrom, 0, room);
        return l.values.min + static_cast<int>(static_cast<long long>(offset) * l.span / room);
    };
    // Looks the window up each time, since it can be destroyed during the loop. The lock is
    // dropped on return, before SendScroll, whose receiver may call GetScrollInfo and need the
    // same lock.
    auto setTrack = [&](int pos) {
        std::unique_lock<std::shared_mutex> g(S().lock);
        if (auto w = FindLocked(h)) w->scroll[bar].trackPos = pos;
    };
    setTrack(l.values.pos);
    // With the capture, moves and the release still reach h when the pointer leaves it.
    SetCapture(h);
    int pos = l.values.pos;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == h && msg.message == WM_MOUSEMOVE) {
            pos = positionAt(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
            setTrack(pos);
            SendScroll(h, bar, SB_THUMBTRACK, pos);
            continue;
        }
        // Besides the release, a destroyed window or a lost capture ends the drag; pos then keeps
        // the last tracked value.
        if (msg.message == WM_LBUTTONUP || !IsWindow(h) || GetCapture() != h) {
            if (msg.message == WM_LBUTTONUP && msg.hwnd == h) pos = positionAt(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // GetMessageW has taken WM_QUIT off the queue, so it is posted again for the outer loop to end
    // as well.
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    if (GetCapture() == h) ReleaseCapture();
    if (!IsWindow(h)) return;
    setTrack(pos);
    SendScroll(h, bar, SB_THUMBPOSITION, pos);
    SendScroll(h, bar, SB_ENDSCROLL, 0);
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

namespace {

// SB_CTL and SB_BOTH both fail here; ShowScrollBar lets SB_BOTH through before it asks.
bool ValidBar(int bar) {
    if (bar == SB_VERT || bar == SB_HORZ) return true;
    SetError(ERROR_INVALID_PARAMETER);
    return false;
}

}  // namespace

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    if (wBar != SB_BOTH && !ValidBar(wBar)) return FALSE;
    const DWORD bits = wBar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : (wBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    const LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_STYLE);
    if (!IsWindow(hWnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const LONG_PTR next = bShow ? (style | bits) : (style & ~static_cast<LONG_PTR>(bits));
    // Nothing to change, so no WM_SIZE. This also keeps a WM_SIZE handler that calls SetScrollInfo
    // from setting off another round when the bar stays as it is.
    if (next == style) return TRUE;
    SetWindowLongPtrW(hWnd, GWL_STYLE, next);
    // SWP_FRAMECHANGED has the client area worked out again; the other flags leave place, size,
    // order and activation alone.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT c{};
    GetClientRect(hWnd, &c);
    SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw) {
    if (!lpsi || !ValidBar(nBar)) return 0;
    Window::ScrollBar v;
    {
        // The lock covers only the update. ShowScrollBar and DrawScrollBars take it themselves and
        // send messages, so they must run after it is released, on the copy in v.
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        Window::ScrollBar& s = w->scroll[nBar];
        // A reversed range shrinks to the single value nMin.
        if (lpsi->fMask & SIF_RANGE) s.min = lpsi->nMin, s.max = std::max(lpsi->nMin, lpsi->nMax);
        if (lpsi->fMask & SIF_PAGE) s.page = lpsi->nPage;
        if (s.page > static_cast<UINT>(s.max - s.min + 1)) s.page = static_cast<UINT>(s.max - s.min + 1);
        if (lpsi->fMask & SIF_POS) s.pos = lpsi->nPos;
        // The last position at which the page still ends at max: range 0 to 100 with page 20 stops
        // at 81, so a position of 90 is stored as 81.
        const int last = s.page ? s.max - static_cast<int>(s.page) + 1 : s.max;
        s.pos = std::clamp(s.pos, s.min, std::max(s.min, last));
        v = s;
    }
    // Only a new range or page can show or hide the bar; setting the position alone leaves the
    // style as it is.
    if (!(lpsi->fMask & SIF_DISABLENOSCROLL) && (lpsi->fMask & (SIF_RANGE | SIF_PAGE)))
        ShowScrollBar(hwnd, nBar, v.page ? v.max - v.min + 1 > static_cast<int>(v.page) : v.max > v.min);
    if (redraw) DrawScrollBars(hwnd);
    return v.pos;
}

// Fills just the members that fMask names and leaves the rest as the caller set them; cbSize is
// not looked at.
BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
    if (!lpsi || !ValidBar(nBar)) return FALSE;
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const Window::ScrollBar& s = w->scroll[nBar];
    if (lpsi->fMask & SIF_RANGE) lpsi->nMin = s.min, lpsi->nMax = s.max;
    if (lpsi->fMask & SIF_PAGE) lpsi->nPage = s.page;
    if (lpsi->fMask & SIF_POS) lpsi->nPos = s.pos;
    if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = s.trackPos;
    return TRUE;
}

// Answers the earlier position, unlike SetScrollInfo, so that one is read first.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    SCROLLINFO before{sizeof before, SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &before)) return 0;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return before.nPos;
}

int GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    // Checked here because the position that SetScrollInfo answers cannot tell a failure from a
    // valid 0.
    if (!ValidBar(nBar) || !IsWindow(hWnd)) return FALSE;
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &si)) return FALSE;
    if (lpMinPos) *lpMinPos = si.nMin;
    if (lpMaxPos) *lpMaxPos = si.nMax;
    return TRUE;
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN, LPRECT prcUpdate,
                   UINT flags) {
    if (!IsWindow(hWnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return ERROR;
    }
    if ((flags & SW_SCROLLCHILDREN) && (dx || dy)) {
        // The children are listed before the first one moves, so a change in their order or number
        // during the moves does not upset the walk.
        std::vector<HWND> children;
        for (HWND c = GetWindow(hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
        for (HWND c : children) {
            RECT r{};
            GetWindowRect(c, &r);
            // GetWindowRect answers in screen coordinates, while SetWindowPos places a child
            // relative to its parent's client area.
            POINT p{r.left, r.top};
            ScreenToClient(hWnd, &p);
            SetWindowPos(c, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RECT area{};
    GetClientRect(hWnd, &area);
    if (prcScroll) IntersectRect(&area, &area, prcScroll);
    if (prcClip) IntersectRect(&area, &area, prcClip);
    if (prcUpdate) *prcUpdate = (dx || dy) ? area : RECT{};
    if (!(dx || dy) || IsRectEmpty(&area)) return NULLREGION;
    if (flags & SW_INVALIDATE) InvalidateRect(hWnd, &area, (flags & SW_ERASE) ? TRUE : FALSE);
    return SIMPLEREGION;
}
