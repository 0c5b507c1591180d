#pragma once
// Painting of the view tab strip into a device context, from the geometry of ViewTabLayout:
// the background and its 2-px base line, the tabs with their separators, the selected tab
// filled and outlined with rounded corners, the captions (one line with an ellipsis, or one
// character per line on a vertical strip), the close crosses and the scroll buttons.
// Captions are drawn as text only (no prefix, no format).

#include <functional>
#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"
#include "Platform/Gdi/Gdi.h"

namespace OwerDrawControl::ViewTabPaint {

struct Colours {
    COLORREF background = ViewTabLayout::kBackground;
    COLORREF inactiveText = RGB(0, 0, 0);
    COLORREF selectedTab = ViewTabLayout::kSelectedTab;
    COLORREF selectedText = ViewTabLayout::kSelectedText;
    COLORREF face = ViewTabLayout::kButtonFace;
    COLORREF highlight = RGB(0, 120, 215);
    COLORREF highlightText = RGB(255, 255, 255);
    COLORREF hotTrack = RGB(0, 102, 204);
};

// What the pointer and the tabs' marks add to the plain picture. Elements: 0 none, 1 the outer
// scroll button, 2 the inner one, 3 a tab, 4 a tab's close button (of `hotTab`).
struct State {
    int hotTab = -1;
    int hotElement = 0;
    int pressedElement = 0;
    std::vector<bool> highlighted;
    // Draws a tab's icon into the rectangle; empty without the skin engine (then no icon is
    // drawn and the text still starts after the icon's room).
    std::function<void(HDC, const RECT&)> drawIcon;
    SIZE imageSize{};
};

// The settings pass: the background and the inactive-text colour for a screen of the given
// depth (8 bits or fewer: the window colour and the plain grey-text colour).
Colours SettingsColours(int bitsPerPixel);

// The caption extents the layout needs, measured in `font`: the text width, or on a vertical
// strip the larger of it and the characters times the line height.
std::vector<int> MeasureCaptions(HDC dc, HFONT font, const std::vector<std::wstring>& captions, bool vertical);

// The normal font: the icon-title font, else the default GUI font.
HFONT NormalFont();

void Paint(HDC dc, const ViewTabLayout::Input& in, const ViewTabLayout::Result& r,
           const std::vector<std::wstring>& captions, const Colours& colours, HFONT font,
           const State* state = nullptr);

}  // namespace OwerDrawControl::ViewTabPaint
