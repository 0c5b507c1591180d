#pragma once
// Inside the controls library: the vertical scroll bar of a control that scrolls by whole rows
// (the list view's report rows, the tree view's visible items). The bar itself, its geometry,
// drawing and presses, is the window layer's standard bar (Window/ScrollBars.h); this is the
// control's side of it.
//
// The bar's range is the rows (0 to count - 1), its page the rows wholly visible, its position
// the top row; it shows while there are more rows than fit and hides again when they fit, the
// client area narrowing and widening with it. A control made with the no-scroll style
// (LVS_NOSCROLL, TVS_NOSCROLL) never shows it.

#include "Platform/Controls/CommCtrl.h"

namespace vemo::platform::controls::detail {

// Brings the bar to count rows, perPage of them visible, the top row top; nothing is done when
// the bar already says so (so that the calls can follow every change cheaply).
void ShowRowBar(HWND h, bool noScroll, int count, int perPage, int top);

// The top row a WM_VSCROLL code asks for (wParam as sent): a row for SB_LINE*, a page of
// perPage rows for SB_PAGE*, the dragged thumb's place for SB_THUMBTRACK and
// SB_THUMBPOSITION (the bar's full 32-bit track position, not the 16 bits of wParam), the
// first or last page for SB_TOP/SB_BOTTOM; top unchanged for SB_ENDSCROLL and unknown codes.
int RowBarTarget(HWND h, WPARAM w, int top, int perPage, int count);

}  // namespace vemo::platform::controls::detail
