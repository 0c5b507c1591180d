#include "Code/VemoLumio/Views/SearchImport.h"

#include <set>

#include "Code/VemoLumio/Reading/HtmlEditText.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/DownloadTask.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace View {

bool AddSearchRecords(HWND owner, std::vector<std::shared_ptr<SLiteratureInfo>>& records, const std::wstring& vunGuid,
                      const std::wstring& folderGuid) {
    ISwitchboard& sb = ISwitchboard::Instance();
    if (sb.AddMultiLiterature(records, vunGuid, ZySysUser::Instance().GetUser(), folderGuid, 0) == 0) return true;
    const std::wstring text = L"导入题录失败：" + sb.GetLastErrorText() + L"\r\n请重新选择";
    ShowImportOutcome(owner, text.c_str());
    return false;
}

void QueueSearchDownloads(const std::vector<std::shared_ptr<SLiteratureInfo>>& records, const std::wstring& vunGuid) {
    std::set<std::wstring> guids;
    for (const auto& r : records)
        if (r && !r->sLiterGuid.empty()) guids.insert(r->sLiterGuid);
    DownloadLiterature::AddDownloadTask(vunGuid, ZySysUser::Instance().GetUser(), guids);
}

void ShowImportOutcome(HWND owner, const wchar_t* text) {
    CGlobalRes::Instance().MessageBox(owner, text, L"导入题录", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

bool OpenWebAddress(const std::wstring& link, const wchar_t* verb, bool browserFallback) {
    if (!HtmlEditText::IsOpenableLink(link)) {
        CXLOG_WARN(L"an address that is no web address is not opened: %s", link.c_str());
        return false;
    }
    const INT_PTR rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, link.c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
    if (browserFallback && (rc == 2 || rc == 3 || rc == 5))
        ShellExecuteW(nullptr, L"Open", L"iexplore.exe", link.c_str(), nullptr, SW_SHOW);
    return true;
}

}  // namespace View
