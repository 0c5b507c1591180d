#include "Code/CloudGate/UpdateCitationDlg.h"

#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/WebServiceProcess.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"

CUpdateCitationDlg::CUpdateCitationDlg(CWebServiceMgrSrv& server) : m_server(server) {
    m_server.AttachNotify(this);
}

CUpdateCitationDlg::~CUpdateCitationDlg() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    if (!m_detached) m_server.DetachNotify(this);
}

void CUpdateCitationDlg::OnTaskFinish(std::shared_ptr<LiteratureSearchTask>) {}

LRESULT CUpdateCitationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    ShowWindow(SW_HIDE);
    SetTimer(kReadyTimer, kReadyTimerMs);
    return TRUE;
}

LRESULT CUpdateCitationDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam != kReadyTimer) {
        bHandled = FALSE;
        return 0;
    }
    if (!CWebServiceMgrSrv::IsStarted() || !CWebServiceMgrSrv::IsListening()) return 0;
    if (++m_readyTicks < 2) return 0;
    cloudgate::CreateGlobalMutex(L"WebServerStart", true);
    if (ISiteSettings::Instance()->NeedWriteDetailLog()) CXLOG_MSG(L"创建全局互斥量 WEB_SERVER_START");
    KillTimer(kReadyTimer);
    return 0;
}

LRESULT CUpdateCitationDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    m_server.DetachNotify(this);
    m_detached = true;
    m_server.Stop();
    bHandled = FALSE;
    return 0;
}
