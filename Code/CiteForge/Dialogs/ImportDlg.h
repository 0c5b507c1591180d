#pragma once
// CImportDlg: the import of a reference file (dialog 104) into a folder of a learning unit.
//
// Contract:
// - The tree holds every learning unit of the user (image 1) with its folders (image 0),
//   depth first; selecting a unit disables the import buttons, selecting a folder makes it
//   the target. Labels can be edited: a unit is renamed through the data server, a folder
//   after ValidateFolderName; a refused name restores the old text. "新建学习单元" and
//   "新建文献夹" make a unit (ValidateVunName) or a folder under the selected node, which
//   appears when the data server announces it (OnAddCategoryNotice).
// - "..." chooses the file (of any size); its format and code page are detected and its
//   records previewed, followed by one row per entry that could not be read
//   ("未能读取第3条（第17行）：没有标题：…"). A file larger than is loaded whole (10,485,760 bytes)
//   is read a piece at a time, the result label telling how far; its first 5,000 records are
//   listed and the others counted in one row. "编码" opens the text-encoding menu below the
//   button; a new code page or format previews again.
// - "仅导入题录" / "导入并下载" read the file again and run CProgressDlg (task 3 / 4); a large
//   file is read by the progress window's worker a piece at a time, each piece stored before
//   the next is read, its progress bar showing the share of the file done. When nothing was
//   stored the user may choose again, otherwise the dialog ends with IDOK.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/CodePagePopup.h"
#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Dialogs/UnitFolderTree.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CImportDlg : public IZyDataNotice {
public:
    enum { IDD = 104 };

    CImportDlg(ISwitchboard& sb, std::wstring user);
    ~CImportDlg();
    CImportDlg(const CImportDlg&) = delete;
    CImportDlg& operator=(const CImportDlg&) = delete;

    void SetTarget(const std::wstring& vunGuid, const std::wstring& folderGuid) {
        m_vunGuid = vunGuid;
        m_folderGuid = folderGuid;
    }
    void SetFile(const std::wstring& path) { m_presetFile = path; }
    // The pause of the import after each record (10 ms by default).
    void SetPace(int milliseconds) { m_paceMs = milliseconds; }
    INT_PTR DoModal(HWND owner);

    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) override;

private:
    template <class D>
    friend bool ChooserMessage(D&, HWND, UINT, LPARAM, INT_PTR&);
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnSelChanged(HTREEITEM node);
    bool OnEndLabelEdit(NMTVDISPINFOW& info);
    void OnNewUnit();
    void OnNewFolder();
    void OnChooseFile();
    void OnEncodingMenu();
    void SetCodePage(uint32_t codePage);
    void Preview();
    void OnImport(int task);
    int SelectedFormat() const;
    std::wstring FilePath() const;

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_vunGuid, m_folderGuid, m_presetFile;
    CUnitFolderTree m_tree;
    CCodePagePopup m_codePages;
    HWND m_hWnd = nullptr, m_list = nullptr, m_combo = nullptr;
    int m_paceMs = 10;
    // What the last preview counted: the records read, and every entry (read or not).
    int64_t m_previewRecords = 0, m_previewEntries = 0;
};

}  // namespace citeforge
