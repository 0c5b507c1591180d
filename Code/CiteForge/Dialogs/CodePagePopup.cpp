// The text-encoding popup menu.

#include "Code/CiteForge/Dialogs/CodePagePopup.h"

#include "Code/CiteForge/Compare/MenuPlacement.h"
#include "Platform/Controls/Menus.h"

namespace citeforge {

CCodePagePopup::CCodePagePopup() { Build(); }

CCodePagePopup::CCodePagePopup(uint32_t ansiCodePage) : m_model(ansiCodePage) { Build(); }

CCodePagePopup::~CCodePagePopup() {
    // The popup menu destroys its submenus with it.
    if (m_menu) DestroyMenu(m_menu);
}

// Copies the model's items into native menus once. Later changes are made by Select on both the
// model and the menu, so the two must start out in the same order.
void CCodePagePopup::Build() {
    m_menu = CreatePopupMenu();
    for (const auto& item : m_model.Items()) {
        switch (item.kind) {
            case SCodePageMenuItem::eString:
                AppendMenuW(m_menu, MF_STRING, item.id, item.text.c_str());
                break;
            case SCodePageMenuItem::eSeparator:
                AppendMenuW(m_menu, MF_SEPARATOR, item.id, nullptr);
                break;
            case SCodePageMenuItem::ePopup: {
                m_more = CreatePopupMenu();
                // The second bound keeps the index inside the five slots of `m_regions`.
                for (size_t r = 0; r < item.items.size() && r < 5; ++r) {
                    m_regions[r] = CreatePopupMenu();
                    for (const auto& entry : item.items[r].items)
                        AppendMenuW(m_regions[r], MF_STRING, entry.id, entry.text.c_str());
                    // With MF_POPUP the id argument carries the submenu handle, and the parent
                    // menu takes ownership of it.
                    AppendMenuW(m_more, MF_POPUP, reinterpret_cast<UINT_PTR>(m_regions[r]), item.items[r].text.c_str());
                }
                AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_more), item.text.c_str());
                break;
            }
        }
    }
}

bool CCodePagePopup::Lookup(uint32_t codePage, uint32_t& found, std::wstring& name) const {
    return m_model.Lookup(codePage, found, name);
}

uint32_t CCodePagePopup::Current() const { return m_model.Current(); }

// "更多" is the last item in either state: position 5 without a copied choice, 6 with one.
int CCodePagePopup::MorePosition() const { return GetMenuItemCount(m_menu) - 1; }

void CCodePagePopup::Select(uint32_t codePage) {
    // The model still holds the old code page here, so this test has to come before the model is
    // updated.
    if (codePage == m_model.Current()) return;
    m_model.Select(codePage);
    // The copy of an earlier choice sits just before "更多".
    const int before = MorePosition() - 1;
    // The item before "更多" is the separator or an earlier copy. Removing the copy first also keeps
    // the search by id below from finding it.
    if (GetMenuItemID(m_menu, before) != CodePageMenu::kSeparatorId) RemoveMenu(m_menu, before, MF_BYPOSITION);
    const int mainLast = static_cast<int>(m_model.Lists()[0].size()) - 1;
    for (int i = 0; i <= mainLast; ++i) {
        if (GetMenuItemID(m_menu, i) == codePage) {
            // The main entries start at position 0, so this range clears the old mark among them
            // while setting the new one.
            CheckMenuRadioItem(m_menu, 0, mainLast, i, MF_BYPOSITION);
            return;
        }
    }
    // A submenu entry: a copy goes before "更多" and takes the mark.
    wchar_t text[500] = {};
    // With FALSE the item is looked up by command id, submenus included, which yields the text and
    // id for the copy. A code page of no entry fails here, and the main entries lose their mark.
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | MIIM_ID;
    info.dwTypeData = text;
    info.cch = 500;
    if (!GetMenuItemInfoW(m_menu, codePage, FALSE, &info)) {
        for (int i = 0; i <= mainLast; ++i) CheckMenuItem(m_menu, i, MF_BYPOSITION | MF_UNCHECKED);
        return;
    }
    // Taken after the removal above: with six items this is 5, so the copy lands at 5 and "更多"
    // moves to 6.
    const int at = MorePosition();
    InsertMenuW(m_menu, at, MF_BYPOSITION | MF_STRING, info.wID, text);
    // The range runs from the first main entry to the copy, so a mark on a main entry is cleared
    // as well.
    CheckMenuRadioItem(m_menu, 0, at, at, MF_BYPOSITION);
}

void CCodePagePopup::Track(HWND owner, int x, int y) const {
    TrackPopupMenu(m_menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, ClampMenuX(x, y), y, 0, owner, nullptr);
}

}  // namespace citeforge
