#pragma once
// Our WTL scrolling bases: CScrollImpl<T>, the scroll state and message handling of a window
// that paints a larger surface, and CScrollWindowImpl<T>, a window class with it.
//
// The state: the offset (the surface's point shown at the client's top-left corner), the
// extent (SetScrollSize; the offset goes back to 0 unless asked not to), line and page steps
// (a hundredth and a tenth of the extent at least 1, until SetScrollLine / SetScrollPage), the
// client size, and the wheel settings: 3 lines per notch (SPI_GETWHEELSCROLLLINES) and 3 line
// steps per horizontal notch, read at WM_CREATE and WM_SETTINGCHANGE. The offset always stays
// within 0 to extent - client size. The window's scroll bars show while the extent is larger
// than the client area, and show the extent (range 0 to extent - 1, page the client size, position the offset) and move it
// (line, page, thumb, ends). WM_MOUSEWHEEL scrolls vertically by notches (120 each, parts
// summed) times the wheel lines times the line step, or horizontally when there is nothing
// to scroll vertically; WM_MOUSEHWHEEL horizontally. Scrolling repaints the window (erased
// with SCRL_ERASEBACKGROUND) and moves child windows along (SCRL_SCROLLCHILDREN, both by
// default). WM_PAINT calls T::DoPaint(CDCHandle) with the viewport origin at -offset, so
// DoPaint draws in surface coordinates.

#include <algorithm>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/AtlTypes.h"
#include "Platform/Window/ScrollBars.h"
#include "Platform/Window/WindowImpl.h"

#ifndef WM_MOUSEHWHEEL
#define WM_MOUSEHWHEEL 0x020E
#endif
#ifndef WHEEL_PAGESCROLL
#define WHEEL_PAGESCROLL (0xFFFFFFFFu)
#endif

#define SCRL_SCROLLCHILDREN 0x00000001
#define SCRL_ERASEBACKGROUND 0x00000002
#define SCRL_NOTHUMBTRACKING 0x00000004
#define SCRL_SMOOTHSCROLL 0x00000008
#define SCRL_DISABLENOSCROLLV 0x00000010
#define SCRL_DISABLENOSCROLLH 0x00000020
#define SCRL_DISABLENOSCROLL (SCRL_DISABLENOSCROLLV | SCRL_DISABLENOSCROLLH)

namespace WTL {

// A device context handle as WTL hands it to painting code.
class CDCHandle {
public:
    HDC m_hDC;
    CDCHandle(HDC hdc = nullptr) : m_hDC(hdc) {}
    operator HDC() const { return m_hDC; }
    BOOL SetViewportOrg(int x, int y, LPPOINT old = nullptr) { return ::SetViewportOrgEx(m_hDC, x, y, old); }
    void FillSolidRect(LPCRECT r, COLORREF c) {
        const COLORREF old = ::SetBkColor(m_hDC, c);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, L"", 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    HGDIOBJ SelectObject(HGDIOBJ o) { return ::SelectObject(m_hDC, o); }
};

template <class T>
class CScrollImpl {
public:
    POINT m_ptOffset{0, 0};
    SIZE m_sizeAll{0, 0};
    SIZE m_sizeLine{0, 0};
    SIZE m_sizePage{0, 0};
    SIZE m_sizeClient{0, 0};
    int m_zDelta = 0;        // wheel movement not yet turned into lines
    int m_nWheelLines = 3;   // lines per notch
    int m_zHDelta = 0;
    int m_nHWheelChars = 3;  // line steps per horizontal notch
    UINT m_uScrollFlags = 0;
    DWORD m_dwExtendedStyle = SCRL_SCROLLCHILDREN | SCRL_ERASEBACKGROUND;

    virtual ~CScrollImpl() = default;

    DWORD GetScrollExtendedStyle() const { return m_dwExtendedStyle; }
    DWORD SetScrollExtendedStyle(DWORD style, DWORD mask = 0) {
        const DWORD old = m_dwExtendedStyle;
        m_dwExtendedStyle = mask ? (m_dwExtendedStyle & ~mask) | (style & mask) : style;
        return old;
    }

    void SetScrollOffset(int x, int y, BOOL redraw = TRUE) {
        const POINT before = m_ptOffset;
        m_ptOffset = POINT{Clamp(x, m_sizeAll.cx, m_sizeClient.cx), Clamp(y, m_sizeAll.cy, m_sizeClient.cy)};
        Moved(before, redraw);
    }
    void SetScrollOffset(POINT p, BOOL redraw = TRUE) { SetScrollOffset(p.x, p.y, redraw); }
    void GetScrollOffset(POINT& p) const { p = m_ptOffset; }

    void SetScrollSize(int cx, int cy, BOOL redraw = TRUE, bool resetOffset = true) {
        m_sizeAll = SIZE{std::max(0, cx), std::max(0, cy)};
        if (resetOffset) m_ptOffset = POINT{0, 0};
        m_sizeLine = SIZE{std::max(1, m_sizeAll.cx / 100), std::max(1, m_sizeAll.cy / 100)};
        m_sizePage = SIZE{std::max(1, m_sizeAll.cx / 10), std::max(1, m_sizeAll.cy / 10)};
        ReadClient();
        m_ptOffset = POINT{Clamp(m_ptOffset.x, m_sizeAll.cx, m_sizeClient.cx), Clamp(m_ptOffset.y, m_sizeAll.cy, m_sizeClient.cy)};
        UpdateBars(redraw);
        if (redraw) Window().Invalidate(TRUE);
    }
    void SetScrollSize(SIZE s, BOOL redraw = TRUE, bool resetOffset = true) { SetScrollSize(s.cx, s.cy, redraw, resetOffset); }
    void GetScrollSize(SIZE& s) const { s = m_sizeAll; }
    void SetScrollLine(int cx, int cy) { m_sizeLine = SIZE{std::max(1, cx), std::max(1, cy)}; }
    void SetScrollLine(SIZE s) { SetScrollLine(s.cx, s.cy); }
    void GetScrollLine(SIZE& s) const { s = m_sizeLine; }
    void SetScrollPage(int cx, int cy) { m_sizePage = SIZE{std::max(1, cx), std::max(1, cy)}; }
    void SetScrollPage(SIZE s) { SetScrollPage(s.cx, s.cy); }
    void GetScrollPage(SIZE& s) const { s = m_sizePage; }

    void ScrollLineDown() { SetScrollOffset(m_ptOffset.x, m_ptOffset.y + m_sizeLine.cy); }
    void ScrollLineUp() { SetScrollOffset(m_ptOffset.x, m_ptOffset.y - m_sizeLine.cy); }
    void ScrollPageDown() { SetScrollOffset(m_ptOffset.x, m_ptOffset.y + m_sizePage.cy); }
    void ScrollPageUp() { SetScrollOffset(m_ptOffset.x, m_ptOffset.y - m_sizePage.cy); }
    void ScrollTop() { SetScrollOffset(m_ptOffset.x, 0); }
    void ScrollBottom() { SetScrollOffset(m_ptOffset.x, m_sizeAll.cy); }
    void ScrollLineRight() { SetScrollOffset(m_ptOffset.x + m_sizeLine.cx, m_ptOffset.y); }
    void ScrollLineLeft() { SetScrollOffset(m_ptOffset.x - m_sizeLine.cx, m_ptOffset.y); }
    void ScrollPageRight() { SetScrollOffset(m_ptOffset.x + m_sizePage.cx, m_ptOffset.y); }
    void ScrollPageLeft() { SetScrollOffset(m_ptOffset.x - m_sizePage.cx, m_ptOffset.y); }
    void ScrollAllLeft() { SetScrollOffset(0, m_ptOffset.y); }
    void ScrollAllRight() { SetScrollOffset(m_sizeAll.cx, m_ptOffset.y); }

    // The wheel settings of the system.
    void GetSystemSettings() {
        UINT lines = 3;
        if (::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) m_nWheelLines = static_cast<int>(lines);
        m_nHWheelChars = 3;
    }

    // T overrides it: paint in surface coordinates.
    void DoPaint(CDCHandle) {}

    BEGIN_MSG_MAP(CScrollImpl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
        MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(WM_MOUSEHWHEEL, OnMouseHWheel)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        GetSystemSettings();
        handled = FALSE;
        return 1;
    }
    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL& handled) {
        GetSystemSettings();
        handled = FALSE;
        return 0;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM l, BOOL& handled) {
        m_sizeClient = SIZE{LOWORD(l), HIWORD(l)};
        m_ptOffset = POINT{Clamp(m_ptOffset.x, m_sizeAll.cx, m_sizeClient.cx), Clamp(m_ptOffset.y, m_sizeAll.cy, m_sizeClient.cy)};
        UpdateBars(TRUE);
        handled = FALSE;
        return 0;
    }
    LRESULT OnVScroll(UINT, WPARAM w, LPARAM, BOOL&) {
        DoScroll(SB_VERT, LOWORD(w));
        return 0;
    }
    LRESULT OnHScroll(UINT, WPARAM w, LPARAM, BOOL&) {
        DoScroll(SB_HORZ, LOWORD(w));
        return 0;
    }
    LRESULT OnMouseWheel(UINT, WPARAM w, LPARAM, BOOL&) {
        m_zDelta += GET_WHEEL_DELTA_WPARAM(w);
        const int notches = m_zDelta / WHEEL_DELTA;
        m_zDelta %= WHEEL_DELTA;
        if (notches == 0) return 0;
        const bool vertical = m_sizeAll.cy > m_sizeClient.cy;
        if (vertical) {
            const int step = static_cast<UINT>(m_nWheelLines) == WHEEL_PAGESCROLL ? m_sizePage.cy : m_nWheelLines * m_sizeLine.cy;
            SetScrollOffset(m_ptOffset.x, m_ptOffset.y - notches * step);
        } else {
            const int step = static_cast<UINT>(m_nWheelLines) == WHEEL_PAGESCROLL ? m_sizePage.cx : m_nWheelLines * m_sizeLine.cx;
            SetScrollOffset(m_ptOffset.x - notches * step, m_ptOffset.y);
        }
        return 0;
    }
    LRESULT OnMouseHWheel(UINT, WPARAM w, LPARAM, BOOL&) {
        m_zHDelta += GET_WHEEL_DELTA_WPARAM(w);
        const int notches = m_zHDelta / WHEEL_DELTA;
        m_zHDelta %= WHEEL_DELTA;
        if (notches) SetScrollOffset(m_ptOffset.x + notches * m_nHWheelChars * m_sizeLine.cx, m_ptOffset.y);
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM w, LPARAM, BOOL&) {
        T* self = static_cast<T*>(this);
        if (w) {  // a given context (WM_PRINTCLIENT's way)
            CDCHandle dc(reinterpret_cast<HDC>(w));
            dc.SetViewportOrg(-m_ptOffset.x, -m_ptOffset.y);
            self->DoPaint(dc);
            return 0;
        }
        PAINTSTRUCT ps;
        CDCHandle dc(::BeginPaint(self->m_hWnd, &ps));
        if (dc.m_hDC) {
            dc.SetViewportOrg(-m_ptOffset.x, -m_ptOffset.y);
            self->DoPaint(dc);
        }
        ::EndPaint(self->m_hWnd, &ps);
        return 0;
    }

private:
    CWindow Window() { return CWindow(static_cast<T*>(this)->m_hWnd); }
    static int Clamp(int v, int all, int client) { return std::clamp(v, 0, std::max(0, all - client)); }
    void ReadClient() {
        RECT c{};
        if (static_cast<T*>(this)->m_hWnd) ::GetClientRect(static_cast<T*>(this)->m_hWnd, &c);
        m_sizeClient = SIZE{c.right - c.left, c.bottom - c.top};
    }
    void UpdateBars(BOOL redraw) {
        HWND h = static_cast<T*>(this)->m_hWnd;
        if (!h) return;
        auto bar = [&](int which, int all, int client, int pos, DWORD disableFlag) {
            SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, all - 1), static_cast<UINT>(std::max(0, client)), pos, 0};
            if (m_dwExtendedStyle & disableFlag) si.fMask |= SIF_DISABLENOSCROLL;
            ::SetScrollInfo(h, which, &si, redraw);
        };
        // Each bar shows while there is more to see than the client area (as SetScrollInfo does).
        bar(SB_HORZ, m_sizeAll.cx, m_sizeClient.cx, m_ptOffset.x, SCRL_DISABLENOSCROLLH);
        bar(SB_VERT, m_sizeAll.cy, m_sizeClient.cy, m_ptOffset.y, SCRL_DISABLENOSCROLLV);
    }
    void Moved(POINT before, BOOL redraw) {
        HWND h = static_cast<T*>(this)->m_hWnd;
        const int dx = before.x - m_ptOffset.x, dy = before.y - m_ptOffset.y;
        if (!h || (dx == 0 && dy == 0)) return;
        const DWORD style = static_cast<DWORD>(::GetWindowLongW(h, GWL_STYLE));
        if (style & WS_HSCROLL) ::SetScrollPos(h, SB_HORZ, m_ptOffset.x, redraw);
        if (style & WS_VSCROLL) ::SetScrollPos(h, SB_VERT, m_ptOffset.y, redraw);
        if (m_dwExtendedStyle & SCRL_SCROLLCHILDREN) {
            for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                RECT r;
                ::GetWindowRect(c, &r);
                ::MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
                ::SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        if (redraw) ::InvalidateRect(h, nullptr, (m_dwExtendedStyle & SCRL_ERASEBACKGROUND) ? TRUE : FALSE);
    }
    void DoScroll(int which, int code) {
        const bool vertical = which == SB_VERT;
        const int pos = vertical ? m_ptOffset.y : m_ptOffset.x;
        const int all = vertical ? m_sizeAll.cy : m_sizeAll.cx;
        const int page = vertical ? m_sizePage.cy : m_sizePage.cx;
        const int line = vertical ? m_sizeLine.cy : m_sizeLine.cx;
        int to = pos;
        switch (code) {
            case SB_LINEUP: to = pos - line; break;
            case SB_LINEDOWN: to = pos + line; break;
            case SB_PAGEUP: to = pos - page; break;
            case SB_PAGEDOWN: to = pos + page; break;
            case SB_TOP: to = 0; break;
            case SB_BOTTOM: to = all; break;
            case SB_THUMBTRACK:
                if (m_dwExtendedStyle & SCRL_NOTHUMBTRACKING) return;
                [[fallthrough]];
            case SB_THUMBPOSITION: {
                SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                if (::GetScrollInfo(static_cast<T*>(this)->m_hWnd, which, &si)) to = si.nTrackPos;
                break;
            }
            default: return;
        }
        if (vertical) SetScrollOffset(m_ptOffset.x, to);
        else SetScrollOffset(to, m_ptOffset.y);
    }
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CScrollWindowImpl : public CWindowImpl<T, TBase, TWinTraits>, public CScrollImpl<T> {
public:
    BEGIN_MSG_MAP(CScrollWindowImpl)
        CHAIN_MSG_MAP(CScrollImpl<T>)
    END_MSG_MAP()
};

}  // namespace WTL
