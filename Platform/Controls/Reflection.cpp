// Notices sent back to their child windows.
#include "Platform/Controls/Reflection.h"

namespace vemo::platform::controls {

// Finds the child window a parent's message is about and sends the message back to it under a
// shifted number. ReflectionTarget reads the child from where each message keeps it: lParam, a
// structure, or a control id looked up in the parent. ReflectNotification relies on that lookup
// and passes the child's result on.
HWND ReflectionTarget(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<HWND>(lParam);
        case WM_NOTIFY:
            return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
        case WM_PARENTNOTIFY:
            // For a click lParam packs the cursor position instead of a window handle, so the
            // child is looked up by its id.
            if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY) return reinterpret_cast<HWND>(lParam);
            return GetDlgItem(parent, HIWORD(wParam));
        case WM_DRAWITEM:
            // A wParam of 0 marks a menu's item, where hwndItem holds a menu handle and not a
            // window.
            return wParam && lParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        case WM_MEASUREITEM:
            // MEASUREITEMSTRUCT carries no window handle, only the control's id.
            return wParam && lParam ? GetDlgItem(parent, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID))
                                    : nullptr;
        case WM_COMPAREITEM:
            return wParam && lParam ? reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        case WM_DELETEITEM:
            return wParam && lParam ? reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        default:
            return nullptr;
    }
}

LRESULT ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    HWND child = ReflectionTarget(parent, message, wParam, lParam);
    if (!child || !IsWindow(child)) {
        *handled = FALSE;
        return 1;
    }
    *handled = TRUE;
    // WM_COMMAND, 0x0111, reaches the child as 0x2111. The message counts as handled whatever the
    // child answers, even 0.
    return SendMessageW(child, OCM__BASE + message, wParam, lParam);
}

}  // namespace vemo::platform::controls
