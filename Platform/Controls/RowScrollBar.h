#pragma once
// Inside the controls library: the scroll bars of a control that scrolls by whole rows (the list
// view's report rows, the tree view's visible items) and, across, by pixels (the list view's
// columns, the tree view's labels). The bars themselves, their geometry, drawing and presses,
// are the window layer's standard bars (Window/ScrollBars.h); this is the control's side of them.
//
// A bar's range is the rows (0 to count - 1) or the pixels across, its page the rows
// wholly visible or the client width, its position the top row or the left edge shown; it
// shows while more than a page is there and hides again when all fit, the client area
// narrowing and widening with it. A control made with the no-scroll style (LVS_NOSCROLL,
// TVS_NOSCROLL) never shows one.

#include "Platform/Controls/CommCtrl.h"

namespace vemo::platform::controls::detail {

// Brings the bar (SB_VERT or SB_HORZ) to count steps, page of them visible, the first shown
// pos; nothing is done when the bar already says so (so that the calls can follow every change
// cheaply). The bar is drawn with the window's next paint.
void ShowScrollRange(HWND h, int bar, bool noScroll, int count, int page, int pos);

// The first step a WM_VSCROLL or WM_HSCROLL code asks for (wParam as sent): line steps for
// SB_LINE*, a page for SB_PAGE*, the dragged thumb's place for SB_THUMBTRACK and
// SB_THUMBPOSITION (the bar's full 32-bit track position, not the 16 bits of wParam), the
// first or last page for SB_TOP/SB_BOTTOM; pos unchanged for SB_ENDSCROLL and unknown codes.
int ScrollTarget(HWND h, int bar, WPARAM w, int pos, int page, int count, int line = 1);

}  // namespace vemo::platform::controls::detail
