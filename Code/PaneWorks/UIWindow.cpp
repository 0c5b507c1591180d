#include "Code/PaneWorks/UIWindow.h"

#include <algorithm>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Platform/System/Time.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"

namespace Oru {

namespace {

int X(LPARAM l) { return static_cast<short>(LOWORD(l)); }
int Y(LPARAM l) { return static_cast<short>(HIWORD(l)); }

}  // namespace

CUIWindow::CUIWindow() : m_wndInfo(CUIObjPool<CUIWndInfo>::Create()), m_self(std::make_shared<CUIWindow*>(this)) {
    m_id = -1;
    m_wnd = m_wndInfo;
    InstallDispatcher();
}

CUIWindow::~CUIWindow() {
    *m_self = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    FreeBackBuffer();
    // Controls and window state hold each other: empty the state and let the tree go.
    std::vector<std::shared_ptr<CCtrlUnit>> children;
    children.swap(m_children);
    for (const auto& c : children) c->DetachWindow();
    m_wndInfo->Clear();
    m_wndInfo->eventFunction = nullptr;
    m_wnd.reset();
}

void CUIWindow::InstallDispatcher() {
    std::weak_ptr<CUIWindow*> self = m_self;
    m_wndInfo->eventFunction = [self](EVENTTYPE e, std::shared_ptr<CCtrlUnit> c, UINT w, LPARAM l) {
        auto window = self.lock();
        return window && *window ? (*window)->Notify(e, std::move(c), w, l) : 0;
    };
}

std::shared_ptr<IUIWindow> NewUIWindow() { return std::make_shared<CUIWindow>(); }

// ---- the skin side --------------------------------------------------------------------------

void CUIWindow::InitFromXml(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrString(&m_title, L"title", doc, mgr);
    ParseAttrImage(&m_icon, L"icon", doc, mgr);
    ParseAttrInt(&m_minWidth, L"minwidth", doc, mgr);
    ParseAttrInt(&m_minHeight, L"minheight", doc, mgr);
    ParseAttrFont(&m_font, L"font", doc, mgr);
    CCtrlContainer::InitFromXml(doc, mgr, m_wndInfo);
    // The window is not filed in its own id map: the map would keep the window alive.
    m_wndInfo->Unregister(this);
}

void CUIWindow::CloneTo(std::shared_ptr<IUIWindow>& target) {
    if (!target) target = NewUIWindow();
    auto* t = dynamic_cast<CUIWindow*>(target.get());
    if (!t) return;
    t->m_title = m_title;
    t->m_icon = m_icon;
    t->m_font = m_font;
    t->m_minWidth = m_minWidth;
    t->m_minHeight = m_minHeight;
    std::shared_ptr<CCtrlUnit> root = t->shared_from_this();
    CCtrlContainer::Clone(root, t->m_wndInfo);
    t->m_wndInfo->Unregister(t);
}

std::shared_ptr<IUIWindow> CUIWindow::CloneWindow() {
    std::shared_ptr<IUIWindow> copy;
    CloneTo(copy);
    return copy;
}

// ---- the host's side ------------------------------------------------------------------------

void CUIWindow::FindCtrl(std::shared_ptr<ICtrlUnit>& out, int id) {
    std::shared_ptr<CCtrlUnit> c;
    out.reset();
    if (m_wndInfo->FindCtrl(id, c)) out = c;
}

void CUIWindow::SetTitle(const wchar_t* title) {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetWindowTextW(m_hWnd, title ? title : L"");
        return;
    }
    m_title = NewResString();
    m_title->Assign(title);
}

void CUIWindow::SetNotifyWnd(HWND window) {
    m_notifyWnd = window;
    InstallDispatcher();
}

BOOL CUIWindow::PostRelayout(WPARAM redraw) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
    return ::PostMessageW(m_hWnd, UIMessages().relayoutWnd, redraw, 0);
}

BOOL CUIWindow::EndModal(UINT, WPARAM result, LPARAM, BOOL*) {
    return m_hWnd ? ::PostMessageW(m_hWnd, UIMessages().endPopWnd, result, 0) : FALSE;
}

int CUIWindow::Notify(EVENTTYPE event, std::shared_ptr<CCtrlUnit> ctrl, UINT wParam, LPARAM lParam) {
    const std::shared_ptr<ICtrlUnit> c = ctrl;
    if (m_handler) return m_handler(event, c, wParam, lParam) ? 1 : 0;
    if (m_callback) return m_callback->OnNotifyEvent(event, c, wParam, lParam) ? 1 : 0;
    if (m_notifyWnd && ::IsWindow(m_notifyWnd)) {
        if (event == UIEVENT_COMMAND) return static_cast<int>(::SendMessageW(m_notifyWnd, WM_COMMAND, wParam, 0));
        SUIEventNotify n{event, c.get(), wParam, lParam};
        return static_cast<int>(
            ::SendMessageW(m_notifyWnd, UIMessages().eventNotify, reinterpret_cast<WPARAM>(&n), 0));
    }
    if (m_popupRunning && event == UIEVENT_COMMAND && m_hWnd) ::PostMessageW(m_hWnd, UIMessages().endPopWnd, wParam, 0);
    return 0;
}

// ---- showing --------------------------------------------------------------------------------

RECT CUIWindow::InitialRect(const RECT* given, HWND parent, DWORD style) {
    RECT r = given ? *given : RECT{0, 0, 0, 0};
    const bool noWidth = r.left == r.right || r.right == 0, noHeight = r.top == r.bottom || r.bottom == 0;
    if (noWidth && noHeight && r.left != 0 && r.top != 0) {
        const RECT none{0, 0, 0, 0};
        const RECT laid = CCtrlContainer::Layout(none, none, none);
        r.right += laid.right - laid.left;
        r.bottom += laid.bottom - laid.top;
    }
    if (IsRectEmpty(&r)) {
        RECT ref{};
        if (parent && ::IsWindow(parent) && (style & WS_CHILD))
            ::GetClientRect(parent, &ref);
        else if (parent && ::IsWindow(parent))
            ::GetWindowRect(parent, &ref);
        else
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &ref, 0);
        RECT content{};
        GetRect(&content, 4);
        RECT at = m_pos ? m_pos->CalcRect(ref, RECT{ref.left, ref.top, ref.left, ref.top}, content, RECT{})
                        : RECT{0, 0, 0, 0};
        if (r.left != 0 || r.top != 0) OffsetRect(&at, r.left - at.left, r.top - at.top);
        r = at;
    }
    return r;
}

HWND CUIWindow::Create(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) {
    if (style == 0) style = 0x56000000;
    RECT r = InitialRect(rect, parent, style);
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const wchar_t* title = m_title ? m_title->GetText() : nullptr;
    HWND h = CWindowImpl<CUIWindow, CWindow, CWinTraits<0x56000000, 0>>::Create(parent, r, title, style, exStyle);
    if (!h) return nullptr;
    HICON icon = m_icon ? m_icon->GetIcon() : nullptr;
    if (!icon && parent && ::IsWindow(parent))
        icon = reinterpret_cast<HICON>(::SendMessageW(parent, WM_GETICON, ICON_BIG, 0));
    if (icon) ::SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    return h;
}

int CUIWindow::DoModal(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) {
    m_modal = TRUE;
    HWND owner = ::GetActiveWindow();
    bool disabled = false;
    if (!m_popupMode && owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        disabled = true;
    }
    HWND focus = ::GetFocus();
    Create(parent, style, exStyle, rect);
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        if (disabled) ::EnableWindow(owner, TRUE);
        m_modal = FALSE;
        return -1;
    }
    // Kept on the work area: moved left and up, the top never above 0.
    RECT wr{}, work{};
    ::GetWindowRect(m_hWnd, &wr);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT moved = wr;
    if (moved.right > work.right) OffsetRect(&moved, work.right - moved.right, 0);
    if (moved.bottom > work.bottom) OffsetRect(&moved, 0, work.bottom - moved.bottom);
    if (moved.top < 0) moved.top = 0;
    if (!EqualRect(&moved, &wr) && !(style & WS_CHILD))
        ::MoveWindow(m_hWnd, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
    ::SetFocus(m_hWnd);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(m_hWnd);
    const int result = ModalLoop();
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::EnableWindow(m_hWnd, FALSE);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    if (disabled) ::EnableWindow(owner, TRUE);
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_modal = FALSE;
    return result;
}

int CUIWindow::ModalLoop() {
    const UINT endPop = UIMessages().endPopWnd;
    BOOL idle = TRUE;
    int idleCount = 0;
    MSG msg{};
    for (;;) {
        MSG peeked{};
        while (idle && !::PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
            if (m_callback && m_callback->OnIdle(idleCount++)) continue;
            idle = FALSE;
        }
        const MSG& current = ::PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE) ? peeked : msg;
        if (m_popupMode) {
            const UINT m = current.message;
            if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN) {
                if (current.hwnd != m_hWnd) ::PostMessageW(m_hWnd, endPop, 0, 0);
                RECT client{};
                ::GetClientRect(m_hWnd, &client);
                POINT pt = current.pt;
                ::ScreenToClient(m_hWnd, &pt);
                if (!PtInRect(&client, pt)) ::PostMessageW(m_hWnd, endPop, 0, 0);
            }
            if (::GetForegroundWindow() != m_hWnd) ::PostMessageW(m_hWnd, endPop, 0, 0);
        }
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) {
            // The host's own loop must see the quit as well.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return static_cast<int>(msg.wParam);
        }
        if (msg.message == endPop && msg.hwnd == m_hWnd) return static_cast<int>(msg.wParam);
        if (!(m_callback && m_callback->PreTranslateMessage(&msg))) {
            if (m_popupMode && (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE ||
                                msg.message == WM_RBUTTONUP || msg.message == WM_MOUSELEAVE ||
                                msg.message == WM_MOUSEWHEEL))
                msg.hwnd = m_hWnd;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Destroyed under the loop (with its owner, say): no message can end it any more.
        if (!m_hWnd || !::IsWindow(m_hWnd)) return -1;
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE && msg.message != WM_PAINT &&
            msg.message != 0x0118) {
            idle = TRUE;
            idleCount = 0;
        }
    }
}

int CUIWindow::DoModalPopup(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) {
    m_popupMode = TRUE;
    const int r = DoModal(parent, style, exStyle, rect);
    m_popupMode = FALSE;
    return r;
}

int CUIWindow::ShowPopup(HWND parent, DWORD style, DWORD exStyle, const RECT* rect, BOOL fitToContent) {
    m_popupRunning = TRUE;
    RECT r = InitialRect(rect, parent, style);
    if (fitToContent) {
        RECT area{0, 0, r.right - r.left, r.bottom - r.top};
        const RECT content = LayoutChildRects(&area);
        const int h = content.bottom - content.top - m_margin.top - m_margin.bottom;
        if (h < r.bottom - r.top) r.bottom = r.top + h;
    }
    if (style == 0) style = 0x56000000;
    ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    CWindowImpl<CUIWindow, CWindow, CWinTraits<0x56000000, 0>>::Create(parent, r, nullptr, style, exStyle);
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        m_popupRunning = FALSE;
        return -1;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    const int result = PopupLoop();
    m_popupRunning = FALSE;
    return result;
}

namespace {

// A button pressed (a second press in a row comes as a double click), in the client area or
// not.
bool IsPress(UINT m) {
    switch (m) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK: return true;
        default: return false;
    }
}

// The screen point of a press (client coordinates, screen ones for the non-client messages).
POINT ScreenPoint(const MSG& msg) {
    POINT pt{X(msg.lParam), Y(msg.lParam)};
    if (msg.message < WM_NCLBUTTONDOWN || msg.message > WM_NCRBUTTONDBLCLK) ::ClientToScreen(msg.hwnd, &pt);
    return pt;
}

}  // namespace

int CUIWindow::PopupLoop() {
    const UINT endPop = UIMessages().endPopWnd;
    HWND popup = m_hWnd;
    HWND owner = ::GetWindow(popup, GW_OWNER), parent = ::GetParent(popup);
    const bool anchored = m_anchored;
    const RECT anchor = m_anchor;
    m_anchored = FALSE;
    int result = -1;
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        // Destroyed (closed, or with its owner), the popup has nothing left to wait for.
        if (!::IsWindow(popup) || (owner && !::IsWindow(owner))) break;
        // The foreground went elsewhere, or nowhere (the program was left).
        HWND fg = ::GetForegroundWindow();
        if (fg != owner && fg != popup) break;
        MSG msg{};
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        // A drop-down list closes at a press outside it; the press is the owner's to handle.
        if (anchored && IsPress(msg.message) && msg.hwnd != popup && !::IsChild(popup, msg.hwnd)) {
            const POINT pt = ScreenPoint(msg);
            if (PtInRect(&anchor, pt)) ::PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            break;
        }
        // The end of the owner's own loop (a modal dialog closed) ends this one and is left
        // for it.
        if (msg.message == endPop && msg.hwnd == owner && owner) break;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
        bool dismissed = false;
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_IME_CHAR:
            case WM_MOUSEWHEEL: msg.hwnd = popup; break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN:
                if (msg.hwnd == parent && parent) continue;
                if (msg.hwnd != popup) dismissed = true;
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP:
                if (msg.hwnd == parent && parent) continue;
                break;
            case WM_QUIT:
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            default: break;
        }
        if (msg.message == endPop && msg.hwnd == popup) {
            result = static_cast<int>(msg.wParam);
            break;
        }
        if (dismissed) {
            ::DestroyWindow(popup);
            m_hWnd = nullptr;
            return -1;
        }
        if (!quit) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            ::PostQuitMessage(quitCode);
            if (::IsWindow(popup)) ::DestroyWindow(popup);
            m_hWnd = nullptr;
            return result;
        }
    }
    if (::IsWindow(popup)) ::DestroyWindow(popup);
    m_hWnd = nullptr;
    return result;
}

// ---- painting -------------------------------------------------------------------------------

void CUIWindow::FreeBackBuffer() {
    if (!m_backDC) return;
    if (m_backOldFont) SelectObject(m_backDC, m_backOldFont);
    SelectObject(m_backDC, m_backOld);
    DeleteObject(m_backBitmap);
    DeleteDC(m_backDC);
    m_backDC = nullptr;
    m_backBitmap = nullptr;
    m_backOld = m_backOldFont = nullptr;
    m_backW = m_backH = 0;
}

void CUIWindow::PaintInto(HDC hdc, const RECT& client) {
    const COLORREF old = SetBkColor(hdc, 0xFFFFFF);
    ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    SetBkColor(hdc, old);
    Paint(hdc, -1);
}

// ---- routing --------------------------------------------------------------------------------

void CUIWindow::HitProcess(UINT msg, WPARAM wParam, LPARAM lParam) {
    CUIWndInfo& w = *m_wndInfo;
    w.hitCtrl.reset();
    HitTest(X(lParam), Y(lParam), msg);
    if (w.captured) return;
    if (std::shared_ptr<CCtrlUnit> hit = w.hitCtrl) {
        hit->TrackState(msg, wParam, lParam);
        if (msg == WM_LBUTTONDOWN) {
            if (!m_popupRunning) ::SetFocus(m_hWnd);
            hit->SetFocus();
        }
    } else if (w.hotCtrl && w.hotCtrl->SetState(1)) {
        w.hotCtrl.reset();
    }
    w.targetCtrl = w.hitCtrl;
}

int CUIWindow::Deliver(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    ++m_depth;
    int r = 0;
    if (std::shared_ptr<CCtrlUnit> target = m_wndInfo->targetCtrl) {
        const DWORD start = GetTickCount();
        r = target->ProcessUIMessage(msg, wParam, lParam, handled);
        if (GetTickCount() - start > 500 && m_hWnd && ::IsWindow(m_hWnd)) {
            // No control stays pushed after a long-running handler.
            POINT pt{};
            ::GetCursorPos(&pt);
            ::ScreenToClient(m_hWnd, &pt);
            HitProcess(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        }
    }
    --m_depth;
    return r;
}

void CUIWindow::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MOUSEMOVE && !m_tracking) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 500};
        ::TrackMouseEvent(&tme);
        m_tracking = TRUE;
    }
    // Held while the message is routed: the window object must outlive a handler that drops it.
    std::shared_ptr<CCtrlUnit> keep = shared_from_this();
    {
        std::lock_guard<std::recursive_mutex> g(m_wndInfo->lock);
        HitProcess(msg, wParam, lParam);
    }
    m_wndInfo->FlushDirty();
    if (msg == WM_LBUTTONDBLCLK) m_dblClick = TRUE;
    if (msg == WM_LBUTTONUP && m_dblClick) {
        m_dblClick = FALSE;
        return;
    }
    UpdateTooltip(msg, X(lParam), Y(lParam));
    {
        std::lock_guard<std::recursive_mutex> g(m_wndInfo->lock);
        Deliver(msg, wParam, lParam, nullptr);
    }
    m_wndInfo->FlushDirty();
}

void CUIWindow::HideTooltip() {
    if (m_tooltip) ::SendMessageW(m_tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
    m_wndInfo->tooltipCtrl.reset();
}

void CUIWindow::UpdateTooltip(UINT msg, int x, int) {
    CUIWndInfo& w = *m_wndInfo;
    if (!w.hitCtrl) {
        w.tooltipCtrl.reset();
        return;
    }
    if (msg != WM_MOUSEMOVE) {
        HideTooltip();
        return;
    }
    if (w.tooltipCtrl == w.hitCtrl) return;
    std::shared_ptr<CResString> text = w.hitCtrl->GetTooltipText();
    if (text && text->GetLength() > 0) {
        if (!m_tooltip) {
            m_tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                          nullptr, nullptr);
        }
        if (m_tooltip) {
            ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
            // Below the control, at the cursor's x kept within its middle half.
            RECT r{};
            w.hitCtrl->GetRect(&r, 1);
            const int q = (r.right - r.left) / 4;
            POINT pt{std::clamp(x, r.left + q, std::max(r.left + q, r.right - q)), r.bottom + 5};
            ::ClientToScreen(m_hWnd, &pt);
            std::wstring tip = text->GetText();
            m_toolInfo.lpszText = tip.data();
            ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
            m_toolInfo.lpszText = nullptr;
            ::SendMessageW(m_tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
            ::SendMessageW(m_tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolInfo));
            RECT shown{};
            ::GetWindowRect(m_tooltip, &shown);
            const int screen = ::GetSystemMetrics(SM_CXSCREEN);
            if (shown.right > screen) {
                pt.x = screen - (shown.right - shown.left) - 5;
                ::SendMessageW(m_tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
            }
        }
    } else if (m_tooltip) {
        ::SendMessageW(m_tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
    }
    w.tooltipCtrl = w.hitCtrl;
}

void CUIWindow::Close(int resultIfNotModal, bool fromCloseMessage, LRESULT& result, BOOL& handled) {
    result = 0;
    if (m_modal) {
        int value = 0;
        const BOOL agree = m_callback ? m_callback->OnClose(&value) : TRUE;
        if (agree) ::PostMessageW(m_hWnd, UIMessages().endPopWnd, static_cast<WPARAM>(value), 0);
        handled = TRUE;
        return;
    }
    if (fromCloseMessage) {
        handled = FALSE;  // the default processing destroys the window
        return;
    }
    ::PostMessageW(m_hWnd, UIMessages().endPopWnd, static_cast<WPARAM>(resultIfNotModal), 0);
    handled = TRUE;
}

BOOL CUIWindow::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD) {
    const SUIMessages& m = UIMessages();
    CUIWndInfo& w = *m_wndInfo;
    result = 0;
    if (msg == WM_CLOSE) {
        BOOL handled = TRUE;
        Close(0, true, result, handled);
        return handled;
    }
    if (msg == m.closeDlgWnd) {
        BOOL handled = TRUE;
        Close(static_cast<int>(wParam), false, result, handled);
        return TRUE;
    }
    if (msg == m.relayoutWnd) {
        LayoutChildren();
        if (wParam) w.FlushDirty();
        return TRUE;
    }
    if (msg == m.playGifNotify) {
        PlayGif(wParam == 0, static_cast<int>(lParam));
        result = 1;
        return TRUE;
    }
    switch (msg) {
        case WM_MOUSEACTIVATE: result = m_mouseActivate && !m_popupRunning ? MA_ACTIVATE : MA_NOACTIVATE; return TRUE;
        case WM_NCHITTEST: {
            auto caption = std::dynamic_pointer_cast<CCtrlContainer>(GetChildById(1000));
            auto grip = caption ? caption->GetChildById(1002) : nullptr;
            if (grip) {
                RECT r{};
                grip->GetRect(&r, 0);
                POINT pt{X(lParam), Y(lParam)};
                ::ScreenToClient(m_hWnd, &pt);
                if (!IsRectEmpty(&r) && PtInRect(&r, pt)) {
                    result = HTCAPTION;
                    return TRUE;
                }
            }
            return FALSE;
        }
        case WM_COMMAND: result = Notify(UIEVENT_COMMAND, nullptr, static_cast<UINT>(wParam), lParam); return TRUE;
        case WM_CREATE: {
            w.hwnd = m_hWnd;
            m_toolInfo = TTTOOLINFOW{};
            m_toolInfo.cbSize = sizeof m_toolInfo;
            m_toolInfo.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
            m_toolInfo.hwnd = m_hWnd;
            m_toolInfo.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            SetRect(0, 0, client.right, client.bottom);
            LayoutChildren();
            InstallDispatcher();
            if (m_callback) m_callback->OnInitWindow(std::dynamic_pointer_cast<IUIWindow>(shared_from_this()));
            CCtrlUnit::Invalidate(FALSE);
            return TRUE;
        }
        case WM_DESTROY:
            if (m_tooltip) ::DestroyWindow(m_tooltip);
            m_tooltip = nullptr;
            m_tracking = FALSE;
            // Timers die with the window; the id map stays for the host.
            for (const auto& c : m_children) w.KillTimersOf(c.get());
            w.hotCtrl.reset();
            w.hitCtrl.reset();
            w.targetCtrl.reset();
            w.tooltipCtrl.reset();
            return FALSE;
        case WM_SIZE: {
            const int cw = LOWORD(lParam), ch = HIWORD(lParam);
            if (m_backDC && (m_backW < cw || m_backH < ch)) FreeBackBuffer();
            SetRect(0, 0, cw, ch);
            LayoutChildren();
            CCtrlUnit::Invalidate(FALSE);
            w.FlushDirty();
            return TRUE;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            if (!IsRectEmpty(&client)) {
                if (!IsRectEmpty(&w.dirty) || !m_backDC) {
                    if (!m_backDC) {
                        m_backDC = CreateCompatibleDC(dc);
                        m_backBitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
                        m_backOld = SelectObject(m_backDC, m_backBitmap);
                        SetBkMode(m_backDC, TRANSPARENT);
                        HFONT font = m_font ? m_font->GetHFont() : nullptr;
                        m_backOldFont = SelectObject(m_backDC, font ? font : GetStockObject(DEFAULT_GUI_FONT));
                        m_backW = client.right;
                        m_backH = client.bottom;
                    }
                    PaintInto(m_backDC, client);
                    w.dirty = {0, 0, 0, 0};
                }
                BitBlt(dc, 0, 0, client.right, client.bottom, m_backDC, 0, 0, SRCCOPY);
            }
            ::EndPaint(m_hWnd, &ps);
            return TRUE;
        }
        case WM_PRINTCLIENT: {
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            PaintInto(reinterpret_cast<HDC>(wParam), client);
            return TRUE;
        }
        case WM_ERASEBKGND: result = 1; return TRUE;
        case WM_MOUSEHOVER: result = 1; return TRUE;
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (::IsWindowEnabled(m_hWnd)) OnMouse(msg, wParam, lParam);
            return TRUE;
        case WM_MOUSELEAVE:
            if (m_tracking) {
                if (m_depth == 0 && !w.captured) {
                    for (std::shared_ptr<CCtrlUnit> c = w.hotCtrl; c; c = c->GetParentCtrl()) c->SetState(1);
                    w.hotCtrl.reset();
                    w.FlushDirty();
                }
                m_tracking = FALSE;
            }
            HideTooltip();
            return TRUE;
        case WM_MOUSEWHEEL:
            HideTooltip();
            if (auto focus = w.focusCtrl) focus->ProcessUIMessage(msg, wParam, lParam, nullptr);
            w.FlushDirty();
            return TRUE;
        case WM_TIMER: {
            std::shared_ptr<CCtrlUnit> keep = shared_from_this();
            w.OnTimer(wParam);
            return TRUE;
        }
        case WM_SETCURSOR: {
            BOOL handled = FALSE;
            Deliver(msg, wParam, lParam, &handled);
            if (handled) {
                result = 1;
                return TRUE;
            }
            return FALSE;
        }
        case WM_CONTEXTMENU: Deliver(msg, wParam, lParam, nullptr); return TRUE;
        case WM_INPUTLANGCHANGE:
            if (auto focus = w.focusCtrl) focus->ProcessUIMessage(msg, wParam, lParam, nullptr);
            result = 1;
            return TRUE;
        case WM_INPUTLANGCHANGEREQUEST:
            if (auto focus = w.focusCtrl) focus->ProcessUIMessage(msg, wParam, lParam, nullptr);
            return FALSE;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            if (info && m_minWidth) info->ptMinTrackSize.x = m_minWidth;
            if (info && m_minHeight) info->ptMinTrackSize.y = m_minHeight;
            return TRUE;
        }
        default: break;
    }
    if (msg >= WM_KEYDOWN && msg <= 0x0109) {
        if (!::IsWindowEnabled(m_hWnd)) return TRUE;
        std::shared_ptr<CCtrlUnit> keep = shared_from_this();
        int answer = 0;
        if (auto focus = w.focusCtrl) answer = focus->ProcessUIMessage(msg, wParam, lParam, nullptr);
        if (answer == 0 && msg == WM_KEYDOWN) {
            if (wParam == VK_RETURN && w.defaultCtrl)
                ::PostMessageW(m_hWnd, m.endPopWnd, static_cast<WPARAM>(w.defaultCtrl->GetID()), 0);
            else if (wParam == VK_ESCAPE)
                ::PostMessageW(m_hWnd, m.closeDlgWnd, 0, 0);
        }
        w.FlushDirty();
        return TRUE;
    }
    return FALSE;
}

}  // namespace Oru
