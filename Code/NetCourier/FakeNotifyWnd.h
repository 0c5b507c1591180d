#pragma once
// CFakeNotifyWnd: the client's hidden window "FakeNotify". It belongs to the thread that made
// the client; message 2935 (wParam the client, lParam a posted notification) brings each
// notification onto that thread, where the client hands it to the observers.

#include "Code/NetCourier/DataRecvClient.h"
#include "Platform/Window/WindowImpl.h"

typedef CWinTraits<WS_POPUP, WS_EX_NOACTIVATE> CFakeNotifyWndTraits;

class CFakeNotifyWnd : public CWindowImpl<CFakeNotifyWnd, CWindow, CFakeNotifyWndTraits> {
public:
    DECLARE_WND_CLASS(L"CFakeNotifyWnd")

    explicit CFakeNotifyWnd(CDataRecvClient* client) : m_client(client) {}

    BEGIN_MSG_MAP(CFakeNotifyWnd)
        MESSAGE_HANDLER(WM_NETCOURIER_NOTIFY, OnFakeNotify)
    END_MSG_MAP()

    // Never shown, no parent, no menu.
    HWND CreateHidden() {
        RECT empty = {0, 0, 0, 0};
        return Create(nullptr, empty, L"FakeNotify", WS_POPUP, WS_EX_NOACTIVATE);
    }

    static void DispatchNotify(CDataRecvClient* client, CDataRecvClient::SCommandNotify* notify) {
        client->DispatchNotify(notify);
    }

private:
    LRESULT OnFakeNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        // Only this window's own client: a stale message names no other object.
        if (reinterpret_cast<CDataRecvClient*>(wParam) == m_client) {
            DispatchNotify(m_client, reinterpret_cast<CDataRecvClient::SCommandNotify*>(lParam));
        }
        bHandled = TRUE;
        return 0;
    }

    CDataRecvClient* m_client;
};
