// The default window procedure.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Window/Internal.h"

using namespace vemo::platform::window::detail;

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetText(hWnd, cs->lpszName);
            return TRUE;
        }
        case WM_SETTEXT:
            if (!FindWindowObject(hWnd)) return FALSE;
            SetText(hWnd, reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<LPWSTR>(lParam);
            if (!buf || wParam == 0) return 0;
            std::wstring text;
            if (auto w = FindWindowObject(hWnd)) {
                std::shared_lock<std::shared_mutex> g(S().lock);
                text = w->text;
            }
            int n;
            CopyText(text, buf, static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)), &n);
            return n;
        }
        case WM_GETTEXTLENGTH: {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETICON: {
            std::unique_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON prev = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(prev);
        }
        case WM_GETICON: {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            if (wParam == ICON_BIG) return reinterpret_cast<LRESULT>(w->iconBig);
            if (wParam == ICON_SMALL) return reinterpret_cast<LRESULT>(w->iconSmall);
            return reinterpret_cast<LRESULT>(w->iconSmall ? w->iconSmall : w->iconBig);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
            else ValidateRect(hWnd, nullptr);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = nullptr;
            {
                std::shared_lock<std::shared_mutex> g(S().lock);
                if (auto w = FindLocked(hWnd)) brush = w->cls->background;
            }
            if (!brush || !wParam) return 0;
            RECT c{};
            GetClientRect(hWnd, &c);
            return FillRect(reinterpret_cast<HDC>(wParam), &c, brush) ? 1 : 0;
        }
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            DWORD style = 0, exStyle = 0;
            {
                std::shared_lock<std::shared_mutex> g(S().lock);
                auto w = FindLocked(hWnd);
                if (!w) return 0;
                style = w->style;
                exStyle = w->exStyle;
            }
            const RECT f = FrameOf(style, exStyle);
            r->left += f.left;
            r->top += f.top;
            r->right -= f.right;
            r->bottom -= f.bottom;
            return 0;
        }
        case WM_NCHITTEST: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT wr{};
            if (!GetWindowRect(hWnd, &wr)) return HTNOWHERE;
            if (p.x < wr.left || p.y < wr.top || p.x >= wr.right || p.y >= wr.bottom) return HTNOWHERE;
            POINT c = p;
            ScreenToClient(hWnd, &c);
            RECT cr{};
            GetClientRect(hWnd, &cr);
            if (c.x >= 0 && c.y >= 0 && c.x < cr.right && c.y < cr.bottom) return HTCLIENT;
            const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hWnd, GWL_STYLE));
            if (style & WS_THICKFRAME) {
                const int frame = FrameOf(WS_THICKFRAME, 0).left;
                const bool left = p.x < wr.left + frame, right = p.x >= wr.right - frame;
                const bool top = p.y < wr.top + frame, bottom = p.y >= wr.bottom - frame;
                if (top && left) return HTTOPLEFT;
                if (top && right) return HTTOPRIGHT;
                if (bottom && left) return HTBOTTOMLEFT;
                if (bottom && right) return HTBOTTOMRIGHT;
                if (left) return HTLEFT;
                if (right) return HTRIGHT;
                if (top) return HTTOP;
                if (bottom) return HTBOTTOM;
            }
            if ((style & WS_CAPTION) == WS_CAPTION && c.y < 0) return HTCAPTION;
            return HTBORDER;
        }
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

