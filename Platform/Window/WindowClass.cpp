// Window classes and names compared without case; system cursors and icons.

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

// Folds one character without consulting the locale. Capitals of ASCII, Latin-1, Greek and basic
// Cyrillic sit 32 below their small letters, while U+0400 to U+040F sit 80 below: U+0416 becomes
// U+0436, U+0401 becomes U+0451. A character outside these ranges comes back unchanged, so two
// spellings that differ there stay different names.
wchar_t FoldChar(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return c + 32;
    // 0xD7 is the multiplication sign in the middle of the Latin-1 capitals; without the exception
    // it would fold to 0xF7, the division sign.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) return c + 32;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

std::wstring Fold(std::wstring_view s) {
    std::wstring r(s);
    for (wchar_t& c : r) c = FoldChar(c);
    return r;
}

// Comparing lengths first is sound because FoldChar maps one character to one character. Nothing
// expands, so "STRASSE" does not match a name spelled with a sharp s.
bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    }
    return true;
}

// The caller must hold S().lock, shared or exclusive, because the class list is walked here
// without locking. The returned shared_ptr keeps the class object alive even if it is then taken
// off the list.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE inst) {
    if (!name) return nullptr;
    auto& cs = S().classes;
    if (IS_INTRESOURCE(name)) {
        // A class may be named by its atom, carried in the low word of the pointer. It must be
        // handled before the name is read as text, and the instance plays no part in this match.
        ATOM atom = LOWORD(reinterpret_cast<ULONG_PTR>(name));
        for (auto& c : cs) {
            if (c->atom == atom) return c;
        }
        return nullptr;
    }
    std::shared_ptr<WindowClass> any;
    for (auto& c : cs) {
        if (!EqualNoCase(c->name, name)) continue;
        if (c->instance == inst) return c;
        // Remembers the earliest registered class of that name as the fallback. If instances A and
        // B both registered "Edit1", a lookup for B gives B's class, and one for an unrelated
        // instance C gives A's.
        if (!any) any = c;
    }
    return any;
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// ---- Classes ----------------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // The order of the tests matters: the name's first character may be read only after the null
    // and IS_INTRESOURCE tests have shown that the value is a string address.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held exclusively from the duplicate check to push_back, so two threads cannot both find the
    // name free and register it twice.
    std::unique_lock<std::shared_mutex> g(S().lock);
    for (auto& c : S().classes) {
        // Name and instance must both match here. FindClassLocked would not do, since its fallback
        // by name alone would refuse a name that only another instance has taken.
        if (EqualNoCase(c->name, wc->lpszClassName) && c->instance == wc->hInstance) {
            SetError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // A counter of 0 means that no atoms are left. 0 cannot be handed out, as callers read it as
    // failure, and UnregisterClassW gives no atom back for reuse.
    if (S().nextAtom == 0) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    // An integer resource id is not a string address and must not be copied as text.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    c->atom = S().nextAtom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSm = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    S().classes.push_back(c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Zeroed first, so the small icon, which WNDCLASSW does not have, is null.
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
    std::unique_lock<std::shared_mutex> g(S().lock);
    auto c = FindClassLocked(lpClassName, hInstance);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays registered while its count of windows is above zero.
    if (c->windows > 0) {
        SetError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& cs = S().classes;
    // Compares shared_ptrs, so exactly the object found above goes, not others of the same name.
    // The remaining classes keep their order, on which the fallback in FindClassLocked depends.
    cs.erase(std::remove(cs.begin(), cs.end(), c), cs.end());
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
    if (!lpwcx) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto c = FindClassLocked(lpszClass, hInstance);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The size is written, not checked, so a caller need not fill it in beforehand.
    lpwcx->cbSize = sizeof(WNDCLASSEXW);
    lpwcx->style = c->style;
    lpwcx->lpfnWndProc = c->proc;
    lpwcx->cbClsExtra = c->clsExtra;
    lpwcx->cbWndExtra = c->wndExtra;
    lpwcx->hInstance = c->instance;
    lpwcx->hIcon = c->icon;
    lpwcx->hCursor = c->cursor;
    lpwcx->hbrBackground = c->background;
    // Points into the class object rather than to a copy, so it must not be used after the class
    // is unregistered.
    lpwcx->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    // Hands back the caller's own pointer: the spelling, or atom, that was asked for, not the
    // registered spelling.
    lpwcx->lpszClassName = lpszClass;
    lpwcx->hIconSm = c->iconSm;
    // The success value is the atom itself, and CWndClassInfo::Register relies on that.
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) {
    WNDCLASSEXW ex{};
    BOOL r = GetClassInfoExW(hInstance, lpClassName, &ex);
    // A null lpWndClass still gets the answer whether the class exists, with nothing filled in.
    if (r && lpWndClass) {
        lpWndClass->style = ex.style;
        lpWndClass->lpfnWndProc = ex.lpfnWndProc;
        lpWndClass->cbClsExtra = ex.cbClsExtra;
        lpWndClass->cbWndExtra = ex.cbWndExtra;
        lpWndClass->hInstance = ex.hInstance;
        lpWndClass->hIcon = ex.hIcon;
        lpWndClass->hCursor = ex.hCursor;
        lpWndClass->hbrBackground = ex.hbrBackground;
        lpWndClass->lpszMenuName = ex.lpszMenuName;
        lpWndClass->lpszClassName = ex.lpszClassName;
    }
    return r;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    if (!lpClassName || nMaxCount <= 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring name;
    if (auto w = FindWindowObject(hWnd)) {
        name = w->cls->name;
    } else {
        // No window object was found for the handle, so the class name is taken from the published
        // record instead.
        PublishedWindow p;
        if (!ReadPublished(hWnd, &p)) {
            // Leaves an empty string, so a caller that ignores the result does not read stale
            // text.
            lpClassName[0] = 0;
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        name = p.cls;
    }
    int n;
    CopyText(name, lpClassName, nMaxCount, &n);
    return n;
}

// LoadCursorW and LoadIconW are the drawing layer's (Gdi/Icons.cpp).
