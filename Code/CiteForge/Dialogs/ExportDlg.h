#pragma once
// CExportDlg: the export of records (dialog 103): the four scopes with their counts, the
// target file, the format, and the export itself (CReferenceExport).
//
// Contract:
// - SetExportSource (before DoModal) counts the scopes; the dialog opens on "导出当前选中题录"
//   unless nothing is selected and the preferred scope is 1 or 3.
// - "导出" refuses scope 2 without a selection, asks before replacing an existing file, builds
//   and writes the text; a write failure is shown and the dialog stays. Success reports the
//   records written and offers to show the file in its folder; the dialog then ends (IDOK).

#include <set>
#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Transfer/ReferenceExport.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CExportDlg {
public:
    enum { IDD = 103 };

    CExportDlg(ISwitchboard& sb, std::wstring user);
    ~CExportDlg();
    CExportDlg(const CExportDlg&) = delete;
    CExportDlg& operator=(const CExportDlg&) = delete;
    void SetExportSource(const std::wstring& vunGuid, const std::wstring& folderGuid,
                         const std::set<std::wstring>& selected, int32_t selectedCount, int preferredScope);
    INT_PTR DoModal(HWND owner);

    void OnBrowse();
    void OnExport();

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    int SelectedFormat() const;

    CReferenceExport m_export;
    HWND m_hWnd = nullptr;
    int m_preferred = 1;
    int m_scope = 2;
    std::wstring m_extension = L"zyn";
};

}  // namespace citeforge
