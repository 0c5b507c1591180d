/*
 * Files check items by group id inside their container, and gives buttons their command and
 * default roles. A radio item that becomes checked, or an item whose group id changes, reaches its
 * container through the free functions, which do nothing under any other kind of parent. The
 * container updates its lists when a child is added, inserted, removed or regrouped. SetGroupID
 * stores the new id before it asks for the move, because the move reads that id back from the
 * item.
 */
#include "Code/PaneWorks/CheckItems.h"

#include <algorithm>


namespace Oru {

namespace {

CCtrlContainerEx* GroupedParent(CCtrlUnit* item) {
    auto parent = item ? item->GetParentCtrl() : nullptr;
    return dynamic_cast<CCtrlContainerEx*>(parent.get());
}

// The id -1 becomes key 4294967295, so items without a group share one list like the members of a
// numbered group.
unsigned Key(int groupId) { return static_cast<unsigned>(groupId); }

}  // namespace

void CheckOnlyInGroupOf(CCtrlUnit* item, int groupId) {
    if (CCtrlContainerEx* box = GroupedParent(item)) box->CheckOnlyInGroup(groupId, item);
}

void MoveItemToGroupOf(CCtrlUnit* item, int oldGroupId) {
    if (CCtrlContainerEx* box = GroupedParent(item)) box->MoveItemToGroup(item, oldGroupId);
}

// ---- the grouped container -------------------------------------------------------------------

void CCtrlContainerEx::File(const std::shared_ptr<CCtrlUnit>& child) {
    auto* item = dynamic_cast<ICtrlCheckItem*>(child.get());
    if (!item) return;
    std::unique_lock<std::recursive_mutex> g;
    if (m_wnd) g = std::unique_lock<std::recursive_mutex>(m_wnd->lock);
    m_groups[Key(item->GetGroupID())].push_back(child);
}

BOOL CCtrlContainerEx::AddCtrl(const std::shared_ptr<CCtrlUnit>& child) {
    if (!CCtrlContainer::AddCtrl(child)) return FALSE;
    File(child);
    return TRUE;
}

BOOL CCtrlContainerEx::InsertCtrl(const std::shared_ptr<CCtrlUnit>& child, int index) {
    if (!CCtrlContainer::InsertCtrl(child, index)) return FALSE;
    File(child);
    return TRUE;
}

void CCtrlContainerEx::OnChildRemoved(const std::shared_ptr<CCtrlUnit>& child) {
    // A removed member is no longer answered by GetGroupChecked.
    for (auto& [key, members] : m_groups) members.erase(std::remove(members.begin(), members.end(), child), members.end());
    CCtrlContainer::OnChildRemoved(child);
}

void CCtrlContainerEx::GetGroupChecked(std::shared_ptr<ICtrlUnit>& out, int groupId) {
    out.reset();
    auto it = m_groups.find(Key(groupId));
    if (it == m_groups.end()) return;
    // Members are tested in the order they were filed, and the states 2 and 3 count as checked
    // too.
    for (const auto& m : it->second)
        if (auto* item = dynamic_cast<ICtrlCheckItem*>(m.get()); item && item->GetCheck() != 0) {
            out = m;
            return;
        }
}

void CCtrlContainerEx::CheckOnlyInGroup(int groupId, CCtrlUnit* itemCtrl) {
    // The copy keeps the members alive and the iteration valid if the list changes meanwhile.
    // SetCheck(0) does not come back here, since only a change to 1 starts the radio step.
    std::vector<std::shared_ptr<CCtrlUnit>> members = m_groups[Key(groupId)];
    for (const auto& m : members) {
        if (m.get() == itemCtrl) continue;
        if (auto* item = dynamic_cast<ICtrlCheckItem*>(m.get())) item->SetCheck(0);
    }
    if (m_wnd && m_wnd->eventFunction && m_state != 4 && (m_eventMask & UIEVENT_CHECK_ITEM_CHANGE))
        m_wnd->eventFunction(UIEVENT_CHECK_ITEM_CHANGE, shared_from_this(), static_cast<UINT>(m_id), 0);
}

BOOL CCtrlContainerEx::MoveItemToGroup(CCtrlUnit* itemCtrl, int oldGroupId) {
    auto* item = dynamic_cast<ICtrlCheckItem*>(itemCtrl);
    // An item that is not a direct child is left alone; AddCtrl or InsertCtrl files it later by
    // the id it has then.
    if (!item || IndexOfChild(itemCtrl) < 0) return FALSE;
    if (item->GetGroupID() == oldGroupId) return FALSE;
    std::shared_ptr<CCtrlUnit> child = m_children[static_cast<size_t>(IndexOfChild(itemCtrl))];
    auto& old = m_groups[Key(oldGroupId)];
    old.erase(std::remove(old.begin(), old.end(), child), old.end());
    // Creating this entry leaves the reference to the old list valid, as std::map does not move
    // its nodes.
    auto& now = m_groups[Key(item->GetGroupID())];
    if (std::find(now.begin(), now.end(), child) == now.end()) now.push_back(child);
    return TRUE;
}

size_t CCtrlContainerEx::GroupSize(int groupId) const {
    auto it = m_groups.find(Key(groupId));
    return it == m_groups.end() ? 0 : it->second.size();
}

void CCtrlContainerEx::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlContainerEx>::Create();
    // The groups are not copied: the base adds each cloned child through the virtual AddCtrl,
    // which files it in the target.
    CCtrlContainer::Clone(target, window);
}

void CCtrlContainerEx::PoolReset() {
    // Swapped into a local so that the lists are already empty while the base resets; these
    // references go last.
    std::map<unsigned, std::vector<std::shared_ptr<CCtrlUnit>>> groups;
    groups.swap(m_groups);
    CCtrlContainer::PoolReset();
}

// ---- the button -----------------------------------------------------------------------------

void CCtrlButton::AttachWindow(const std::shared_ptr<CUIWndInfo>& window) {
    CCtrlUnit::AttachWindow(window);
    if (m_default && window) window->defaultCtrl = shared_from_this();
}

int CCtrlButton::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    if (msg == WM_LBUTTONUP && m_wnd && m_wnd->eventFunction && m_state != 4) {
        // A nonzero answer from the dispatcher ends the message, so the base does not see the
        // release.
        if (m_wnd->eventFunction(UIEVENT_COMMAND, shared_from_this(), static_cast<UINT>(m_id), 0)) return 1;
    }
    return CCtrlCheckItemImpl<CCtrlButton, CCtrlUnit>::ProcessUIMessage(msg, wParam, lParam, handled);
}

BOOL CCtrlButton::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    CCtrlCheckItemImpl<CCtrlButton, CCtrlUnit>::InitFromXml(doc, mgr, window);
    BOOL isDefault = m_default;
    if (ParseAttrBool(&isDefault, L"default", doc, mgr)) m_default = isDefault ? TRUE : FALSE;
    // The base has already tried the default set of the button's mode; set 0 is the fallback when
    // that gave none.
    if (!m_drawSet && mgr) m_drawSet = mgr->GetDefaultDrawSet(0);
    return TRUE;
}

void CCtrlButton::SetDefault(BOOL isDefault) {
    m_default = isDefault ? TRUE : FALSE;
    if (m_default && m_wnd) m_wnd->defaultCtrl = shared_from_this();
}

void CCtrlButton::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlButton>::Create();
    if (auto* b = dynamic_cast<CCtrlButton*>(target.get())) b->SetDefault(m_default);
    CCtrlCheckItemImpl<CCtrlButton, CCtrlUnit>::Clone(target, window);
}

int CCtrlButton::GetExtraState() {
    // An unchecked default button yields 0x200 | 0x800 = 0xA00.
    return CCtrlCheckItemImpl<CCtrlButton, CCtrlUnit>::GetExtraState() | (m_default ? 0x800 : 0);
}

void CCtrlButton::PoolReset() {
    m_default = FALSE;
    CCtrlCheckItemImpl<CCtrlButton, CCtrlUnit>::PoolReset();
}

}  // namespace Oru
