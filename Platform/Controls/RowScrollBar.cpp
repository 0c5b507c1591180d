// The row scroll bar of the list and tree views (RowScrollBar.h).
#include "Platform/Controls/RowScrollBar.h"

#include <algorithm>

namespace vemo::platform::controls::detail {

void ShowRowBar(HWND h, bool noScroll, int count, int perPage, int top) {
    const bool scrolls = !noScroll && count > perPage;
    SCROLLINFO want{sizeof want, SIF_RANGE | SIF_PAGE | SIF_POS, 0, scrolls ? count - 1 : 0,
                    scrolls ? static_cast<UINT>(perPage) : 0u, scrolls ? top : 0, 0};
    SCROLLINFO now{sizeof now, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    const bool shown = (GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL) != 0;
    if (GetScrollInfo(h, SB_VERT, &now) && shown == scrolls && now.nMin == want.nMin && now.nMax == want.nMax &&
        now.nPage == want.nPage && now.nPos == want.nPos)
        return;
    if (!scrolls && !shown) {
        // Nothing to show: the values are kept for the next time without touching the frame.
        want.fMask |= SIF_DISABLENOSCROLL;
    }
    // The bar is drawn with the window's next paint, once however many rows came meanwhile.
    SetScrollInfo(h, SB_VERT, &want, FALSE);
    InvalidateRect(h, nullptr, FALSE);
}

int RowBarTarget(HWND h, WPARAM w, int top, int perPage, int count) {
    const int page = std::max(1, perPage);
    switch (LOWORD(w)) {
        case SB_LINEUP: return top - 1;
        case SB_LINEDOWN: return top + 1;
        case SB_PAGEUP: return top - page;
        case SB_PAGEDOWN: return top + page;
        case SB_TOP: return 0;
        case SB_BOTTOM: return std::max(0, count - perPage);
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            return GetScrollInfo(h, SB_VERT, &si) ? si.nTrackPos : static_cast<int>(HIWORD(w));
        }
        default: return top;
    }
}

}  // namespace vemo::platform::controls::detail
