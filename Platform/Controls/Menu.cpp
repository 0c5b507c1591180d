// Menu objects: creation, items by command or position, states, item information, templates
// of module resources, a window's menu.
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "Platform/Controls/MenuInternal.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"

namespace vemo::platform::controls::detail {
namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<HMENU, MenuData> menus;
    ULONG_PTR next = 0x10000;
};

Table& T() {
    static auto* t = new Table();
    return *t;
}

HMENU NewMenu(bool popup) {
    Table& t = T();
    std::lock_guard<std::mutex> g(t.lock);
    HMENU h = reinterpret_cast<HMENU>(t.next);
    t.next += 4;
    t.menus[h].popup = popup;
    return h;
}

MenuData* FindLocked(HMENU h) {
    auto it = T().menus.find(h);
    return it == T().menus.end() ? nullptr : &it->second;
}

// The item named by position or by command (searched in submenus too, depth first): its menu
// and index. Under the lock.
bool Locate(HMENU h, UINT which, UINT flags, HMENU* menu, size_t* index) {
    MenuData* m = FindLocked(h);
    if (!m) return false;
    if (flags & MF_BYPOSITION) {
        if (which >= m->items.size()) return false;
        *menu = h;
        *index = which;
        return true;
    }
    std::vector<HMENU> stack{h};
    size_t guard = 0;
    while (!stack.empty() && guard++ < 100000) {
        HMENU at = stack.back();
        stack.pop_back();
        MenuData* d = FindLocked(at);
        if (!d) continue;
        for (size_t i = 0; i < d->items.size(); ++i) {
            const MenuItem& it = d->items[i];
            if (!it.submenu && it.id == which && !(it.type & MFT_SEPARATOR)) {
                *menu = at;
                *index = i;
                return true;
            }
        }
        for (size_t i = d->items.size(); i-- > 0;)
            if (d->items[i].submenu) stack.push_back(d->items[i].submenu);
    }
    return false;
}

// Runs fn on the item under the lock; false (ERROR_MENU_ITEM_NOT_FOUND or
// ERROR_INVALID_MENU_HANDLE) when there is none.
bool WithItem(HMENU h, UINT which, UINT flags, const std::function<void(MenuData&, size_t)>& fn) {
    std::lock_guard<std::mutex> g(T().lock);
    if (!FindLocked(h)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    HMENU menu = nullptr;
    size_t index = 0;
    if (!Locate(h, which, flags, &menu, &index)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    fn(*FindLocked(menu), index);
    return true;
}

// An item from the flags of AppendMenuW / InsertMenuW / ModifyMenuW.
MenuItem ItemOf(UINT flags, UINT_PTR id, LPCWSTR content) {
    MenuItem it;
    it.type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR | MFT_RIGHTJUSTIFY);
    it.state = flags & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    if (flags & MF_POPUP) it.submenu = reinterpret_cast<HMENU>(id);
    else it.id = static_cast<UINT>(id);
    if (flags & MF_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(content));
    else if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(content);
    else if (!(flags & MF_SEPARATOR) && content) it.text = content;
    return it;
}

bool InsertAt(HMENU h, UINT position, UINT flags, MenuItem item) {
    std::lock_guard<std::mutex> g(T().lock);
    MenuData* m = FindLocked(h);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    if (item.submenu && !FindLocked(item.submenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    HMENU target = h;
    size_t index = m->items.size();
    if (position != static_cast<UINT>(-1)) {
        HMENU found = nullptr;
        size_t at = 0;
        if (Locate(h, position, flags, &found, &at)) {
            target = found;
            index = at;
        } else if (!(flags & MF_BYPOSITION)) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
    }
    MenuData* t = FindLocked(target);
    t->items.insert(t->items.begin() + static_cast<ptrdiff_t>(index), std::move(item));
    return true;
}

void DestroyLocked(HMENU h) {
    std::vector<HMENU> stack{h};
    while (!stack.empty()) {
        HMENU at = stack.back();
        stack.pop_back();
        auto it = T().menus.find(at);
        if (it == T().menus.end()) continue;
        for (const MenuItem& item : it->second.items)
            if (item.submenu) stack.push_back(item.submenu);
        T().menus.erase(it);
    }
}

// Template parsing: standard (version 0) and extended (version 1) menu templates.
struct Reader {
    const unsigned char* p;
    size_t size, at = 0;
    bool ok = true;
    WORD Word() {
        if (at + 2 > size) {
            ok = false;
            return 0;
        }
        const WORD w = static_cast<WORD>(p[at] | (p[at + 1] << 8));
        at += 2;
        return w;
    }
    DWORD Dword() {
        const DWORD lo = Word();
        return lo | (static_cast<DWORD>(Word()) << 16);
    }
    std::wstring String() {
        std::wstring s;
        while (ok) {
            const WORD c = Word();
            if (!ok || c == 0) break;
            s.push_back(static_cast<wchar_t>(c));
        }
        return s;
    }
};

bool ParseStandard(Reader& r, HMENU into, int depth) {
    if (depth > 64) return false;
    while (r.ok) {
        const WORD flags = r.Word();
        MenuItem item;
        if (flags & MF_POPUP) {
            item.text = r.String();
            item.submenu = CreatePopupMenu();
            item.type = flags & (MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RIGHTJUSTIFY);
            item.state = flags & (MFS_GRAYED | MFS_CHECKED);
            if (!r.ok || !ParseStandard(r, item.submenu, depth + 1)) {
                DestroyMenu(item.submenu);
                return false;
            }
        } else {
            item.id = r.Word();
            item.text = r.String();
            item.type = flags & (MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RIGHTJUSTIFY | MFT_OWNERDRAW);
            item.state = flags & (MFS_GRAYED | MFS_CHECKED);
            if ((flags & ~MF_END) == 0 && item.id == 0 && item.text.empty()) item.type |= MFT_SEPARATOR;
        }
        if (!r.ok) return false;
        InsertAt(into, static_cast<UINT>(-1), MF_BYPOSITION, std::move(item));
        if (flags & MF_END) return true;
    }
    return false;
}

bool ParseExtended(Reader& r, HMENU into, int depth) {
    if (depth > 64) return false;
    while (r.ok) {
        MenuItem item;
        item.type = r.Dword();
        item.state = r.Dword();
        item.id = r.Dword();
        const WORD resInfo = r.Word();
        item.text = r.String();
        if (r.at % 4) r.at += 4 - r.at % 4;  // DWORD alignment
        if (!r.ok) return false;
        if (resInfo & 0x01) {
            r.Dword();  // help id
            item.submenu = CreatePopupMenu();
            if (!ParseExtended(r, item.submenu, depth + 1)) {
                DestroyMenu(item.submenu);
                return false;
            }
            item.id = 0;
        }
        InsertAt(into, static_cast<UINT>(-1), MF_BYPOSITION, std::move(item));
        if (resInfo & MF_END) return true;
    }
    return false;
}

HMENU FromTemplate(const void* bytes, size_t size) {
    if (!bytes || size < 4) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    Reader r{static_cast<const unsigned char*>(bytes), size};
    const WORD version = r.Word();
    const WORD offset = r.Word();
    HMENU menu = CreateMenu();
    bool ok = false;
    if (version == 0) {
        r.at += offset;
        ok = r.at < size && ParseStandard(r, menu, 0);
    } else if (version == 1) {
        r.at = 4 + offset;
        ok = r.at < size && ParseExtended(r, menu, 0);
    }
    if (!ok) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

constexpr wchar_t kWindowMenuProp[] = L"VemoWindowMenu";

}  // namespace

bool ReadMenu(HMENU menu, MenuData* out) {
    std::lock_guard<std::mutex> g(T().lock);
    MenuData* m = FindLocked(menu);
    if (!m) return false;
    *out = *m;
    return true;
}

}  // namespace vemo::platform::controls::detail

using namespace vemo::platform::controls::detail;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU hMenu) {
    std::lock_guard<std::mutex> g(T().lock);
    if (!FindLocked(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    DestroyLocked(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    std::lock_guard<std::mutex> g(T().lock);
    return FindLocked(hMenu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    return InsertAt(hMenu, static_cast<UINT>(-1), MF_BYPOSITION, ItemOf(uFlags, uIDNewItem, lpNewItem)) ? TRUE : FALSE;
}

BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    return InsertAt(hMenu, uPosition, uFlags & MF_BYPOSITION, ItemOf(uFlags, uIDNewItem, lpNewItem)) ? TRUE : FALSE;
}

namespace {

void ApplyInfo(MenuItem& it, const MENUITEMINFOW& mi) {
    if (mi.fMask & MIIM_TYPE) {
        it.type = mi.fType;
        if (mi.fType & MFT_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(mi.dwTypeData);
        else if (!(mi.fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) it.text = mi.dwTypeData ? mi.dwTypeData : L"";
    }
    if (mi.fMask & MIIM_FTYPE) it.type = mi.fType;
    if (mi.fMask & MIIM_STRING) it.text = mi.dwTypeData ? mi.dwTypeData : L"";
    if (mi.fMask & MIIM_STATE) it.state = mi.fState;
    if (mi.fMask & MIIM_ID) it.id = mi.wID;
    if (mi.fMask & MIIM_SUBMENU) it.submenu = mi.hSubMenu;
    if (mi.fMask & MIIM_CHECKMARKS) {
        it.checked = mi.hbmpChecked;
        it.unchecked = mi.hbmpUnchecked;
    }
    if (mi.fMask & MIIM_DATA) it.data = mi.dwItemData;
    if (mi.fMask & MIIM_BITMAP) it.bitmap = mi.hbmpItem;
}

}  // namespace

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
    if (!lpmi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem it;
    ApplyInfo(it, *lpmi);
    return InsertAt(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, std::move(it)) ? TRUE : FALSE;
}

BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    MenuItem next = ItemOf(uFlags, uIDNewItem, lpNewItem);
    return WithItem(hMnu, uPosition, uFlags & MF_BYPOSITION, [&](MenuData& m, size_t i) {
               next.data = (uFlags & MF_OWNERDRAW) ? next.data : m.items[i].data;
               m.items[i] = next;
           })
               ? TRUE
               : FALSE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return WithItem(hMenu, uPosition, uFlags & MF_BYPOSITION,
                    [](MenuData& m, size_t i) { m.items.erase(m.items.begin() + static_cast<ptrdiff_t>(i)); })
               ? TRUE
               : FALSE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    return WithItem(hMenu, uPosition, uFlags & MF_BYPOSITION,
                    [](MenuData& m, size_t i) {
                        HMENU sub = m.items[i].submenu;
                        m.items.erase(m.items.begin() + static_cast<ptrdiff_t>(i));
                        if (sub) DestroyLocked(sub);
                    })
               ? TRUE
               : FALSE;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    DWORD old = static_cast<DWORD>(-1);
    WithItem(hMenu, uIDCheckItem, uCheck & MF_BYPOSITION, [&](MenuData& m, size_t i) {
        old = m.items[i].state & MFS_CHECKED;
        m.items[i].state = (m.items[i].state & ~MFS_CHECKED) | (uCheck & MF_CHECKED);
    });
    return old;
}

BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags) {
    std::lock_guard<std::mutex> g(T().lock);
    HMENU menu = nullptr;
    size_t a = 0, b = 0, c = 0;
    if (!Locate(hmenu, first, flags, &menu, &a)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    HMENU lastMenu = nullptr, checkMenu = nullptr;
    if (!Locate(hmenu, last, flags, &lastMenu, &b) || lastMenu != menu || !Locate(hmenu, check, flags, &checkMenu, &c) ||
        checkMenu != menu || a > b || c < a || c > b) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    MenuData* m = FindLocked(menu);
    for (size_t i = a; i <= b; ++i) {
        MenuItem& it = m->items[i];
        if (i == c) {
            it.state |= MFS_CHECKED;
            it.type |= MFT_RADIOCHECK;
        } else {
            it.state &= ~MFS_CHECKED;
        }
    }
    return TRUE;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    BOOL old = static_cast<BOOL>(-1);
    WithItem(hMenu, uIDEnableItem, uEnable & MF_BYPOSITION, [&](MenuData& m, size_t i) {
        old = static_cast<BOOL>(m.items[i].state & MFS_GRAYED);
        m.items[i].state = (m.items[i].state & ~MFS_GRAYED) | (uEnable & (MF_GRAYED | MF_DISABLED));
    });
    return old;
}

int GetMenuItemCount(HMENU hMenu) {
    std::lock_guard<std::mutex> g(T().lock);
    MenuData* m = FindLocked(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    UINT id = static_cast<UINT>(-1);
    if (nPos < 0) return id;
    WithItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, [&](MenuData& m, size_t i) {
        if (!m.items[i].submenu) id = m.items[i].id;
    });
    return id;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    std::wstring text;
    if (!WithItem(hMenu, uIDItem, flags & MF_BYPOSITION, [&](MenuData& m, size_t i) { text = m.items[i].text; })) return 0;
    if (!lpString || cchMax <= 0) return static_cast<int>(text.size());
    const size_t n = std::min(text.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(lpString, text.data(), n * sizeof(wchar_t));
    lpString[n] = 0;
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    HMENU sub = nullptr;
    if (nPos < 0) return nullptr;
    WithItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, [&](MenuData& m, size_t i) { sub = m.items[i].submenu; });
    return sub;
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW mi) {
    if (!mi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithItem(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, [&](MenuData& m, size_t i) {
               const MenuItem& it = m.items[i];
               if (mi->fMask & (MIIM_TYPE | MIIM_FTYPE)) mi->fType = it.type;
               if (mi->fMask & MIIM_STATE) mi->fState = it.state;
               if (mi->fMask & MIIM_ID) mi->wID = it.id;
               if (mi->fMask & MIIM_SUBMENU) mi->hSubMenu = it.submenu;
               if (mi->fMask & MIIM_CHECKMARKS) {
                   mi->hbmpChecked = it.checked;
                   mi->hbmpUnchecked = it.unchecked;
               }
               if (mi->fMask & MIIM_DATA) mi->dwItemData = it.data;
               if (mi->fMask & MIIM_BITMAP) mi->hbmpItem = it.bitmap;
               if (mi->fMask & (MIIM_STRING | MIIM_TYPE)) {
                   if ((mi->fMask & MIIM_TYPE) && (it.type & MFT_BITMAP)) {
                       mi->dwTypeData = reinterpret_cast<LPWSTR>(it.bitmap);
                   } else if (mi->dwTypeData && mi->cch > 0) {
                       const size_t n = std::min(it.text.size(), static_cast<size_t>(mi->cch - 1));
                       std::memcpy(mi->dwTypeData, it.text.data(), n * sizeof(wchar_t));
                       mi->dwTypeData[n] = 0;
                       mi->cch = static_cast<UINT>(n);
                   } else {
                       mi->cch = static_cast<UINT>(it.text.size());
                   }
               }
           })
               ? TRUE
               : FALSE;
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW mi) {
    if (!mi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithItem(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, [&](MenuData& m, size_t i) { ApplyInfo(m.items[i], *mi); })
               ? TRUE
               : FALSE;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    UINT state = static_cast<UINT>(-1);
    WithItem(hMenu, uId, uFlags & MF_BYPOSITION, [&](MenuData& m, size_t i) {
        const MenuItem& it = m.items[i];
        state = (it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW | MFT_MENUBREAK | MFT_MENUBARBREAK)) | it.state;
        if (it.submenu) {
            const MenuData* sub = FindLocked(it.submenu);
            state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
        }
    });
    return state;
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    std::lock_guard<std::mutex> g(T().lock);
    MenuData* m = FindLocked(hMenu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    bool found = uItem == static_cast<UINT>(-1);
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        const bool match = fByPos ? i == uItem : (!it.submenu && it.id == uItem);
        if (match && uItem != static_cast<UINT>(-1)) {
            it.state |= MFS_DEFAULT;
            found = true;
        } else {
            it.state &= ~MFS_DEFAULT;
        }
    }
    if (!found) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return found ? TRUE : FALSE;
}

UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT) {
    std::lock_guard<std::mutex> g(T().lock);
    MenuData* m = FindLocked(hMenu);
    if (!m) return static_cast<UINT>(-1);
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].state & MFS_DEFAULT) return fByPos ? static_cast<UINT>(i) : m->items[i].id;
    return static_cast<UINT>(-1);
}

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    HRSRC r = FindResourceW(hInstance, lpMenuName, RT_MENU);
    if (!r) return nullptr;
    const void* bytes = LockResource(LoadResource(hInstance, r));
    return FromTemplate(bytes, SizeofResource(hInstance, r));
}

HMENU LoadMenuIndirectW(const void* lpMenuTemplate) {
    // No size is given: the template is trusted to end (as the caller's own bytes do).
    return FromTemplate(lpMenuTemplate, 0x7FFFFFFF);
}

HMENU GetMenu(HWND hWnd) { return static_cast<HMENU>(GetPropW(hWnd, kWindowMenuProp)); }

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (hMenu && !IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (hMenu) SetPropW(hWnd, kWindowMenuProp, hMenu);
    else RemovePropW(hWnd, kWindowMenuProp);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) { return IsWindow(hWnd); }
