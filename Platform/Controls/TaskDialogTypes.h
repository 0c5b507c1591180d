#pragma once
// The task dialog's configuration, flags, notifications and messages (included by
// Controls/CommCtrl.h). The layer has no TaskDialogIndirect of its own: programs that ask
// questions with a task dialog bring their emulation and take these declarations for its
// contract.

#include "Platform/Window/Window.h"

#ifndef PCWSTR_DEFINED
#define PCWSTR_DEFINED
typedef const WCHAR* PCWSTR;
#endif

typedef int TASKDIALOG_FLAGS;
typedef int TASKDIALOG_COMMON_BUTTON_FLAGS;

#define TDF_ENABLE_HYPERLINKS 0x0001
#define TDF_USE_HICON_MAIN 0x0002
#define TDF_USE_HICON_FOOTER 0x0004
#define TDF_ALLOW_DIALOG_CANCELLATION 0x0008
#define TDF_USE_COMMAND_LINKS 0x0010
#define TDF_USE_COMMAND_LINKS_NO_ICON 0x0020
#define TDF_EXPAND_FOOTER_AREA 0x0040
#define TDF_EXPANDED_BY_DEFAULT 0x0080
#define TDF_VERIFICATION_FLAG_CHECKED 0x0100
#define TDF_SHOW_PROGRESS_BAR 0x0200
#define TDF_SHOW_MARQUEE_PROGRESS_BAR 0x0400
#define TDF_CALLBACK_TIMER 0x0800
#define TDF_POSITION_RELATIVE_TO_WINDOW 0x1000
#define TDF_RTL_LAYOUT 0x2000
#define TDF_NO_DEFAULT_RADIO_BUTTON 0x4000
#define TDF_CAN_BE_MINIMIZED 0x8000
#define TDF_NO_SET_FOREGROUND 0x00010000
#define TDF_SIZE_TO_CONTENT 0x01000000

#define TDCBF_OK_BUTTON 0x0001
#define TDCBF_YES_BUTTON 0x0002
#define TDCBF_NO_BUTTON 0x0004
#define TDCBF_CANCEL_BUTTON 0x0008
#define TDCBF_RETRY_BUTTON 0x0010
#define TDCBF_CLOSE_BUTTON 0x0020

// Notifications to the callback (wParam and lParam as each names).
#define TDN_CREATED 0
#define TDN_NAVIGATED 1
#define TDN_BUTTON_CLICKED 2         // wParam: button id
#define TDN_HYPERLINK_CLICKED 3      // lParam: the link's URL (LPCWSTR)
#define TDN_TIMER 4                  // wParam: milliseconds since creation or the last reset
#define TDN_DESTROYED 5
#define TDN_RADIO_BUTTON_CLICKED 6   // wParam: radio button id
#define TDN_DIALOG_CONSTRUCTED 7
#define TDN_VERIFICATION_CLICKED 8   // wParam: checked
#define TDN_HELP 9
#define TDN_EXPANDO_BUTTON_CLICKED 10  // wParam: expanded

// Messages to the dialog.
#define TDM_NAVIGATE_PAGE (WM_USER + 101)
#define TDM_CLICK_BUTTON (WM_USER + 102)                  // wParam: button id
#define TDM_SET_MARQUEE_PROGRESS_BAR (WM_USER + 103)      // wParam: marquee (TRUE) or normal
#define TDM_SET_PROGRESS_BAR_STATE (WM_USER + 104)        // wParam: PBST_*
#define TDM_SET_PROGRESS_BAR_RANGE (WM_USER + 105)        // lParam: MAKELPARAM(low, high)
#define TDM_SET_PROGRESS_BAR_POS (WM_USER + 106)          // wParam: position
#define TDM_SET_PROGRESS_BAR_MARQUEE (WM_USER + 107)      // wParam: on, lParam: period in ms
#define TDM_SET_ELEMENT_TEXT (WM_USER + 108)              // wParam: TDE_*, lParam: text
#define TDM_CLICK_RADIO_BUTTON (WM_USER + 110)            // wParam: radio button id
#define TDM_ENABLE_BUTTON (WM_USER + 111)                 // wParam: id, lParam: enable
#define TDM_ENABLE_RADIO_BUTTON (WM_USER + 112)           // wParam: id, lParam: enable
#define TDM_CLICK_VERIFICATION (WM_USER + 113)            // wParam: checked, lParam: focus
#define TDM_UPDATE_ELEMENT_TEXT (WM_USER + 114)           // wParam: TDE_*, lParam: text
#define TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE (WM_USER + 115)  // wParam: id, lParam: required
#define TDM_UPDATE_ICON (WM_USER + 116)                   // wParam: TDIE_ICON_*, lParam: icon

#define TDE_CONTENT 0
#define TDE_EXPANDED_INFORMATION 1
#define TDE_FOOTER 2
#define TDE_MAIN_INSTRUCTION 3

#define TDIE_ICON_MAIN 0
#define TDIE_ICON_FOOTER 1

#define TD_WARNING_ICON MAKEINTRESOURCEW(-1)
#define TD_ERROR_ICON MAKEINTRESOURCEW(-2)
#define TD_INFORMATION_ICON MAKEINTRESOURCEW(-3)
#define TD_SHIELD_ICON MAKEINTRESOURCEW(-4)

typedef HRESULT(CALLBACK* PFTASKDIALOGCALLBACK)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LONG_PTR lpRefData);

typedef struct _TASKDIALOG_BUTTON {
    int nButtonID;
    PCWSTR pszButtonText;
} TASKDIALOG_BUTTON;

typedef struct _TASKDIALOGCONFIG {
    UINT cbSize;
    HWND hwndParent;
    HINSTANCE hInstance;
    TASKDIALOG_FLAGS dwFlags;
    TASKDIALOG_COMMON_BUTTON_FLAGS dwCommonButtons;
    PCWSTR pszWindowTitle;
    union {
        HICON hMainIcon;
        PCWSTR pszMainIcon;
    };
    PCWSTR pszMainInstruction;
    PCWSTR pszContent;
    UINT cButtons;
    const TASKDIALOG_BUTTON* pButtons;
    int nDefaultButton;
    UINT cRadioButtons;
    const TASKDIALOG_BUTTON* pRadioButtons;
    int nDefaultRadioButton;
    PCWSTR pszVerificationText;
    PCWSTR pszExpandedInformation;
    PCWSTR pszExpandedControlText;
    PCWSTR pszCollapsedControlText;
    union {
        HICON hFooterIcon;
        PCWSTR pszFooterIcon;
    };
    PCWSTR pszFooter;
    PFTASKDIALOGCALLBACK pfCallback;
    LONG_PTR lpCallbackData;
    UINT cxWidth;
} TASKDIALOGCONFIG;
