#pragma once
// Notices reflected back to the child window that sent them, for window classes whose
// message map asks for it (REFLECT_NOTIFICATIONS), and the child's default answer to a
// reflected notice it does not handle (DEFAULT_REFLECTION_HANDLER).
//
// A reflected notice is the parent's message number plus OCM__BASE (0x2000) with the same
// parameters, sent to the child: WM_COMMAND from a control (lParam), WM_NOTIFY (hwndFrom),
// WM_PARENTNOTIFY of a child's creation or destruction (lParam) or of a click (the child
// with the id in the high word), WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM and
// WM_DELETEITEM of a control (wParam not 0; the control from the structure, WM_MEASUREITEM by
// its id), WM_VKEYTOITEM, WM_CHARTOITEM, WM_HSCROLL, WM_VSCROLL and WM_CTLCOLOR* (lParam).
// The child's answer is the parent's answer. A message from no child is left unhandled.

#include "Platform/Controls/CommCtrl.h"

#define OCM__BASE (WM_USER + 0x1C00)
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#define OCM_CTLCOLORBTN (OCM__BASE + WM_CTLCOLORBTN)
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#define OCM_CTLCOLORDLG (OCM__BASE + WM_CTLCOLORDLG)
#define OCM_CTLCOLORLISTBOX (OCM__BASE + WM_CTLCOLORLISTBOX)
#define OCM_CTLCOLORMSGBOX (OCM__BASE + WM_CTLCOLORMSGBOX)
#define OCM_CTLCOLORSCROLLBAR (OCM__BASE + WM_CTLCOLORSCROLLBAR)
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#define OCM_DRAWITEM (OCM__BASE + WM_DRAWITEM)
#define OCM_MEASUREITEM (OCM__BASE + WM_MEASUREITEM)
#define OCM_DELETEITEM (OCM__BASE + WM_DELETEITEM)
#define OCM_VKEYTOITEM (OCM__BASE + WM_VKEYTOITEM)
#define OCM_CHARTOITEM (OCM__BASE + WM_CHARTOITEM)
#define OCM_COMPAREITEM (OCM__BASE + WM_COMPAREITEM)
#define OCM_HSCROLL (OCM__BASE + WM_HSCROLL)
#define OCM_VSCROLL (OCM__BASE + WM_VSCROLL)
#define OCM_PARENTNOTIFY (OCM__BASE + WM_PARENTNOTIFY)
#define OCM_NOTIFY (OCM__BASE + WM_NOTIFY)
#define OCM__LAST (OCM__BASE + 0x03FF)

namespace vemo::platform::controls {

// The child a notice of the parent comes from, or NULL when it is not a child's notice.
HWND ReflectionTarget(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
// Sends the notice back to its child (message + OCM__BASE) and answers the child's answer;
// *handled FALSE (answer 1) when the message is no child's notice.
LRESULT ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);

}  // namespace vemo::platform::controls

// In a message map: reflect the children's notices.
#define REFLECT_NOTIFICATIONS()                                                                       \
    {                                                                                                 \
        bHandled = TRUE;                                                                              \
        lResult = ::vemo::platform::controls::ReflectNotification(hWnd, uMsg, wParam, lParam, &bHandled); \
        if (bHandled) return TRUE;                                                                    \
    }

// In a child's message map: a reflected notice nothing else took gets the default processing
// of the original message.
#define DEFAULT_REFLECTION_HANDLER()                                                 \
    if (uMsg >= OCM__BASE && uMsg <= OCM__LAST) {                                    \
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);          \
        return TRUE;                                                                 \
    }
