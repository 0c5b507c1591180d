// CCiteForge: IBibliography over the library's dialogs, each built for one operation.

#include "Header/CiteForge/IBibliography.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DuplicateDlg.h"
#include "Code/CiteForge/Dialogs/ExportDlg.h"
#include "Code/CiteForge/Dialogs/ExportLogDlg.h"
#include "Code/CiteForge/Dialogs/ImportDlg.h"
#include "Code/CiteForge/Dialogs/NewLiteratureDlg.h"
#include "Code/CiteForge/Dialogs/SelectDirDlg.h"
#include "Code/CiteForge/Dialogs/WndExportNote.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Dialogs.h"

namespace citeforge {
namespace {

// Holds no state of its own: whatever an operation needs is built as a local in its method and
// gone when that method returns. Dialogs that work on a unit first get their user through
// UserOfUnit, and their input is set before DoModal, since that call returns only once the dialog
// has closed.
class CCiteForge final : public IBibliography {
public:
    void ImportReferences(HWND parent, const std::wstring& vunGuid, const std::wstring& folderGuid,
                          const std::wstring& filePath) override {
        ISwitchboard& sb = ISwitchboard::Instance();
        CImportDlg dlg(sb, UserOfUnit(sb, vunGuid));
        dlg.SetTarget(vunGuid, folderGuid);
        dlg.SetFile(filePath);
        dlg.DoModal(parent);
    }

    void ExportReferences(HWND parent, const std::wstring& vunGuid, const std::wstring& folderGuid,
                          std::set<std::wstring> selected, int preferredScope) override {
        ISwitchboard& sb = ISwitchboard::Instance();
        CExportDlg dlg(sb, UserOfUnit(sb, vunGuid));
        // Counted here, before the set is handed on, so the dialog gets the number together with
        // the selection it belongs to.
        const auto count = static_cast<int32_t>(selected.size());
        // With no folder given, the unit's own guid takes the folder's place: unit "U1" with
        // folder "" is passed on as "U1", "U1".
        dlg.SetExportSource(vunGuid, folderGuid.empty() ? vunGuid : folderGuid, selected, count, preferredScope);
        dlg.DoModal(parent);
    }

    int NewLiterature(HWND parent, const std::wstring& vunGuid, const std::wstring& folderGuid) override {
        ISwitchboard& sb = ISwitchboard::Instance();
        CNewLiteratureDlg dlg(sb, UserOfUnit(sb, vunGuid));
        dlg.SetTarget(vunGuid, folderGuid);
        // Unlike import and export, the dialog's result goes back to the caller, unchanged except
        // for the cast.
        return static_cast<int>(dlg.DoModal(parent));
    }

    void ExportNotes(HWND parent, const std::wstring& vunGuid, const std::vector<std::wstring>& noteGuids) override {
        const int word = GetProgIdVersion(L"Word.Application");
        const int ie = GetIEVersion();
        // Either program is enough, and the exporter is told which ones are there: no Word with IE
        // 8 passes false, true. With no Word and IE 6 both tests fail, and the user only gets the
        // message below.
        if (word > 0 || ie > 6) {
            ISwitchboard& sb = ISwitchboard::Instance();
            CWndExportNote exporter(sb, UserOfUnit(sb, vunGuid));
            exporter.ExportNotes(parent, vunGuid, noteGuids, word > 0, ie > 6);
            return;
        }
        MessageBoxW(parent,
                    L"您的操作系统中IE版本过低以及未安装Word导致无法正常导出笔记。\r\n"
                    L"请将IE升级到7.0及以上版本或者安装Word后重试。",
                    L"导出笔记", MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
    }

    int SelectDirectory(std::wstring& vunGuid, std::wstring& folderGuid, int& download, HWND parent, int newFolder,
                        const std::wstring& title, const std::wstring& groupText) override {
        ISwitchboard& sb = ISwitchboard::Instance();
        CSelectDirDlg dlg(sb, UserOfUnit(sb, vunGuid));
        // The caller's guids serve as both input and output: they preset the choice here and are
        // overwritten only after IDOK.
        dlg.SetChosen(vunGuid, folderGuid);
        dlg.SetNewFolder(newFolder);
        dlg.SetTexts(title, groupText);
        const int result = static_cast<int>(dlg.DoModal(parent));
        // On any other result the three references keep what the caller passed in, so the return
        // value must be checked before treating them as a new choice. The getters are read while
        // the closed dialog's object still exists.
        if (result == IDOK) {
            vunGuid = dlg.VunGuid();
            folderGuid = dlg.FolderGuid();
            download = dlg.Download();
        }
        return result;
    }

    void CheckDuplicates(HWND parent, const std::wstring& vunGuid) override {
        ISwitchboard& sb = ISwitchboard::Instance();
        CDuplicateDlg dlg(sb, UserOfUnit(sb, vunGuid));
        dlg.SetUnit(vunGuid);
        dlg.DoModal(parent);
    }

    void ExportLogs(HWND parent) override {
        CExportLogDlg dlg;
        dlg.DoModal(parent);
    }
};

}  // namespace
}  // namespace citeforge

// CCiteForge is local to this file, so outside code obtains it here and sees only the interface.
// Each call makes a separate object, owned by the returned pointer and its copies.
std::shared_ptr<IBibliography> IBibliography::NewObj() { return std::make_shared<citeforge::CCiteForge>(); }
