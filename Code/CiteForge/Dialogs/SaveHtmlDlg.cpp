// The save-page dialog.

#include "Code/CiteForge/Dialogs/SaveHtmlDlg.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"

namespace citeforge {
namespace {

// Confirms the saving of a web page: the user checks the title and address, picks the scope and
// picks a folder in a CUnitFolderTree. OnInitDialog fills the tree and the controls. OnSelChanged
// then copies each newly selected node into m_vunGuid and m_folderGuid, so the target is settled
// before OnOK runs, and OnOK reads just the texts and the radio choice back from the window. The
// caller takes the results from the members once DoModal has returned.
constexpr int kOk = 1008, kTitle = 1003, kUrl = 1004, kWhole = 1005, kAddress = 1006, kPath = 213, kNewFolder = 229;

}  // namespace

INT_PTR CSaveHtmlDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CSaveHtmlDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CSaveHtmlDlg::ShowPath() {
    std::wstring path;
    // A failed lookup blanks the field, so the path of the node selected before does not linger.
    if (m_sb.GetCategoryFullPath(path, m_vunGuid, m_user, m_folderGuid, 1, 1, 1) != 0) path.clear();
    SetDlgItemTextW(m_hWnd, kPath, path.c_str());
}

void CSaveHtmlDlg::OnInitDialog() {
    m_tree.Attach(GetDlgItem(m_hWnd, kUnitFolderTreeId), true);
    SetForegroundWindow(m_hWnd);
    std::wstring vun = m_vunGuid;
    if (vun.empty()) {
        RecordList<SVunInfo> units;
        if (m_sb.GetAllVun(units, m_user, -1) == 0 && !units.empty() && units.front()) vun = units.front()->sVunGuid;
    }
    m_tree.SetPreset(vun, m_folderGuid, CUnitFolderTree::eUnitWithFolder);
    m_tree.Fill();
    if (!m_vunGuid.empty() && !m_folderGuid.empty()) ShowPath();
    const SImportTreeItem* item = m_tree.ItemOf(m_tree.Selected());
    // ItemOf gives null when nothing is selected, so the button starts enabled only if Fill left a
    // folder (kind 3) selected.
    EnableWindow(GetDlgItem(m_hWnd, kOk), item && item->kind == 3);
    SetDlgItemTextW(m_hWnd, kTitle, m_title.c_str());
    SetDlgItemTextW(m_hWnd, kUrl, m_url.c_str());
    CheckRadioButton(m_hWnd, kWhole, kAddress, kWhole);
    CentreOnDesktop(m_hWnd);
}

void CSaveHtmlDlg::OnSelChanged(HTREEITEM node) {
    const SImportTreeItem* item = m_tree.ItemOf(node);
    if (!item) return;
    const bool folder = item->kind == 3;
    EnableWindow(GetDlgItem(m_hWnd, kOk), folder);
    EnableWindow(GetDlgItem(m_hWnd, kNewFolder), TRUE);
    m_tree.SetEditLabels(folder);
    // A unit node carries its own guid in both fields, so m_folderGuid holds the unit's guid while
    // a unit is selected; the disabled kOk keeps that from being confirmed.
    m_vunGuid = item->vunGuid;
    m_folderGuid = item->guid;
    ShowPath();
}

void CSaveHtmlDlg::OnOK() {
    m_wholePage = IsDlgButtonChecked(m_hWnd, kWhole) == BST_CHECKED;
    m_title = DlgItemText(m_hWnd, kTitle);
    m_url = DlgItemText(m_hWnd, kUrl);
    EndDialog(m_hWnd, IDOK);
}

INT_PTR CALLBACK CSaveHtmlDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CSaveHtmlDlg>(h, m, l);
    if (!self) return FALSE;
    INT_PTR result = FALSE;
    if (ChooserMessage(*self, h, m, l, result)) return result;
    if (m != WM_COMMAND) return FALSE;
    switch (LOWORD(w)) {
        case kOk:
            // Enter reaches the default button also while it is disabled (no folder chosen).
            if (IsWindowEnabled(GetDlgItem(h, kOk))) self->OnOK();
            return TRUE;
        case kNewFolder: self->m_tree.NewFolderInPlace(); return TRUE;
        case IDOK:
        case IDCANCEL: EndDialog(h, LOWORD(w)); return TRUE;
        default: return FALSE;
    }
}

}  // namespace citeforge
