// Translation of keys to characters (TranslateMessage), accelerator tables and the dialog
// manager's keys: tab and group order of a dialog's controls and IsDialogMessageW.

#include <mutex>
#include <vector>

#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Internal.h"

using namespace vemo::platform::window::detail;

namespace {

// The window or one of its descendants.
bool IsDialogOrBelow(HWND ancestor, HWND h) { return h == ancestor || IsChild(ancestor, h); }

}  // namespace

// Turns key messages into characters, commands and focus moves. IsDialogMessageW takes the
// messages of a dialog and its descendants: it acts on Tab, Return and Escape unless the control
// wants them, and translates and dispatches the rest itself, so after TRUE the caller must not
// dispatch the message again. TranslateMessage posts the character of a key press, and
// TranslateAcceleratorW sends the command of the first matching table entry. The tab and group
// searches copy the child list under the shared lock and choose from the copy.
BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const uint32_t ch = vemo::platform::window::CharOfKey(static_cast<UINT>(lpMsg->wParam), shift, ctrl);
    if (!ch) return FALSE;
    // The character is posted, not sent, so the window can receive the key press itself first.
    PostMessageW(lpMsg->hwnd, lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, lpMsg->lParam);
    return TRUE;
}

namespace {

// An HACCEL is a pointer to this struct. The table keeps its own copy of the entries and lives
// until DestroyAcceleratorTable, after which the handle must not be used.
struct AccelTable {
    std::vector<ACCEL> entries;
};

}  // namespace

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* t = new AccelTable{std::vector<ACCEL>(paccel, paccel + cAccel)};
    return reinterpret_cast<HACCEL>(t);
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    delete reinterpret_cast<AccelTable*>(hAccel);
    return hAccel ? TRUE : FALSE;
}

int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    if (!hWnd || !hAccTable || !lpMsg) return 0;
    const UINT m = lpMsg->message;
    const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !chr) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : reinterpret_cast<AccelTable*>(hAccTable)->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!key || a.key != static_cast<WORD>(lpMsg->wParam)) continue;
            // The modifiers must match exactly: an entry for Ctrl+S without FSHIFT does not fire
            // on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!chr || a.key != static_cast<WORD>(lpMsg->wParam)) continue;
            // Shift and Ctrl are not compared for character entries, because they already shaped
            // the character.
            if (((a.fVirt & FALT) != 0) != alt) continue;
        }
        // The 1 in the high word marks the command as coming from an accelerator; a menu command
        // has 0 there.
        SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(hDlg);
    if (!w) return nullptr;
    // Only direct children are searched, and the first one wins when an identifier occurs twice.
    for (HWND c : w->children) {
        auto cw = FindLocked(c);
        if (cw && cw->id == nIDDlgItem) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)); }

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    std::vector<HWND> stops;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hDlg);
        if (!w) return nullptr;
        for (HWND c : w->children) {
            auto cw = FindLocked(c);
            if (cw && (cw->style & WS_TABSTOP) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
                stops.push_back(c);
        }
    }
    if (stops.empty()) return hCtl;
    auto it = std::find(stops.begin(), stops.end(), hCtl);
    // A control that is no tab stop, or a null one, starts the round at the first stop, or at the
    // last when going back.
    if (it == stops.end()) return bPrevious ? stops.back() : stops.front();
    if (bPrevious) return it == stops.begin() ? stops.back() : *(it - 1);
    return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    // Hidden and disabled children stay in this list because their WS_GROUP still bounds a group;
    // they are skipped only when the result is chosen.
    std::vector<std::pair<HWND, DWORD>> children;  // (window, style) in order
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(hDlg);
        if (!w) return nullptr;
        for (HWND c : w->children)
            if (auto cw = FindLocked(c)) children.emplace_back(c, cw->style);
    }
    if (children.empty()) return nullptr;
    size_t at = 0;
    if (hCtl) {
        while (at < children.size() && children[at].first != hCtl) ++at;
        if (at == children.size()) return nullptr;
    }
    // The group: back to its WS_GROUP control, on to the next one.
    size_t first = at, last = at;
    while (first > 0 && !(children[first].second & WS_GROUP)) --first;
    while (last + 1 < children.size() && !(children[last + 1].second & WS_GROUP)) ++last;
    const size_t n = last - first + 1;
    for (size_t step = 1; step < n; ++step) {
        // Positions wrap inside the group. With a group at 2 to 5 and n = 4, the step on from 5
        // gives (3 + 1) % 4 = 0, so 2, and the step back from 2 gives (0 + 4 - 1) % 4 = 3, so 5.
        // Adding n before subtracting keeps the unsigned value from wrapping below 0.
        const size_t i = first + (bPrevious ? (at - first + n - step) % n : (at - first + step) % n);
        const DWORD style = children[i].second;
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return children[i].first;
    }
    return hCtl ? hCtl : children[at].first;
}

BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    if (!hDlg || !lpMsg || !lpMsg->hwnd || !IsDialogOrBelow(hDlg, lpMsg->hwnd)) return FALSE;
    if (lpMsg->message == WM_KEYDOWN) {
        // The control that gets the key is asked first; its answer decides below whether the
        // dialog may use the key.
        const LRESULT code = SendMessageW(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
        const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
        switch (lpMsg->wParam) {
            case VK_TAB:
                // The break leads to the dispatch at the end, so the control receives the key as
                // ordinary input.
                if (wantsAll || (code & DLGC_WANTTAB)) break;
                if (HWND next = GetNextDlgTabItem(hDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
                return TRUE;
            case VK_RETURN: {
                if (wantsAll) break;
                // The focused push button, else the dialog's default button, else IDOK.
                int id = IDOK;
                if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                    id = GetDlgCtrlID(lpMsg->hwnd);
                } else {
                    const LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
                }
                // The command is sent even when no control has this identifier, with a null
                // window, so Return and Escape also work in dialogs without such buttons.
                SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, 0 /* BN_CLICKED */), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, id)));
                return TRUE;
            }
            case VK_ESCAPE:
                if (wantsAll) break;
                SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
                return TRUE;
            default:
                break;
        }
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}
