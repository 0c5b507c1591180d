// The folder chooser of the new-record dialog.

#include "Code/CiteForge/Dialogs/SelectFolderDlg.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

// Offers the units and folders of a user in a CUnitFolderTree and hands back one folder.
// SetChosen, SetCaption and EnableNewFolder have to be called before DoModal, since OnInitDialog
// reads what they set. Selection changes only adjust the buttons and label editing; the guids are
// taken from the tree in OnOK, so they keep the caller's values if the dialog is cancelled.
constexpr int kOk = 228, kCancel = 230, kNew = 229, kLabel = 216;

}  // namespace

INT_PTR CSelectFolderDlg::DoModal(HWND owner) {
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CSelectFolderDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CSelectFolderDlg::OnInitDialog() {
    if (!m_caption.empty()) {
        SetWindowTextW(m_hWnd, m_caption.c_str());
        SetDlgItemTextW(m_hWnd, kLabel, vemo::text::FormatW(L"请选择%s的位置", m_caption.c_str()).c_str());
    }
    m_tree.Attach(GetDlgItem(m_hWnd, kUnitFolderTreeId), m_newFolder != 0);
    if (!m_newFolder) ShowWindow(GetDlgItem(m_hWnd, kNew), SW_HIDE);
    SetForegroundWindow(m_hWnd);
    m_tree.SetPreset(m_vunGuid, m_folderGuid, CUnitFolderTree::eUnitWithoutFolder);
    m_tree.Fill();
    // Fill sets Preselected when it meets the preset node; without one there is no node to confirm
    // or to put a new folder under.
    if (!m_tree.Preselected()) {
        EnableWindow(GetDlgItem(m_hWnd, kOk), FALSE);
        EnableWindow(GetDlgItem(m_hWnd, kNew), FALSE);
    }
    CentreOnDesktop(m_hWnd);
}

void CSelectFolderDlg::OnSelChanged(HTREEITEM node) {
    const SImportTreeItem* item = m_tree.ItemOf(node);
    if (!item) return;
    const bool folder = item->kind == 3;
    EnableWindow(GetDlgItem(m_hWnd, kOk), folder);
    EnableWindow(GetDlgItem(m_hWnd, kNew), TRUE);
    // Unit labels stay closed because EndFolderLabelEdit accepts folder nodes (kind 3) and nothing
    // else.
    m_tree.SetEditLabels(folder && m_newFolder);
}

bool CSelectFolderDlg::OnEndLabelEdit(NMTVDISPINFOW& info) { return m_tree.EndFolderLabelEdit(info); }

void CSelectFolderDlg::OnOK() {
    // With no node selected, m_kind keeps the value from SetChosen: 1 for an empty folder guid,
    // else 3.
    if (const SImportTreeItem* item = m_tree.ItemOf(m_tree.Selected())) {
        m_kind = item->kind;
        m_folderGuid = item->guid;
        m_vunGuid = item->vunGuid;
    }
    if (m_kind == 1) {
        // Read from the window, so the message also has a caption when SetCaption was not used and
        // the template's own stands.
        const std::wstring caption = WindowText(m_hWnd);
        MessageBoxW(m_hWnd, L"请选择一个有效的文献夹", caption.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    EndDialog(m_hWnd, IDOK);
}

INT_PTR CALLBACK CSelectFolderDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CSelectFolderDlg>(h, m, l);
    if (!self) return FALSE;
    INT_PTR result = FALSE;
    if (ChooserMessage(*self, h, m, l, result)) return result;
    switch (m) {
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case IDOK:
                    // Enter confirms just when kOk could be clicked; the state of that button
                    // decides between confirming and cancelling.
                    if (IsWindowEnabled(GetDlgItem(h, kOk))) self->OnOK();
                    else EndDialog(h, IDCANCEL);
                    return TRUE;
                case IDCANCEL:
                case kCancel: EndDialog(h, IDCANCEL); return TRUE;
                case kOk: self->OnOK(); return TRUE;
                case kNew: self->m_tree.NewFolderInPlace(); return TRUE;
                default: return FALSE;
            }
        default:
            return FALSE;
    }
}

}  // namespace citeforge
