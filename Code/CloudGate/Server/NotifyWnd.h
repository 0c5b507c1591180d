#pragma once
// The command server's hidden notify window: brings notifications posted by worker threads
// (message 11025, WM_USER + 10001) onto the thread that created it.

#include "Platform/Window/WindowImpl.h"

class CWebServiceMgrSrv;

// wParam: the notification kind; lParam: the payload (an SPostedNotify*), whose ownership
// passes with the message.
constexpr UINT WM_WEBSERVICE_NOTIFY = WM_USER + 10001;

typedef CWinTraits<WS_POPUP, WS_EX_NOACTIVATE> CNotifyWndTraits;

class CNotifyWnd : public CWindowImpl<CNotifyWnd, CWindow, CNotifyWndTraits> {
public:
    explicit CNotifyWnd(CWebServiceMgrSrv* owner) : m_owner(owner) {}

    BEGIN_MSG_MAP(CNotifyWnd)
        MESSAGE_HANDLER(WM_WEBSERVICE_NOTIFY, OnWebServiceNotify)
    END_MSG_MAP()

    // A never-shown pop-up titled "CNotifyWnd" that does not activate.
    HWND CreateHidden() { return Create(nullptr, nullptr, L"CNotifyWnd"); }

private:
    LRESULT OnWebServiceNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    CWebServiceMgrSrv* m_owner;
};
