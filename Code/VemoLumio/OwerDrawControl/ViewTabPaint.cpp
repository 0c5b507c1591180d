/*
 * Draws the strip back to front from a finished layout: background, base line, tabs, then scroll
 * buttons. Paint picks the clip region for each tab and leaves its contents to PaintTab, which
 * narrows one rectangle step by step (margins, icon, close button, text spacing) until the
 * caption's room remains. MeasureCaptions has to run before the layout, with the font that Paint
 * will later use, since the tab lengths rest on its extents. Input, result and captions are
 * matched by index, and the pointer state changes only the look, not any position the layout
 * chose.
 */
#include "Code/VemoLumio/OwerDrawControl/ViewTabPaint.h"

#include <algorithm>

#include "Platform/Gdi/GdiText.h"

namespace OwerDrawControl::ViewTabPaint {
namespace L = ViewTabLayout;
namespace {

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// The pen is taken out of the context before it is deleted, because GDI cannot free an object that
// is still selected. Polyline leaves out the last point's pixel, which callers allow for in their
// end points.
void Lines(HDC dc, COLORREF colour, const POINT* points, int count) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points, count);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// For a box at (100, 50) the first line runs from (103, 54) up to, but not including, (112, 61).
void Cross(HDC dc, int left, int top, COLORREF colour) {
    for (const L::Line& line : L::kCross) {
        const POINT pts[2] = {{left + line.x0, top + line.y0}, {left + line.x1, top + line.y1}};
        Lines(dc, colour, pts, 2);
    }
}

// A button's edge: raised while the pointer is on it, sunken while it is pressed.
void ButtonEdge(HDC dc, const RECT& box, bool hot, bool pressed) {
    // An idle button has no edge at all; when both flags are set, the sunken edge wins.
    if (!hot && !pressed) return;
    RECT edge = box;
    DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

// `forward` points right or down. In a box of 281..296 by 4..19 the centre is (288, 11), so a
// forward horizontal triangle has its base at x = 286, from y = 6 to 16, and its tip at (291, 11).
void Triangle(HDC dc, const RECT& box, bool forward, bool vertical, bool filled, COLORREF colour) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    POINT pts[4];
    if (!vertical) {
        const int tip = forward ? cx + 3 : cx - 3, base = forward ? cx - 2 : cx + 2;
        pts[0] = {base, cy - 5};
        pts[1] = {tip, cy};
        pts[2] = {base, cy + 5};
    } else {
        const int tip = forward ? cy + 3 : cy - 3, base = forward ? cy - 2 : cy + 2;
        pts[0] = {cx - 5, base};
        pts[1] = {cx, tip};
        pts[2] = {cx + 5, base};
    }
    // Polyline does not close a figure by itself, so the outline needs the first point again;
    // Polygon closes its three points.
    pts[3] = pts[0];
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = filled ? CreateSolidBrush(colour) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    if (filled)
        Polygon(dc, pts, 3);
    else
        Polyline(dc, pts, 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    // Only the solid brush was created here; the null brush is a stock object and is not ours to
    // delete.
    if (filled) DeleteObject(brush);
}

void PaintTab(HDC dc, const L::Input& in, const RECT& shown, int index, const std::wstring& caption,
              const Colours& c, bool leftOfSelected, const State& st) {
    const bool vertical = (in.style & L::kStyleVertical) != 0;
    const bool selected = index == in.selected;
    // The marks may be fewer than the tabs; a tab without an entry counts as not highlighted.
    const bool highlighted = index < static_cast<int>(st.highlighted.size()) && st.highlighted[static_cast<size_t>(index)];
    const bool hot = (in.style & L::kStyleHotTrack) && st.hotTab == index;
    const L::Metrics& m = in.metrics;
    RECT box = shown;
    // The trim across the strip keeps the fills off the 2 px base line, whichever edge it runs
    // along.
    if (vertical) {
        box.left += 3;
        box.right -= 2;
    } else {
        box.top += 3;
        box.bottom -= 2;
    }
    if (selected) {
        RECT fill = box;
        // The last pixel along the strip is left for the rounded outline, whose far side is drawn
        // exactly there.
        if (vertical) fill.bottom -= 1; else fill.right -= 1;
        Fill(dc, fill, highlighted ? c.highlight : c.selectedTab);
        if (in.style & L::kStyleRounded) {
            if (!vertical) {
                const int l = box.left, r = box.right - 1, t = box.top, b = box.bottom + 1;
                // The corners are cut by 2 px diagonals. The last point lies one pixel beyond `b`
                // because Polyline does not draw it, so the right side still reaches `b` like the
                // left one.
                const POINT outline[] = {{l, b}, {l, t + 2}, {l + 2, t}, {r - 2, t}, {r, t + 2}, {r, b + 1}};
                Lines(dc, c.face, outline, 6);
            } else {
                const int l = box.left - 1, r = box.right, t = box.top, b = box.bottom - 1;
                const POINT outline[] = {{l, t}, {r - 2, t}, {r, t + 2}, {r, b - 2}, {r - 2, b}, {l - 1, b}};
                Lines(dc, c.face, outline, 6);
            }
        }
    } else {
        if (highlighted) Fill(dc, box, c.highlight);
    }
    // A separator stands at a tab's end, so leaving it out for the selected tab and for the one
    // before it keeps both sides of the selection free of separators.
    if (!selected && !leftOfSelected) {
        if (!vertical) {
            const POINT sep[] = {{box.right - 1, box.top + 2}, {box.right - 1, box.bottom - 2}};
            Lines(dc, c.face, sep, 2);
        } else {
            const POINT sep[] = {{box.left + 2, box.bottom + 3}, {box.right - 2, box.bottom + 3}};
            Lines(dc, c.face, sep, 2);
        }
    }

    const L::TabInput& tab = in.tabs[static_cast<size_t>(index)];
    RECT content = box;
    if (vertical) {
        content.top += m.endMargin;
        content.bottom -= m.endMargin;
    } else {
        content.left += m.endMargin;
        content.right -= m.endMargin;
    }
    if (tab.hasImage) {
        // The icon in a box of the image size, centred across the tab, when it fits; without
        // the skin engine nothing is drawn and the text still starts after the icon's room.
        const int w = st.imageSize.cx, h = st.imageSize.cy;
        if (st.drawIcon && w > 0 && h > 0 && (vertical ? h < box.bottom - box.top : w < box.right - box.left)) {
            RECT icon = vertical ? RECT{(box.left + box.right - w) / 2, content.top, (box.left + box.right - w) / 2 + w, content.top + h}
                                 : RECT{content.left, (box.top + box.bottom - h) / 2, content.left + w, (box.top + box.bottom - h) / 2 + h};
            st.drawIcon(dc, icon);
        }
        // This advance must match the image room that NaturalLength adds, or the caption would no
        // longer fit the length measured for it.
        if (vertical) content.top += in.imageExtent; else content.left += in.imageExtent;
    }
    if (L::HasOwnClose(in.style, tab.pinned)) {
        const bool closeHot = hot && st.hotElement == 4, closePressed = st.hotTab == index && st.pressedElement == 4;
        // The cross moves by 1 px only while the press and the pointer are both on the button;
        // dragging off it shows the button at rest again.
        const int shift = closePressed && closeHot ? 1 : 0;
        RECT closeBox;
        if (!vertical) {
            const int top = (box.top + box.bottom - L::kButtonSize) / 2;
            // The box takes 15 of the 17 px reserved: with box.right at 111 it spans 94..109,
            // leaving 2 px at the end.
            closeBox = {box.right - L::kOwnCloseRoom, top, box.right - L::kOwnCloseRoom + L::kButtonSize, top + L::kButtonSize};
            content.right -= L::kOwnCloseRoom;
        } else {
            const int left = (box.left + box.right - L::kButtonSize) / 2;
            closeBox = {left, box.bottom - L::kOwnCloseRoom, left + L::kButtonSize, box.bottom - L::kOwnCloseRoom + L::kButtonSize};
            content.bottom -= L::kOwnCloseRoom;
        }
        if (in.style & L::kStyleHotTrack) ButtonEdge(dc, closeBox, closeHot && !closePressed, closePressed && closeHot);
        Cross(dc, closeBox.left + shift, closeBox.top + shift, c.inactiveText);
    }
    RECT text = content;
    if (vertical) {
        text.top += m.textSpacing;
        text.bottom -= m.textSpacing;
    } else {
        text.left += m.textSpacing;
        text.right -= m.textSpacing;
    }
    const int room = vertical ? content.bottom - content.top : content.right - content.left;
    // A tab narrowed to 36 px keeps 16 px of content and still shows its caption; with an own
    // close button nothing is left, so only the cross appears.
    if (room <= m.leastText || caption.empty()) return;
    // The highlight colour comes first because it has to be readable on the highlight fill, even
    // if the tab is also hot or selected.
    SetTextColor(dc, highlighted ? c.highlightText : hot ? c.hotTrack : selected ? c.selectedText : c.inactiveText);
    if (!vertical) {
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    } else {
        // A column as wide as "K", centred in the tab, so CJK captions stand one per line.
        SIZE k{};
        GetTextExtentPoint32W(dc, L"K", 1, &k);
        RECT measure = text;
        const int mid = (text.left + text.right) / 2;
        // For a "K" 7 px wide and a middle of 50 the column is 46..55, one spare pixel on each
        // side.
        measure.left = mid - k.cx / 2 - 1;
        measure.right = measure.left + k.cx + 2;
        // Copied before measuring, since DT_CALCRECT rewrites the rectangle it is given and may
        // widen it for a long word.
        RECT column = measure;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure,
                  DT_WORDBREAK | DT_CENTER | DT_NOPREFIX | DT_CALCRECT);
        const int height = measure.bottom - measure.top;
        // A caption taller than the tab starts at the top instead of above it, and the next line
        // cuts it at the bottom.
        column.top = text.top + std::max(0, (text.bottom - text.top - height) / 2);
        column.bottom = std::min(text.bottom, column.top + height);
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &column,
                  DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    }
}

}  // namespace

Colours SettingsColours(int bitsPerPixel) {
    Colours c;
    // A depth of 0 or less is handled like a deep screen and keeps the fixed background.
    if (bitsPerPixel > 0 && bitsPerPixel <= 8) {
        c.background = GetSysColor(COLOR_WINDOW);
        c.inactiveText = GetSysColor(COLOR_GRAYTEXT);
    } else {
        c.inactiveText = L::DarkenGrey(GetSysColor(COLOR_GRAYTEXT));
    }
    c.highlight = GetSysColor(COLOR_HIGHLIGHT);
    c.highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    c.hotTrack = GetSysColor(COLOR_HOTLIGHT);
    return c;
}

// This is a stock font, so nobody has to delete it; MeasureCaptions and Paint both fall back to it
// when given a null font.
HFONT NormalFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

std::vector<int> MeasureCaptions(HDC dc, HFONT font, const std::vector<std::wstring>& captions, bool vertical) {
    HGDIOBJ old = SelectObject(dc, font ? font : NormalFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    std::vector<int> out;
    for (const std::wstring& caption : captions) {
        SIZE size{};
        if (!caption.empty()) GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        int extent = size.cx;
        // Four characters at a line height of 13 need 52 px, even if side by side they are only 30
        // wide.
        if (vertical) extent = std::max(extent, static_cast<int>(caption.size()) * static_cast<int>(tm.tmHeight));
        // An empty caption adds an extent of 0, so the answer keeps one entry per caption.
        out.push_back(extent);
    }
    SelectObject(dc, old);
    return out;
}

void Paint(HDC dc, const L::Input& in, const L::Result& r, const std::vector<std::wstring>& captions,
           const Colours& c, HFONT font, const State* state) {
    static const State kPlain;
    const State& st = state ? *state : kPlain;
    const bool vertical = (in.style & L::kStyleVertical) != 0;
    Fill(dc, in.client, c.background);
    if (in.style & L::kStyleRounded) {
        RECT base = in.client;
        if (!vertical) {
            base.top = base.bottom - 2;
        } else if (in.style & L::kStyleOtherEdge) {
            base.left = base.right - 2;
        } else {
            base.right = base.left + 2;
        }
        Fill(dc, base, c.face);
    }
    HGDIOBJ oldFont = SelectObject(dc, font ? font : NormalFont());
    SetBkMode(dc, TRANSPARENT);

    const int n = static_cast<int>(r.tabs.size());
    const bool scrolling = (in.style & L::kStyleScroll) != 0;
    // Ends up at the far end of the last pinned tab, or stays at the area's start when there is
    // none, so that unpinned tabs may then use the whole area.
    int pinnedEnd = vertical ? r.area.top : r.area.left;
    for (int i = 0; i < n; ++i)
        if (scrolling && in.tabs[static_cast<size_t>(i)].pinned)
            pinnedEnd = std::max(pinnedEnd, static_cast<int>(vertical ? r.tabs[i].bottom : r.tabs[i].right));
    // A tab beyond the end of `captions` is painted without text.
    auto caption = [&](int i) { return i < static_cast<int>(captions.size()) ? captions[static_cast<size_t>(i)] : std::wstring(); };
    auto paintOne = [&](int i) {
        const bool pinned = scrolling && in.tabs[static_cast<size_t>(i)].pinned;
        // IntersectClipRect can only shrink the clip region, so each tab's clip must be undone
        // before the next; otherwise the pinned and unpinned regions would cut each other down to
        // nothing.
        const int saved = SaveDC(dc);
        if (scrolling) {
            if (pinned)
                IntersectClipRect(dc, r.area.left, r.area.top, vertical ? r.area.right : pinnedEnd,
                                  vertical ? pinnedEnd : r.area.bottom);
            else if (vertical)
                IntersectClipRect(dc, r.area.left, pinnedEnd, r.area.right, r.area.bottom);
            else
                IntersectClipRect(dc, pinnedEnd, r.area.top, r.area.right, r.area.bottom);
        }
        PaintTab(dc, in, L::ShownRect(in, r, i), i, caption(i), c, i + 1 == in.selected, st);
        RestoreDC(dc, saved);
    };
    for (int i = 0; i < n; ++i)
        if (i != in.selected) paintOne(i);
    // Painted after the other tabs, so that none of them draws over the selected one.
    if (in.selected >= 0 && in.selected < n) paintOne(in.selected);

    if (scrolling) {
        const RECT boxes[2] = {r.scrollOuter, r.scrollInner};
        for (int b = 0; b < 2; ++b) {
            // Index 0 is the outer button and 1 the inner, hence `b + 1` for their element
            // numbers. A pressed button looks pressed only while the pointer is on it.
            const bool hot = st.hotElement == b + 1, pressed = st.pressedElement == b + 1 && hot;
            ButtonEdge(dc, boxes[b], hot && !pressed, pressed);
            RECT box = boxes[b];
            if (pressed) OffsetRect(&box, 1, 1);
            // A filled triangle tells that tabs are hidden in that direction, a hollow one that
            // the strip's end is reached.
            Triangle(dc, box, b == 0, vertical, b == 0 ? r.hiddenAfter : r.hiddenBefore, c.inactiveText);
        }
    }
    SelectObject(dc, oldFont);
}

}  // namespace OwerDrawControl::ViewTabPaint
