// The scroll bars of the list and tree views (RowScrollBar.h).
#include "Platform/Controls/RowScrollBar.h"

#include <algorithm>

namespace vemo::platform::controls::detail {

void ShowScrollRange(HWND h, int bar, bool noScroll, int count, int page, int pos) {
    const bool scrolls = !noScroll && count > page;
    SCROLLINFO want{sizeof want, SIF_RANGE | SIF_PAGE | SIF_POS, 0, scrolls ? count - 1 : 0,
                    scrolls ? static_cast<UINT>(page) : 0u, scrolls ? pos : 0, 0};
    SCROLLINFO now{sizeof now, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    const bool shown = (GetWindowLongW(h, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    if (GetScrollInfo(h, bar, &now) && shown == scrolls && now.nMin == want.nMin && now.nMax == want.nMax &&
        now.nPage == want.nPage && now.nPos == want.nPos)
        return;
    if (!scrolls && !shown) {
        // Nothing to show: the values are kept for the next time without touching the frame.
        want.fMask |= SIF_DISABLENOSCROLL;
    }
    // The bar is drawn with the window's next paint, once however many rows came meanwhile.
    SetScrollInfo(h, bar, &want, FALSE);
    InvalidateRect(h, nullptr, FALSE);
}

int ScrollTarget(HWND h, int bar, WPARAM w, int pos, int page, int count, int line) {
    switch (LOWORD(w)) {
        case SB_LINEUP: return pos - line;
        case SB_LINEDOWN: return pos + line;
        case SB_PAGEUP: return pos - std::max(1, page);
        case SB_PAGEDOWN: return pos + std::max(1, page);
        case SB_TOP: return 0;
        case SB_BOTTOM: return std::max(0, count - page);
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            return GetScrollInfo(h, bar, &si) ? si.nTrackPos : static_cast<int>(HIWORD(w));
        }
        default: return pos;
    }
}

}  // namespace vemo::platform::controls::detail
