#pragma once
// CLoginHtmlDlg: the login window, skin window 900151 with the login page (CLoginHtmlWnd)
// over its placeholder 900080. The user signs in with a personal account, chooses "单机使用"
// (local use, name "locallumio"), or opens the forgotten-password or registration page.
//
// Contract:
// - DoModal(owner, tip, kind) shows the window modally with the tip in the tip line (kind 0)
//   or the error line (kind 1) and answers 1 when the user signed in or chose local use, 2
//   when the window was closed otherwise (-1 when it cannot be made).
// - The page is filled once, at its first complete load of the expected address: the
//   remembered name and password unless the remembered name is the local account.
// - A login: empty name or password give a tip and nothing is asked; then the connection
//   check, the user information (the web service's refusals, a missing uid and a
//   non-personal account each give their error line, and nothing is stored); a valid account
//   stores the unit-list path, the name and the password (sealed) and switches the program's
//   user (ReloadUser) before the window ends with 1.
// - Keys: Tab walks username, password, userlogin, localuse, fogetpsw, regist; Enter logs in
//   unless a link has the focus (then the link is followed); Ctrl+A/C/X/V act on a focused
//   field only. The password is never logged, traced or drawn (the field shows bullets).
// Everything runs on the thread that shows the window; the login waits there for its
// answers.

#include <functional>
#include <memory>
#include <string>

#include "Code/VemoLumio/Login/LoginCheck.h"
#include "Code/VemoLumio/Login/LoginPage.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

class CLoginHtmlDlg : public Oru::IUINotifyEventCallback, public CLoginHtmlWnd::IListener {
public:
    explicit CLoginHtmlDlg(vemo::lumio::ILoginCheckServices& services = vemo::lumio::ProgramLoginCheckServices());
    ~CLoginHtmlDlg() override;
    CLoginHtmlDlg(const CLoginHtmlDlg&) = delete;
    CLoginHtmlDlg& operator=(const CLoginHtmlDlg&) = delete;

    int DoModal(HWND owner, const std::wstring& tipText, int tipKind);
    // The same window shown without a modal run of its own (the caller's loop serves it, and
    // Result tells the outcome once the window asked to close); null when it cannot be made.
    HWND Create(HWND owner, const std::wstring& tipText, int tipKind);
    int Result() const { return m_result; }
    HWND Window() const { return m_window ? m_window->GetHWND() : nullptr; }
    CLoginHtmlWnd& Page() { return m_page; }

    // What opens a web page (the shell's browser unless replaced).
    std::function<void(const std::wstring& url)> openUrl;
    // The address the page is loaded from (res://<program>/218 unless replaced before the
    // window is shown; empty: no page).
    std::wstring pageAddress;

    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    BOOL OnClose(int* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnPageEvent(const std::wstring& id);
    bool OnUserLogin();
    bool OnEnterKey();
    bool IsBrowserMessage(const MSG& msg);

    // CLoginHtmlWnd::IListener
    void OnDocumentComplete(const std::wstring& address) override;
    void OnPageClick(const std::wstring& id) override { OnPageEvent(id); }

private:
    void Succeeded();

    vemo::lumio::ILoginCheckServices& m_services;
    std::shared_ptr<Oru::IUIWindow> m_window;
    CLoginHtmlWnd m_page;
    HWND m_display = nullptr;
    std::wstring m_tipText;
    int m_tipKind = 0;
    int m_result = 2;
    bool m_closed = false;
};

namespace vemo::lumio {

// The address of the program's login page: "res://<program file name>/218".
std::wstring LoginPageAddress();

// The login window without owner (the start) or owned by the frame (an account switch): 1
// when the user signed in or chose local use.
int ShowLoginWindow(HWND owner, const std::wstring& tipText, int tipKind);

// The switch of the program's user to the remembered account: the data server's sync is
// suspended (10135), the account's login record asked (155), the user set and registered
// with the data server (10133); "MutexLogin" is made only after a registration it took. A
// refused or failed login record shows "登录失败" (caption "登录") and keeps the user. A failed
// switch (no login record, or a registration the data server refused) leaves nothing half
// done: the previous user (an account, not local use) is current and registered with the data
// server again with its login time, so its sync goes on, and the login-state strip says the
// switch failed. True when the new account was taken. Detail log lines "ReloadUser() 1" to
// "ReloadUser() 11" with the milliseconds since the previous one.
bool ReloadUser(ILoginCheckServices& services);

}  // namespace vemo::lumio
