#include "Code/FetchHub/SimpleFrame.h"

#include <thread>

#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/Tray.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Format.h"

extern CAppModule _Module;

namespace fetchhub {

namespace {

constexpr COLORREF kBackground = RGB(251, 251, 251);
constexpr COLORREF kBorder = RGB(77, 96, 130);
constexpr wchar_t kTitle[] = L"下载管理";
constexpr int kTrayImage = 20069;
constexpr int kTrayTip = 40102;

RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

FrameLayout LayoutFrame(const RECT& client, SIZE close, SIZE maximize, SIZE minimize) {
    FrameLayout l;
    l.inner = Rect(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    const RECT& r = l.inner;
    l.caption = Rect(r.left + kIconWidth, r.top, r.right - (close.cx + maximize.cx + minimize.cx + 3),
                     r.top + kCaptionHeight);
    l.icon = Rect(r.left, r.top, r.left + kIconWidth, r.top + kCaptionHeight);
    l.close = Rect(r.right - 5 - close.cx, r.top, r.right - 5, r.top + close.cy);
    l.maximize = Rect(l.close.left - maximize.cx, r.top, l.close.left, r.top + maximize.cy);
    l.minimize = Rect(l.maximize.left - minimize.cx, r.top, l.maximize.left, r.top + minimize.cy);
    l.header = Rect(r.left, r.top, r.right, kHeaderBottom);
    l.list = Rect(r.left, r.top + kCaptionHeight, r.right, r.bottom);
    return l;
}

LRESULT FrameHitTest(const FrameLayout& l, POINT p, bool maximized) {
    if (Inside(l.caption, p)) return HTCAPTION;
    if (maximized) return HTNOWHERE;
    const RECT& r = l.inner;
    const bool left = p.x == r.left - 1, right = p.x == r.right, top = p.y == r.top - 1, bottom = p.y == r.bottom;
    if (bottom && left) return HTBOTTOMLEFT;
    if (top && right) return HTTOPRIGHT;
    if (top && left) return HTTOPLEFT;
    if (top) return HTTOP;
    if (bottom && !right) return HTBOTTOM;
    if (left) return HTLEFT;
    if (right && !bottom) return HTRIGHT;
    return HTNOWHERE;
}

std::wstring ReadSignedInUser() {
    return vemo::switchboard::ShiftUnscramble(RegReadAppString(L"SyncroSet", L"SyncroName", L""));
}

void RegisterWithDataServer() {
    const int result = ISwitchboard::Instance().RegistClient(4, L"", L"", 0);
    if (result != 0) CXLOG_MSG(L"注册下载客户端未成功,返回值dwRet:%d", result);
}

CSimpleFrame::CSimpleFrame() {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    ISwitchboard::Instance().AttachDataNotice(this);
    m_user = ReadSignedInUser();
}

CSimpleFrame::~CSimpleFrame() {
    ISwitchboard::Instance().DetachDataNotice(this);
    if (m_notify) m_notify->Stop();
    if (IsWindow()) ::DestroyWindow(m_hWnd);
}

void CSimpleFrame::SetPendingTask(DownloadWnd::SDownloadTask task) {
    m_pending = std::move(task);
    m_pendingMark = 0;
}

void CSimpleFrame::MeasureButtons() {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!factory) return;
    HDC dc = ::GetDC(m_hWnd);
    const struct {
        const wchar_t* item;
        SIZE* size;
    } items[] = {{L"@50004", &m_close}, {L"@50006", &m_maximize}, {L"@50005", &m_minimize}};
    for (const auto& it : items) {
        RECT r{0, 0, 0, 0};
        if (factory->MeasureSkinItem(it.item, dc, &r, -1, nullptr, 0, 0)) *it.size = SIZE{r.right - r.left, r.bottom - r.top};
    }
    ::ReleaseDC(m_hWnd, dc);
}

LRESULT CSimpleFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // The port first: senders find the window and send at once, before the skin is loaded.
    m_notify = std::make_unique<CNotifySrv>(m_hWnd);
    m_notify->Start();
    m_serverStopped = false;
    MeasureButtons();
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = m_hWnd;
    icon.uID = 0;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kTrayMessage;
    auto factory = CGlobalRes::Instance().GetUIFactory();
    icon.hIcon = factory ? factory->GetImageIcon(kTrayImage, 0) : nullptr;
    if (const wchar_t* tip = factory ? factory->GetStringText(kTrayTip, 0) : nullptr) wcsncpy(icon.szTip, tip, 127);
    m_trayAdded = Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
    FrameLayout layout = Layout();
    m_taskList.Create(m_hWnd, layout.list, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return 0;
}

LRESULT CSimpleFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    handled = FALSE;
    return 0;
}

void CSimpleFrame::Exit(const wchar_t* how) {
    Trace({L"exit", how});
    if (m_trayAdded) {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = m_hWnd;
        icon.uID = 0;
        Shell_NotifyIconW(NIM_DELETE, &icon);
        m_trayAdded = false;
    }
    if (!m_serverStopped && m_notify) {
        m_notify->Stop();
        m_serverStopped = true;
    }
    ::DestroyWindow(m_hWnd);
    PostQuitMessage(0);
}

void CSimpleFrame::ShowToFront() {
    ShowWindow(SW_SHOWNORMAL);
    SetForegroundWindow(m_hWnd);
}

LRESULT CSimpleFrame::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_user.empty()) m_user = ReadSignedInUser();
    const std::wstring key = vemo::text::FormatW(L"%s\\%s\\%s", L"SyncroSet", m_user.c_str(), L"DownloadSetting");
    const std::wstring setting = RegReadAppString(key, L"DownCloseSet", L"0");
    if (setting == L"1") {
        Exit(L"closed");
    } else {
        ShowWindow(SW_HIDE);
    }
    return 0;
}

void CSimpleFrame::OnNotice10209() {
    m_exitOrdered = true;
    if (IsWindow()) Exit(L"ordered");
}

BOOL CSimpleFrame::OnIdle() {
    if (m_pendingMark == 0) {
        CXLOG_MSG(L"准备添加下载任务");
        m_pendingMark = -1;
        m_taskList.AddDownloadTask(m_pending.guids, m_pending.vunGuid, m_pending.user);
    }
    return TRUE;
}

LRESULT CSimpleFrame::OnRegistClient(UINT, WPARAM, LPARAM lParam, BOOL&) {
    std::unique_ptr<wchar_t[]> owned(reinterpret_cast<wchar_t*>(lParam));
    const std::wstring text = owned ? owned.get() : L"";
    const std::wstring length = std::to_wstring(text.size());
    if (text == L"FetchHub Regist") {
        Trace({L"received", L"regist", length});
        ISwitchboard::Initialize(-1);
        std::thread(RegisterWithDataServer).detach();
    } else if (text == L"ExitDownload") {
        Trace({L"received", L"exit", length});
        m_exitOrdered = true;
        Exit(L"ordered");
    } else if (text.empty()) {
        Trace({L"received", L"bad", length});
    } else {
        DownloadWnd::SDownloadTask task;
        if (CGlobalRes::ParseDownloadTask(text, task.vunGuid, task.user, task.guids)) {
            Trace({L"received", L"task", length});
            CXLOG_MSG(L"解析下载任务成功，添加下载任务");
            m_taskList.AddDownloadTask(task.guids, task.vunGuid, task.user);
        } else {
            Trace({L"received", L"bad", length});
        }
        ShowToFront();
    }
    return 0;
}

LRESULT CSimpleFrame::OnTray(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const UINT mouse = static_cast<UINT>(lParam);
    if (mouse == WM_LBUTTONDBLCLK) {
        ShowToFront();
    } else if (mouse == WM_RBUTTONDOWN) {
        SetForegroundWindow(m_hWnd);
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kTrayShow, L"显示");
        AppendMenuW(menu, MF_STRING, kTrayExit, L"退出");
        POINT p{};
        GetCursorPos(&p);
        TrackPopupMenu(menu, TPM_LEFTBUTTON, p.x, p.y, 0, m_hWnd, nullptr);
        DestroyMenu(menu);
    }
    return 0;
}

LRESULT CSimpleFrame::OnShowCommand(WORD, WORD, HWND, BOOL&) {
    ShowToFront();
    return 0;
}

LRESULT CSimpleFrame::OnExitCommand(WORD, WORD, HWND, BOOL&) {
    Exit(L"tray");
    return 0;
}

FrameLayout CSimpleFrame::Layout() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    return LayoutFrame(client, m_close, m_maximize, m_minimize);
}

LRESULT CSimpleFrame::OnNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!wParam) {
        handled = FALSE;
        return 0;
    }
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    params->rgrc[2] = params->rgrc[1];
    params->rgrc[1] = params->rgrc[0];
    return 1;
}

LRESULT CSimpleFrame::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &p);
    const LRESULT code = FrameHitTest(Layout(), p, ::IsZoomed(m_hWnd));
    if (code == HTNOWHERE) {
        handled = FALSE;
        return 0;
    }
    return code;
}

LRESULT CSimpleFrame::OnNcDoubleClick(UINT, WPARAM, LPARAM, BOOL&) {
    ::PostMessageW(m_hWnd, WM_SYSCOMMAND, ::IsZoomed(m_hWnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
    return 0;
}

LRESULT CSimpleFrame::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxSize.y = work.bottom - work.top;
    return 0;
}

LRESULT CSimpleFrame::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_taskList.IsWindow()) {
        const RECT list = Layout().list;
        ::MoveWindow(m_taskList.m_hWnd, list.left, list.top, list.right - list.left, list.bottom - list.top, TRUE);
        m_taskList.ShowWindow(SW_SHOW);
    }
    return 0;
}

RECT CSimpleFrame::ButtonRect(const FrameLayout& l, int index) const {
    return index == 0 ? l.minimize : index == 1 ? l.maximize : l.close;
}

void CSimpleFrame::SetButton(int index, int state) {
    m_buttons[index] = state;
    const RECT r = ButtonRect(Layout(), index);
    ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CSimpleFrame::ResetButtons() {
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i] != kNormal) SetButton(i, kNormal);
}

LRESULT CSimpleFrame::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 500};
        m_tracking = TrackMouseEvent(&track) != FALSE;
    }
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const FrameLayout l = Layout();
    for (int i = 0; i < 3; ++i) {
        const bool inside = Inside(ButtonRect(l, i), p);
        if (inside && m_buttons[i] != kHot && m_buttons[i] != kPressed) SetButton(i, kHot);
        else if (!inside && m_buttons[i] == kHot) SetButton(i, kNormal);
    }
    return 0;
}

LRESULT CSimpleFrame::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_tracking = false;
    ResetButtons();
    return 0;
}

LRESULT CSimpleFrame::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const FrameLayout l = Layout();
    for (int i = 0; i < 3; ++i) {
        const bool inside = Inside(ButtonRect(l, i), p);
        if (inside && m_buttons[i] != kPressed) SetButton(i, kPressed);
        else if (!inside && m_buttons[i] == kHot) SetButton(i, kNormal);
    }
    SetCapture(m_hWnd);
    return 0;
}

LRESULT CSimpleFrame::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    ReleaseCapture();
    const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const FrameLayout l = Layout();
    if (Inside(l.minimize, p)) {
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (Inside(l.maximize, p)) {
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, ::IsZoomed(m_hWnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
    } else if (Inside(l.close, p)) {
        if (m_user.empty()) m_user = ReadSignedInUser();
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    ResetButtons();
    return 0;
}

LRESULT CSimpleFrame::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    PAINTSTRUCT ps{};
    HDC target = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : ::BeginPaint(m_hWnd, &ps);
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    Paint(memory);
    BitBlt(target, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    if (message != WM_PRINTCLIENT) {
        ::EndPaint(m_hWnd, &ps);
        if (!m_painted) Trace({L"painted"});
        m_painted = true;
    }
    return 0;
}

void CSimpleFrame::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
    HPEN pen = CreatePen(PS_SOLID, 1, kBorder);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!factory) return;
    const FrameLayout l = Layout();
    factory->DrawSkinItem(L"@50820", dc, l.header, -1, nullptr, 0, 0);
    factory->DrawSkinItem(L"@50005", dc, l.minimize, m_buttons[0], nullptr, 0, 0);
    factory->DrawSkinItem(::IsZoomed(m_hWnd) ? L"@50007" : L"@50006", dc, l.maximize, m_buttons[1], nullptr, 0, 0);
    factory->DrawSkinItem(L"@50004", dc, l.close, m_buttons[2], nullptr, 0, 0);
    factory->DrawSkinItem(L"@50821", dc, l.icon, -1, nullptr, 0, 0);
    factory->DrawSkinItem(L"@50822", dc, l.caption, -1, kTitle, 0, 0);
}

}  // namespace fetchhub
