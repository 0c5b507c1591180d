#pragma once
// CSaveHtmlDlg: the confirmation of a web-page save (dialog 229 "保存网页--Vemo Lumio"): the
// page's address and an editable title, whether the whole page or only the address is saved,
// and the folder it goes to.
//
// Contract:
// - The tree (CUnitFolderTree) holds every unit of the user with its folders; the preset
//   folder's node is selected, else the preset unit's (the first unit's when none is preset)
//   when a folder was preset. Selecting a node makes it the target at once and shows its path.
// - "确定" is enabled on a folder only; it ends the dialog with IDOK, the title and the
//   whole-page choice read from the window. "新建文献夹" puts a new folder under the selected
//   node, its label open; folder labels are renamed in place, units not at all.

#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Dialogs/UnitFolderTree.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CSaveHtmlDlg {
public:
    enum { IDD = 229 };

    CSaveHtmlDlg(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)), m_tree(m_sb, m_user) {}
    CSaveHtmlDlg(const CSaveHtmlDlg&) = delete;
    CSaveHtmlDlg& operator=(const CSaveHtmlDlg&) = delete;

    void SetPage(const std::wstring& vunGuid, const std::wstring& folderGuid, const std::wstring& title,
                 const std::wstring& url) {
        m_vunGuid = vunGuid;
        m_folderGuid = folderGuid;
        m_title = title;
        m_url = url;
    }
    INT_PTR DoModal(HWND owner);

    const std::wstring& VunGuid() const { return m_vunGuid; }
    const std::wstring& FolderGuid() const { return m_folderGuid; }
    const std::wstring& Title() const { return m_title; }
    bool WholePage() const { return m_wholePage; }

private:
    template <class D>
    friend bool ChooserMessage(D&, HWND, UINT, LPARAM, INT_PTR&);
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnSelChanged(HTREEITEM node);
    bool OnEndLabelEdit(NMTVDISPINFOW& info) { return m_tree.EndFolderLabelEdit(info); }
    void ShowPath();
    void OnOK();

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_vunGuid, m_folderGuid, m_title, m_url;
    bool m_wholePage = true;
    CUnitFolderTree m_tree;
    HWND m_hWnd = nullptr;
};

}  // namespace citeforge
