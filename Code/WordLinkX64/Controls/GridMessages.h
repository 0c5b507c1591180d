#pragma once
// The field grid's window messages and cell flags, shared by the grid, its host view, its
// editors and the dialogs that own it.
//
// WMU_CELLEDIT (WM_USER + 66), sent:
//   to the grid (by an editor, or by the host passing on its own): wParam 1 commits the open
//   editor, 0 closes it without saving;
//   by the grid to its grandparent (the dialog): wParam the new value (const wchar_t*),
//   lParam the field name (the row's column-0 text), both valid during the call.
// WMU_CELLSELCHANGE (WM_USER + 67), sent by the grid to its grandparent while the drop-down
//   is open and its selection changes: wParam the item data of the selection, lParam the row.

#include "Platform/Window/WindowMessages.h"

#define WMU_CELLEDIT (WM_USER + 66)
#define WMU_CELLSELCHANGE (WM_USER + 67)

// Cell flags (bits combine).
#define MLC_LIST 1         // a value cell holding a list: one entry a line, stored joined by ";"
#define MLC_COMBO 2        // on column 0: the value is edited with the drop-down list
#define MLC_EDIT 4         // on column 0: the value is edited with the edit box
#define MLC_CLEANBREAKS 8  // SetCellText collapses doubled line breaks first
