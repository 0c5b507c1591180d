#pragma once
// CSelectFolderDlg: the folder chooser of the new-record dialog (dialog 228): a folder of one
// of the user's learning units.
//
// Contract:
// - The tree (CUnitFolderTree) holds every unit of the user with its folders; the preset
//   folder's node, or the preset unit's when no folder is preset, is selected. Without one,
//   "确定" and "新建" stay disabled until a node is selected.
// - A unit node disables "确定" and label editing; a folder node enables "确定" and, when new
//   folders are allowed, label editing (a new name is stored at once). "新建" stores a folder
//   under the selected node and puts it there, selected, with its label open.
// - "确定" on a folder ends the dialog with IDOK; on a unit it is refused with "请选择一个有效的
//   文献夹" under the chooser's caption. Enter while "确定" is disabled cancels.
// - The caller reads VunGuid and FolderGuid only after IDOK.

#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Dialogs/UnitFolderTree.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CSelectFolderDlg {
public:
    enum { IDD = 228 };

    CSelectFolderDlg(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)), m_tree(m_sb, m_user) {}
    CSelectFolderDlg(const CSelectFolderDlg&) = delete;
    CSelectFolderDlg& operator=(const CSelectFolderDlg&) = delete;

    void SetCaption(const std::wstring& caption) { m_caption = caption; }
    void EnableNewFolder(int allowed) { m_newFolder = allowed; }
    void SetChosen(const std::wstring& vunGuid, const std::wstring& folderGuid) {
        m_vunGuid = vunGuid;
        m_folderGuid = folderGuid;
        m_kind = folderGuid.empty() ? 1 : 3;
    }
    INT_PTR DoModal(HWND owner);

    const std::wstring& VunGuid() const { return m_vunGuid; }
    const std::wstring& FolderGuid() const { return m_folderGuid; }

private:
    template <class D>
    friend bool ChooserMessage(D&, HWND, UINT, LPARAM, INT_PTR&);
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnSelChanged(HTREEITEM node);
    bool OnEndLabelEdit(NMTVDISPINFOW& info);
    void OnOK();

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_caption;
    std::wstring m_vunGuid, m_folderGuid;
    int m_kind = 1;
    int m_newFolder = 1;
    CUnitFolderTree m_tree;
    HWND m_hWnd = nullptr;
};

}  // namespace citeforge
