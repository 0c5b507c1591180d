#pragma once
// Notification-area icons.
//
// An icon is known by (window, id). While it lives it is published as a file under
// VEMO_ROOT/shell/tray named after the window handle and the id (owner pid, the process's
// start time, the callback message, flags, tip), so any process of the root sees it and may
// delete it (NIM_DELETE with the same window and id, the window being another process's);
// an icon whose owner process ended counts as gone and its file is removed by the next
// reader. NIM_MODIFY of an icon that another process deleted fails. Every add, change and
// delete is traced to VEMO_UI_TRACE ("tray", operation, #HWND, id, tip). On a display the
// owner's icons are shown in the display's system tray when one runs (under a bare X server
// there is none, so they are recorded only), and clicks on them arrive as the callback
// message; headless a test clicks one with ClickTrayIcon, which posts that message as the
// tray would.

#include <string>
#include <vector>

#include "Platform/Window/Window.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020
#define NIF_SHOWTIP 0x00000080

#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003

#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

#define NIN_SELECT (WM_USER + 0)
#define NIN_KEYSELECT (NIN_SELECT | 0x1)
#define NIN_BALLOONSHOW (WM_USER + 2)
#define NIN_BALLOONHIDE (WM_USER + 3)
#define NIN_BALLOONTIMEOUT (WM_USER + 4)
#define NIN_BALLOONUSERCLICK (WM_USER + 5)

typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

// TRUE on success. NIM_ADD of an icon that exists, NIM_MODIFY/NIM_DELETE/NIM_SETVERSION of
// one that does not, fail. Tips are cut at 127 characters (szTip without its NUL), texts of
// NIF_INFO at 255, titles at 63.
BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData);

namespace vemo::platform::shell {

struct TrayIcon {
    HWND hwnd;
    UINT id;
    DWORD pid;
    UINT callbackMessage;
    UINT flags;
    std::wstring tip;
};
// The live icons of the root, in (window, id) order.
std::vector<TrayIcon> TrayIcons();
// A click (or other mouse message) on an icon of this process: its callback message is
// posted to its window, wParam the id and lParam the mouse message (NOTIFYICON_VERSION_4:
// lParam LOWORD the message, HIWORD the id). False when there is no such icon.
bool ClickTrayIcon(HWND hwnd, UINT id, UINT mouseMessage);

}  // namespace vemo::platform::shell
