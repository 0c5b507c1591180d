// The log-export dialog.

#include "Code/CiteForge/Dialogs/ExportLogDlg.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Path.h"

namespace citeforge {
namespace {

constexpr int kPath = 1035, kBrowse = 1036;
constexpr wchar_t kCaption[] = L"导出日志";

}  // namespace

// The default sources are taken at construction, so a SetSources call before the export replaces
// them.
CExportLogDlg::CExportLogDlg() : m_sources(DefaultLogSources()) {}

INT_PTR CExportLogDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CExportLogDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CExportLogDlg::OnInitDialog() {
    // m_base is what OnExport hands on, and the edit field only displays it; whoever changes one
    // must update the other. It is reset on each opening.
    m_base = DefaultLogArchiveBase();
    SetDlgItemTextW(m_hWnd, kPath, m_base.c_str());
    CentreOnDesktop(m_hWnd);
}

void CExportLogDlg::OnBrowse() {
    std::wstring name = PathFindFileNameW(m_base.c_str());
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    // The literal's own terminator supplies the second null that ends the filter list.
    static const wchar_t kFilter[] = L"zip文件(*.zip)\0*.zip\0";
    wchar_t file[MAX_PATH] = {};
    // The cleared buffer provides the terminator that copy doesn't write.
    name.copy(file, MAX_PATH - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"zip";
    // Returning before m_base is assigned is what keeps the old path after a cancel.
    if (!GetSaveFileNameW(&ofn)) return;
    m_base = file;
    SetDlgItemTextW(m_hWnd, kPath, m_base.c_str());
}

void CExportLogDlg::OnExport() {
    switch (ExportLogArchive(m_base, m_sources)) {
        case ELogExport::Exists:
            if (MessageBoxW(m_hWnd, L"该路径下存在同名压缩文件！", kCaption, MB_OKCANCEL | MB_TASKMODAL) == IDOK) return;
            // Cancel leaves the switch and reaches the same EndDialog as a written archive, so the
            // caller of DoModal gets IDOK in both cases and can't tell them apart.
            break;
        case ELogExport::Failed:
            MessageBoxW(m_hWnd, L"日志压缩文件无法写入，请选择其他位置后重试。", kCaption, MB_OK | MB_ICONWARNING);
            return;
        case ELogExport::Written: break;
    }
    EndDialog(m_hWnd, IDOK);
}

INT_PTR CALLBACK CExportLogDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CExportLogDlg>(h, m, l);
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        // OnInitDialog works through m_hWnd, so the handle must be stored before the call.
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    if (m != WM_COMMAND) return FALSE;
    switch (LOWORD(w)) {
        case kBrowse: self->OnBrowse(); return TRUE;
        // OnExport decides itself whether the dialog ends, so IDOK must not close it here.
        case IDOK: self->OnExport(); return TRUE;
        case IDCANCEL: EndDialog(h, IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

}  // namespace citeforge
