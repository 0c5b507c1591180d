#pragma once
// Dialogs from templates (DLGTEMPLATE and DLGTEMPLATEEX, in memory or a module's RT_DIALOG
// resource, read by System/ResourceTemplates.h; one in memory is read at most 16 MB far) on
// the "#32770" class of the window layer. A template that cannot be read fails with
// ERROR_INVALID_PARAMETER.
//
// The dialog takes the template's style, extended style (WS_VISIBLE only for modeless ones),
// caption, font (DS_SETFONT / DS_SHELLFONT; else DEFAULT_GUI_FONT) and size in dialog units
// (MapDialogRect: x * average character width / 4, y * character height / 8), placed
// relative to its owner's client area or centred (DS_CENTER) and kept inside the work area.
// Items are made from their classes (by name, or the atoms 0x80 "Button", 0x81 "Edit",
// 0x82 "Static", 0x83 "ListBox", 0x84 "ScrollBar", 0x85 "ComboBox"), texts (an ordinal text
// of a Static with SS_ICON is the module's icon), ids and creation data, and get the
// dialog's font. WM_INITDIALOG gets the first WS_TABSTOP item and dwInitParam; TRUE gives
// that item the focus. DM_GETDEFID / DM_SETDEFID keep the default button (the first
// BS_DEFPUSHBUTTON, else IDOK) and restyle the buttons. The ground is the button face. A modeless
// template with WS_CHILD and a parent is a child window of that parent, placed at the
// template's position in its client area (a pane such as a toolbar).
//
// The modal forms disable the owner (the top-level window of hWndParent), run a loop on the
// calling thread (Enter the default button, Esc IDCANCEL, Tab through the tab stops) until
// EndDialog, and return its result; a WM_QUIT ends the loop with 0 and is posted again.
// CreateDialogParamW with a template name makes the dialog from the module's RT_DIALOG
// template (the layer's template-less form when the module has none). A procedure that puts
// another in its place on the first message (CDialogImpl) stays behind the dialog's own.

#include "Platform/Controls/CommCtrl.h"

#ifndef DS_SETFONT
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#endif

#pragma pack(push, 2)
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, DLGTEMPLATEW;
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE, DLGITEMTEMPLATEW;
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef LPCDLGTEMPLATEW LPCDLGTEMPLATE;

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The template of the module's RT_DIALOG resource; -1 when there is none (the error of
// FindResourceW) or the template cannot be read (ERROR_INVALID_PARAMETER).
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// Ends a modal dialog's loop with nResult (a modeless dialog is hidden). FALSE for a window
// that is no dialog of a template.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// The dialog base units of the layer's dialog font (DEFAULT_GUI_FONT): the average character
// width in the low word, the character height in the high word (MapDialogRect's units for a
// template without a font of its own).
LONG GetDialogBaseUnits();
// Dialog units of hDlg's font to pixels. FALSE for a window that is no dialog of a template.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
