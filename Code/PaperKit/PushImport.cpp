#include "Code/PaperKit/PushImport.h"

#include <vector>

#include "Code/PaperKit/PaneText.h"
#include "Code/PaperKit/SelectPathDlg.h"
#include "Common/Notify/DownloadTask.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace paperkit {

bool ChooseImportTarget(const std::wstring& vunGuid, const std::wstring& literGuid, std::wstring& rememberedFolder,
                        HWND owner, const wchar_t* title, SImportTarget& target) {
    std::vector<std::wstring> folders;
    if (ISwitchboard::Instance().GetVunAllContainedCategory(folders, vunGuid, CurrentUser(), literGuid, 0) == 0 &&
        !folders.empty())
        rememberedFolder = folders[0];
    std::wstring unit = vunGuid, folder = rememberedFolder;
    int download = 0;
    if (ShowImportLocationChooser(unit, folder, &download, owner, L"", title, L"") != 1 || folder.empty()) return false;
    if (unit == vunGuid) rememberedFolder = folder;
    target.unit = unit;
    target.folder = folder;
    target.download = download == 1;
    return true;
}

void FinishImport(HWND owner, const SImportTarget& target, const std::set<std::wstring>& imported) {
    if (imported.empty()) {
        MessageBoxW(owner, L"成功导入0条题录。", L"导入题录", MB_ICONINFORMATION);
        return;
    }
    if (target.download) {
        DownloadLiterature::AddDownloadTask(target.unit, CurrentUser(), imported);
        MessageBoxW(owner, L"导入题录成功，并添加到下载列表。", L"导入题录", MB_ICONINFORMATION);
    } else {
        MessageBoxW(owner, L"导入题录成功。", L"导入题录", MB_ICONINFORMATION);
    }
}

}  // namespace paperkit
