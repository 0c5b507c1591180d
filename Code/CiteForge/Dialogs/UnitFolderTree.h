#pragma once
// CUnitFolderTree: the tree of learning units and folders that the library's chooser dialogs
// (the import dialog, the unit and folder chooser) hold in their tree control 233.
//
// Contract:
// - Every node carries an SImportTreeItem: {1, unit GUID, unit GUID} for a unit (image 1),
//   {3, folder GUID, unit GUID} for a folder (image 0). The tree owns the items until it is
//   destroyed, also those of nodes that were deleted.
// - Fill inserts every learning unit of the user, in the data server's order, each with its
//   folders depth first in creation order: the unit's whole tree in one request, or, from a
//   data server without it, level by level (a failed request for a level stops that level).
//   The node of the preset folder, and by the unit rule the node of the preset unit, takes
//   the focus and is expanded and selected; Preselected() tells whether one was.
// - Rename* store a new name through the data middle layer and return 0 or its error code;
//   the dialogs show their own messages and decide what the tree keeps.
// - Everything runs on the thread of the owning dialog.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

struct SImportTreeItem {
    int32_t kind = 1;  // 1 a learning unit, 3 a folder
    std::wstring guid;
    std::wstring vunGuid;
};

class CITEFORGE_DIALOG_API CUnitFolderTree {
public:
    CUnitFolderTree(ISwitchboard& sb, const std::wstring& user) : m_sb(sb), m_user(user) {}
    ~CUnitFolderTree();
    CUnitFolderTree(const CUnitFolderTree&) = delete;
    CUnitFolderTree& operator=(const CUnitFolderTree&) = delete;

    // Takes the tree control: its image list (a folder and a unit icon) and label editing.
    void Attach(HWND tree, bool editLabels);
    HWND Window() const { return m_tree; }
    void SetEditLabels(bool on);

    // When the preset unit's node is selected (the preset folder's always is).
    enum EUnitPreset { eUnitNever, eUnitWithoutFolder, eUnitWithFolder };
    void SetPreset(const std::wstring& vunGuid, const std::wstring& folderGuid, EUnitPreset unitRule) {
        m_presetVun = vunGuid;
        m_presetFolder = folderGuid;
        m_unitRule = unitRule;
    }
    void Fill();
    // A unit's node (inserted after `after` at the root, TVI_FIRST or TVI_LAST) with its folders,
    // selected by the preset rule.
    HTREEITEM InsertUnit(HTREEITEM after, const SVunInfo& unit);
    HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image, SImportTreeItem item);
    bool Preselected() const { return m_preselected; }
    const std::vector<std::shared_ptr<SVunInfo>>& Units() const { return m_units; }

    SImportTreeItem* ItemOf(HTREEITEM node) const;
    HTREEITEM Selected() const { return Next(nullptr, TVGN_CARET); }
    HTREEITEM Next(HTREEITEM node, UINT how) const;
    std::wstring Text(HTREEITEM node) const;
    void SetText(HTREEITEM node, const std::wstring& text);
    // The node's texts from its unit down, joined by "\".
    std::wstring Path(HTREEITEM node) const;
    // Focus on the tree, the node selected (its parent expanded first when asked).
    void Select(HTREEITEM node, HTREEITEM expand = nullptr);
    void EditLabel(HTREEITEM node);
    // Depth first from the root: the first node whose item's GUID is `guid` (and, unless empty,
    // whose unit is `vunGuid`).
    HTREEITEM Find(const std::wstring& guid, const std::wstring& vunGuid = L"") const;

    // The unit's name stored (the unit read first; -1 when it cannot be read).
    int RenameUnit(const std::wstring& vunGuid, const std::wstring& name);
    // The folder's stored record read and written back with the new name; 0 or the error
    // code of the read (nothing written then) or of the write.
    int RenameFolder(const SImportTreeItem& folder, const std::wstring& name);
    // A new learning unit with its default name ("新建学习单元N"), checked by the unit-name rule
    // and stored (the rule's refusal or the data layer's error shown in a box without owner),
    // then kept in Units(); null when it was not stored.
    std::shared_ptr<SVunInfo> NewUnit();
    // A folder node's new label (already checked) stored under its parent node; when it cannot
    // be, the message is shown (no owner), the old label restored, its editing started again
    // and false returned.
    bool RenameFolderNode(HTREEITEM node, const std::wstring& text);
    // The folder chooser's and the save-page dialog's label edit: only folders, whose names
    // pass the folder rule (its refusal shown without owner, the editor opened again).
    bool EndFolderLabelEdit(NMTVDISPINFOW& info);
    // Their new folder: stored under the selected node and put there at once, selected, its
    // label open; nothing happens without a selected node or when it cannot be stored.
    void NewFolderInPlace();
    // A folder with its default name ("新建文献夹N", else `fallback`) under the node's unit or
    // folder; 0 with the stored record (its GUID set) or the error code.
    int AddFolder(const SImportTreeItem& under, const std::wstring& fallback, std::shared_ptr<SLiteratureFolder>& out);

private:
    using FolderChildren = std::unordered_map<std::wstring, std::vector<const SLiteratureFolder*>>;
    void InsertFolderNode(HTREEITEM parent, const SLiteratureFolder& folder, const std::wstring& vunGuid, HTREEITEM* node);
    void AddFoldersFrom(const FolderChildren& children, HTREEITEM parent, const std::wstring& vunGuid,
                        const std::wstring& parentGuid, int depth);
    bool AddFolders(HTREEITEM parent, const std::wstring& vunGuid, const std::wstring& parentGuid, int depth);
    HTREEITEM FindBelow(HTREEITEM first, const std::wstring& guid, const std::wstring& vunGuid) const;

    ISwitchboard& m_sb;
    std::wstring m_user;
    HWND m_tree = nullptr;
    HIMAGELIST m_images = nullptr;
    std::wstring m_presetVun, m_presetFolder;
    EUnitPreset m_unitRule = eUnitNever;
    bool m_preselected = false;
    HTREEITEM m_presetFolderNode = nullptr;
    std::vector<std::shared_ptr<SVunInfo>> m_units;
    std::vector<std::unique_ptr<SImportTreeItem>> m_items;
};

// The tree control's id in every chooser dialog.
constexpr int kUnitFolderTreeId = 233;

// A WM_NOTIFY of the dialog: the tree's TVN_SELCHANGED goes to `selChanged`, its
// TVN_ENDLABELEDIT to `endEdit`, whose answer becomes the dialog's message result. False for
// every other notification.
bool RouteTreeNotify(HWND dialog, LPARAM lParam, const std::function<void(HTREEITEM)>& selChanged,
                     const std::function<bool(NMTVDISPINFOW&)>& endEdit);

// The messages every chooser dialog handles alike: WM_INITDIALOG (the dialog's OnInitDialog;
// the focus stays on the tree when it took it for the preset node) and the tree's
// notifications. False (result untouched) for every other message.
template <class Dialog>
bool ChooserMessage(Dialog& dlg, HWND h, UINT m, LPARAM l, INT_PTR& result) {
    if (m == WM_INITDIALOG) {
        dlg.m_hWnd = h;
        dlg.OnInitDialog();
        result = GetFocus() == dlg.m_tree.Window() ? FALSE : TRUE;
        return true;
    }
    if (m != WM_NOTIFY) return false;
    result = RouteTreeNotify(
                 h, l, [&dlg](HTREEITEM node) { dlg.OnSelChanged(node); },
                 [&dlg](NMTVDISPINFOW& info) { return dlg.OnEndLabelEdit(info); })
                 ? TRUE
                 : FALSE;
    return true;
}

}  // namespace citeforge
