#pragma once
// CCtrlPaneTab: the tab strip over the reading view's side panes, one tab per opened pane.
// It is the view tab strip (CCtrlViewTab) with scroll buttons, a close button on every tab,
// rounded outlines, hot tracking, dragging and tooltips, on a ground of RGB(238,244,249), the
// selected tab filled RGB(186,221,253). A tab holds its pane kind from its insertion on
// (CCtrlPaneTabItem, kept in the kit item's spare slot); captions double as tooltips and no
// tab has an image.
//
// Contract: everything runs on the window's thread; notices are the kit's WM_NOTIFY.

#include <string>

#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"

namespace OwerDrawControl {

struct CCtrlPaneTabItem {
    int nKind = 0;
};

class CCtrlPaneTab : public CCtrlViewTab {
public:
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | ViewTabLayout::kStyleScroll |
                                    ViewTabLayout::kStyleCloseEach | ViewTabLayout::kStyleRounded |
                                    ViewTabLayout::kStyleHotTrack | ViewTabLayout::kStyleDrag |
                                    ViewTabLayout::kStyleToolTips;
    static constexpr COLORREF kBackground = RGB(238, 244, 249);
    static constexpr int kCreatedHeight = 25, kHeight = 22;

    // The strip over the top 25 pixels of the parent's client area.
    HWND Create(HWND parent, UINT id);
    // Appends a tab for the kind (title as text and tooltip); its position.
    int AddPane(int kind, const std::wstring& title, bool select);
    // The first tab of the kind, -1 when there is none.
    int FindKind(int kind);
    // The kind of the tab at the position, 0 outside.
    int KindAt(int pos);
};

}  // namespace OwerDrawControl
