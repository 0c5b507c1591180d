// The navigation pane follows the data server's notices: small changes (captions, counts,
// label nodes) are made here on the user-interface thread, lists that must be read again are
// queued to the refresh worker. A notice about a unit that is not in the pane's unit list, or
// one that names another user, changes nothing; GUIDs are compared in upper case. Data-layer
// errors met here are not shown: the node keeps its state.

#include "Code/VemoLumio/NaviTree/ExitState.h"
#include "Code/VemoLumio/NaviTree/VunFolder.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/System/CaughtException.h"
#include "Platform/Windows.h"

#include <algorithm>

namespace {

// GetVun's answer that OnRecycleVunNotice keeps apart from other errors: on this code the bins are
// still refreshed, while another failure ends the handler with nothing done.
constexpr int kVunMissing = 0x20001F43;

// The GUIDs are compared exactly as given, without NormGuid, so a caller has to pass them spelled
// as in the constants.
bool IsBuiltIn(const std::wstring& guid) { return guid == kTempReadGuid || guid == kBrowserImportGuid; }

}  // namespace

// An empty user counts as the current one, so a notice that names nobody is accepted. The handlers
// therefore pass User() on to the data layer instead of the notice's own, possibly empty, text.
bool CWndNaviTreePan::IsOtherUser(const std::wstring& user) const { return !user.empty() && user != User(); }

// A label matches by its Caption text or by one of the fixed label constants. RecountLabels and
// OnDownloadDeleteLabelNotice use this to keep such a node at count 0 where an ordinary label's
// node is deleted.
bool CWndNaviTreePan::IsThesisCaption(const std::wstring& caption) const {
    for (int id : {kThesisDomesticText, kThesisForeignText, kThesisBackgroundText})
        if (caption == Caption(id)) return true;
    return caption == kThesisDomesticLabel || caption == kThesisForeignLabel || caption == kThesisBackgroundLabel;
}

// Looks in m_unitIndex first and searches the tree from the root only when the index has no usable
// entry. A node found by the search is remembered; a miss is not, so the next call for that unit
// searches again.
HTREEITEM CWndNaviTreePan::FindUnitNode(const std::wstring& vunGuid) {
    const std::wstring vun = NormGuid(vunGuid);
    // An indexed handle is believed only while its record still is a unit node, opened or closed,
    // with this GUID. Without the check a node removed or replaced since it was indexed could be
    // returned.
    auto valid = [&](HTREEITEM node) {
        const SItemData* d = m_tree.GetItemData(node);
        return d && (d->nType == eItemVunOpened || d->nType == eItemVunClosed) && d->sVunGuid == vun;
    };
    if (auto it = m_unitIndex.find(vun); it != m_unitIndex.end()) {
        if (valid(it->second)) return it->second;
        m_unitIndex.erase(it);
    }
    HTREEITEM node = m_tree.FindVunItem(vun, TVI_ROOT);
    if (node) m_unitIndex[vun] = node;
    return node;
}

// Answers from the unit's own folder index, and walks the tree only when the entry is absent or no
// longer matches its record. Null means that the folder is not shown at present, which is also the
// result when the unit has no opened node, since the walk then has nowhere to start.
HTREEITEM CWndNaviTreePan::FindFolderNode(const std::wstring& vunGuid, const std::wstring& folderGuid) {
    const std::wstring vun = NormGuid(vunGuid), obj = NormGuid(folderGuid);
    auto valid = [&](HTREEITEM node) {
        const SItemData* d = m_tree.GetItemData(node);
        return d && d->nType == eItemFolder && d->sObjGuid == obj && d->sVunGuid == vun;
    };
    // A unit asked about for the first time gets an empty index here. The reference is used to the
    // end of the method, so the walk below fills the stored index itself and later lookups profit
    // from it.
    auto& unit = m_folderIndex[vun];
    if (auto it = unit.find(obj); it != unit.end()) {
        if (valid(it->second)) return it->second;
        unit.erase(it);
    }
    // Not known (or moved, or gone): the unit's folders are indexed again in one walk.
    unit.clear();
    HTREEITEM top = FindItem(vun, eItemVunOpened, L"");
    std::vector<HTREEITEM> open;
    if (top) open.push_back(top);
    // Depth-first walk with its own stack. For a unit holding folders A and B, with A1 inside A:
    // the unit is popped and A and B are indexed and pushed, B is popped, then A is popped and A1
    // is indexed. Only folder nodes are entered, so a folder below a node of another kind would
    // not be found.
    while (!open.empty()) {
        HTREEITEM node = open.back();
        open.pop_back();
        for (HTREEITEM c = m_tree.GetChildItem(node); c; c = m_tree.GetNextSiblingItem(c)) {
            const SItemData* d = m_tree.GetItemData(c);
            if (!d || d->nType != eItemFolder) continue;
            // The key is the GUID as the record holds it, while the lookup uses the NormGuid form.
            // The records must therefore keep normalized GUIDs, or the folder is missed after each
            // walk.
            unit[d->sObjGuid] = c;
            open.push_back(c);
        }
    }
    auto it = unit.find(obj);
    // The check is repeated because the walk does not look at the unit GUID in the folder records,
    // and a node must match in that too.
    return it != unit.end() && valid(it->second) ? it->second : nullptr;
}

// Reads the count of each label anew from the data layer, so handling the same notice twice does
// no harm to the numbers. dropEmpty is for notices that take notes or labels away, insertMissing
// for those that may bring a label the tree does not show yet.
void CWndNaviTreePan::RecountLabels(const std::wstring& vunGuid, const std::wstring& user,
                                    const std::vector<std::wstring>& labels, bool dropEmpty, bool insertMissing) {
    if (!m_sb) return;
    const std::wstring vun = NormGuid(vunGuid);
    bool changed = false;
    for (const std::wstring& label : labels) {
        if (label.empty()) continue;
        int count = 0;
        // A failed count skips this label only: its node keeps the old number and the remaining
        // labels are still handled.
        if (m_sb->GetNoteNumByLabel(count, vun, user, label) != 0) continue;
        if (HTREEITEM node = FindItem(vun, eItemNoteLabel, label)) {
            // With dropEmpty and a count of 0, an ordinary label loses its node, while a thesis
            // caption falls through to the next branch and stays with nCount 0. With a count of 3
            // both just get the new number.
            if (dropEmpty && count == 0 && !IsThesisCaption(label)) m_tree.DeleteItem(node, true);
            else if (SItemData* d = m_tree.GetItemData(node)) d->nCount = count;
            changed = true;
        } else if (insertMissing) {
            // A label node needs the labels group as its parent; where the group is absent nothing
            // is inserted. The count may be 0 here, since a label can exist before a note uses it.
            if (HTREEITEM group = FindItem(vun, eItemNoteLabels, L"")) {
                m_tree.InsertItem(label, group, eItemNoteLabel, vun, count, L"", TVI_LAST);
                changed = true;
            }
        }
    }
    // The counts were written straight into the records, which the control does not notice, so it
    // is asked to repaint, once for the whole list.
    if (changed && m_tree.GetHWND()) InvalidateRect(m_tree.GetHWND(), nullptr, FALSE);
}

// ---- Units ---------------------------------------------------------------------------------------

void CWndNaviTreePan::OnAddVunNotice(std::shared_ptr<SVunInfo> vun, int value) {
    if (!m_tree.GetRootItem() || !vun || vun->sVunGuid.empty() || IsOtherUser(vun->sUserId)) return;
    const std::wstring guid = NormGuid(vun->sVunGuid);
    // A repeated notice for a listed unit must not add a second node; it only brings the caption
    // up to date.
    if (IsKnownVun(guid)) {
        if (HTREEITEM node = m_tree.FindVunItem(guid, TVI_ROOT)) m_tree.SetItemCaption(node, vun->sVunName);
        return;
    }
    // The unit's folder is seen to before the node is added, unlike in OnNotice10148, which adds
    // the node alone.
    if (m_sb) EnsureVunFolder(*m_sb, guid, User());
    if (value) AddVunNode(vun, 3, 4);
    else AddVunNode(vun, 0, 1);
}

void CWndNaviTreePan::OnNotice10148(std::shared_ptr<SVunInfo> vun, int) {
    if (!m_tree.GetRootItem() || !vun || vun->sVunGuid.empty() || IsOtherUser(vun->sUserId)) return;
    const std::wstring guid = NormGuid(vun->sVunGuid);
    if (IsKnownVun(guid)) {
        if (HTREEITEM node = m_tree.FindVunItem(guid, TVI_ROOT)) m_tree.SetItemCaption(node, vun->sVunName);
        return;
    }
    AddVunNode(vun, 2, 3);
}

void CWndNaviTreePan::OnUpdateVunNotice(std::shared_ptr<SVunInfo> vun, Text user) {
    if (!vun || IsOtherUser(user) || !IsKnownVun(vun->sVunGuid)) return;
    const std::wstring guid = NormGuid(vun->sVunGuid);
    HTREEITEM node = m_tree.FindVunItem(guid, TVI_ROOT);
    if (!node) return;
    // An edit under way is discarded: the unit's name comes from the data server.
    SendMessageW(m_tree.GetHWND(), TVM_ENDEDITLABELNOW, TRUE, 0);
    // An empty name leaves the caption as it is. The folder check below runs in either case.
    if (!vun->sVunName.empty()) m_tree.SetItemCaption(node, vun->sVunName);
    if (!m_sb) return;
    std::wstring path;
    // The rest is only for a unit whose recorded folder does not exist. If the path cannot be
    // read, nothing is searched or created.
    if (m_sb->GetLiteratureFileFolder(path, guid, User()) != 0 || VunFolderExists(path)) return;
    // A folder found elsewhere is announced to the other modules; only when the search finds none
    // is EnsureVunFolder called. The search has to come first, or a unit whose folder was merely
    // moved would be given a new one.
    const std::wstring found = FindVunLiteratureFolder(guid, User());
    if (found.empty()) {
        EnsureVunFolder(*m_sb, guid, User());
        return;
    }
    auto moved = std::make_shared<SNotifyTreeLiteraData>();
    moved->sVunGuid = guid;
    moved->sUserId = User();
    // For this notice sObjGuid carries the folder that was found, not a GUID, so it must not be
    // passed through NormGuid.
    moved->sObjGuid = found;
    IZyMoudle::Instance().Notify(ENotify_VunRenamed, moved);
}

// Moves a unit by deleting its node here and letting the worker insert it again from freshly read
// data. A recycled unit gets no request but its node is still removed, so it leaves the list.
void CWndNaviTreePan::OnUpdateVunPosNotice(Text vunGuid, Text, int select, int value) {
    if (!m_sb || !IsKnownVun(vunGuid)) return;
    const std::wstring guid = NormGuid(vunGuid);
    std::shared_ptr<SVunInfo> vun;
    if (m_sb->GetVun(vun, guid, User(), -1, 1) == 0 && vun && vun->nIsRecycled != 1) {
        auto* r = new SRefreshRequest;
        r->nRequest = eRefreshAddVun;
        r->vunName = vun->sVunName;
        r->vunGuid = guid;
        r->user = User();
        r->root = RootOfKind(eItemVunRoot);
        r->mode = value;
        r->closed = vun->nIsClosed == 1 ? 1 : 0;
        r->sync = vun->nIsSync;
        // Set before the request is queued, so that the choice is in place when the node comes
        // back. A move without selection clears a GUID left from an earlier one.
        m_sSelectVunGuid = select ? guid : L"";
        Queue(r);
    }
    // The worker puts the node in at its new place.
    if (HTREEITEM node = m_tree.FindVunItem(guid, TVI_ROOT)) {
        HWND tree = m_tree.GetHWND();
        // Drawing is off during the deletion to avoid flicker. Turning it on again does not
        // repaint what changed meanwhile, hence the InvalidateRect that follows.
        SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
        m_tree.DeleteItem(node, false);
        SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(tree, nullptr, FALSE);
    }
}

// The unit is not required to be in the pane's list, unlike in most handlers here: what counts is
// whether the data layer still has it.
void CWndNaviTreePan::OnRecycleVunNotice(Text vunGuid, Text user) {
    if (!m_sb || vunGuid.empty() || IsOtherUser(user)) return;
    std::shared_ptr<SVunInfo> vun;
    const int rc = m_sb->GetVun(vun, NormGuid(vunGuid), User(), -1, 1);
    if (rc == kVunMissing) {
        RefreshRecycleBin(User(), -1);
        return;
    }
    if (rc != 0 || !vun || !m_tree.GetHWND()) return;
    SendMessageW(m_tree.GetHWND(), TVM_SETITEMHEIGHT, 22, 0);
    AddVunNode(vun, 1, 2);
    if (vun->nIsClosed == 1) RefreshRecycleBin(User(), -1);
}

void CWndNaviTreePan::OnNotice10155(Text, Text user) {
    if (!IsOtherUser(user)) RefreshRecycleBin(User(), eItemRecycleVun);
}

// ---- Folders -------------------------------------------------------------------------------------

void CWndNaviTreePan::OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) {
    if (!folder || folder->sCategoryGuid.empty() || IsOtherUser(folder->sUserId) || !IsKnownVun(folder->sVunGuid) ||
        IsVunClosed(folder->sVunGuid))
        return;
    // A folder already shown gets just its caption; a new one goes through the worker. Closed
    // units were turned away above, as their folders have no nodes to update.
    if (HTREEITEM node = FindFolderNode(folder->sVunGuid, folder->sCategoryGuid)) {
        m_tree.SetItemCaption(node, folder->sCategoryName);
    } else {
        auto* r = new SRefreshRequest;
        r->nRequest = eRefreshAddFolder;
        // The new folder's caption is opened for editing only if the pane itself asked for the
        // folder, which m_bNewFolderPending records.
        r->startEditing = m_bNewFolderPending;
        // The GUIDs and the user are adjusted in a copy, because the notice's record is shared and
        // other holders of the pointer would see the changes.
        r->folder = std::make_shared<SLiteratureFolder>(*folder);
        r->folder->sVunGuid = NormGuid(folder->sVunGuid);
        r->folder->sCategoryGuid = NormGuid(folder->sCategoryGuid);
        r->folder->sParentGuid = NormGuid(folder->sParentGuid);
        if (r->folder->sUserId.empty()) r->folder->sUserId = User();
        Queue(r);
    }
    // The flag serves one accepted notice, whether the folder was new or known, so a later folder
    // does not start an edit. Notices rejected at the top leave it set for the one still awaited.
    m_bNewFolderPending = 0;
}

void CWndNaviTreePan::OnUpdateCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) {
    if (!folder || IsOtherUser(folder->sUserId) || !IsKnownVun(folder->sVunGuid)) return;
    if (HTREEITEM node = FindFolderNode(folder->sVunGuid, folder->sCategoryGuid))
        if (!folder->sCategoryName.empty()) m_tree.SetItemCaption(node, folder->sCategoryName);
}

void CWndNaviTreePan::OnDeleteCategoryNotice(Text folderGuid, Text, Text vunGuid, Text user) {
    if (folderGuid.empty() || IsOtherUser(user) || !IsKnownVun(vunGuid)) return;
    HTREEITEM node = FindFolderNode(vunGuid, folderGuid);
    if (!node) return;
    // The node to select next is picked before the deletion, while the siblings can still be asked
    // for. With folders A, B and C, deleting the current B selects A, deleting the current A
    // selects B, and deleting a sole folder selects its parent.
    HTREEITEM chosen = nullptr;
    if (node == m_tree.GetCurrentItem()) {
        chosen = m_tree.GetPrevSiblingItem(node);
        if (!chosen) {
            HTREEITEM next = m_tree.GetNextSiblingItem(node);
            SItemData* n = m_tree.GetItemData(next);
            chosen = n && n->nType == eItemFolder ? next : m_tree.GetParentItem(node);
        }
    }
    // If a replacement was chosen, DeleteItem gets false and the selection is made by the lines
    // below; otherwise it gets true.
    m_tree.DeleteItem(node, !chosen);
    if (chosen) {
        m_tree.SelectItemQuiet(chosen);
        OnSelChanged(chosen);
    }
}

// ---- Literature ----------------------------------------------------------------------------------

void CWndNaviTreePan::OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, Text folderGuid, Text vunGuid) {
    // Literature for temporary reading has no place in this tree: it is handed to the frame as an
    // item and no node is touched. This test has to precede IsKnownVun, which could turn the
    // built-in GUID away.
    if (vunGuid == kTempReadGuid) {
        if (!liter || liter->sLiterGuid.empty()) return;
        auto item = std::make_shared<SItemData>();
        item->nType = eItemLiterature;
        item->sVunGuid = kTempReadGuid;
        item->sObjGuid = liter->sLiterGuid;
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        return;
    }
    // An import from the browser names no single entry, so both GUID fields carry the built-in
    // GUID and liter is not looked at; it may be null.
    if (vunGuid == kBrowserImportGuid) {
        auto item = std::make_shared<SItemData>();
        item->nType = eItemBrowserImport;
        item->sVunGuid = item->sObjGuid = kBrowserImportGuid;
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        return;
    }
    // Without a visible folder node there is no count to correct, so no request is made. The
    // request names only the unit and the folder, not the added entry.
    if (!IsKnownVun(vunGuid) || IsVunClosed(vunGuid) || !FindFolderNode(vunGuid, folderGuid)) return;
    auto* r = new SRefreshRequest;
    r->nRequest = eRefreshAddLiterature;
    r->vunGuid = NormGuid(vunGuid);
    r->folderGuid = NormGuid(folderGuid);
    Queue(r);
}

void CWndNaviTreePan::OnAddCategoryLiteraNotice(std::shared_ptr<SLiteratureInfo> liter, Text folderGuid,
                                                Text vunGuid) {
    // The built-in GUIDs are dropped here, because OnAddLiteratureNotice would answer them by
    // sending an item to the frame.
    if (!IsBuiltIn(vunGuid)) OnAddLiteratureNotice(std::move(liter), folderGuid, vunGuid);
}

void CWndNaviTreePan::OnDeleteLiteratureNotice(Text, Text vunGuid, Text user, Text folderGuid) {
    if (vunGuid == kTempReadGuid || IsOtherUser(user) || !IsKnownVun(vunGuid)) return;
    HTREEITEM node = FindFolderNode(vunGuid, folderGuid);
    if (SItemData* d = m_tree.GetItemData(node)) {
        // The count is lowered in place without asking the data layer. It stops at 0: 1 becomes 0,
        // and both 0 and an unset -1 also give 0.
        d->nCount = std::max(0, d->nCount - 1);
        m_tree.InvalidateItem(node);
    }
}

void CWndNaviTreePan::OnNotice10170(Text literGuid, Text vunGuid, Text user, Text folderGuid) {
    if (!IsBuiltIn(vunGuid)) OnDeleteLiteratureNotice(literGuid, vunGuid, user, folderGuid);
}

// ---- Notes and labels ----------------------------------------------------------------------------

void CWndNaviTreePan::OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts, Text vunGuid, Text user) {
    if (!note || !m_sb || IsOtherUser(user) || !IsKnownVun(vunGuid) || !FindItem(vunGuid, eItemNoteLabels, L""))
        return;
    RecordList<SLabelInfo> labels;
    // The labels come from the data layer, not from the texts in the notice. If they cannot be
    // read the handler ends here, and the note nodes are not refreshed either.
    if (m_sb->GetLabelInfoByNote(labels, NormGuid(vunGuid), User(), note->sNoteGuid, -1) != 0) return;
    std::vector<std::wstring> texts;
    for (const auto& l : labels)
        if (l) texts.push_back(l->sLabelText);
    // Nothing is dropped after an addition, but a label used for the first time gets its node.
    RecountLabels(vunGuid, User(), texts, false, true);
    RefreshNoteNodes(vunGuid, User());
}

void CWndNaviTreePan::OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) {
    if (note && !IsOtherUser(note->sUserId) && IsKnownVun(note->sVunGuid)) RefreshNoteNodes(note->sVunGuid, User());
}

void CWndNaviTreePan::OnDownloadNoteNotice(Text vunGuid, Text user) {
    if (!IsOtherUser(user) && IsKnownVun(vunGuid)) RefreshNoteNodes(vunGuid, User());
}

void CWndNaviTreePan::OnNotice10178(Text vunGuid) {
    if (!m_sb || !IsKnownVun(vunGuid) || IsVunClosed(vunGuid)) return;
    int count = 0;
    if (m_sb->GetNoteNumByImportance(count, NormGuid(vunGuid), User(), 1) != 0) return;
    HTREEITEM node = FindItem(vunGuid, eItemNoteImportant, L"");
    if (SItemData* d = m_tree.GetItemData(node)) {
        d->nCount = count;
        m_tree.InvalidateItem(node);
    }
}

void CWndNaviTreePan::OnDeleteNoteNotice(Text noteGuid, Text vunGuid, Text user, int) {
    if (!m_sb || IsOtherUser(user) || !IsKnownVun(vunGuid) || IsVunClosed(vunGuid)) return;
    RecordList<SLabelInfo> labels;
    // A failure here costs only the label counts; the note nodes and the note bin are refreshed
    // regardless. An empty note GUID skips the labels in the same way.
    if (!noteGuid.empty() && m_sb->GetAllLabelInfoByNote(labels, NormGuid(vunGuid), User(), noteGuid, -1) == 0) {
        std::vector<std::wstring> texts;
        for (const auto& l : labels)
            if (l) texts.push_back(l->sLabelText);
        RecountLabels(vunGuid, User(), texts, true, false);
    }
    RefreshNoteNodes(vunGuid, User());
    RefreshRecycleBin(User(), eItemRecycleNote);
}

void CWndNaviTreePan::OnAddLabelNotice(Text label, Text, Text vunGuid, Text user) {
    if (IsOtherUser(user) || !IsKnownVun(vunGuid) || !FindItem(vunGuid, eItemNoteLabels, L"")) return;
    // An empty label is passed over inside RecountLabels, so no check is needed here.
    RecountLabels(vunGuid, User(), {label}, false, true);
    RefreshNoteNodes(vunGuid, User());
}

void CWndNaviTreePan::OnLabelChangedNotice(Text label, Text, Text vunGuid, Text user) {
    if (label.empty() || IsOtherUser(user) || !IsKnownVun(vunGuid)) return;
    HTREEITEM group = FindItem(vunGuid, eItemNoteLabels, L"");
    if (!group) return;
    if (HTREEITEM node = FindItem(vunGuid, eItemNoteLabel, label)) {
        if (SItemData* d = m_tree.GetItemData(node)) d->nCount = 0;
        m_tree.SetItemCaption(node, label);
    } else {
        m_tree.InsertItem(label, group, eItemNoteLabel, NormGuid(vunGuid), 0, L"", TVI_LAST);
    }
    InvalidateRect(m_tree.GetHWND(), nullptr, FALSE);
}

void CWndNaviTreePan::OnDeleteLabelNotice(Text label, Text, Text vunGuid, Text user) {
    if (IsOtherUser(user) || !IsKnownVun(vunGuid) || IsVunClosed(vunGuid)) return;
    RecountLabels(vunGuid, User(), {label}, true, false);
    RefreshNoteNodes(vunGuid, User());
}

// Works without the data layer: the label is taken as gone, so its node is removed without
// counting its notes first. A thesis caption stays and shows 0.
void CWndNaviTreePan::OnDownloadDeleteLabelNotice(Text label, Text, Text vunGuid, Text user) {
    if (label.empty() || IsOtherUser(user) || !IsKnownVun(vunGuid) || IsVunClosed(vunGuid)) return;
    HTREEITEM node = FindItem(vunGuid, eItemNoteLabel, label);
    if (!node) return;
    if (IsThesisCaption(label)) {
        if (SItemData* d = m_tree.GetItemData(node)) d->nCount = 0;
    } else {
        m_tree.DeleteItem(node, true);
    }
    InvalidateRect(m_tree.GetHWND(), nullptr, FALSE);
}

// ---- Recycle bin and web sync --------------------------------------------------------------------

void CWndNaviTreePan::OnRestoreRecycleNoteNotice(Text noteGuid, Text vunGuid) {
    if (!m_sb || noteGuid.empty() || !IsKnownVun(vunGuid)) return;
    RecordList<SLabelInfo> labels;
    if (m_sb->GetLabelInfoByNote(labels, NormGuid(vunGuid), User(), noteGuid, -1) == 0) {
        std::vector<std::wstring> texts;
        for (const auto& l : labels)
            if (l) texts.push_back(l->sLabelText);
        // The label's node may have been dropped when its last note was deleted, so it is inserted
        // again where the labels group exists. Counts are read anew, not raised by one.
        RecountLabels(vunGuid, User(), texts, false, FindItem(vunGuid, eItemNoteLabels, L"") != nullptr);
    }
    RefreshRecycleBin(User(), eItemRecycleNote);
}

void CWndNaviTreePan::OnDeleteRecycleNoteNotice(Text noteGuid, Text vunGuid, Text user) {
    if (!noteGuid.empty() && !IsOtherUser(user) && IsKnownVun(vunGuid)) RefreshRecycleBin(User(), eItemRecycleNote);
}

void CWndNaviTreePan::OnNotice10193(Text, Text vunGuid, Text user) {
    if (!IsOtherUser(user) && IsKnownVun(vunGuid)) RefreshRecycleBin(User(), eItemRecycleLiterature);
}

void CWndNaviTreePan::OnRecycleItemNotice(Text, Text vunGuid, Text user, int) {
    if (!IsOtherUser(user) && IsKnownVun(vunGuid)) RefreshRecycleBin(User(), eItemRecycleLiterature);
}

void CWndNaviTreePan::OnRestoreRecycleItemNotice(Text itemId, Text vunGuid, Text user) {
    if (itemId.empty() || IsOtherUser(user) || !IsKnownVun(vunGuid)) return;
    auto* r = new SRefreshRequest;
    r->nRequest = eRefreshRestoreItems;
    r->user = User();
    r->vunGuid = NormGuid(vunGuid);
    // For this kind of request folderGuid carries the id of the restored item, not a folder.
    r->folderGuid = NormGuid(itemId);
    Queue(r);
}

void CWndNaviTreePan::OnReLoadTree(int flag, Text) {
    if (flag == 0) RefreshRecycleBin(User(), -1);
}

void CWndNaviTreePan::OnNotice10197(std::shared_ptr<SNoteInfo> note) {
    if (!note || note->sVunGuid.empty() || IsOtherUser(note->sUserId) || !IsKnownVun(note->sVunGuid)) return;
    auto* r = new SRefreshRequest;
    r->nRequest = eRefreshNoteConflict;
    r->vunGuid = NormGuid(note->sVunGuid);
    Queue(r);
}

void CWndNaviTreePan::OnSolveConflictNotice(Text, Text vunGuid) {
    if (!m_sb || !IsKnownVun(vunGuid)) return;
    int count = 0;
    if (m_sb->GetNoteConflictCount(count, NormGuid(vunGuid)) != 0) return;
    HTREEITEM node = FindItem(vunGuid, eItemNoteConflict, L"");
    SItemData* d = m_tree.GetItemData(node);
    if (!d) return;
    // Two conflicts left of three sets the count to 2; when none is left the node itself goes. If
    // the count could not be read, the method has already returned and the node stays.
    if (count > 0) d->nCount = count;
    else m_tree.DeleteItem(node, false);
    InvalidateRect(m_tree.GetHWND(), nullptr, FALSE);
}

// ---- Exit state ----------------------------------------------------------------------------------

SItemData CWndNaviTreePan::ReadExitState(const std::wstring& user) {
    SItemData record;
    record.nType = eItemVunRoot;
    // Decoding goes into a second record, so that a failed attempt which has filled some fields
    // leaves nothing behind. The caller then gets the plain record with the units root as its
    // kind.
    SItemData read;
    read.nType = eItemVunRoot;
    if (DecodeExitState(ReadStoredExitState(user), read)) record = read;
    return record;
}

void CWndNaviTreePan::OnOpenLastRead() {
    try {
        auto item = std::make_shared<SItemData>(ReadExitState(User()));
        item->sVunGuid = NormGuid(item->sVunGuid);
        // For a label node the saved sObjGuid is kept as it stands, because it is not a GUID and
        // NormGuid could change its letters.
        item->sObjGuid = item->nType == eItemNoteLabel ? item->sObjGuid : NormGuid(item->sObjGuid);
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    } catch (...) {
        // Reopening the last node is a convenience: the tree stays as it was filled, and the
        // user opens the node by hand.
        ::CxLog::WriteNoThrow(L"WndNaviTreePan.cpp", L"CWndNaviTreePan::OnOpenLastRead", __LINE__,
                                      CXLOG_LEVEL_MESSAGE, L"err");
        ::CxLog::WriteNoThrow(L"WndNaviTreePan.cpp", L"CWndNaviTreePan::OnOpenLastRead", __LINE__,
                                      CXLOG_LEVEL_MESSAGE, L"the node saved at exit is not reopened: %s",
                                      vemo::platform::CaughtExceptionText().c_str());
    }
}
