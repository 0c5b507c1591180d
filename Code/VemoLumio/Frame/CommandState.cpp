#include "Code/VemoLumio/Frame/CommandState.h"

#include <initializer_list>

#include "Platform/Controls/Menus.h"

namespace frame_commands {

CCommandStateTable::CCommandStateTable() {
    for (size_t i = 0; i < kCommandIds.size(); ++i) m_entries[i].id = kCommandIds[i];
}

CCommandStateTable::SEntry* CCommandStateTable::Find(UINT id) {
    for (SEntry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

const CCommandStateTable::SEntry* CCommandStateTable::Find(UINT id) const {
    for (const SEntry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

bool CCommandStateTable::Has(UINT id) const { return Find(id) != nullptr; }

void CCommandStateTable::Enable(UINT id, bool on, bool force) {
    SEntry* e = Find(id);
    if (!e) return;
    if (e->enabled != on || force) e->changed = true;
    e->enabled = on;
}

void CCommandStateTable::SetCheck(UINT id, int check, bool force) {
    SEntry* e = Find(id);
    if (!e) return;
    if (e->check != check || force) e->changed = true;
    e->check = check;
}

bool CCommandStateTable::IsEnabled(UINT id) const {
    const SEntry* e = Find(id);
    return e && e->enabled;
}

int CCommandStateTable::Check(UINT id) const {
    const SEntry* e = Find(id);
    return e ? e->check : 0;
}

bool CCommandStateTable::Changed(UINT id) const {
    const SEntry* e = Find(id);
    return e && e->changed;
}

void CCommandStateTable::ClearChanged() {
    for (SEntry& e : m_entries) e.changed = false;
}

void CCommandStateTable::ApplyToMenu(HMENU menu) const {
    if (!menu) return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            ApplyToMenu(sub);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        const SEntry* e = Find(id);
        if (!e) continue;
        EnableMenuItem(menu, id, MF_BYCOMMAND | (e->enabled ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, id, MF_BYCOMMAND | (e->check ? MF_CHECKED : MF_UNCHECKED));
    }
}

namespace {

using Ids = std::initializer_list<UINT>;

void Table(CCommandStateTable& t, Ids ids, bool on) {
    for (UINT id : ids) t.Enable(id, on);
}

void Toolbar(SToolbarButtons& b, Ids ids, bool on) {
    for (UINT id : ids) b.EnableItem(id, on);
}

void Both(CCommandStateTable& t, SToolbarButtons& b, Ids ids, bool on) {
    Table(t, ids, on);
    Toolbar(b, ids, on);
}

}  // namespace

bool IsLocalUseAccount(const std::wstring& user) { return user == L"vemolumio" || user == L"locallumio"; }

void UpdateReadMenuState(CCommandStateTable& t, SToolbarButtons& b, bool r) {
    Both(t, b,
         {32848, 32845, 32836, 32912, 32838, 32833, 32834, 32835, 32829, 32830, 32831, 32832, 32818, 32819,
          32820, 32896, 32821, 32822, 32823, 32824, 32825, 32826, 32827, 32828, 32841, 32842, 32843, 32844,
          32906, 32911},
         r);
    Both(t, b, {32846}, false);
    t.Enable(32785, r);
}

SUIStateResult ApplyNodeKind(CCommandStateTable& t, SToolbarButtons& b, int kind, int special,
                             const std::wstring& user) {
    SUIStateResult result;
    // Always first.
    result.sideSearch = false;
    t.Enable(32774, false);
    t.Enable(32775, true);
    Table(t, {32790, 32777, 32776, 32779, 32780, 32781}, false);
    t.Enable(32895, true);
    Table(t, {32784, 32860, 32896, 32977}, false);
    b.reportButton = false;
    b.searchButton = false;

    UpdateReadMenuState(t, b, kind == 4);
    Both(t, b, {32796, 32797, 32870, 32946, 32947, 32948, 32949}, false);

    const bool local = IsLocalUseAccount(user);
    b.syncButton = !local;
    result.menu = local ? kMenuLocal : kMenuNormal;

    switch (kind) {
        case 1:
        case 3:
            Table(t, {32774, 32784, 32860, 32777, 32779, 32781, 32896}, true);
            Table(t, {32790, 32776, 32780}, kind == 3);
            b.reportButton = true;
            Toolbar(b, {32777, 32779}, true);
            Toolbar(b, {32924, 32923}, false);
            break;
        case 4: {
            result.sideSearch = true;
            const bool builtIn = special == 23 || special == 30;
            Table(t, {32774, 32784, 32977, 32896, 32860}, !builtIn);
            b.reportButton = !builtIn;
            b.searchButton = true;
            Both(t, b, {32841, 32842, 32843, 32844, 32906}, false);
            break;
        }
        case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
        case 13: case 14: case 15: case 16: case 17: case 18:
            Table(t, {32774, 32784, 32860}, true);
            b.reportButton = true;
            Both(t, b, {32891, 32943, 32944}, false);
            break;
        case 20:
            Both(t, b, {32892, 32893}, false);
            break;
        case 21:
            Both(t, b, {32995, 32996}, false);
            break;
        case 22:
            Both(t, b, {32793, 32794}, false);
            break;
        case 24:
            Both(t, b, {32796, 32797}, false);
            break;
        default:
            Table(t, {32790, 32777, 32776, 32779, 32780, 32781, 32860, 32924, 32923}, false);
            b.reportButton = false;
            Toolbar(b, {32777, 32779, 32924, 32923}, false);
            break;
    }

    for (UINT id : {32829, 32830, 32831, 32832, 32834, 32833, 32835, 32820, 32821, 32822, 32823, 32896, 32848,
                    32845, 32836, 32838})
        t.SetCheck(id, 0, true);
    return result;
}

void UpdateHistoryStates(CCommandStateTable& t, SToolbarButtons& b, int backCount, int forwardCount) {
    t.Enable(kCmdBack, backCount > 0);
    t.Enable(kCmdForward, forwardCount > 0);
    b.EnableItem(kCmdBack, backCount > 0);
    b.EnableItem(kCmdForward, forwardCount > 0);
}

}  // namespace frame_commands
