#include "Code/VemoLumio/Login/LoginCheck.h"

#include <thread>

#include "Code/VemoLumio/Login/LoginDlg.h"
#include "Code/VemoLumio/Login/PingHost.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"
#include "Platform/Text/Format.h"
#include "Common/Log/DetailLog.h"

namespace vemo::lumio {

namespace {

bool WaitForNamedMutex(const wchar_t* name, const CLoginCheckGate& gate) {
    for (;;) {
        if (gate.Abandoned()) return false;
        HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name);
        if (h) {
            CloseHandle(h);
            return true;
        }
        Sleep(40);
    }
}

class ProgramServices : public ILoginCheckServices {
public:
    bool ConnectionCheck() override { return vemo::lumio::ConnectionCheck(); }
    bool WaitWebServer(const CLoginCheckGate& gate) override {
        if (!WaitForNamedMutex(L"Global\\WebServerStart", gate)) return false;
        Sleep(10);
        return true;
    }
    bool WaitDataServer(const CLoginCheckGate& gate) override {
        return WaitForNamedMutex(L"Global\\DataSrvDBStart", gate);
    }
    int GetUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& name, const std::wstring& password,
                    std::shared_ptr<SWebApiResult>& result) override {
        return INetCourier::Instance().GetOdataUserInfo(user, name, password, result, -1);
    }
    std::wstring ReadSavedLoginName() override { return vemo::lumio::ReadSavedLoginName(); }
    int SuspendWork(const std::wstring& account) override { return ISwitchboard::Instance().SuspendWork(account); }
    int GetUserLoginInfo(const std::wstring& account, std::shared_ptr<SWebApiResult>& result) override {
        return INetCourier::Instance().GetUserLoginInfo(account, 0, result);
    }
    void SetUser(const std::wstring& account) override { ZySysUser::Instance().SetUser(account); }
    std::wstring CurrentUser() override { return ZySysUser::Instance().GetUser(); }
    int GetUserLoginTime(const std::wstring& user, std::wstring& time) override {
        return ISwitchboard::Instance().GetUserLoginTime(user, time);
    }
    int RegistUser(const std::wstring& account, const std::wstring& serverTime) override {
        return ISwitchboard::Instance().RegistUser(account, serverTime);
    }
    void CreateLoginMutex() override {
        // Kept open until the process ends: its presence says the data server knows the user.
        static HANDLE mutex = CreateMutexW(nullptr, FALSE, L"MutexLogin");
        (void)mutex;
    }
    void ClearPictures() override {
        WCHAR documents[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
        PathAppendW(documents, L"Lumio");
        PathAppendW(documents, L"Img");
        CGlobalRes::Instance().Recycle(documents, 1);
    }
};

}  // namespace

ILoginCheckServices& ProgramLoginCheckServices() {
    static ProgramServices services;
    return services;
}

void CheckLoginThreadPrc(std::shared_ptr<SLoginCheckState> state, ILoginCheckServices& services) {
    CLoginCheckGate& gate = *state->gate;
    const std::wstring name = state->name;
    const std::wstring password = state->password;
    std::wstring tip = state->tipText.empty() ? std::wstring(kDefaultLoginTip) : state->tipText;
    int tipKind = state->tipKind;
    std::wstring failure;
    bool networkOk = false, signedIn = false, loginChecked = false, finished = false, showLogin = false;

    // Every way out: the outcome reaches the state only when the check was not abandoned.
    auto end = [&] {
        gate.Finish([&] {
            state->tipText = tip;
            state->tipKind = tipKind;
            state->failureText = failure;
            state->networkOk = networkOk;
            state->signedIn = signedIn;
            state->loginChecked = loginChecked;
            state->finished = finished;
            state->showLoginWindow = showLogin;
            state->pending = false;
        });
        VEMO_DETAIL(L"Sorvan", L"CheckLoginThreadPrc", L"Lumio Init35_thread_over");
    };

    if (state->localUse) {
        if (gate.Abandoned()) return end();
        services.SetUser(name);
        finished = signedIn = loginChecked = true;
        return end();
    }

    std::wstring uid;
    int personal = 1;
    bool rejected = false;
    auto result = std::make_shared<SWebApiResult>();
    if (!name.empty() && !password.empty()) {
        networkOk = services.ConnectionCheck();
        if (!networkOk) {
            finished = true;
            return end();
        }
        if (!services.WaitWebServer(gate)) return end();
        std::shared_ptr<SUserInfo> user;
        for (int attempt = 1; attempt <= 10; ++attempt) {
            if (gate.Abandoned()) return end();
            VEMO_DETAIL(L"Sorvan", L"CheckLoginThreadPrc", L"GetUserInfo start, times: %d", attempt);
            int rc = services.GetUserInfo(user, name, password, result);
            if (rc != 0) {
                VEMO_DETAIL(L"Sorvan", L"CheckLoginThreadPrc", L"GetUserInfo Failed, return %d", rc);
                if (rc == kClientUnknownError) continue;
                break;
            }
            if (!result) result = std::make_shared<SWebApiResult>();
            if (!result->nIsSuccess) {
                if (result->nResultValue == 1) {
                    finished = true;
                    return end();
                }
                tip = result->nErrorCode == 5023
                          ? L"登录失败，系统没有此用户名或用户密码错误，请您注意区分大小写重试登录。"
                          : result->sErrorMessage;
                rejected = true;
                tipKind = 1;
            }
            if (user) {
                uid = user->sUid;
                personal = user->nIsFeeFlag;
            }
            VEMO_DETAIL(L"Sorvan", L"CheckLoginThreadPrc", L"GetUserInfo SUCCESS_EXCUTE");
            break;
        }
        if (uid.empty() && !rejected) {
            tip = L"您的账号或密码有误，或者网络异常";
            if (result && result->nErrorCode > 0)
                tip += vemo::text::FormatW(L"(错误码：%d)", result->nErrorCode);
            tipKind = 1;
            VEMO_DETAIL(L"Sorvan", L"CheckLoginThreadPrc", L"%s", tip.c_str());
        } else if (!uid.empty() && personal == 0) {
            tip = L"您的账号不是Vemo个人账号";
            tipKind = 1;
        }
        VEMO_DETAIL(L"Sorvan", L"CheckLoginThreadPrc", L"Lumio Init33");
    }

    if (gate.Abandoned()) return end();
    services.ClearPictures();
    if (uid.empty() || personal == 0 || rejected) {
        showLogin = true;
        return end();
    }

    const std::wstring account = services.ReadSavedLoginName();
    if (!services.WaitDataServer(gate)) return end();
    if (gate.Abandoned()) return end();
    services.SuspendWork(account);
    auto login = std::make_shared<SWebApiResult>();
    int rc = services.GetUserLoginInfo(account, login);
    if (!login) login = std::make_shared<SWebApiResult>();
    if (rc != 0 || !login->nIsSuccess) {
        failure = L"登录失败";
        VEMO_LOG_AS(L"Sorvan", L"CheckLoginThreadPrc", CXLOG_LEVEL_ERROR,
                    rc != 0 ? L"登录失败，GetUserLoginInfo failed。 ErrorMessage: %s" : L"登录失败， ErrorMessage: %s",
                    login->sErrorMessage.c_str());
        return end();
    }
    if (gate.Abandoned()) return end();
    services.SetUser(account);
    ZySysUser::Instance().SetUserId(uid);  // the account's web user id, for the panes that address it
    int registered = services.RegistUser(account, login->sServerModifyTime);
    if (registered != 0 && !gate.Abandoned()) registered = services.RegistUser(account, login->sServerModifyTime);
    if (registered != 0) {
        // The data server does not know the user: not signed in, and the failure is shown.
        failure = L"登录失败";
        loginChecked = true;
        VEMO_LOG_AS(L"Sorvan", L"CheckLoginThreadPrc", CXLOG_LEVEL_ERROR, L"登录失败，RegistUser failed: %d",
                    registered);
        return end();
    }
    if (gate.Abandoned()) return end();
    services.CreateLoginMutex();
    finished = signedIn = loginChecked = true;
    end();
}

void InstallLoginSteps() {
    StartupSteps& steps = InstalledStartupSteps();
    steps.readSavedLoginName = [] { return ReadSavedLoginName(); };
    steps.readSavedLoginPassword = [] { return ReadSavedLoginPassword(); };
    steps.startLoginCheck = [](std::shared_ptr<SLoginCheckState> state) {
        state->pending = true;
        state->gate->Start();
        std::thread([state] { CheckLoginThreadPrc(state, ProgramLoginCheckServices()); }).detach();
    };
    steps.loginWindow = [](const std::wstring& tipText, int tipKind) { return ShowLoginWindow(nullptr, tipText, tipKind); };
}

}  // namespace vemo::lumio
