#pragma once
// The text-encoding menu of the import dialog: 35 code pages, the four main ones in the menu
// itself, the others in the region submenus of "更多", one of them marked as the current
// one. A code page chosen from a submenu gets a copy in the menu just before "更多", so the
// current choice is always visible; the copy goes when another code page is chosen.
//
// This is the menu's content and its marking: the items, their command ids (the code page
// numbers; 2048 for the separator) and the radio mark. Showing and tracking it is the owning
// dialog's part.

#include <cstdint>
#include <string>
#include <vector>

namespace citeforge {

struct SCodePageEntry {
    uint32_t codePage;
    std::wstring name;
};

struct SCodePageMenuItem {
    enum EKind { eString, eSeparator, ePopup };
    EKind kind = eString;
    uint32_t id = 0;  // command id: the code page of a string item, 2048 for the separator
    std::wstring text;
    bool checked = false;
    std::vector<SCodePageMenuItem> items;  // the submenu of a popup item
};

class CodePageMenu {
public:
    static constexpr uint32_t kSeparatorId = 2048;

    // `ansiCodePage` is the code page of the "ANSI" entry (this machine's by default).
    CodePageMenu();
    explicit CodePageMenu(uint32_t ansiCodePage);

    // Makes the code page the current one and marks it (nothing happens when it already is;
    // a code page of no entry leaves no mark).
    void Select(uint32_t codePage);
    // The first entry of that code page, searching the main list, then "西欧", "东欧", "东亚",
    // "东南亚 & 西南亚" and "中东"; false when no entry has it.
    bool Lookup(uint32_t codePage, uint32_t& found, std::wstring& name) const;

    uint32_t Current() const { return m_current; }
    uint32_t AnsiCodePage() const { return m_ansi; }
    // The menu: the main entries, the separator, "更多" with its five region submenus, and
    // after the separator the copy of a submenu choice.
    const std::vector<SCodePageMenuItem>& Items() const { return m_items; }
    // The six lists, main first.
    const std::vector<std::vector<SCodePageEntry>>& Lists() const { return m_lists; }

private:
    size_t MoreIndex() const;
    // Marks the item with that id among the main items first..last and clears the others
    // there; false when none of them has it.
    bool CheckRadio(size_t first, size_t last, uint32_t id);

    uint32_t m_current = 0;
    uint32_t m_ansi = 0;
    std::vector<std::vector<SCodePageEntry>> m_lists;
    std::vector<SCodePageMenuItem> m_items;
};

}  // namespace citeforge
