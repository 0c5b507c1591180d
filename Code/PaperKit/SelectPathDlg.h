#pragma once
// CSelectPathDlg: the modal dialog (template 109) in which the user picks the folder that
// imported records go into, and whether their full texts are to be downloaded.
//
// Contract:
// - The tree holds every learning unit of the current user with its folder tree, a folder's
//   sub-folders read when it is first expanded (one request per folder opened, not per folder
//   of the user; a folder not opened yet shows its button; the units' top folders are read
//   side by side). The unit
//   given is preselected when no folder is given (its GUID compared exactly), the folder given
//   when it lies in the unit given (both compared without case). Without a preselection
//   "仅导入题录" is disabled; a unit node disables both import buttons, a folder node enables
//   them.
// - "仅导入题录" (only while it has the focus, so Enter in the tree or a label edit does not
//   leave) and "导入并下载" end the dialog with IDOK and the download flag 0 or 1 on a folder;
//   on a unit, or with nothing selected, they warn "请选择一个有效的文献夹" and the dialog
//   stays. Enter with "仅导入题录" disabled, "取消" and the close box end it with IDCANCEL.
// - The skin buttons store a new unit (named by the data server's default, checked first) or
//   a new folder under the selected node; each appears in the tree when the data server
//   announces it: the unit first among the units and selected, the folder under the node it
//   was asked for (only the folder this dialog asked for, with that node's key as its parent
//   and that node's unit; announcements of other folders are ignored), selected with its
//   label open.
// - A renamed node's name is checked before any request: not blank, at most 50 characters,
//   none of / ? * : " \ & | # < > “ ”; a unit's name also differs from every unit's name.
//   A refused or failed rename restores the old text and opens the label again.
// - Created and renamed units and folders stay when the dialog is cancelled.

#include <memory>
#include <string>
#include <vector>

#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

namespace paperkit {

// A node's data: kind 1 a learning unit, 3 a folder; the node's own GUID and its unit's.
struct SPathNode {
    int kind = 1;
    std::wstring guid;
    std::wstring vunGuid;
    bool loaded = false;  // its sub-folders are in the tree
};

// Why a new name is refused (empty: accepted), as the dialog tells it; `kind` 1 a unit, 3 a
// folder, another kind refused without a text for the first two rules.
enum class ENameCheck { kAccepted, kBlank, kTooLong, kBadCharacter };
ENameCheck CheckNodeName(const std::wstring& name);
std::wstring NameCheckMessage(ENameCheck check, int kind);

class CSelectPathDlg : public IZyDataNotice {
public:
    enum { IDD = 109 };

    CSelectPathDlg();
    ~CSelectPathDlg();
    CSelectPathDlg(const CSelectPathDlg&) = delete;
    CSelectPathDlg& operator=(const CSelectPathDlg&) = delete;

    INT_PTR DoModal(HWND owner);

    std::wstring m_vunGuid, m_folderGuid;
    std::wstring m_title, m_prompt;
    int m_editable = 1;
    int m_download = 0;

    HWND GetHWND() const { return m_hWnd; }
    HWND Tree() const { return m_tree; }

    void OnAddVunNotice(std::shared_ptr<SVunInfo> vun, int value) override;
    void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void FillTree();
    using FolderList = std::vector<std::shared_ptr<SLiteratureFolder>>;
    // A unit's node with its top folders (read here unless given).
    HTREEITEM AddUnitNode(const SVunInfo& unit, HTREEITEM after, const FolderList* folders = nullptr);
    // The item's sub-folders, once; false when it has none.
    bool LoadChildren(HTREEITEM item, const FolderList* given = nullptr);
    HTREEITEM FindChild(HTREEITEM parent, const std::wstring& guid) const;
    HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image, SPathNode node);
    // The folders from the preselected folder's top-level ancestor down to it (empty when it is
    // not one of the preselected unit's).
    void FindPreselectedPath();
    void Preselect(HTREEITEM item);
    void OnSelChanged(HTREEITEM item);
    BOOL OnEndLabelEdit(const NMTVDISPINFOW& info);
    bool CheckItemName(const std::wstring& name, int kind);
    void Leave(int download, bool needFocus);
    int OnNewUnit();
    int OnNewFolder();
    void EnableImport(bool on);
    void SetEditLabels(bool on);
    const SPathNode* NodeOf(HTREEITEM item) const;
    std::wstring ItemText(HTREEITEM item) const;
    void SetItemText(HTREEITEM item, const std::wstring& text);
    void Refuse(HTREEITEM item, const std::wstring& oldText);
    void AwaitNotice();
    void NoticeCame();

    HWND m_hWnd = nullptr;
    HWND m_tree = nullptr;
    HIMAGELIST m_images = nullptr;
    std::vector<std::unique_ptr<SPathNode>> m_nodes;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::shared_ptr<Oru::IUIWindow> m_newUnit, m_newFolder;
    std::vector<std::shared_ptr<SVunInfo>> m_units;
    std::vector<std::wstring> m_preselectPath;
    int m_kind = 1;
    bool m_preselected = false;
    // The folder this dialog asked for and the node it goes under, until its notice.
    std::wstring m_pendingFolder;
    HTREEITEM m_pendingParent = nullptr;
    bool m_awaiting = false;  // a replayed script waits for that notice
};

// Runs the chooser over the owner: 1 (IDOK) with the chosen unit, folder and download flag
// written back; any other result leaves them as they were.
int ShowImportLocationChooser(std::wstring& vunGuid, std::wstring& folderGuid, int* download, HWND owner,
                              const std::wstring& unused, const std::wstring& title, const std::wstring& prompt);

}  // namespace paperkit
