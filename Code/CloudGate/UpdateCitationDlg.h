#pragma once
// The record-update compare dialog of the web-access program, kept hidden on the main thread
// for the life of the message loop. Its timer 1 (50 ms) creates the readiness mutex
// "Global\WebServerStart" on the second tick after the command server has started and
// listens. It is attached as an observer of finished literature tasks and takes no action on
// them; destroying it detaches it and stops the command server's pools.

#include <memory>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Platform/Window/WindowImpl.h"

class CWebServiceMgrSrv;

class CUpdateCitationDlg : public CDialogImpl<CUpdateCitationDlg>, public IServerNotify {
public:
    enum { IDD = 129 };
    static constexpr UINT_PTR kReadyTimer = 1;
    static constexpr UINT kReadyTimerMs = 50;

    // Attaches itself as an observer of the command server.
    explicit CUpdateCitationDlg(CWebServiceMgrSrv& server);
    ~CUpdateCitationDlg() override;
    CUpdateCitationDlg(const CUpdateCitationDlg&) = delete;
    CUpdateCitationDlg& operator=(const CUpdateCitationDlg&) = delete;

    BEGIN_MSG_MAP(CUpdateCitationDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    void OnTaskFinish(std::shared_ptr<LiteratureSearchTask> task) override;

    // Qualifying ticks seen so far (both readiness flags set).
    int ReadyTicks() const { return m_readyTicks; }

private:
    LRESULT OnInitDialog(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    CWebServiceMgrSrv& m_server;
    int m_readyTicks = 0;
    bool m_detached = false;
};
