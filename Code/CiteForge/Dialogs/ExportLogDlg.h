#pragma once
// CExportLogDlg: the log export (dialog 102 "导出日志"): the archive's base path, its choice in
// a save-file dialog, and the export (CiteForge log export, LogExport.h).
//
// Contract:
// - Opens on "<desktop>\LumioLog"; "..." replaces the path with the one chosen (a cancelled
//   choice changes nothing).
// - "导出" writes the archive and ends the dialog (IDOK). When the archive exists, the box
//   "该路径下存在同名压缩文件！" asks: OK keeps the dialog open for another name, Cancel ends it
//   (IDOK) without writing. An archive that cannot be written is reported and the dialog stays.
// - "取消" ends it with IDCANCEL.

#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Transfer/LogExport.h"
#include "Platform/Windows.h"

namespace citeforge {

class CITEFORGE_DIALOG_API CExportLogDlg {
public:
    enum { IDD = 102 };

    CExportLogDlg();
    // The sources packed (the program's own unless set).
    void SetSources(SLogSources sources) { m_sources = std::move(sources); }
    INT_PTR DoModal(HWND owner);
    const std::wstring& ArchiveBase() const { return m_base; }

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnBrowse();
    void OnExport();

    HWND m_hWnd = nullptr;
    std::wstring m_base;
    SLogSources m_sources;
};

}  // namespace citeforge
