#pragma once
// The main frame's command states: which commands are enabled or checked for the node kind the
// workspace shows, kept in two places.
//
// - CCommandStateTable: the frame's table of 63 menu commands (kCommandIds, in that order),
//   each enabled and unchecked at first. The popup menus of the menu bar take the states of
//   their items from it whenever they open (ApplyToMenu, for WM_INITMENUPOPUP). A state set
//   for an id outside the table is not kept. The force flag marks an entry changed even when
//   its state stays the same (Changed/ClearChanged).
// - SToolbarButtons: the toolbar's own button states: the buttons enabled or disabled by id,
//   its check marks, its fixed report (32860) and in-document search (32960) buttons and its
//   sync button (32894). The frame's toolbar draws from it.
//
// ApplyNodeKind runs the update for a node kind (33 and kinds without a case take the default)
// and a special-unit code (23 "TempRead", 30 "BroswerImport", else -1) for a user, and answers
// the menu resource the menu bar is to show: 207 for the local-use accounts ("vemolumio",
// "locallumio"), whose toolbar has no sync button, else 128. UpdateReadMenuState sets the
// reading commands to the reading flag. Plain data, no windows: the frame applies the result.

#include <array>
#include <map>
#include <string>

#include "Platform/Windows.h"

namespace frame_commands {

inline constexpr std::array<UINT, 63> kCommandIds = {
    32774, 32775, 32790, 32777, 32776, 32779, 32780, 32781, 32829, 32830, 32831, 32832, 32834,
    32833, 32835, 32911, 32824, 32820, 32821, 32822, 32823, 32849, 32818, 32819, 32825, 32826,
    32827, 32828, 32841, 32842, 32843, 32846, 32848, 32845, 32836, 32888, 32889, 32838, 32924,
    32923, 32796, 32797, 32891, 32892, 32893, 32793, 32794, 32895, 32784, 32860, 32785, 32870,
    32943, 32944, 32946, 32947, 32948, 32949, 32960, 32961, 32962, 32896, 32977};

enum : UINT {
    kCmdBack = 32888,
    kCmdForward = 32889,
    kCmdReport = 32860,
    kCmdDocumentSearch = 32960,
    kCmdSync = 32894,
    kMenuNormal = 128,
    kMenuLocal = 207,
};

class CCommandStateTable {
public:
    struct SEntry {
        UINT id = 0;
        bool enabled = true;
        int check = 0;  // 0 unchecked, 1 checked, 2 indeterminate
        bool changed = false;
    };

    CCommandStateTable();

    bool Has(UINT id) const;
    // Both ignore ids outside the table.
    void Enable(UINT id, bool on, bool force = false);
    void SetCheck(UINT id, int check, bool force = false);
    bool IsEnabled(UINT id) const;  // false outside the table
    int Check(UINT id) const;
    bool Changed(UINT id) const;
    void ClearChanged();
    // Gives the menu's items (by command id, submenus included) the table's states.
    void ApplyToMenu(HMENU menu) const;
    const std::array<SEntry, kCommandIds.size()>& Entries() const { return m_entries; }

private:
    SEntry* Find(UINT id);
    const SEntry* Find(UINT id) const;
    std::array<SEntry, kCommandIds.size()> m_entries;
};

struct SToolbarButtons {
    std::map<UINT, bool> enabled;  // the buttons enabled or disabled by id
    std::map<UINT, int> checked;
    bool reportButton = true;
    bool searchButton = true;
    bool syncButton = true;

    void EnableItem(UINT id, bool on) { enabled[id] = on; }
    void SetCheck(UINT id, int check) { checked[id] = check; }
    bool IsEnabled(UINT id) const {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
};

// What the update sets besides the table and the toolbar.
struct SUIStateResult {
    UINT menu = kMenuNormal;
    bool sideSearch = false;  // the side window's in-document search button
};

bool IsLocalUseAccount(const std::wstring& user);

void UpdateReadMenuState(CCommandStateTable& table, SToolbarButtons& toolbar, bool reading);
SUIStateResult ApplyNodeKind(CCommandStateTable& table, SToolbarButtons& toolbar, int kind, int specialUnit,
                             const std::wstring& user);
// Back and Forward by the history: enabled exactly when their list is not empty.
void UpdateHistoryStates(CCommandStateTable& table, SToolbarButtons& toolbar, int backCount, int forwardCount);

}  // namespace frame_commands
