// The main frame's commands around the account, the sync, the settings and the updates.
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Frame/FileTransferDlg.h"
#include "Code/VemoLumio/Frame/UpdateCheck.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"

namespace {

void AccountLog(const wchar_t* function, const std::wstring& text) {
    if (ISiteSettings::Instance()->NeedWriteDetailLog())
        CxLog::Instance().Write(L"SimpleFrame", function, 0, CXLOG_LEVEL_MESSAGE, text.c_str());
}

}  // namespace

// "产品升级...": a manual check on a thread of its own, and the updater woken or started.
LRESULT CSimpleFrame::OnUpgrade(WORD, WORD, HWND, BOOL&) {
    AccountLog(L"CSimpleFrame::OnUpgrade", L"Lumio 产品更新(开始)");
    update_check::StartUpdateCheck(1);
    update_check::WakeOrStartUpdater();
    AccountLog(L"CSimpleFrame::OnUpgrade", L"Lumio 产品更新(完毕)");
    return 0;
}

// "文件同步失败记录...": the file transfer window, modal over the active window.
LRESULT CSimpleFrame::OnFileTransferInfo(WORD, WORD, HWND, BOOL&) {
    AccountLog(L"CSimpleFrame::OnFileTransferInfo", L"Lumio 文献同步进度窗口(开始)");
    {
        CFileTransferDlg dlg;
        HWND owner = GetActiveWindow();
        dlg.DoModal(owner ? owner : m_hWnd);
    }
    AccountLog(L"CSimpleFrame::OnFileTransferInfo", L"Lumio 文献同步进度窗口(完毕)");
    return 0;
}
