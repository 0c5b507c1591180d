#pragma once
// The geometry of the view tab strip, apart from any window: the settings colours, the places
// of the tab area, the scroll buttons and the tabs, the scroll offset clamp and the scrolling
// that brings a tab into view. The strip measures its texts and hands the extents in; these
// functions only place.
//
// Contract:
//   - Horizontal strips place tabs from left to right, vertical strips (style 0x0080) from top
//     to bottom; "length" below is the width of a horizontal tab, the height of a vertical one.
//   - Tab rectangles are in unscrolled strip coordinates; ShownRect applies the offset to every
//     tab but the pinned ones of a scrolling strip (style 0x0001).
//   - With scrolling the tabs keep their natural lengths and the offset (0 or negative) is
//     clamped so that the last tab never ends more than the indent before the area's end.
//   - Without scrolling tabs that do not fit are narrowed: the selected tab keeps its length,
//     the others are scaled while each keeps 36 px; below that they share the room equally,
//     and when not even 36 px each remain, all tabs share it equally.

#include <vector>

#include "Platform/Windows.h"

namespace OwerDrawControl::ViewTabLayout {

inline constexpr DWORD kStyleScroll = 0x0001;
inline constexpr DWORD kStyleOtherEdge = 0x0002;
inline constexpr DWORD kStyleCloseEach = 0x0004;
inline constexpr DWORD kStyleCloseEnd = 0x0008;
inline constexpr DWORD kStyleRounded = 0x0010;
inline constexpr DWORD kStylePinnedNoClose = 0x0020;
inline constexpr DWORD kStyleHotTrack = 0x0040;
inline constexpr DWORD kStyleVertical = 0x0080;
inline constexpr DWORD kStyleDrag = 0x0400;
inline constexpr DWORD kStyleBoldSelected = 0x2000;
inline constexpr DWORD kStyleToolTips = 0x4000;

inline constexpr COLORREF kBackground = RGB(238, 243, 249);
inline constexpr COLORREF kSelectedTab = RGB(186, 221, 253);
inline constexpr COLORREF kSelectedText = RGB(51, 51, 51);
inline constexpr COLORREF kButtonFace = RGB(213, 213, 213);

struct Metrics {
    int textSpacing = 4;
    int endMargin = 10;
    int indent = 5;
    int leastText = 12;
    // The narrowest a tab is made when tabs are narrowed: 36 px with the values above.
    int LeastTab() const { return leastText + 2 * endMargin + textSpacing; }
};

inline constexpr int kButtonSize = 15;
inline constexpr int kOwnCloseRoom = 17;
inline constexpr int kScrollStep = 40;
inline constexpr int kEnsureVisibleSlack = 80;

struct TabInput {
    // Horizontal: the caption's width in its font. Vertical: the larger of that width and the
    // number of characters times the line height.
    int textExtent = 0;
    bool hasImage = false;
    bool pinned = false;
};

struct Input {
    RECT client{};
    DWORD style = 0;
    int selected = -1;
    std::vector<TabInput> tabs;
    // Image width (horizontal) or height (vertical) of the image list; 0 without one.
    int imageExtent = 0;
    int scrollOffset = 0;
    Metrics metrics;
};

struct Result {
    RECT area{};
    RECT scrollOuter{};  // scrolls right (down on a vertical strip); empty without 0x0001
    RECT scrollInner{};  // scrolls left (up)
    std::vector<RECT> tabs;
    int scrollOffset = 0;
    bool hiddenBefore = false;
    bool hiddenAfter = false;
};

// Whether the tab has a close button of its own under the style.
bool HasOwnClose(DWORD style, bool pinned);
// The tab's length before any narrowing.
int NaturalLength(const Input& in, int index);
Result Layout(const Input& in);
// The tab's rectangle as drawn: shifted by the offset unless pinned on a scrolling strip.
RECT ShownRect(const Input& in, const Result& r, int index);
// The offset after bringing the tab into view on a scrolling strip (before clamping by the
// next layout); other strips answer the offset unchanged.
int EnsureVisibleOffset(const Input& in, const Result& r, int index);
// The inactive-text colour made from the system grey-text colour: with m the largest channel,
// a channel c above 42 becomes c - round(c * 43 / m), one of 42 or less is halved.
COLORREF DarkenGrey(COLORREF grey);
// The strip's close cross in a 15 x 15 box: four 1-px lines as (x0, y0, x1, y1) relative to
// the box, end points exclusive.
struct Line {
    int x0, y0, x1, y1;
};
inline constexpr Line kCross[4] = {{3, 4, 12, 11}, {4, 4, 13, 11}, {3, 10, 12, 3}, {4, 10, 13, 3}};

}  // namespace OwerDrawControl::ViewTabLayout
