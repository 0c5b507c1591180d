// The unit and folder tree of the chooser dialogs.

#include "Code/CiteForge/Dialogs/UnitFolderTree.h"

#include <unordered_map>

#include "Code/CiteForge/Transfer/ImportNames.h"
#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Gdi/FileIcons.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/Controls/Dialogs.h"

namespace citeforge {
namespace {

// A small shell icon of a file type or of a folder.
HICON SmallIcon(const wchar_t* name, DWORD attributes) {
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and attributes alone, so no such
    // file or folder has to exist. The caller owns the icon and must destroy it; the zeroed
    // structure gives null when the call fails.
    SHFILEINFOW info{};
    SHGetFileInfoW(name, attributes, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    return info.hIcon;
}

constexpr int kMaxDepth = 256;  // deeper means a parent cycle in the stored folders

}  // namespace

// A tree control does not destroy the image list set on it, so the list is freed here.
CUnitFolderTree::~CUnitFolderTree() {
    if (m_images) ImageList_Destroy(m_images);
}

// Must run before any other method that reaches the control, as it stores the window handle they
// send to. It makes a new image list on each call, so it is meant to be called once per object.
void CUnitFolderTree::Attach(HWND tree, bool editLabels) {
    m_tree = tree;
    SetEditLabels(editLabels);
    m_images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    // The skin's folder (20008) and unit (20043) pictures; the shell's when the skin has none.
    std::shared_ptr<Oru::IUIFactory> factory;
    CUIFactoryHolder::Instance().GetUIFactory(factory);
    // The order fixes the image indexes used by InsertNode's callers: 0 is a folder, 1 is a unit.
    const std::pair<int, HICON> kinds[] = {{20008, SmallIcon(L"folder", FILE_ATTRIBUTE_DIRECTORY)},
                                           {20043, SmallIcon(L"unit.db", FILE_ATTRIBUTE_NORMAL)}};
    for (const auto& [id, shell] : kinds) {
        HICON skin = factory ? factory->GetImageIcon(id, 0) : nullptr;  // the skin's to keep
        // The image list keeps its own copy of the picture, which is why the shell's icon can be
        // destroyed straight away.
        ImageList_AddIcon(m_images, skin ? skin : shell);
        if (shell) DestroyIcon(shell);
    }
    SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
}

void CUnitFolderTree::SetEditLabels(bool on) {
    const LONG_PTR style = GetWindowLongPtrW(m_tree, GWL_STYLE);
    // Changes the one style bit and keeps the others; the cast widens the mask to pointer size
    // before it is inverted.
    SetWindowLongPtrW(m_tree, GWL_STYLE, on ? style | TVS_EDITLABELS : style & ~static_cast<LONG_PTR>(TVS_EDITLABELS));
}

HTREEITEM CUnitFolderTree::Next(HTREEITEM node, UINT how) const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(node)));
}

// Reads at most 1023 characters and the terminator; a longer label comes back cut.
std::wstring CUnitFolderTree::Text(HTREEITEM node) const {
    wchar_t buf[1024] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = buf;
    item.cchTextMax = 1024;
    SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return buf;
}

void CUnitFolderTree::SetText(HTREEITEM node, const std::wstring& text) {
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(m_tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// The node's lParam is the address of the record InsertNode stored in m_items. A null node or a
// failed query gives null, so callers can pass Selected() or Find() straight in and test just the
// result.
SImportTreeItem* CUnitFolderTree::ItemOf(HTREEITEM node) const {
    if (!node) return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = node;
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<SImportTreeItem*>(item.lParam);
}

HTREEITEM CUnitFolderTree::InsertNode(HTREEITEM parent, HTREEITEM after, const std::wstring& text, int image,
                                      SImportTreeItem item) {
    // The record is allocated by itself, so its address, which goes into lParam below, stays the
    // same when m_items grows.
    m_items.push_back(std::make_unique<SImportTreeItem>(std::move(item)));
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    ins.item.iImage = ins.item.iSelectedImage = image;
    ins.item.lParam = reinterpret_cast<LPARAM>(m_items.back().get());
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

void CUnitFolderTree::Select(HTREEITEM node, HTREEITEM expand) {
    SetFocus(m_tree);
    // Opened first, so that the node to be selected is not hidden in a closed branch.
    if (expand) SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(expand));
    SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
}

// Posted instead of sent, because callers reach this from within the end-of-edit notification; the
// control has to finish closing the old edit box before a new one opens.
void CUnitFolderTree::EditLabel(HTREEITEM node) {
    PostMessageW(m_tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(node));
}

// Needs Attach and the preset beforehand. It adds to what the tree holds and clears nothing, and
// leaves the tree as it is when the units cannot be read.
void CUnitFolderTree::Fill() {
    RecordList<SVunInfo> units;
    if (m_sb.GetAllVun(units, m_user, -1) != 0) return;
    for (const auto& v : units) {
        if (!v) continue;
        m_units.push_back(v);
        InsertUnit(TVI_LAST, *v);
    }
}

// Inserts the unit's node, loads all its folders below it and selects the unit if the preset calls
// for that.
HTREEITEM CUnitFolderTree::InsertUnit(HTREEITEM after, const SVunInfo& unit) {
    HTREEITEM node = InsertNode(TVI_ROOT, after, unit.sVunName, 1, {1, unit.sVunGuid, unit.sVunGuid});
    // Kept for the test further down: InsertFolderNode changes m_presetFolderNode when it meets
    // the preset folder, so an unchanged value means the folder was not in this unit.
    const HTREEITEM folderBefore = m_presetFolderNode;
    // The whole tree of the unit in one request, else level by level (a data server without
    // that request).
    RecordList<SLiteratureFolder> all;
    std::vector<int> counts;
    if (m_sb.GetVunCategoryTree(all, counts, unit.sVunGuid, m_user) == 0) {
        // Groups the flat list by parent. For a unit U with folder A in it and B in A, children[U]
        // holds A and children[A] holds B, and the walk starts at U. The pointers refer to records
        // owned by "all", which lives until the function ends.
        std::unordered_map<std::wstring, std::vector<const SLiteratureFolder*>> children;
        for (const auto& f : all)
            if (f) children[f->sParentGuid].push_back(f.get());
        AddFoldersFrom(children, node, unit.sVunGuid, unit.sVunGuid, 0);
    } else {
        AddFolders(node, unit.sVunGuid, unit.sVunGuid, 0);
    }
    // Selected once its folders are there, so that it opens on them; the preset folder, when
    // it was among them, keeps the selection.
    const bool byRule = m_unitRule == eUnitWithoutFolder ? m_presetFolder.empty()
                        : m_unitRule == eUnitWithFolder  ? !m_presetFolder.empty()
                                                         : false;
    // With eUnitWithFolder, preset unit U and preset folder F: if F was inserted, the two nodes
    // differ and F stays selected; if F no longer exists they are equal and U is selected instead.
    // With eUnitWithoutFolder the unit is selected when no folder was preset.
    if (byRule && unit.sVunGuid == m_presetVun && m_presetFolderNode == folderBefore) {
        Select(node, node);
        m_preselected = true;
    }
    return node;
}

// Loads depth first with one request per folder, each asking for the children of parentGuid; the
// unit's own guid asks for its top-level folders. False means that the request at this level
// failed.
bool CUnitFolderTree::AddFolders(HTREEITEM parent, const std::wstring& vunGuid, const std::wstring& parentGuid,
                                 int depth) {
    // Reaching the limit counts as success, so the caller goes on with the next sibling. Depth 0
    // is the unit's top level, so depths 0 to 256 are inserted and a parent cycle cannot recurse
    // without end.
    if (depth > kMaxDepth) return true;
    RecordList<SLiteratureFolder> folders;
    if (m_sb.GetLiteratureFolder(folders, vunGuid, m_user, parentGuid, -1) != 0) return false;
    for (const auto& f : folders) {
        if (!f) continue;
        HTREEITEM node = nullptr;
        InsertFolderNode(parent, *f, vunGuid, &node);
        if (!AddFolders(node, vunGuid, f->sCategoryGuid, depth + 1)) break;
    }
    return true;
}

// Both ways of loading folders insert through here, so the preset is found alike in either. The
// unit and the folder guid must both match, and the parent is expanded to bring the selected node
// into view.
void CUnitFolderTree::InsertFolderNode(HTREEITEM parent, const SLiteratureFolder& f, const std::wstring& vunGuid,
                                HTREEITEM* node) {
    *node = InsertNode(parent, TVI_LAST, f.sCategoryName, 0, {3, f.sCategoryGuid, vunGuid});
    if (vunGuid == m_presetVun && f.sCategoryGuid == m_presetFolder) {
        Select(*node, parent);
        m_preselected = true;
        m_presetFolderNode = *node;
    }
}

// Inserts in the same depth-first order as AddFolders, but from the grouped records and without
// requests. A folder whose guid is no key in the map has no children, which ends the recursion.
void CUnitFolderTree::AddFoldersFrom(const FolderChildren& children, HTREEITEM parent, const std::wstring& vunGuid,
                                     const std::wstring& parentGuid, int depth) {
    if (depth > kMaxDepth) return;
    const auto found = children.find(parentGuid);
    if (found == children.end()) return;
    for (const SLiteratureFolder* f : found->second) {
        HTREEITEM node = nullptr;
        InsertFolderNode(parent, *f, vunGuid, &node);
        AddFoldersFrom(children, node, vunGuid, f->sCategoryGuid, depth + 1);
    }
}

// Climbs from the node to its unit and puts each label in front: folder B in A of unit U gives
// "U\A\B". A null node gives an empty path.
std::wstring CUnitFolderTree::Path(HTREEITEM node) const {
    std::wstring path;
    for (HTREEITEM at = node; at; at = Next(at, TVGN_PARENT)) path = path.empty() ? Text(at) : Text(at) + L"\\" + path;
    return path;
}

// Looks at a node, then everything below it, then its next sibling, so the topmost match wins. An
// empty vunGuid accepts a match in any unit.
HTREEITEM CUnitFolderTree::FindBelow(HTREEITEM first, const std::wstring& guid, const std::wstring& vunGuid) const {
    for (HTREEITEM at = first; at; at = Next(at, TVGN_NEXT)) {
        const SImportTreeItem* item = ItemOf(at);
        if (item && item->guid == guid && (vunGuid.empty() || item->vunGuid == vunGuid)) return at;
        if (HTREEITEM found = FindBelow(Next(at, TVGN_CHILD), guid, vunGuid)) return found;
    }
    return nullptr;
}

// Unit nodes are matched by their own guid too, so the sParentGuid of a top-level folder leads to
// its unit's node.
HTREEITEM CUnitFolderTree::Find(const std::wstring& guid, const std::wstring& vunGuid) const {
    return guid.empty() ? nullptr : FindBelow(Next(nullptr, TVGN_ROOT), guid, vunGuid);
}

// Reads the stored unit and writes it back with the new name. It returns -1 when the unit cannot
// be read, else the result of UpdateVun; the node's text is left to the caller.
int CUnitFolderTree::RenameUnit(const std::wstring& vunGuid, const std::wstring& name) {
    std::shared_ptr<SVunInfo> vun;
    if (m_sb.GetVun(vun, vunGuid, m_user, -1, 0) != 0 || !vun) return -1;
    vun->sVunName = name;
    return m_sb.UpdateVun(vun, m_user);
}

int CUnitFolderTree::RenameFolder(const SImportTreeItem& folder, const std::wstring& name) {
    // The stored record is read first and written back whole with the new name: a record
    // made here would carry nothing but the name and wipe the folder's parent and unit.
    std::shared_ptr<SLiteratureFolder> record;
    // A nonzero code is passed on as it is; -1 below marks a successful call that gave no record.
    if (const int rc = m_sb.GetCategoryInfo(record, folder.vunGuid, m_user, folder.guid, -1)) return rc;
    if (!record) return -1;
    record->sCategoryName = name;
    record->nMask = -1;
    return m_sb.UpdateCategory(record, folder.vunGuid, m_user);
}

// Stores a unit under a name from the data server, checked like any other. Null means that nothing
// was stored, or that storing failed; putting the unit into the tree is left to the caller.
std::shared_ptr<SVunInfo> CUnitFolderTree::NewUnit() {
    auto vun = std::make_shared<SVunInfo>();
    vun->nMask = -1;
    if (m_sb.GetNewVunName(vun->sVunName, m_user) != 0) return nullptr;
    const std::wstring why = ValidateVunName(vun->sVunName);
    if (!why.empty()) {
        MessageBoxW(nullptr, why.c_str(), L"提示", MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        return nullptr;
    }
    if (m_sb.AddVun(vun, m_user, 1, 1) != 0) {
        MessageBoxW(nullptr, m_sb.GetLastErrorText().c_str(), L"提示", MB_OK);
        return nullptr;
    }
    m_units.push_back(vun);
    return vun;
}

bool CUnitFolderTree::RenameFolderNode(HTREEITEM node, const std::wstring& text) {
    const SImportTreeItem* item = ItemOf(node);
    const SImportTreeItem* parentItem = ItemOf(Next(node, TVGN_PARENT));
    if (!item || !parentItem) {
        MessageBoxW(nullptr, L"获取文献夹父节点失败", L"提示", MB_OK);
        return false;
    }
    // The control takes over the typed text after the notification has returned true, so the node
    // still has its old label here.
    const std::wstring old = Text(node);
    if (text == old) return true;  // nothing to store
    if (RenameFolder(*item, text) == 0) return true;
    MessageBoxW(nullptr, (L"文献夹重命名失败：" + m_sb.GetLastErrorText()).c_str(), nullptr, MB_OK | MB_TASKMODAL);
    // The old label is restored before editing is reopened, so the edit box starts from the name
    // that is still stored.
    SetText(node, old);
    EditLabel(node);
    return false;
}

bool CUnitFolderTree::EndFolderLabelEdit(NMTVDISPINFOW& info) {
    if (!info.item.pszText) return true;  // abandoned
    const std::wstring text = info.item.pszText;
    HTREEITEM node = info.item.hItem;
    const SImportTreeItem* item = ItemOf(node);
    // False makes the control drop the typed text, so a unit's label stays as it was.
    if (!item || item->kind != 3) return false;
    const std::wstring why = ValidateFolderName(text);
    if (!why.empty()) {
        const bool characters = why.find(L'\r') != std::wstring::npos;
        MessageBoxW(nullptr, why.c_str(), L"提示", MB_OK | MB_TASKMODAL | (characters ? MB_ICONINFORMATION : 0));
        EditLabel(node);
        return false;
    }
    return RenameFolderNode(node, text);
}

// Stores the folder and inserts its node at once, without waiting for a notice. With no selection,
// or when storing fails, the tree stays unchanged and no message is shown.
void CUnitFolderTree::NewFolderInPlace() {
    HTREEITEM selected = Selected();
    const SImportTreeItem* item = ItemOf(selected);
    if (!item) return;
    std::shared_ptr<SLiteratureFolder> folder;
    if (AddFolder(*item, L"新建文献夹1", folder) != 0) return;
    HTREEITEM node = InsertNode(selected, TVI_LAST, folder->sCategoryName, 0, {3, folder->sCategoryGuid, item->vunGuid});
    Select(node, selected);
    EditLabel(node);
}

// Stores a folder below "under" without touching the tree. "out" is set on success alone;
// otherwise the caller gets the error code and decides whether to show it.
int CUnitFolderTree::AddFolder(const SImportTreeItem& under, const std::wstring& fallback,
                               std::shared_ptr<SLiteratureFolder>& out) {
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->nMask = -1;
    if (m_sb.GetNewCategoryName(folder->sCategoryName, under.vunGuid, m_user, under.guid) != 0)
        folder->sCategoryName = fallback;
    // For a unit node guid equals vunGuid, so the new folder lands on the unit's top level; for a
    // folder node it becomes a subfolder.
    folder->sParentGuid = under.guid;
    folder->sVunGuid = under.vunGuid;
    const int rc = m_sb.AddCategory(folder, under.vunGuid, m_user, 1);
    if (rc == 0) out = folder;
    return rc;
}

// Returns true when the notification came from the tree and was one of the two handled here;
// anything else is left to the caller.
bool RouteTreeNotify(HWND dialog, LPARAM lParam, const std::function<void(HTREEITEM)>& selChanged,
                     const std::function<bool(NMTVDISPINFOW&)>& endEdit) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->idFrom != kUnitFolderTreeId) return false;
    if (hdr->code == TVN_SELCHANGEDW) {
        selChanged(reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.hItem);
        return true;
    }
    if (hdr->code == TVN_ENDLABELEDITW) {
        // The return value of a dialog procedure just says that the message was handled; the
        // answer the control reads, keep or drop the new label, has to go through DWLP_MSGRESULT.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, endEdit(*reinterpret_cast<NMTVDISPINFOW*>(lParam)) ? TRUE : FALSE);
        return true;
    }
    return false;
}

}  // namespace citeforge
