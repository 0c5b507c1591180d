// The text-encoding menu.

#include "Header/CiteForge/CodePageMenu.h"

#include "Platform/Text/CodePage.h"

namespace citeforge {
namespace {

constexpr size_t kTextBuffer = 500;  // characters read of a chosen item, terminator included

// Region r names list r + 1 of BuildLists, so the two must keep the same order and the
// constructor's loop must cover them all.
const wchar_t* const kRegions[] = {L"西欧", L"东欧", L"东亚", L"东南亚 & 西南亚", L"中东"};

// List 0 becomes the top level of the menu and lists 1 to 5 the regional submenus. The ANSI entry
// takes the number passed in, so the same code page can appear again further down: with 936 it is
// both "ANSI" and "简体中文 (GBK)". Searches take the first match, hence "ANSI".
std::vector<std::vector<SCodePageEntry>> BuildLists(uint32_t ansi) {
    return {
        {{ansi, L"ANSI"}, {1200, L"Unicode"}, {1201, L"Unicode big endian"}, {65001, L"Unicode (UTF-8)"}},
        {{28591, L"西欧 (ISO 8859-1)"},
         {28605, L"西欧 (ISO 8859-15)"},
         {1252, L"西欧 (Windows-1252)"},
         {28597, L"希腊语 (ISO 8859-7)"},
         {1253, L"希腊语 (Windows-1253)"},
         {28593, L"南欧 (ISO 8859-3)"}},
        {{28594, L"波罗的海语言 (ISO 8859-4)"},
         {28603, L"波罗的海语言 (ISO 8859-13)"},
         {1257, L"波罗的海语言 (Windows-1257)"},
         {28592, L"中欧 (ISO 8859-2)"},
         {1250, L"中欧 (Windows-1250)"},
         {28595, L"西里尔语 (ISO 8859-5)"},
         {1251, L"西里尔语 (Windows-1251)"}},
        {{20936, L"简体中文 (GB2312)"},
         {936, L"简体中文 (GBK)"},
         {54936, L"简体中文 (GB18030)"},
         {52936, L"简体中文 (HZ-GB2312)"},
         {50227, L"简体中文 (ISO-2022)"},
         {950, L"繁体中文 (Big5)"},
         {50229, L"繁体中文 (ISO-2022)"},
         {932, L"日语 (Shift-JIS)"},
         {50222, L"日语 (ISO-2022-JP)"},
         {949, L"朝鲜语 (Windows-949)"},
         {1361, L"朝鲜语 (Johab)"},
         {50225, L"朝鲜语 (ISO-2022)"}},
        {{874, L"泰语 (Windows-874)"},
         {28599, L"土耳其语 (ISO 8859-9)"},
         {1254, L"土耳其语 (Windows-1254)"},
         {1258, L"越南语 (Windows-1258)"}},
        {{28596, L"阿拉伯语 (ISO 8859-6)"},
         {1256, L"阿拉伯语 (Windows-1256)"},
         {28598, L"希伯来语 (ISO 8859-8)"},
         {28598, L"希伯来语 (Windows-28598)"}},
    };
}

// The command id is the code page itself, so no mapping between the two is needed. The kind stays
// at its default, which must be eString for the searches to see the item.
SCodePageMenuItem StringItem(const SCodePageEntry& e) {
    SCodePageMenuItem item;
    item.id = e.codePage;
    item.text = e.name;
    return item;
}

// The first string item with that command id, the menu's items before their submenus' in
// menu order.
const SCodePageMenuItem* FindByCommand(const std::vector<SCodePageMenuItem>& items, uint32_t id) {
    for (const auto& item : items) {
        if (item.kind == SCodePageMenuItem::eString && item.id == id) return &item;
        if (item.kind == SCodePageMenuItem::ePopup) {
            // The pointer leads into the menu's own vectors and is good only until they change.
            if (const auto* found = FindByCommand(item.items, id)) return found;
        }
    }
    return nullptr;
}

}  // namespace

CodePageMenu::CodePageMenu() : CodePageMenu(GetACP()) {}

// Builds four encodings at 0 to 3, the separator at 4 and "更多" at 5. Select relies on this layout.
CodePageMenu::CodePageMenu(uint32_t ansiCodePage) : m_ansi(ansiCodePage), m_lists(BuildLists(ansiCodePage)) {
    for (const auto& e : m_lists[0]) m_items.push_back(StringItem(e));
    SCodePageMenuItem separator;
    separator.kind = SCodePageMenuItem::eSeparator;
    separator.id = kSeparatorId;
    m_items.push_back(separator);
    SCodePageMenuItem more;
    more.kind = SCodePageMenuItem::ePopup;
    more.text = L"更多";
    for (size_t r = 0; r < 5; ++r) {
        SCodePageMenuItem region;
        region.kind = SCodePageMenuItem::ePopup;
        region.text = kRegions[r];
        for (const auto& e : m_lists[r + 1]) region.items.push_back(StringItem(e));
        more.items.push_back(std::move(region));
    }
    m_items.push_back(std::move(more));
}

// "更多" stays last: index 5 at first, 6 while a copied choice stands before it.
size_t CodePageMenu::MoreIndex() const { return m_items.size() - 1; }

// Marks the first match in the range and clears the others. If nothing matches, it returns false
// and leaves the marks alone, so the caller must clear them if needed.
bool CodePageMenu::CheckRadio(size_t first, size_t last, uint32_t id) {
    size_t at = last + 1;
    for (size_t i = first; i <= last && i < m_items.size(); ++i) {
        if (m_items[i].kind == SCodePageMenuItem::eString && m_items[i].id == id) {
            at = i;
            break;
        }
    }
    if (at > last) return false;
    for (size_t i = first; i <= last && i < m_items.size(); ++i) m_items[i].checked = i == at;
    return true;
}

// Choosing 950 puts a copy of its submenu entry at index 5, moves "更多" to 6 and marks the copy.
// Choosing 1200 next removes the copy and marks index 1.
void CodePageMenu::Select(uint32_t codePage) {
    if (codePage == m_current) return;
    m_current = codePage;
    // The copy of an earlier submenu choice sits between the separator and "更多".
    if (m_items[MoreIndex() - 1].kind != SCodePageMenuItem::eSeparator) m_items.erase(m_items.begin() + static_cast<long>(MoreIndex() - 1));
    const size_t mainLast = m_lists[0].size() - 1;
    if (CheckRadio(0, mainLast, codePage)) return;
    const SCodePageMenuItem* chosen = FindByCommand(m_items, codePage);
    if (!chosen) {
        // No entry has it: no mark may name another code page as the current one.
        for (auto& item : m_items) item.checked = false;
        return;
    }
    // The copy is complete before the insert, which may move the items and leave chosen dangling.
    SCodePageMenuItem copy;
    copy.id = chosen->id;
    copy.text = chosen->text.substr(0, kTextBuffer - 1);
    const size_t at = MoreIndex();
    m_items.insert(m_items.begin() + static_cast<long>(at), std::move(copy));
    // The range takes in the new copy, so any mark on the four main entries is cleared. The
    // original inside the submenu gets no mark.
    CheckRadio(0, at, codePage);
}

// Searches the lists and not the menu, so a copied choice has no effect. When nothing is found,
// both outputs keep their values.
bool CodePageMenu::Lookup(uint32_t codePage, uint32_t& found, std::wstring& name) const {
    for (const auto& list : m_lists) {
        for (const auto& e : list) {
            if (e.codePage == codePage) {
                found = e.codePage;
                name = e.name;
                return true;
            }
        }
    }
    return false;
}

}  // namespace citeforge
