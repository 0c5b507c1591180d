#include "Code/VemoLumio/Panes/VunExportCommand.h"

#include <vector>

#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/UnitFile/VunExport.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/FileDialog.h"

bool AskVunExportPath(HWND owner, ISwitchboard& sb, const std::wstring& vunGuid, const std::wstring& user,
                      std::wstring& chosen) {
    std::wstring name;
    std::shared_ptr<SVunInfo> unit;
    if (sb.GetVun(unit, vunGuid, user, -1, 0) == 0 && unit) name = unit->sVunName + L".vun";
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    name.copy(file.data(), std::min(name.size(), file.size() - 1));
    static const wchar_t kFilter[] = L"vun 文件(*.vun)\0*.vun\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner ? owner : GetActiveWindow();
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = L"导出学习单元";
    ofn.lpstrDefExt = L"vun";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn)) return false;
    chosen = file.data();
    return true;
}

BOOL ExportVunFile(HWND owner, const std::wstring& vunGuid) {
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::wstring chosen;
    if (!AskVunExportPath(owner, ISwitchboard::Instance(), vunGuid, user, chosen)) return TRUE;
    HWND frame = CGlobalRes::Instance().GetMainWnd();
    VunExportReport report;
    uint32_t rc = 0;
    {
        CProgressDlg progress;
        rc = progress.ExportVun(eProgressExportVun, chosen, vunGuid, user, frame ? frame : owner, &report);
    }
    if (rc == 0) {
        CGlobalRes::Instance().MessageBox(nullptr, L"学习单元导出完成。", L"提示", MB_TASKMODAL | MB_ICONINFORMATION);
        return TRUE;
    }
    CGlobalRes::Instance().MessageBox(nullptr, VunExportFailureText(report).c_str(), L"提示",
                                      MB_TASKMODAL | MB_ICONWARNING);
    return FALSE;
}
