/*
 * Runs the main window from creation to exit: it builds the panes, places them, paints the ground
 * around them, loads the workspace and shuts everything down. Layout and painting take their
 * rectangles from GetLayoutRect, which combines the client size with the two band settings. A
 * start mode set by SetStartMode, a message or an account change is consumed by OnIdle, which
 * loads the tabs and sets the mode back to -1. OnClose is the orderly way out and does its work
 * once; the destructor covers a frame that was never closed that way.
 */
#include "Code/VemoLumio/Frame/SimpleFrame.h"

#include "Code/VemoLumio/Frame/UpdateCheck.h"

#include <cwchar>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/CommandLog.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Window/UiScript.h"
#include "Common/Log/DetailLog.h"

namespace {

// A missing value reads as 1, while text that does not start with a number gives 0. Trailing
// characters are ignored, so "12abc" gives 12.
int DecimalSetting(const wchar_t* name) {
    const std::wstring text = RegReadAppString(L"MainSetting", name, L"1");
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : static_cast<int>(v);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

bool g_startClosePrograms = true;

// An inverted rectangle counts as empty too, so LayoutFrame never hands MoveWindow a negative
// width or height.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// ---- CSimpleFrame ----------------------------------------------------------------------------

void CSimpleFrame::SetStartClosePrograms(bool on) { g_startClosePrograms = on; }

// Windows assigns the number at run time, so it cannot be a constant. The message map and
// PostPopupText both call this method and so agree on the value.
UINT CSimpleFrame::ShowPopupMessage() {
    static const UINT message = RegisterWindowMessageW(L"WM_SHOWPOPUPWND");
    return message;
}

// Notices are accepted from here on, before a window exists. That is why the handlers that post to
// the window test m_hWnd first.
CSimpleFrame::CSimpleFrame() {
    ISwitchboard::Instance().AttachDataNotice(this);
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    ReadBandSettings();
}

CSimpleFrame::~CSimpleFrame() {
    ISwitchboard::Instance().DetachDataNotice(this);
    // The flag starts at 0, so Stop also runs for a frame whose window was never created. After
    // OnClose the flag is 1 and the server is not stopped twice.
    if (!m_bNotifySrvStopped) m_notifySrv.Stop();
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        RevokeDragDrop(m_hWnd);
        ::DestroyWindow(m_hWnd);
    }
    // The menu is handed to m_menuBar and not set on the window, so Windows does not free it with
    // the window.
    if (m_menu) DestroyMenu(m_menu);
}

// Called in the constructor and again in OnCreate, so a value written in between still decides the
// first layout.
void CSimpleFrame::ReadBandSettings() {
    m_nUIFrameSet = DecimalSetting(L"UIFrameSet");
    m_nUIToolbarSet = DecimalSetting(L"UIToolbarSet");
}

void CSimpleFrame::SetLoginFlags(bool signedIn, bool loginChecked) {
    m_bSignedIn = signedIn ? 1 : 0;
    m_bLoginChecked = loginChecked ? 1 : 0;
}

HWND CSimpleFrame::Create(const RECT& rect, const wchar_t* title, DWORD style, DWORD exStyle) {
    RECT r = rect;
    // The base class is named because this Create hides the inherited one. WM_CREATE is handled
    // inside the call, so the panes already exist when the handle comes back.
    return CWindowImpl<CSimpleFrame, CWindow, CFrameWinTraits>::Create(nullptr, r, title, style, exStyle);
}

void CSimpleFrame::SetStartMode(int mode, const std::wstring& file, const std::wstring& vunGuid,
                                const std::wstring& literGuid, const std::wstring& userName) {
    // Nothing is loaded here. A mode of 0 or more waits for the next OnIdle, which also reads the
    // strings stored below; a negative mode means nothing is pending.
    m_nStartMode = mode;
    // A test script waits until the workspace has loaded (released in OnIdle).
    if (mode >= 0 && !m_holdingScript) {
        // m_holdingScript pairs one hold with one release. Set the flag and call the function
        // together, or the script stays blocked or is released too early.
        vemo::platform::window::HoldUiScript();
        m_holdingScript = true;
    }
    m_strOpenFile = file;
    m_strOpenVunGuid = vunGuid;
    m_strOpenLiterGuid = literGuid;
    m_strOpenUserName = userName;
}

// The names are compared exactly, case included, and the user is asked for at each call, so an
// account switch takes effect with the next key.
bool CSimpleFrame::LocalUse() const {
    const std::wstring user = ZySysUser::Instance().GetUser();
    return user == L"vemolumio" || user == L"locallumio";
}

RECT CSimpleFrame::GetLayoutRect(int code) const {
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. Before the
    // window exists both are 0.
    return frame_layout::GetLayoutRect(code, rc.right, rc.bottom, m_nUIFrameSet, m_nUIToolbarSet, m_sizeCaptionBtn);
}

// Regions without a window of their own, such as the tab area, give null, and LayoutFrame skips a
// null pane.
HWND CSimpleFrame::Pane(int region) const {
    switch (region) {
        case frame_layout::kMenuBar:
            return m_menuBar.m_hWnd;
        case frame_layout::kToolbar:
            return m_toolbar.GetHWND();
        case frame_layout::kSideWindow:
            return m_hSideWnd;
        case frame_layout::kLoginState:
            return m_loginState.GetHWND();
        default:
            return nullptr;
    }
}

void CSimpleFrame::LayoutFrame() {
    if (!m_hWnd) return;
    // The menu bar, the toolbar, the side window, the strip, then the tabs. Without the toolbar
    // the toolbar and the side window stay created but take no room.
    for (int region : {frame_layout::kMenuBar, frame_layout::kToolbar, frame_layout::kSideWindow}) {
        HWND pane = Pane(region);
        if (!pane) continue;
        const RECT r = GetLayoutRect(region);
        const bool toolbar = region == frame_layout::kToolbar;
        if (IsEmptyRect(r)) {
            MoveWindow(pane, 0, 0, 0, 0, TRUE);
            ::ShowWindow(pane, SW_HIDE);
            if (toolbar && m_toolbar.MoreHWND()) ::ShowWindow(m_toolbar.MoreHWND(), SW_HIDE);
            continue;
        }
        // Move takes edges and MoveWindow takes a size: for left 0, top 30, right 800, bottom 60
        // the first gets 0, 30, 800, 60 and the second 0, 30, 800, 30.
        if (toolbar) m_toolbar.Move(r.left, r.top, r.right, r.bottom);
        else MoveWindow(pane, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        ::ShowWindow(pane, SW_SHOWNA);
    }
    const RECT strip = GetLayoutRect(frame_layout::kLoginState);
    m_loginState.MoveStrip(strip.left, strip.top, strip.right, strip.bottom, TRUE);
    const RECT tabs = GetLayoutRect(frame_layout::kTabArea);
    m_tab.Layout(tabs.left, tabs.top, tabs.right, tabs.bottom);
    // No erase is asked for, since DoPaint covers the whole client area itself.
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CSimpleFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    CGlobalRes::ClearReadingCache();
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnCreate", 0, L"删除阅读缓存文件(完毕)");
    ReadBandSettings();
    CGlobalRes::Instance().SetMainWnd(m_hWnd);
    // Must come before the first GetLayoutRect, because the measured button sizes go into the
    // layout.
    MeasureCaptionButtons();
    // The value is a pointer to a literal in this process. Another process can find the window by
    // the property's name but cannot read the text through the value.
    SetPropW(m_hWnd, L"Vemo Lumio", reinterpret_cast<HANDLE>(const_cast<wchar_t*>(L"Vemo Lumio Client v3.0")));
    if (auto factory = CGlobalRes::Instance().GetUIFactory())
        if (HICON icon = factory->GetImageIcon(20004, 0)) SetIcon(icon, TRUE);

    const RECT tabs = GetLayoutRect(frame_layout::kTabArea);
    m_tab.Create(m_hWnd, tabs, frame_layout::kTabHeaderHeight, kTabId);
    m_menuBar.Create(m_hWnd, GetLayoutRect(frame_layout::kMenuBar));
    m_menu = LoadMenuW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(frame_commands::kMenuNormal));
    m_menuId = frame_commands::kMenuNormal;
    m_menuBar.AttachMenu(m_menu);
    m_toolbar.Create(m_hWnd, GetLayoutRect(frame_layout::kToolbar), 0, 0);
    CreateSideWindow();
    UpdateHistoryButtons();
    CreateLoginStrip();
    LayoutFrame();

    // The window is shown here, after the panes are created and laid out, without changing its
    // place, size or order.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(m_hWnd);

    // The target window is set before the server starts, so a request that arrives at once has
    // somewhere to go.
    m_notifySrv.SetTargetWnd(m_hWnd);
    m_notifySrv.Start(L"localhost", 9526);
    m_bNotifySrvStopped = 0;

    m_accel = LoadAcceleratorsW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(kAcceleratorTable));
    // Without a message loop the frame gets no key filtering and no idle passes from it; a start
    // mode then has to arrive through OnStartModeMessage.
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    OnUserUpdateUIState(33, -1);
    // Registration needs OLE initialised on this thread. If it fails, creation still succeeds and
    // the frame works without file drops.
    if (SUCCEEDED(RegisterDragDrop(m_hWnd, this))) {
        SetTargetWindow(m_hWnd);
        AddSuportedFormat(FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnCreate", 0, L"Lumio Create完成");
    }
    return 0;
}

LRESULT CSimpleFrame::OnSize(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // A minimised window has an empty client area, and laying out for it would collapse the panes.
    if (wParam == SIZE_MINIMIZED) return 0;
    LayoutFrame();
    if (m_nUIFrameSet == 0) FollowTaskbar();
    m_shadow.Follow();
    return 0;
}

LRESULT CSimpleFrame::OnMoveShadow(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_shadow.Follow();
    // Leaves WM_MOVE unhandled so that the rest of the message map and the default processing
    // still see it.
    handled = FALSE;
    return 0;
}

void CSimpleFrame::DoPaint(HDC dc) {
    RECT rc{};
    GetClientRect(&rc);
    // OnEraseBkgnd answers 1 without drawing, so the background has to come from here.
    Fill(dc, rc, kClient);
    HPEN pen = CreatePen(PS_SOLID, 2, kBorder);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(dc, oldBrush);
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (factory) {
        // The inset keeps the border visible: in a client area of 800 by 600 the ground runs from
        // 2 to 798 and from 2 to 598. Without a skin factory this ground, the band and the buttons
        // are left out.
        if (!m_bWorkspaceReady) Fill(dc, RECT{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2}, kNotReady);
        factory->DrawSkinItem(L"@50000", dc, GetLayoutRect(frame_layout::kBand), -1, nullptr, 0, 0);
        if (m_nUIFrameSet == 0) {
            factory->DrawSkinItem(L"@50005", dc, GetLayoutRect(frame_layout::kMinimizeButton), m_caption.State(0),
                                  nullptr, 0, 0);
            factory->DrawSkinItem(::IsZoomed(m_hWnd) ? L"@50007" : L"@50006", dc, GetLayoutRect(frame_layout::kMaximizeButton),
                                  m_caption.State(1), nullptr, 0, 0);
            factory->DrawSkinItem(L"@50004", dc, GetLayoutRect(frame_layout::kCloseButton), m_caption.State(2),
                                  nullptr, 0, 0);
            factory->DrawSkinItem(L"@50008", dc, GetLayoutRect(frame_layout::kLogo), -1, nullptr, 0, 0);
        }
    }
    // The pen has to leave the device context before it is deleted, as GDI does not delete a
    // selected pen.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CSimpleFrame::OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
    // WM_PRINTCLIENT brings its device context in wParam. BeginPaint belongs to WM_PAINT alone,
    // where it also validates the update region; without it the message would keep coming.
    if (msg == WM_PRINTCLIENT) {
        DoPaint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    DoPaint(dc);
    EndPaint(m_hWnd, &ps);
    return 0;
}

BOOL CSimpleFrame::PreTranslateMessage(MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
    const WPARAM key = msg->wParam;
    // This test must stay ahead of the others: F4 would otherwise enter the function-key branch,
    // and Ctrl+Enter would reach the accelerator table.
    if (LocalUse() && (key == VK_F4 || key == VK_RETURN)) return FALSE;
    if (key >= VK_F1 && key <= (VK_F1 + 23)) {
        if (m_accel && TranslateAcceleratorW(m_hWnd, m_accel, msg)) return TRUE;
        return IsDialogMessageW(m_hWnd, msg) ? TRUE : FALSE;
    }
    // GetKeyState sets the high bit while a key is down, which makes the value negative.
    if (GetKeyState(VK_CONTROL) < 0) {
        if (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z') return FALSE;
        return m_accel && TranslateAcceleratorW(m_hWnd, m_accel, msg) ? TRUE : FALSE;
    }
    return FALSE;
}

// Works in two states. With a start mode pending it loads the workspace once; otherwise it watches
// the tree and holds or releases the test script as requests come and go.
BOOL CSimpleFrame::OnIdle() {
    if (m_nStartMode < 0) {
        // The exit state's node is selected once the tree has what it needs.
        CSimpleTabView& view = m_tab.View();
        if (view.RestorePending()) view.TryRestoreExitState();
        // Evaluated after the restore attempt, so a restore that has just finished no longer
        // counts as pending.
        const bool busy = view.TreePane().PendingRequests() > 0 || view.RestorePending();
        if (busy && !m_holdingScript) {
            vemo::platform::window::HoldUiScript();
            m_holdingScript = true;
        } else if (!busy && m_holdingScript) {
            m_holdingScript = false;
            vemo::platform::window::ReleaseUiScript();
        }
        return FALSE;
    }
    const int mode = m_nStartMode;
    m_tab.LoadVuns(mode);
    // OnStartModeMessage and OnReLoadTree set the mode without SetStartMode, so the hold may not
    // have been taken yet.
    if (!m_holdingScript) {
        vemo::platform::window::HoldUiScript();
        m_holdingScript = true;
    }
    // Set before LayoutFrame, whose invalidation then repaints the frame without the not-ready
    // ground.
    m_bWorkspaceReady = 1;
    LayoutFrame();
    RegisterThesis(L"");
    OnUserUpdateUIState(33, -1);
    if (mode == kStartModeOpenFile) {
        CGlobalRes::Instance().OpenFile(m_strOpenFile);
    }
    if (mode == kStartModeOpenLiterature) {
        std::shared_ptr<SLiteratureInfo> record;
        if (ISwitchboard::Instance().GetLiteratureInfo(record, m_strOpenVunGuid, m_strOpenUserName, m_strOpenLiterGuid,
                                                       -1, -1) == 0 &&
            record) {
            // The saved login name must equal the record's user name exactly. If it does, the
            // record is shown in the workspace through an item carrying its kind and two
            // identifiers.
            if (vemo::lumio::ReadSavedLoginName() == m_strOpenUserName) {
                auto item = std::make_shared<SItemData>();
                item->nType = eItemLiterature;
                item->sVunGuid = m_strOpenVunGuid;
                item->sObjGuid = m_strOpenLiterGuid;
                CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
            } else {
                // Another user's record: its full text is opened as a file handed in from
                // outside, for the user signed in here.
                CGlobalRes::Instance().OpenFile(record->sPath);
            }
        }
    }
    // Marks the mode as consumed; without this the next idle pass would load the workspace again.
    m_nStartMode = -1;
    return TRUE;
}

LRESULT CSimpleFrame::OnStartModeMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // A wParam of -1 converts back to -1, and the call below then just runs the watching branch of
    // OnIdle.
    m_nStartMode = static_cast<int>(wParam);
    OnIdle();
    return 0;
}

LRESULT CSimpleFrame::OnShowItem(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    auto* raw = reinterpret_cast<SItemData*>(wParam);
    if (!raw) return 1;
    // The message carries a bare pointer, so the sender must keep the item alive during the call.
    // An item already held by a shared_ptr is shared; another, such as one on the stack, is copied
    // so that what is passed on has an owner.
    std::shared_ptr<SItemData> item = raw->weak_from_this().lock();
    if (!item) item = std::make_shared<SItemData>(*raw);
    // A nonzero answer goes back to the sender unchanged, and the toolbar, command states and
    // history buttons stay as they were.
    if (const int refused = m_tab.ShowItem(item, static_cast<int>(lParam))) return refused;
    int special = -1;
    if (item->nType == eItemLiterature) {
        if (item->sVunGuid == L"TempRead") special = 23;
        else if (item->sVunGuid == L"BroswerImport") special = 30;
    }
    // The toolbar follows what is shown: for the navigation tab, the tree's selected node.
    std::shared_ptr<SItemData> node = m_tab.View().ShownNode(item);
    if (!node) node = item;
    m_toolbar.SwitchLayout(node);
    // The kind comes from the node shown, the special value from the item asked for; the two can
    // be different items.
    OnUserUpdateUIState(node->nType, special);
    UpdateHistoryButtons();
    return 0;
}

// Takes ownership of the BSTR in wParam and frees it after showing it, so the sender must not free
// a text that was posted successfully.
LRESULT CSimpleFrame::OnShowPopUpWnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    BSTR text = reinterpret_cast<BSTR>(wParam);
    if (!text) return 1;
    frame_log::CLogged log(L"CSimpleFrame::OnShowPopUpWnd", L"提示窗口弹出");
    CXLOG_MSG(L"pop-up text: %s", static_cast<const wchar_t*>(text));
    m_msgPop.ShowMsg(text);
    SysFreeString(text);
    return 1;
}

void CSimpleFrame::PostPopupText(const std::wstring& text) {
    BSTR bstr = SysAllocString(text.c_str());
    // Ownership passes to OnShowPopUpWnd when the post succeeds; a failed post leaves the text
    // here to be freed. Posting also lets the caller return before the pop-up appears.
    if (!PostMessageW(m_hWnd, ShowPopupMessage(), reinterpret_cast<WPARAM>(bstr), 0)) SysFreeString(bstr);
}

void CSimpleFrame::OnOffLineNotice(bool) {
    if (!m_hWnd) return;
    PostMessageW(m_hWnd, WM_USER + 1029, 0, 0);
    m_bOnline = 0;
    m_bSignedIn = 0;
    m_loginState.ShowState(ZySysUser::Instance().GetUser(), 0);
}

void CSimpleFrame::OnStorageFullNotice(uint32_t, uint32_t) {
    if (m_hWnd) PostPopupText(L"存储空间不足");
}

// Three codes have a text of their own. Other codes show nothing, and the text passed in is not
// used.
void CSimpleFrame::OnUploadFailedNotice(int code, const std::wstring&) {
    if (!m_hWnd) return;
    if (code == 1000) PostPopupText(L"不支持的文件类型");
    else if (code == 1001) PostPopupText(L"错误:文件大小为零");
    else if (code == 1002) PostPopupText(L"文件过大不支持同步");
}

void CSimpleFrame::OnSyncFailedNotice(int, const std::wstring& text) {
    if (m_hWnd) PostPopupText(text);
}

void CSimpleFrame::OnReLoadTree(int accountChanged, const std::wstring&) {
    if (!accountChanged) {
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnReLoadTree", 0, L"Lumio 切换用户后刷新界面(完毕)-未变换账户");
        return;
    }
    // The old account's tabs close before the modules hear of the switch and the new tree loads.
    m_tab.CloseTabs(L"", L"");
    IZyMoudle::Instance().Notify(ENotify_UserSwitched, nullptr);
    m_nStartMode = 0;
    // Called directly so that the workspace is loaded before the refresh notice goes out.
    OnIdle();
    CGlobalRes::Instance().SendRefreshNotice();
}

LRESULT CSimpleFrame::OnCloseMessage(UINT, WPARAM, LPARAM, BOOL&) {
    OnClose();
    return 0;
}

LRESULT CSimpleFrame::OnCommandClose(WORD, WORD, HWND, BOOL&) {
    // Default handling turns SC_CLOSE into WM_CLOSE, which reaches OnClose after this command has
    // returned; the exit command calls OnClose at once.
    PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

LRESULT CSimpleFrame::OnCommandRestore(WORD, WORD, HWND, BOOL&) {
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    SetForegroundWindow(m_hWnd);
    return 0;
}

LRESULT CSimpleFrame::OnCommandExit(WORD, WORD, HWND, BOOL&) {
    OnClose();
    return 0;
}

LRESULT CSimpleFrame::OnCommandToggleToolbar(WORD, WORD, HWND, BOOL&) {
    // A value other than 1 turns into 1, so a stored 2 becomes 1 at the first toggle and 0 at the
    // second.
    m_nUIToolbarSet = m_nUIToolbarSet == 1 ? 0 : 1;
    RegWriteAppString(L"MainSetting", L"UIToolbarSet", m_nUIToolbarSet ? L"1" : L"0");
    LayoutFrame();
    return 0;
}

LRESULT CSimpleFrame::OnCommandSwitchTitleBar(WORD, WORD, HWND, BOOL&) {
    OnSwitchTitleBar();
    return 0;
}

void CSimpleFrame::OnSwitchTitleBar() {
    DWORD style = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
    if (m_nUIFrameSet == 1) {
        m_nUIFrameSet = 0;
        RegWriteAppString(L"MainSetting", L"UIFrameSet", L"0");
        // Removing WS_DLGFRAME takes away the title bar, as WS_CAPTION is WS_BORDER and
        // WS_DLGFRAME together. The sizing border and system menu bits are left alone.
        style = (style & ~static_cast<DWORD>(WS_DLGFRAME)) | WS_POPUP | WS_BORDER;
    } else {
        m_nUIFrameSet = 1;
        RegWriteAppString(L"MainSetting", L"UIFrameSet", L"1");
        // The mask clears WS_POPUP and the bits set next: caption, system menu and sizing border.
        // For example 0x96800000 becomes 0x16000000 and then 0x16CC0000; visibility and clipping
        // bits survive.
        style = (style & 0x7F33FFFF) | 0x00CC0000;
    }
    SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    // Windows caches the frame's metrics, so a style change shows once SWP_FRAMECHANGED makes it
    // recompute them. The client area changes with it, hence the layout afterwards.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    LayoutFrame();
}

void CSimpleFrame::OnClose() {
    // The close message and the exit command both end here, and a second call must not repeat the
    // shutdown.
    if (m_closed) return;
    m_closed = true;
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement fails unless the length is set. The placement holds the normal rectangle
    // as well as the show state, so closing while maximised keeps both.
    placement.length = sizeof(placement);
    if (GetWindowPlacement(m_hWnd, &placement))
        RegWriteAppBinary(L"MainSetting", L"MainWindowRect", &placement, sizeof(placement));
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"Lumio 程序结束(开始)");
    m_tab.SaveExitState();
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"Lumio 程序结束(开始)1");
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    // OnIdle has just been taken off the loop and can no longer release the script, so a hold
    // still open ends here.
    if (m_holdingScript) {
        m_holdingScript = false;
        vemo::platform::window::ReleaseUiScript();
    }
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"Lumio 程序结束(开始)3");
    if (!m_bNotifySrvStopped) {
        m_notifySrv.Stop();
        m_bNotifySrvStopped = 1;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"Lumio 程序结束4");
    // The window handle is passed as a decimal number: 0x1A2B becomes "closeAll|6699".
    if (g_startClosePrograms) {
        // The submission windows close; the backup program starts hidden in the program's folder.
        CGlobalRes::StartProgramWithArguments(
            GetHandIn(), {L"closeAll|" + std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(m_hWnd)))});
        const std::wstring folder = CGlobalRes::ProgramFolder();
        // The name is appended directly, so the folder has to end with a separator. An empty
        // folder starts nothing.
        if (!folder.empty()) CGlobalRes::StartProgramWithArguments(folder + L"SafeKeep.exe", {}, folder);
    }
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"Lumio 程序结束14");
    m_tab.View().TreePane().Shutdown();
    // Has to precede DestroyWindow, since revoking needs a window that still exists.
    RevokeDragDrop(m_hWnd);
    ::DestroyWindow(m_hWnd);
    // OnDestroy posts no quit message, so the message loop is ended from here.
    PostQuitMessage(0);
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::OnClose", 0, L"Lumio 程序结束(完毕)");
}

LRESULT CSimpleFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Repeats the removal in OnClose for a window destroyed without passing through it.
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    // The global handle is cleared only while it still names this window, so another main window
    // set meanwhile is kept.
    if (CGlobalRes::Instance().GetMainWnd() == m_hWnd) CGlobalRes::Instance().SetMainWnd(nullptr);
    handled = FALSE;
    return 0;
}

void InstallMainFrame() {
    // Nothing is built here. The stored function runs when the start asks for a frame and hands
    // ownership to the caller; a host that constructs CSimpleFrame itself starts no version check.
    InstalledStartupSteps().makeFrame = []() -> std::unique_ptr<IMainFrame> {
        auto frame = std::make_unique<CSimpleFrame>();
        // The program's main frame looks for a newer version once, on a thread of its own.
        update_check::StartUpdateCheck(0);
        return frame;
    };
}
