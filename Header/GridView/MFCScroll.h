#pragma once
// CMFCScroll<TBase>: a self-painting window with a virtual content area larger than its client
// area. It keeps the content size and the scroll position, keeps the window's scroll bars in
// step, scrolls on scroll-bar messages and the wheel and derives line and page steps from the
// content size (one hundredth and one tenth of it, at least one pixel). It paints nothing: the
// derived window paints its content shifted by the position.
//
// Options (m_nOptions, default 0x22): 0x01 children move with the content; 0x04 no scrolling
// while the thumb is dragged; 0x10 / 0x20 the vertical / horizontal bar is not maintained;
// 0x40 / 0x80 vertical / horizontal scrolling is off. 0x02 has no effect.
//
// The wheel adds its delta to a remainder and scrolls ⌊|remainder| × lines / 120⌋ steps, the
// rest staying for the next turn, so a fine-grained wheel scrolls as far as notched one over
// the same distance (lines per notch -1: a page per 120).
//
// TBase is CWnd (the window object); the derived class routes the window's messages through
// ScrollWindowProc (or calls the handlers itself). User-interface thread only.

#include <algorithm>
#include <cstdlib>

#include "Platform/Controls/Afx.h"
#include "Platform/Window/ScrollBars.h"

namespace GridView {

template <class TBase>
class CMFCScroll : public TBase {
public:
    CMFCScroll() {
        m_nScrollFlags = SW_INVALIDATE | SW_ERASE | ((m_nOptions & 0x01) ? SW_SCROLLCHILDREN : 0);
    }

    void SetScrollSizes(int width, int height, int /*spare*/, bool resetPosition) {
        m_nContentWidth = width;
        m_nContentHeight = height;
        const int oldX = m_nPosX, oldY = m_nPosY;
        if (resetPosition) {
            m_nPosX = m_nPosY = 0;
        } else {
            ClampPosition(m_nPosX, m_nPosY);
        }
        UpdateBars(TRUE);
        if ((m_nOptions & 0x01) && (oldX != m_nPosX || oldY != m_nPosY)) MoveChildren(oldX - m_nPosX, oldY - m_nPosY);
        m_nLineX = std::max(1, width / 100);
        m_nLineY = std::max(1, height / 100);
        m_nPageX = std::max(1, width / 10);
        m_nPageY = std::max(1, height / 10);
        if (this->m_hWnd) ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
    }

    // Limits the position to the content less the client area; whether it changed.
    bool ClampPosition(int& x, int& y) const {
        const int nx = std::clamp(x, 0, std::max(0, m_nContentWidth - m_nClientWidth));
        const int ny = std::clamp(y, 0, std::max(0, m_nContentHeight - m_nClientHeight));
        const bool changed = nx != x || ny != y;
        x = nx;
        y = ny;
        return changed;
    }

    // The scroll arithmetic of one direction (SB_HORZ or SB_VERT).
    void DoScroll(int bar, int code, int& position, int total, int page, int line) {
        RECT client{};
        ::GetClientRect(this->m_hWnd, &client);
        const int extent = bar == SB_VERT ? client.bottom - client.top : client.right - client.left;
        const int maximum = total - extent;
        if (maximum < 0) return;
        const int old = position;
        int next = old;
        switch (code) {
            case SB_LINEUP: next = position < line ? 0 : position - line; break;
            case SB_LINEDOWN: next = position >= maximum - line ? maximum : position + line; break;
            case SB_PAGEUP: next = position < page ? 0 : position - page; break;
            case SB_PAGEDOWN: next = position >= maximum - page ? maximum : position + page; break;
            case SB_THUMBTRACK:
                if (m_nOptions & 0x04) return;
                [[fallthrough]];
            case SB_THUMBPOSITION: {
                SCROLLINFO si{};
                si.cbSize = sizeof si;
                si.fMask = SIF_TRACKPOS;
                if (!::GetScrollInfo(this->m_hWnd, bar, &si)) return;
                next = si.nTrackPos;
                break;
            }
            case SB_TOP: next = 0; break;
            case SB_BOTTOM: next = maximum; break;
            default: return;
        }
        position = next;
        const int delta = old - next;
        if (delta == 0) return;
        ::SetScrollPos(this->m_hWnd, bar, position, TRUE);
        ::ScrollWindowEx(this->m_hWnd, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr,
                         nullptr, nullptr, m_nScrollFlags);
    }

    void ScrollTo(int x, int y) {
        ClampPosition(x, y);
        const int oldX = m_nPosX, oldY = m_nPosY;
        m_nPosX = x;
        m_nPosY = y;
        if (!(m_nOptions & 0x20)) ::SetScrollPos(this->m_hWnd, SB_HORZ, x, FALSE);
        if (!(m_nOptions & 0x10)) ::SetScrollPos(this->m_hWnd, SB_VERT, y, FALSE);
        if ((m_nOptions & 0x01) && (oldX != x || oldY != y)) MoveChildren(oldX - x, oldY - y);
    }

    // Handlers of the template's messages.
    void OnScrollSize(int cx, int cy) {
        m_nClientWidth = cx;
        m_nClientHeight = cy;
        UpdateBars(TRUE);
        int x = m_nPosX, y = m_nPosY;
        if (ClampPosition(x, y)) {
            ::ScrollWindowEx(this->m_hWnd, m_nPosX - x, m_nPosY - y, nullptr, nullptr, nullptr, nullptr,
                             m_nScrollFlags & ~static_cast<UINT>(SW_SCROLLCHILDREN));
            ScrollTo(x, y);
        }
    }
    void OnScrollBar(int bar, int code) {
        if (bar == SB_VERT && !(m_nOptions & 0x40)) DoScroll(SB_VERT, code, m_nPosY, m_nContentHeight, m_nPageY, m_nLineY);
        if (bar == SB_HORZ && !(m_nOptions & 0x80)) DoScroll(SB_HORZ, code, m_nPosX, m_nContentWidth, m_nPageX, m_nLineX);
        ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
    }
    // False when the message goes to default processing.
    bool OnScrollWheel(int delta) {
        int code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
        if (m_nWheelLines == -1) code = delta > 0 ? SB_PAGEUP : SB_PAGEDOWN;
        const DWORD style = static_cast<DWORD>(::GetWindowLongW(this->m_hWnd, GWL_STYLE));
        int bar = SB_VERT;
        if (style & WS_VSCROLL) {
            if (m_nOptions & 0x40) return false;
        } else {
            if (!(style & WS_HSCROLL) || (m_nOptions & 0x80)) return false;
            bar = SB_HORZ;
        }
        m_nWheelRemainder += delta;
        const int per = m_nWheelLines == -1 ? 1 : std::max(0, m_nWheelLines);
        const long long scaled = static_cast<long long>(std::abs(m_nWheelRemainder)) * per;
        const int steps = static_cast<int>(scaled / 120);
        for (int i = 0; i < steps; ++i) {
            if (bar == SB_VERT) DoScroll(SB_VERT, code, m_nPosY, m_nContentHeight, m_nPageY, m_nLineY);
            else DoScroll(SB_HORZ, code, m_nPosX, m_nContentWidth, m_nPageX, m_nLineX);
            ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
        }
        // What the steps did not use stays, in wheel units and with its sign.
        const int rest = per ? static_cast<int>((scaled - static_cast<long long>(steps) * 120) / per) : 0;
        m_nWheelRemainder = m_nWheelRemainder < 0 ? -rest : rest;
        return true;
    }

    // The template's messages; true when handled (*result the answer).
    bool ScrollWindowProc(UINT m, WPARAM w, LPARAM l, LRESULT* result) {
        switch (m) {
            case WM_SIZE:
                *result = this->DefWindowProc(m, w, l);
                OnScrollSize(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
                return true;
            case WM_VSCROLL:
            case WM_HSCROLL:
                OnScrollBar(m == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(w));
                *result = this->DefWindowProc(m, w, l);
                return true;
            case WM_MOUSEWHEEL:
                if (!OnScrollWheel(static_cast<short>(HIWORD(w)))) *result = this->DefWindowProc(m, w, l);
                else *result = 0;
                return true;
            case WM_MOUSEACTIVATE:
                ::SetFocus(this->m_hWnd);
                *result = MA_ACTIVATE;
                return true;
            default:
                return false;
        }
    }

    int GetScrollX() const { return m_nPosX; }
    int GetScrollY() const { return m_nPosY; }
    int GetContentWidth() const { return m_nContentWidth; }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetLineStepY() const { return m_nLineY; }
    int GetPageStepY() const { return m_nPageY; }
    int GetWheelRemainder() const { return m_nWheelRemainder; }

    int m_nWheelRemainder = 0;
    int m_nWheelLines = 3;
    int m_nPosX = 0;
    int m_nPosY = 0;
    int m_nContentWidth = 0;
    int m_nContentHeight = 0;
    int m_nLineX = 0;
    int m_nLineY = 0;
    int m_nPageX = 0;
    int m_nPageY = 0;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    UINT m_nScrollFlags = 0;
    unsigned char m_nOptions = 0x22;

private:
    void UpdateBars(BOOL redraw) {
        if (!this->m_hWnd) return;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        if (!(m_nOptions & 0x20)) {
            si.nMin = 0;
            si.nMax = m_nContentWidth - 1;
            si.nPage = static_cast<UINT>(std::max(0, m_nClientWidth));
            si.nPos = m_nPosX;
            ::SetScrollInfo(this->m_hWnd, SB_HORZ, &si, redraw);
        }
        if (!(m_nOptions & 0x10)) {
            si.nMin = 0;
            si.nMax = m_nContentHeight - 1;
            si.nPage = static_cast<UINT>(std::max(0, m_nClientHeight));
            si.nPos = m_nPosY;
            ::SetScrollInfo(this->m_hWnd, SB_VERT, &si, redraw);
        }
    }
    void MoveChildren(int dx, int dy) {
        for (HWND c = ::GetWindow(this->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            RECT r{};
            ::GetWindowRect(c, &r);
            POINT p{r.left, r.top};
            ::ScreenToClient(this->m_hWnd, &p);
            ::SetWindowPos(c, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
};

}  // namespace GridView
