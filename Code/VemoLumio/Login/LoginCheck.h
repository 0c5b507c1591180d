#pragma once
// The login check at start: run on a thread of its own with the state the entry made from the
// remembered login, it decides whether the main window opens signed in, off line, signed out
// after a failed sign-in, or whether the login window comes first (with a tip or an error).
//
// - Local use ("locallumio", "vemolumio"): the user is set, signed in, nothing is sent.
// - No name or no password: no request; the login window with the default tip.
// - No connection: off line at once, nothing sent.
// - The user information is asked up to ten times while the client answers 0x20001F38; a
//   failure of the network or the server while answering is off line; a rejection gives the
//   login window with the service's words (5023 with its own text) as an error line; no uid
//   gives "您的账号或密码有误，或者网络异常" with the code; a non-personal account gives
//   "您的账号不是Vemo个人账号" and the data server is not told.
// - A valid account: the data server is asked to pause (10135), the login info is fetched
//   (155), the user is set and registered (10133, once retried); only then "MutexLogin" is
//   made and the window opens signed in. A registration that fails twice opens signed out
//   with "登录失败" and an error line in the log.
//
// Abandonment (the start-up dialog's cancel or "跳过", through the state's gate): from then on
// the check makes no change to the program or to the state; its waits for the companions end
// within 40 ms. The password is never logged.

#include <memory>
#include <string>

#include "Code/VemoLumio/Entry/StartupSteps.h"
#include "Header/Records/SharedRecords.h"

namespace vemo::lumio {

// What the check calls outside itself; the program's own binds the web-access client, the
// data server's client, the current user and the named objects.
class ILoginCheckServices {
public:
    virtual ~ILoginCheckServices() = default;
    virtual bool ConnectionCheck() = 0;
    // Until "Global\WebServerStart" / "Global\DataSrvDBStart" can be opened; false when the
    // gate was abandoned first.
    virtual bool WaitWebServer(const CLoginCheckGate& gate) = 0;
    virtual bool WaitDataServer(const CLoginCheckGate& gate) = 0;
    virtual int GetUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& name, const std::wstring& password,
                            std::shared_ptr<SWebApiResult>& result) = 0;
    virtual std::wstring ReadSavedLoginName() = 0;
    virtual int SuspendWork(const std::wstring& account) = 0;
    virtual int GetUserLoginInfo(const std::wstring& account, std::shared_ptr<SWebApiResult>& result) = 0;
    virtual void SetUser(const std::wstring& account) = 0;
    virtual int RegistUser(const std::wstring& account, const std::wstring& serverTime) = 0;
    virtual void CreateLoginMutex() = 0;
    virtual void ClearPictures() = 0;
    // The process's current user, and the login time the data server keeps for a user (what a
    // failed switch registers again); none by default.
    virtual std::wstring CurrentUser() { return L""; }
    virtual int GetUserLoginTime(const std::wstring& user, std::wstring& time) {
        (void)user, (void)time;
        return -1;
    }
};

ILoginCheckServices& ProgramLoginCheckServices();

inline constexpr const wchar_t* kDefaultLoginTip = L"请使用Vemo个人账号登录";
inline constexpr int kClientUnknownError = 0x20001F38;

// The thread body. The state's gate must have been started.
void CheckLoginThreadPrc(std::shared_ptr<SLoginCheckState> state, ILoginCheckServices& services);

// Installs the remembered login's readers and the check (on a thread of its own) into the
// entry's start-up steps.
void InstallLoginSteps();

}  // namespace vemo::lumio
