#pragma once
// CSelectDirDlg: the choice of a learning unit and folder (dialog 109, "导入题录" unless a
// title is set), with whether the full texts are to be downloaded.
//
// Contract:
// - The tree (CUnitFolderTree) holds every unit of the user with its folders; the preset
//   folder's node, or the preset unit's when no folder is preset, is selected. Without one,
//   "仅导入题录", "导入并下载" and "新建文献夹" stay disabled until a node is selected.
// - A unit node disables the two choice buttons, a folder node enables them; "仅导入题录" /
//   "导入并下载" on a folder end the dialog with IDOK and the download flag 0 / 1; on a unit
//   they are refused with "请选择一个有效的文献夹". Enter chooses as "仅导入题录" when that
//   button is enabled, else cancels.
// - "新建学习单元" and "新建文献夹" are the skin's windows 900122 and 900123 (their control ids in
//   the dialog); the template's buttons 1010 and 231 stay hidden.
// - "新建学习单元" stores a new unit, put first in the tree and selected; "新建文献夹" stores a
//   folder under the selected node, which appears (selected, its label open) when the data
//   server announces it. Labels rename folders at once; a unit's new name shows when the
//   data server announces the stored unit. With the new-folder flag 0 there is neither
//   label editing nor a new-folder button. Units and folders made stay when it is cancelled.
// - The caller reads VunGuid, FolderGuid and Download only after IDOK.

#include <functional>
#include <memory>
#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Code/CiteForge/Dialogs/UnitFolderTree.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

class CITEFORGE_DIALOG_API CSelectDirDlg : public IZyDataNotice {
public:
    enum { IDD = 109 };

    CSelectDirDlg(ISwitchboard& sb, std::wstring user);
    ~CSelectDirDlg();
    CSelectDirDlg(const CSelectDirDlg&) = delete;
    CSelectDirDlg& operator=(const CSelectDirDlg&) = delete;

    void SetChosen(const std::wstring& vunGuid, const std::wstring& folderGuid) {
        m_vunGuid = vunGuid;
        m_folderGuid = folderGuid;
        m_kind = folderGuid.empty() ? 1 : 3;
    }
    void SetTexts(const std::wstring& title, const std::wstring& group) {
        m_title = title;
        m_group = group;
    }
    void SetNewFolder(int allowed) { m_newFolder = allowed; }
    INT_PTR DoModal(HWND owner);

    const std::wstring& VunGuid() const { return m_vunGuid; }
    const std::wstring& FolderGuid() const { return m_folderGuid; }
    int Download() const { return m_download; }

    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) override;
    void OnUpdateVunNotice(std::shared_ptr<SVunInfo> vun, Text user) override;

private:
    template <class D>
    friend bool ChooserMessage(D&, HWND, UINT, LPARAM, INT_PTR&);
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnSelChanged(HTREEITEM node);
    bool OnEndLabelEdit(NMTVDISPINFOW& info);
    void Choose(int download);
    void OnNewUnit();
    void OnNewFolder();
    void EnableChoice(bool on);
    void EnableNewFolder(bool on);
    std::shared_ptr<Oru::IUIWindow> CreateSkinButton(int windowId, const RECT& rect, std::function<void()> onClick);

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_title, m_group;
    std::wstring m_vunGuid, m_folderGuid;
    int m_kind = 1;
    int m_newFolder = 1;
    int m_download = 0;
    int m_pending = 0;  // 1 a unit was made here, 2 a folder
    CUnitFolderTree m_tree;
    std::shared_ptr<Oru::IUIWindow> m_newUnitWnd, m_newFolderWnd;  // skin windows 900122, 900123
    HWND m_hWnd = nullptr;
};

}  // namespace citeforge
