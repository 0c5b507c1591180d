#pragma once
// Inside the controls library: menu objects behind HMENU handles (not a public header).
//
// Menus live in one table under one lock; a handle names a table entry. Readers copy what
// they need under the lock (menus are small), so a menu may be changed from the owner's
// procedure while a popup of it is shown.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls/Menus.h"

namespace vemo::platform::controls::detail {

struct MenuItem {
    UINT type = MFT_STRING;  // MFT_ bits
    UINT state = 0;          // MFS_ bits
    UINT id = 0;
    HMENU submenu = nullptr;
    std::wstring text;
    HBITMAP bitmap = nullptr;  // hbmpItem, or the bitmap of an MFT_BITMAP item
    HBITMAP checked = nullptr, unchecked = nullptr;
    ULONG_PTR data = 0;
};

struct MenuData {
    bool popup = true;
    std::vector<MenuItem> items;
};

// A copy of the menu's items; false when the handle names no menu.
bool ReadMenu(HMENU menu, MenuData* out);

}  // namespace vemo::platform::controls::detail
