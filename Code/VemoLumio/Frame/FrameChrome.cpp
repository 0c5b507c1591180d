// The main frame's caption, band and command states: the caption buttons' sizes and mouse
// handling, the hit test, the band's menu, the sizing rules, the login-state strip's first
// look, and the command-state updates of the menus and the toolbar.
#include "Code/VemoLumio/Frame/SimpleFrame.h"

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace {

POINT ClientPoint(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

void CSimpleFrame::MeasureCaptionButtons() {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!factory) return;
    HDC dc = ::GetDC(m_hWnd);
    // close, maximise, minimise
    const struct {
        const wchar_t* item;
        int slot;
    } items[] = {{L"@50004", 2}, {L"@50006", 1}, {L"@50005", 0}};
    for (const auto& it : items) {
        RECT r{0, 0, 0, 0};
        if (factory->MeasureSkinItem(it.item, dc, &r, -1, nullptr, 0, 0))
            m_sizeCaptionBtn.size[it.slot] = SIZE{r.right - r.left, r.bottom - r.top};
    }
    ::ReleaseDC(m_hWnd, dc);
}

void CSimpleFrame::CreateLoginStrip() {
    m_loginState.Create(m_hWnd, GetLayoutRect(frame_layout::kLoginState),
                        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (frame_commands::IsLocalUseAccount(user)) {
        m_loginState.ShowState(user, 1);
        return;
    }
    if (!m_bLoginChecked || !m_bSignedIn) {
        m_bOnline = 0;
        m_loginState.ShowState(user, 0);
        return;
    }
    // Signed in: the web service is asked once whether the login still holds.
    const std::wstring name = vemo::lumio::ReadSavedLoginName();
    std::wstring loginTime;
    ISwitchboard::Instance().GetUserLoginTime(name, loginTime);
    int32_t count = 0;
    auto result = std::make_shared<SWebApiResult>();
    const int rc =
        INetCourier::Instance().GetUserAdjunctInfoCount(count, name, L"2016-07-01 00:00:00", 0, loginTime, result);
    if (rc != 0 || !result || !result->nIsSuccess || result->nErrorCode == 302) {
        m_bOnline = 0;
        m_loginState.ShowState(user, 0);
    }
}

void CSimpleFrame::RepaintCaptionButtons(int changed) {
    for (int b = 0; b < 3; ++b)
        if (changed & (1 << b)) {
            const RECT r = GetLayoutRect(b);
            InvalidateRect(m_hWnd, &r, FALSE);
        }
}

LRESULT CSimpleFrame::OnCaptionMouse(UINT msg, WPARAM, LPARAM lParam, BOOL&) {
    const RECT rects[3] = {GetLayoutRect(0), GetLayoutRect(1), GetLayoutRect(2)};
    const POINT p = ClientPoint(lParam);
    int changed = 0;
    switch (msg) {
        case WM_MOUSEMOVE: {
            bool askLeave = false;
            changed = m_caption.OnMouseMove(p, rects, &askLeave);
            if (askLeave) {
                TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
                TrackMouseEvent(&tme);
            }
            break;
        }
        case WM_LBUTTONDOWN:
            changed = m_caption.OnLButtonDown(p, rects);
            RepaintCaptionButtons(changed);
            SetCapture(m_hWnd);
            return 0;
        case WM_LBUTTONUP: {
            ReleaseCapture();
            UINT command = 0;
            changed = m_caption.OnLButtonUp(p, rects, m_nUIFrameSet, ::IsZoomed(m_hWnd) != FALSE, &command);
            if (command) PostMessageW(m_hWnd, WM_SYSCOMMAND, command, 0);
            break;
        }
        case WM_MOUSELEAVE:
            changed = m_caption.OnMouseLeave();
            break;
        default:
            break;
    }
    RepaintCaptionButtons(changed);
    return 0;
}

LRESULT CSimpleFrame::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    if (m_nUIFrameSet != 0) {
        handled = FALSE;
        return 0;
    }
    POINT p = ClientPoint(lParam);
    ::ScreenToClient(m_hWnd, &p);
    if (const LRESULT hit = frame_caption::CaptionHitTest(p, GetLayoutRect(frame_layout::kCaptionDrag), m_nUIFrameSet))
        return hit;
    handled = FALSE;
    return 0;
}

LRESULT CSimpleFrame::OnBandMenu(UINT msg, WPARAM, LPARAM lParam, BOOL& handled) {
    POINT p = ClientPoint(lParam);
    POINT client = p;
    if (msg == WM_NCRBUTTONUP)
        ::ScreenToClient(m_hWnd, &client);
    else
        ::ClientToScreen(m_hWnd, &p);
    if (!Inside(GetLayoutRect(frame_layout::kBand), client)) {
        handled = msg == WM_RBUTTONUP;  // outside the band nothing happens
        return 0;
    }
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (m_nUIFrameSet == 1 ? MF_CHECKED : 0), kCmdSwitchTitleBar, L"显示标题栏");
    AppendMenuW(menu, MF_STRING | (m_nUIToolbarSet == 1 ? MF_CHECKED : 0), kCmdToggleToolbar, L"显示工具栏");
    CGlobalRes::Instance().TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, nullptr);
    DestroyMenu(menu);
    return 0;
}

LRESULT CSimpleFrame::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    handled = FALSE;
    if (m_nUIFrameSet != 0 || !lParam) return 0;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 0;
    frame_caption::DrawnCaptionMinMax(work, &info->ptMaxSize, &info->ptMaxPosition);
    handled = TRUE;
    return 0;
}

void CSimpleFrame::FollowTaskbar() {
    HWND bar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!bar) return;
    RECT r{};
    if (!::GetWindowRect(bar, &r)) return;
    POINT to{};
    if (frame_caption::PlaceBesideTaskbar(r, &to))
        SetWindowPos(m_hWnd, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- command states --------------------------------------------------------------------------

void CSimpleFrame::ApplyToolbarButtons() {
    for (const auto& [id, on] : m_toolbarButtons.enabled) m_toolbar.EnableItem(id, on);
    for (const auto& [id, check] : m_toolbarButtons.checked) m_toolbar.SetItemCheck(id, check);
    m_toolbar.EnableReportItem(m_toolbarButtons.reportButton);
    m_toolbar.EnableItem32960(m_toolbarButtons.searchButton);
    m_toolbar.ShowItem32894(m_toolbarButtons.syncButton);
    if (m_toolbar.GetHWND()) InvalidateRect(m_toolbar.GetHWND(), nullptr, FALSE);
}

void CSimpleFrame::UpdateReadMenuState(bool reading) {
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::UpdateReadMenuState", 0, L"Lumio 更新工具栏状态(开始)");
    frame_commands::UpdateReadMenuState(m_commandState, m_toolbarButtons, reading);
    ApplyToolbarButtons();
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::UpdateReadMenuState", 0, L"Lumio 更新工具栏状态(完毕)");
}

void CSimpleFrame::OnUserUpdateUIState(int kind, int special) {
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnUserUpdateUIState", 0, L"Lumio 工具栏按钮状态更新(开始)");
    const frame_commands::SUIStateResult r = frame_commands::ApplyNodeKind(
        m_commandState, m_toolbarButtons, kind, special, ZySysUser::Instance().GetUser());
    m_sideSearch = r.sideSearch;
    if (r.menu != m_menuId && m_menuBar.m_hWnd) {
        if (HMENU menu = LoadMenuW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(r.menu))) {
            m_menuBar.AttachMenu(menu);
            if (m_menu) DestroyMenu(m_menu);
            m_menu = menu;
            m_menuId = r.menu;
        }
    }
    ApplyToolbarButtons();
    ShowSideSearchState();
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnUserUpdateUIState", 0, L"Lumio 工具栏按钮状态更新(完毕)");
}

void CSimpleFrame::UpdateHistoryButtons() {
    CGlobalRes& res = CGlobalRes::Instance();
    frame_commands::UpdateHistoryStates(m_commandState, m_toolbarButtons, res.GetBackCount(), res.GetForwardCount());
    ApplyToolbarButtons();
}

LRESULT CSimpleFrame::OnUserUpdateUIStateMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    OnUserUpdateUIState(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

LRESULT CSimpleFrame::OnUserCheckMenu(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnUserCheckMenu", 0, L"Lumio CheckMenu(开始)");
    const UINT id = static_cast<UINT>(wParam);
    m_commandState.SetCheck(id, static_cast<int>(lParam), true);
    m_toolbarButtons.SetCheck(id, static_cast<int>(lParam));
    ApplyToolbarButtons();
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnUserCheckMenu", 0, L"Lumio CheckMenu(完毕)");
    return 0;
}

LRESULT CSimpleFrame::OnEnableCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    const UINT id = static_cast<UINT>(wParam);
    m_commandState.Enable(id, lParam != 0);
    m_toolbarButtons.EnableItem(id, lParam != 0);
    ApplyToolbarButtons();
    return 0;
}

LRESULT CSimpleFrame::OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    m_commandState.ApplyToMenu(reinterpret_cast<HMENU>(wParam));
    handled = FALSE;
    return 0;
}
