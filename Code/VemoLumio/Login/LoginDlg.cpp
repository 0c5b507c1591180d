#include "Code/VemoLumio/Login/LoginDlg.h"

#include "Header/Switchboard/ZySysUser.h"

#include <algorithm>
#include <atomic>
#include <cwctype>

#include "Code/VemoLumio/Login/Loginstate.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Format.h"
#include "Common/Log/DetailLog.h"

namespace {

constexpr int kWindowId = 900151, kPlaceholderId = 900080;
constexpr wchar_t kWrongLogin[] = L"您的账号或密码有误，或者网络异常";

bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

bool SameAddress(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

}  // namespace

CLoginHtmlDlg::CLoginHtmlDlg(vemo::lumio::ILoginCheckServices& services)
    : pageAddress(vemo::lumio::LoginPageAddress()), m_services(services), m_tipText(vemo::lumio::kDefaultLoginTip) {
    openUrl = [](const std::wstring& url) { OpenUrlInBrowser(url); };
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, this, FALSE);
}

CLoginHtmlDlg::~CLoginHtmlDlg() {
    if (m_window && m_window->GetHWND() && IsWindow(m_window->GetHWND())) DestroyWindow(m_window->GetHWND());
}

int CLoginHtmlDlg::DoModal(HWND owner, const std::wstring& tipText, int tipKind) {
    m_tipText = tipText;
    m_tipKind = tipKind;
    m_result = 2;
    if (!m_window) return -1;
    return m_window->DoModal(owner, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, 0, nullptr);
}

HWND CLoginHtmlDlg::Create(HWND owner, const std::wstring& tipText, int tipKind) {
    m_tipText = tipText;
    m_tipKind = tipKind;
    m_result = 2;
    if (!m_window) return nullptr;
    HWND h = m_window->Create(owner, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, 0, nullptr);
    if (h) ShowWindow(h, SW_SHOW);
    return h;
}

void CLoginHtmlDlg::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    HWND w = window ? window->GetHWND() : nullptr;
    if (!w) return;
    RECT wr{};
    GetWindowRect(w, &wr);
    const int width = static_cast<int>(wr.right - wr.left), height = static_cast<int>(wr.bottom - wr.top);
    SetWindowPos(w, nullptr, std::max(0, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2),
                 std::max(0, (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    std::shared_ptr<Oru::ICtrlUnit> placeholder;
    window->FindCtrl(placeholder, kPlaceholderId);
    RECT rc{};
    if (placeholder) placeholder->GetRect(&rc, 1);
    else GetClientRect(w, &rc);
    rc.right += 20;
    if (!m_page.Create(w, rc, this)) return;
    m_page.SetOwner(w);
    m_page.SetTip(m_tipText, m_tipKind);
    if (pageAddress.empty()) return;
    m_page.Navigate(pageAddress);
}

void CLoginHtmlDlg::OnDocumentComplete(const std::wstring& address) {
    if (m_page.PageReady() || !SameAddress(address, m_page.ExpectedAddress())) return;
    m_page.FillSavedLogin();
    m_page.ShowTip(m_page.TipText(), m_page.TipKind());
    m_page.SetPageReady();
}

BOOL CLoginHtmlDlg::OnClose(int* result) {
    if (result) *result = m_result;
    m_closed = true;
    return TRUE;
}

void CLoginHtmlDlg::Succeeded() {
    m_result = 1;
    if (HWND w = Window()) PostMessageW(w, WM_CLOSE, 0, 0);
}

void CLoginHtmlDlg::OnPageEvent(const std::wstring& id) {
    if (id == L"fogetpsw" || id == L"regist") {
        const std::wstring url =
            CGlobalRes::Instance().GetHostBookValue(id == L"fogetpsw" ? L"ForgetThePassword" : L"AccountRegistration");
        if (openUrl) openUrl(url);
    } else if (id == L"localuse") {
        vemo::lumio::SaveLoginName(vemo::lumio::kLocalUseName);
        vemo::lumio::SaveLoginPassword(L"");
        m_services.SetUser(vemo::lumio::kLocalUseName);
        Succeeded();
    } else if (id == L"userlogin") {
        if (OnUserLogin()) Succeeded();
    }
}

bool CLoginHtmlDlg::OnUserLogin() {
    const std::wstring name = m_page.Value(L"username");
    if (name.empty()) {
        m_page.ShowTip(L"请您输入Vemo个人账号后再登录", 0);
        return false;
    }
    const std::wstring password = m_page.Value(L"password");
    if (password.empty()) {
        m_page.ShowTip(L"请您输入密码后再登录", 0);
        return false;
    }
    if (!m_services.ConnectionCheck()) {
        m_page.ShowTip(L"网络连接失败，请检查网络后再登录", 1);
        return false;
    }
    std::shared_ptr<SUserInfo> user = std::make_shared<SUserInfo>();
    std::shared_ptr<SWebApiResult> result = std::make_shared<SWebApiResult>();
    result->nIsSuccess = 0;
    if (m_services.GetUserInfo(user, name, password, result) != 0) {
        m_page.ShowTip(kWrongLogin, 1);
        return false;
    }
    if (!result || !result->nIsSuccess) {
        std::wstring text;
        if (result && result->nResultValue == 1) text = L"服务器或者网络异常";
        else if (result && result->nErrorCode == 5023)
            text = L"登录失败，系统没有此用户名或用户密码错误，请您注意区分大小写重试登录。";
        else text = result ? result->sErrorMessage : L"";
        // An answer without its description still says that the login failed.
        if (text.empty()) text = kWrongLogin;
        m_page.ShowTip(text, 1);
        return false;
    }
    if (!user || user->sUid.empty()) {
        m_page.ShowTip(kWrongLogin, 1);
        return false;
    }
    if (user->nIsFeeFlag == 0) {
        m_page.ShowTip(L"您的账号不是Vemo个人账号", 1);
        return false;
    }
    vemo::lumio::SaveVunInfoPath(name, vemo::lumio::GetVunInfoDbPath(name));
    vemo::lumio::SaveLoginName(name);
    vemo::lumio::SaveLoginPassword(password);
    vemo::lumio::ReloadUser(m_services);
    ZySysUser::Instance().SetUserId(user->sUid);  // the account's web user id, for the panes that address it
    return true;
}

bool CLoginHtmlDlg::OnEnterKey() {
    const std::wstring focus = m_page.ActiveElement();
    if (focus == L"localuse" || focus == L"fogetpsw" || focus == L"regist") return false;
    if (OnUserLogin()) Succeeded();
    return true;
}

bool CLoginHtmlDlg::IsBrowserMessage(const MSG& msg) {
    if (!m_display || !IsWindow(m_display)) m_display = m_page.DisplayWindow();
    return m_display && msg.hwnd == m_display;
}

BOOL CLoginHtmlDlg::PreTranslateMessage(MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    if (!CtrlDown()) {
        if (msg->wParam == VK_TAB) {
            m_page.FocusNext();
            return TRUE;
        }
        if (msg->wParam == VK_RETURN) return OnEnterKey() ? TRUE : FALSE;
        return FALSE;
    }
    if (!IsBrowserMessage(*msg)) return FALSE;
    switch (msg->wParam) {
        case 'A': m_page.SelectAll(); return TRUE;
        case 'C': m_page.CopySelection(); return TRUE;
        case 'V': m_page.PasteText(); return TRUE;
        case 'X': m_page.CutSelection(); return TRUE;
        default: return FALSE;
    }
}

namespace vemo::lumio {

std::wstring LoginPageAddress() {
    WCHAR path[MAX_PATH] = {};
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH) || !path[0]) return L"";
    std::wstring file = path;
    const size_t slash = file.find_last_of(L"/\\");
    if (slash != std::wstring::npos) file = file.substr(slash + 1);
    return vemo::text::FormatW(L"res://%s/%d", file.c_str(), 218);
}

int ShowLoginWindow(HWND owner, const std::wstring& tipText, int tipKind) {
    CLoginHtmlDlg dialog;
    return dialog.DoModal(owner, tipText, tipKind);
}

namespace {

// "ReloadUser() N \tELAPSE: ms" since the previous line of any switch (one tick value for all).
void ReloadLog(int step, bool elapsed = true) {
    static std::atomic<DWORD> last{GetTickCount()};
    const DWORD now = GetTickCount();
    const DWORD ms = now - last.exchange(now);
    if (elapsed)
        VEMO_DETAIL_AT(L"GlobalRes", L"CGlobalRes::ReloadUser", 0, L"ReloadUser() %d \tELAPSE: %d", step,
                       static_cast<int>(ms));
    else VEMO_DETAIL_AT(L"GlobalRes", L"CGlobalRes::ReloadUser", 0, L"ReloadUser() %d", step);
}

// Registers the previous account again after a failed switch and says so in the strip.
void RestorePrevious(ILoginCheckServices& services, const std::wstring& previous) {
    if (!previous.empty() && previous != kLocalUseName && previous != L"vemolumio") {
        services.SetUser(previous);
        std::wstring time;
        services.GetUserLoginTime(previous, time);
        if (int rc = services.RegistUser(previous, time))
            VEMO_LOG_AS(L"GlobalRes", L"CGlobalRes::ReloadUser", CXLOG_LEVEL_ERROR,
                                            L"ReloadUser: the previous user was not registered again (%d)", rc);
    }
    if (CLoginstate* strip = CLoginstate::Current()) strip->ShowSwitchFailed();
}

}  // namespace

bool ReloadUser(ILoginCheckServices& services) {
    ReloadLog(1);
    const std::wstring account = services.ReadSavedLoginName();
    const std::wstring previous = services.CurrentUser();
    ReloadLog(2);
    services.SuspendWork(account);
    ReloadLog(3);
    auto login = std::make_shared<SWebApiResult>();
    ReloadLog(4);
    const int rc = services.GetUserLoginInfo(account, login);
    ReloadLog(5);
    if (rc != 0) {
        VEMO_LOG_AS(L"GlobalRes", L"CGlobalRes::ReloadUser", CXLOG_LEVEL_ERROR,
                                        L"ReloadUser: the login record was not given (%d)", rc);
        MessageBoxW(nullptr, L"登录失败", L"登录", MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
        ReloadLog(6);
        RestorePrevious(services, previous);
        return false;
    }
    ReloadLog(7);
    if (!login || !login->nIsSuccess) {
        MessageBoxW(nullptr, L"登录失败", L"登录", MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
        ReloadLog(11);
        RestorePrevious(services, previous);
        return false;
    }
    services.SetUser(account);
    ReloadLog(8);
    const int registered = services.RegistUser(account, login->sServerModifyTime);
    if (registered == 0) {
        ReloadLog(9, false);
        services.CreateLoginMutex();
    }
    ReloadLog(10);
    if (registered != 0) {
        VEMO_LOG_AS(L"GlobalRes", L"CGlobalRes::ReloadUser", CXLOG_LEVEL_ERROR,
                                        L"ReloadUser: the data server did not take the user (%d)", registered);
        RestorePrevious(services, previous);
        return false;
    }
    return true;
}

}  // namespace vemo::lumio
