// The default window procedure.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Window/Internal.h"

using namespace vemo::platform::window::detail;

// Answers the messages a window's own procedure leaves unhandled, in one switch that reads or
// changes the window's record or turns the message into further ones. The record is reached under
// S().lock, shared for reading and exclusive for writing, and the lock is released before anything
// is sent or drawn. Some cases feed others: a double click on the title bar becomes WM_SYSCOMMAND,
// and SC_CLOSE becomes WM_CLOSE, which destroys the window. A child offers mouse activation,
// cursor and wheel messages to its parent. CallWindowProcW just calls the procedure it is given.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) return 0;
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // A name whose value fits in 16 bits is a resource number, not a pointer, so reading
            // it as text would fault.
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
                // The text is copied out under the shared lock, so the caller's buffer is written
                // without the lock held. An unknown window yields an empty text.
                std::shared_lock<std::shared_mutex> g(S().lock);
                text = w->text;
            }
            int n;
            // The limit keeps the 64-bit count valid as an int: uncapped, 0x80000000 would turn
            // negative and 0x100000000 would become 0.
            CopyText(text, buf, static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)), &n);
            return n;
        }
        case WM_GETTEXTLENGTH: {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            // The length leaves out the terminating zero, so a caller of WM_GETTEXT needs room for
            // one character more.
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETREDRAW: {
            std::unique_lock<std::shared_mutex> g(S().lock);
            if (auto w = FindLocked(hWnd)) w->noRedraw = wParam == FALSE;
            return 0;
        }
        case WM_SETICON: {
            std::unique_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            // The reference points into the window's record, so the exchange has to finish under
            // the exclusive lock. Any kind other than ICON_BIG goes to the small slot.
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
            // Other kinds, such as ICON_SMALL2, fall back to the big icon; ICON_SMALL itself does
            // not and may answer null.
            return reinterpret_cast<LRESULT>(w->iconSmall ? w->iconSmall : w->iconBig);
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The update region must be emptied even when no painting can start, or WM_PAINT would
            // keep coming back for the same area.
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
            // The 0 says that nothing was erased; DefDlgProcW relies on it to choose a brush of
            // its own.
            if (!brush || !wParam) return 0;
            RECT c{};
            GetClientRect(hWnd, &c);
            return FillRect(reinterpret_cast<HDC>(wParam), &c, brush) ? 1 : 0;
        }
        case WM_NCCALCSIZE: {
            // The cast holds for both forms of the message, because NCCALCSIZE_PARAMS also begins
            // with the window's rectangle.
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
            const RECT bars = ScrollBarFrame(style);
            // The window rectangle shrinks in place to the client area; scroll bars take space
            // only at the right and bottom. With a frame of 4 on each side and no bars, (0, 0,
            // 100, 50) becomes (4, 4, 96, 46).
            r->left += f.left;
            r->top += f.top;
            r->right -= f.right + bars.right;
            r->bottom -= f.bottom + bars.bottom;
            return 0;
        }
        case WM_NCHITTEST: {
            // These macros keep the sign, which matters for screen points left of or above the
            // origin.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT wr{};
            if (!GetWindowRect(hWnd, &wr)) return HTNOWHERE;
            // Right and bottom are exclusive: in a window from 0 to 100, x = 99 is inside and x =
            // 100 is not.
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
                // Corners come before edges because a corner point meets both tests. With a frame
                // of 4 and the window at the origin, (2, 2) is top and left; testing the left edge
                // first would answer HTLEFT.
                if (top && left) return HTTOPLEFT;
                if (top && right) return HTTOPRIGHT;
                if (bottom && left) return HTBOTTOMLEFT;
                if (bottom && right) return HTBOTTOMRIGHT;
                if (left) return HTLEFT;
                if (right) return HTRIGHT;
                if (top) return HTTOP;
                if (bottom) return HTBOTTOM;
            }
            // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both are compared; a window
            // with a plain border has no title bar. A negative c.y lies above the client area.
            if ((style & WS_CAPTION) == WS_CAPTION && c.y < 0) return HTCAPTION;
            if (const int bar = ScrollBarHit(hWnd, p)) return bar;
            return HTBORDER;
        }
        case WM_MOUSEACTIVATE: {
            // A child asks its parent first.
            HWND parent = (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr;
            if (parent) {
                // Any nonzero answer from the parent wins, so a parent can return MA_NOACTIVATE to
                // keep a click in its child from activating the window.
                const LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        }
        case WM_SETCURSOR: {
            HWND parent = (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr;
            if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            // The cast brings back negative hit codes: HTERROR arrives as 0xFFFE and becomes -2
            // again, which the comparison at the end needs.
            const short hit = static_cast<short>(LOWORD(lParam));
            LPCWSTR shape = IDC_ARROW;
            switch (hit) {
                case HTCLIENT: {
                    HCURSOR cursor = nullptr;
                    {
                        std::shared_lock<std::shared_mutex> g(S().lock);
                        if (auto w = FindLocked(hWnd)) cursor = w->cls->cursor;
                    }
                    if (cursor) SetCursor(cursor);
                    // A class without a cursor answers FALSE and leaves the current shape alone,
                    // so the window can set its own.
                    return cursor ? TRUE : FALSE;
                }
                case HTLEFT:
                case HTRIGHT: shape = IDC_SIZEWE; break;
                case HTTOP:
                case HTBOTTOM: shape = IDC_SIZENS; break;
                case HTTOPLEFT:
                case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
                case HTTOPRIGHT:
                case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
                default: break;
            }
            SetCursor(LoadCursorW(nullptr, shape));
            return hit == HTERROR ? FALSE : TRUE;
        }
        case WM_ACTIVATE:
            // A nonzero high word means the window is minimised, and then it does not take the
            // focus.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
                HWND focus = GetFocus();
                // Focus already on the window or on one of its descendants stays where it is, so
                // activation does not pull it away from a control.
                if (focus != hWnd && !(focus && IsChild(hWnd, focus))) SetFocus(hWnd);
            }
            return 0;
        case WM_NCACTIVATE:
            return TRUE;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            RECT c{};
            GetClientRect(hWnd, &c);
            const LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_STYLE);
            // WM_SIZE and WM_MOVE come from here, so a procedure that handles WM_WINDOWPOSCHANGED
            // without passing it on gets neither from this code.
            if (!(pos->flags & SWP_NOSIZE)) {
                const WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
                SendMessageW(hWnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
            }
            if (!(pos->flags & SWP_NOMOVE)) {
                POINT o{0, 0};
                ClientToScreen(hWnd, &o);
                // A child's position is reported relative to its parent's client area, a top-level
                // window's in screen coordinates.
                if (HWND parent = (style & WS_CHILD) ? GetParent(hWnd) : nullptr) ScreenToClient(parent, &o);
                // Going through short and WORD keeps a negative coordinate inside its own half: -5
                // is packed as 0xFFFB and GET_X_LPARAM reads it back as -5.
                SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(o.x)), static_cast<WORD>(static_cast<short>(o.y))));
            }
            return 0;
        }
        case WM_GETMINMAXINFO:
            return 0;
        case WM_IME_CHAR:
            return SendMessageW(hWnd, WM_CHAR, wParam, lParam);
        case WM_MOUSEWHEEL: {
            // A child that does not scroll passes the wheel on to its parent.
            HWND parent = (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : nullptr;
            // When the parent also lands here, the message climbs further, until a procedure
            // handles it or a window without WS_CHILD answers 0.
            return parent ? SendMessageW(parent, WM_MOUSEWHEEL, wParam, lParam) : 0;
        }
        case WM_NCLBUTTONDOWN: {
            const int hit = static_cast<int>(wParam);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_STYLE);
            // A maximised window is not dragged by its title bar. The sizing codes from HTLEFT to
            // HTBOTTOMRIGHT are consecutive, so a range test covers all eight.
            if (hit == HTCAPTION && !(style & WS_MAXIMIZE)) StartMoveSize(hWnd, hit, p);
            else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) StartMoveSize(hWnd, hit, p);
            else if (hit == HTVSCROLL || hit == HTHSCROLL) TrackScrollBar(hWnd, hit, p);
            return 0;
        }
        case WM_NCLBUTTONDBLCLK: {
            // A double click on the title bar maximises the window, or restores it; anywhere
            // else on the frame (a scroll bar, an edge) it is a second press.
            const LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_STYLE);
            if (static_cast<int>(wParam) != HTCAPTION) return DefWindowProcW(hWnd, WM_NCLBUTTONDOWN, wParam, lParam);
            if ((style & WS_MAXIMIZEBOX) && !(style & WS_CHILD))
                SendMessageW(hWnd, WM_SYSCOMMAND, (style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            return 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits of the command are reserved for the system and must be masked off:
            // 0xF012 becomes 0xF010, which is SC_MOVE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessageW(hWnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
                case SC_MOVE: StartMoveSize(hWnd, HTCAPTION, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
                case SC_SIZE: StartMoveSize(hWnd, HTBOTTOMRIGHT, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
                default: break;
            }
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null procedure gives 0; DefWindowProcW is not tried in its place.
    if (!lpPrevWndFunc) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

