// The main frame's commands around the account, the sync, the settings and the updates.
#include "Code/VemoLumio/Frame/AccountCommands.h"

#include "Code/VemoLumio/Frame/CommandLog.h"

#include "Code/VemoLumio/Entry/ExitProc.h"
#include "Code/VemoLumio/Frame/FeedbackDlg.h"
#include "Code/VemoLumio/Frame/FileTransferDlg.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Frame/UpdateCheck.h"
#include "Code/VemoLumio/Login/LoginDlg.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Workspace/SystemOptions.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/DownloadTask.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/Menus.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/Format.h"

namespace account_commands {

namespace {

constexpr wchar_t kLoginFailed[] = L"登录失败，请检查网络或稍后尝试";

}  // namespace

SLoginRecord LoginRecordOf(const SWebApiResult& result) {
    SLoginRecord record;
    record.flag = result.nIsSuccess;
    record.errorCode = result.nErrorCode;
    record.state = result.nResultValue;
    record.texts[0] = result.sServerModifyTime;
    record.texts[1] = result.sErrorMessage;
    record.texts[2] = result.sKey;
    return record;
}

SReconnectVerdict ReConnectVerdict(int bits, const SLoginRecord& record) {
    SReconnectVerdict v;
    if (bits == 0) {
        v.strip = true;  // the user off line, nothing else
        return v;
    }
    if (bits & 0x04) {
        v.signedIn = true;
        v.goesOn = true;
    } else if (bits & 0x02) {
        v.message = kLoginFailed;
    } else if (bits & 0x80) {
        v.message = L"登录失败，服务器或网络异常，请稍后尝试";
    } else if (bits & 0x08) {
        v.message = record.flag != 0 || record.state == 1
                        ? L"登录失败，账号或密码不正确或网络异常，请检查网络或稍后尝试"
                        : vemo::text::FormatW(L"%s(错误码：%d)", record.texts[1].c_str(), record.errorCode);
    } else if (bits & 0x10) {
        v.message = L"登录失败，您的账号不是Vemo个人账号";
    } else if (bits & 0x40) {
        v.message = kLoginFailed;
    } else {
        v.goesOn = true;
    }
    if (!v.goesOn) return v;
    v.strip = true;
    if (bits & 0x20)
        v.online = true;
    else
        v.message = kLoginFailed;
    return v;
}

std::vector<std::pair<UINT, std::wstring>> AccountMenuItems(bool online, const std::wstring& rememberedName) {
    std::vector<std::pair<UINT, std::wstring>> items;
    if (!online) items.emplace_back(kCmdReconnect, L"重新连接");
    items.emplace_back(kCmdAccount, rememberedName.empty() ? L"登录" : L"切换账号");
    items.emplace_back(kCmdLogOut, L"退出账号");
    return items;
}

POINT AccountMenuPoint(int clientWidth, const frame_layout::SCaptionButtons& buttons, bool titleBar) {
    int x = clientWidth - 96;
    for (const SIZE& s : buttons.size) x -= s.cx;
    return POINT{x, titleBar ? 25 : 29};
}

std::wstring RestartCommandLine(const std::wstring& programFile) { return L"\"" + programFile + L"\""; }

}  // namespace account_commands

namespace {

using namespace account_commands;

using frame_log::CLogged;

int Box(const std::wstring& text) {
    return CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), L"Vemo Lumio", MB_OK | MB_TASKMODAL);
}

}  // namespace

// ---- updates and the transfer window -----------------------------------------------------------

// "产品升级...": a manual check on a thread of its own, and the updater woken or started.
LRESULT CSimpleFrame::OnUpgrade(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnUpgrade", L"产品更新");
    update_check::StartUpdateCheck(1);
    update_check::WakeOrStartUpdater();
    return 0;
}

// "文件同步失败记录...": the file transfer window, modal over the active window.
LRESULT CSimpleFrame::OnFileTransferInfo(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnFileTransferInfo", L"文献同步进度窗口");
    CFileTransferDlg dlg;
    HWND owner = GetActiveWindow();
    dlg.DoModal(owner ? owner : m_hWnd);
    return 0;
}

// ---- the account -------------------------------------------------------------------------------

// Whether the web service still takes the signed-in account (the attachment count of 151).
bool CSimpleFrame::WebLoginHolds(const std::wstring& name, const std::wstring& loginTime) {
    int32_t count = 0;
    auto result = std::make_shared<SWebApiResult>();
    const int rc =
        INetCourier::Instance().GetUserAdjunctInfoCount(count, name, L"2016-07-01 00:00:00", 0, loginTime, result);
    return rc == 0 && result && result->nIsSuccess && result->nErrorCode != 302;
}

LRESULT CSimpleFrame::OnUserInfomation(UINT, WPARAM, LPARAM, BOOL&) {
    const wchar_t* fn = L"CSimpleFrame::OnUserInfomation";
    CLogged log(fn, L"用户信息下拉菜单");
    const std::wstring name = vemo::lumio::ReadSavedLoginName();
    std::wstring loginTime;
    const int timeRc = ISwitchboard::Instance().GetUserLoginTime(name, loginTime);
    VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"GetUserLoginTime: %d %s", timeRc, loginTime.c_str());
    if (timeRc != 0) loginTime.clear();
    const std::wstring user = ZySysUser::Instance().GetUser();

    VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 判断网络连接状态(开始)");
    if (ISiteSettings::Instance()->NeedCheckInternet() && !vemo::lumio::ProgramLoginCheckServices().ConnectionCheck()) {
        m_bOnline = 0;
        m_loginState.ShowState(user, 0);
        VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 判断网络连接状态(完毕),网络连接异常");
    }
    if (m_bOnline) {
        if (!m_bSignedIn) {
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 判断网络连接状态(完毕),密码校验失败");
            m_bOnline = 0;
            m_loginState.ShowState(user, 0);
        } else if (!WebLoginHolds(name, loginTime)) {
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 判断网络连接状态(完毕),与同步服务器连接失败");
            m_bOnline = 0;
            m_loginState.ShowState(user, 0);
        }
    }

    HMENU menu = CreatePopupMenu();
    for (const auto& [id, text] : AccountMenuItems(m_bOnline != 0, name)) AppendMenuW(menu, MF_STRING, id, text.c_str());
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    POINT at = AccountMenuPoint(client.right, m_sizeCaptionBtn, m_nUIFrameSet != 0);
    ::ClientToScreen(m_hWnd, &at);
    const int chosen = CGlobalRes::Instance().TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, nullptr);
    DestroyMenu(menu);
    OnUserCmd(static_cast<UINT>(chosen));
    return 0;
}

LRESULT CSimpleFrame::OnUserCmdMessage(WORD, WORD id, HWND, BOOL&) { return OnUserCmd(id); }

LRESULT CSimpleFrame::OnUserCmd(UINT id) {
    const wchar_t* fn = L"CSimpleFrame::OnUserCmd";
    CLogged log(fn, L"用户信息下拉菜单处理");
    switch (id) {
        case kCmdAccount: {
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 切换账号(开始)");
            SwitchAccount(0);
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 切换账号(完毕)");
            break;
        }
        case kCmdLogOut: {
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 推出账号(开始)");
            SwitchAccount(1);
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 推出账号(完毕)");
            break;
        }
        case kCmdReconnect:
            ReConnect();
            break;
        default:
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 用户信息下拉菜单：%u", id);
            break;
    }
    return 0;
}

void CSimpleFrame::SwitchAccount(int logOut) {
    const std::wstring previous = vemo::lumio::ReadSavedLoginName();
    if (logOut) {
        vemo::lumio::SaveLoginName(L"");
        vemo::lumio::SaveLoginPassword(L"");
    }
    const int answer = loginWindow ? loginWindow(m_hWnd, kLoginPrompt) : vemo::lumio::ShowLoginWindow(m_hWnd, kLoginPrompt, 0);
    if (answer == 1) {
        const std::wstring now = ZySysUser::Instance().GetUser();
        if (now == previous) {
            if (now != L"locallumio" && !m_loginState.IsShowingCurrentUser()) ReConnect();
        } else {
            m_bOnline = 1;
            m_bSignedIn = 1;
            m_tab.CloseTabs(L"", L"");
            webpane_dll::IWebPane::Instance()->ReloadBrowser(nullptr);
            IZyMoudle::Instance().Notify(ENotify_UserSwitched, nullptr);
            m_loginState.SetUser(now);
            m_nStartMode = 0;
            OnIdle();
            // The download service follows the account: asked to end (then ended) and started again.
            CGlobalRes::Instance().TerminateProcessByName(L"FetchHub.exe");
            if (HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"FetchHub.exe")) {
                ReleaseMutex(mutex);
                CloseHandle(mutex);
            }
            if (HANDLE running = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Global\\FetchHub.exe"))
                CloseHandle(running);
            else
                StartCompanionProcess(SW_HIDE, L"FetchHub.exe");
        }
    } else if (logOut) {
        CGlobalRes::Instance().ExitDowndProcess();
        CGlobalRes::Instance().SetExitAllProcess(0);
        PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    SetForegroundWindow(m_hWnd);
}

void CSimpleFrame::ReConnect() {
    const wchar_t* fn = L"CSimpleFrame::ReConnect";
    CLogged log(fn, L"重新连接网络");
    // The batch-operation progress window's login (operation 15) over the frame.
    SLoginRecord record;
    int bits = 0;
    if (loginOperation) {
        bits = loginOperation(record);
    } else {
        SWebApiResult result;
        CProgressDlg progress;
        bits = progress.Login(eProgressLogin, m_hWnd, &result);
        record = LoginRecordOf(result);
    }
    const std::wstring user = ZySysUser::Instance().GetUser();
    const SReconnectVerdict v = ReConnectVerdict(bits, record);
    if (bits != 0) m_bSignedIn = v.signedIn ? 1 : 0;
    if (!v.goesOn) log.Quiet();
    if (!v.message.empty()) Box(v.message);
    if (v.strip) {
        if (v.online) m_bOnline = 1;
        m_loginState.ShowState(user, v.online ? 1 : 0);
    }
}

LRESULT CSimpleFrame::OnLoginLink(UINT, WPARAM, LPARAM, BOOL&) {
    const std::wstring name = vemo::lumio::ReadSavedLoginName();
    if (name == L"locallumio")
        SwitchAccount(0);
    else if (name.empty())
        RestartProgram();
    return 0;
}

void CSimpleFrame::RestartProgram() {
    vemo::lumio::SaveLoginName(L"");
    vemo::lumio::SaveLoginPassword(L"");
    if (!m_bNotifySrvStopped) {
        // The port's socket is shut down and its thread ends by itself (never killed).
        m_notifySrv.Stop();
        m_bNotifySrvStopped = 1;
    }
    // The new instance starts once this one has let go of its single-instance mutex.
    RequestProgramRestart();
    PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// ---- sync ---------------------------------------------------------------------------------------

LRESULT CSimpleFrame::OnBtnSyncro(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnBtnSyncro", L"同步附件按钮");
    if (!m_bOnline || !m_bSignedIn) {
        OnOffLineNotice(true);
        return 0;
    }
    auto task = std::make_shared<TaskDownload>();
    task->nType = -1;
    task->nWaiting = 1;
    task->sUserName = ZySysUser::Instance().GetUser();
    CoCreateGuid(&task->guidTask);
    if (ISwitchboard::Instance().MsgDownloadWebSysTask(task) == kOffLine) PostPopupText(kOffLineText);
    return 0;
}

void CSimpleFrame::OnSyncTaskRunNotice() { SetSyncing(true); }
void CSimpleFrame::OnSyncTaskStopNotice() { SetSyncing(false); }

void CSimpleFrame::SetSyncing(bool on) {
    if (m_syncing == on) return;
    m_syncing = on;
    ApplyToolbarButtons();
}

LRESULT CSimpleFrame::OnOfflineNoticeMessage(UINT, WPARAM, LPARAM, BOOL&) {
    std::wstring text;
    if (auto factory = CGlobalRes::Instance().GetUIFactory())
        if (const wchar_t* skin = factory->GetStringText(40306, 0)) text = skin;
    if (text.empty()) text = L"当前处于离线状态";
    PostPopupText(text);
    return 1;
}

// ---- settings -----------------------------------------------------------------------------------

void CSimpleFrame::ShowOptions(const wchar_t* function, const wchar_t* action, int pageString) {
    CLogged log(function, action);
    std::shared_ptr<ISysOption> options = vemo::lumio::NewSysOption();
    if (!options) return;
    options->SetNotifyCallback([this](ESysOptionNotify type) { return OnSysOptionNotify(static_cast<int>(type)); });
    std::wstring page;
    if (pageString) {
        if (auto factory = CGlobalRes::Instance().GetUIFactory())
            if (const wchar_t* name = factory->GetStringText(pageString, 0)) page = name;
    }
    options->ShowOptionDialog(page);
}

LRESULT CSimpleFrame::OnSystemSetting(WORD, WORD, HWND, BOOL&) {
    ShowOptions(L"CSimpleFrame::OnSystemSetting", L"系统设置", 0);
    return 0;
}
LRESULT CSimpleFrame::OnUserProgress(UINT, WPARAM, LPARAM, BOOL&) {
    ShowOptions(L"CSimpleFrame::OnUserProgress", L"数据库容量设置", 40202);
    return 0;
}
LRESULT CSimpleFrame::OnDownloadSetting(WORD, WORD, HWND, BOOL&) {
    ShowOptions(L"CSimpleFrame::OnDownloadSetting", L"下载设置", 40203);
    return 0;
}
LRESULT CSimpleFrame::OnBackGroudSetting(WORD, WORD, HWND, BOOL&) {
    ShowOptions(L"CSimpleFrame::OnBackGroudSetting", L"全文背景设置", 40204);
    return 0;
}

int CSimpleFrame::OnSysOptionNotify(int type) {
    const wchar_t* fn = L"CSimpleFrame::OnSysOptionNotify";
    VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 系统设置变更(开始)");
    auto publish = [](int value) {
        auto data = std::make_shared<SNotifyIntData>();
        data->nData = value;
        IZyMoudle::Instance().Notify(ENotify_SysOptionChanged, data);
    };
    switch (type) {
        case 2:
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 切换账号");
            SwitchAccount(0);
            break;
        case 4:
        case 10:
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio ModifySystemSet");
            publish(type);
            break;
        case 9:
            // The data folder changed: the program closes and the exit starts it again.
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 变更数据库存储路径");
            CGlobalRes::Instance().SetExitAllProcess(1);
            PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case 11: {
            VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio 界面设置");
            m_nUIFrameSet = RegReadAppString(L"MainSetting", L"UIFrameSet", L"1") == L"0" ? 0 : 1;
            m_nUIToolbarSet = RegReadAppString(L"MainSetting", L"UIToolbarSet", L"1") == L"0" ? 0 : 1;
            DWORD style = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
            if (m_nUIFrameSet)
                style = (style & ~static_cast<DWORD>(WS_POPUP)) | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
            else
                style = (style & ~static_cast<DWORD>(WS_DLGFRAME)) | WS_POPUP | WS_BORDER;
            SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
            SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            LayoutFrame();
            publish(11);
            break;
        }
        default:
            break;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", fn, 0, L"Lumio系统设置变更(完毕)");
    return 1;
}

// ---- help ---------------------------------------------------------------------------------------

LRESULT CSimpleFrame::OnDownloadManage(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnDownloadManage", L"下载管理");
    DownloadLiterature::AddDownloadTask(L"", ZySysUser::Instance().GetUser(), {});
    return 0;
}

LRESULT CSimpleFrame::OnFeedback(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnFeedback", L"用户建议");
    FeedbackDlg dialog;
    dialog.DoModal(m_hWnd);
    return 0;
}

LRESULT CSimpleFrame::OnHelpAbout(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnHelpAbout", L"关于窗口");
    auto factory = CGlobalRes::Instance().GetUIFactory();
    std::shared_ptr<Oru::IUIWindow> window = factory ? factory->CreateUIWindow(900105, nullptr, TRUE) : nullptr;
    if (window) window->DoModal(m_hWnd, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
    return 0;
}

LRESULT CSimpleFrame::OnHelpCenter(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnHelpCenter", L"打开产品中心");
    const std::wstring url = CGlobalRes::Instance().GetHostBookValue(L"QRVProduct");
    if (!OpenUrlInBrowser(url)) log.Quiet();
    return 0;
}

LRESULT CSimpleFrame::OnExportLogs(WORD, WORD, HWND, BOOL&) {
    if (auto bibliography = IBibliography::NewObj()) bibliography->ExportLogs(m_hWnd);
    return 0;
}

bool CSimpleFrame::RegisterThesis(const std::wstring& text) {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    ISwitchboard& sb = ISwitchboard::Instance();
    const HWND main = CGlobalRes::Instance().GetMainWnd();
    if (sb.RegistClient(1, path, text, static_cast<int>(reinterpret_cast<intptr_t>(main))) != 0) {
        ::CxLog::WriteTextNoThrow(L"SimpleFrame", L"CSimpleFrame::RegisterThesis", 0, CXLOG_LEVEL_ERROR,
                                sb.GetLastErrorText().c_str());
        return false;
    }
    return true;
}
