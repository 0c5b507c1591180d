// The test scenes: each draws a fixed picture with the public calls only.
#include "Platform/Gdi/Scenes.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vemo::platform::gdi {

namespace {

// Paints two fixed pictures, one of shapes and one of text, on whatever device context it is
// handed. Each scene saves the context, whites out the client area, draws at hard-coded
// coordinates and restores the context to the saved level, so the caller's selections, colours,
// viewport and clip come back unchanged. Pens go through one helper that pairs selection with
// clean-up; brushes, fonts and regions are paired by hand in the scenes. In both cases the old
// object is selected back before the new one is deleted.
void Clear(HDC dc, const RECT& client) { FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }

// Runs f with a new pen selected. The old pen goes back in before DeleteObject, because a pen must
// not be deleted while a context still holds it. f has to finish its drawing before it returns.
template <class F>
void WithPen(HDC dc, int style, int width, COLORREF c, F f) {
    HPEN pen = CreatePen(style, width, c);
    HGDIOBJ old = SelectObject(dc, pen);
    f();
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

void DrawShapesScene(HDC dc, const RECT& client) {
    const int saved = SaveDC(dc);
    Clear(dc, client);
    // This pale yellow shows in the gaps of the broken pens during the OPAQUE passes below.
    SetBkColor(dc, RGB(255, 255, 200));
    // Pen styles, opaque and transparent gaps.
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // Rows are 6 pixels apart: the opaque ones run from y = 10 to 46, the transparent ones from 54
    // to 90. The PS_NULL rows, at 40 and 84, stay blank.
    for (int i = 0; i < 7; ++i) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            SetBkMode(dc, mode);
            WithPen(dc, styles[i], 1, RGB(0, 0, 160), [&] {
                const int y = 10 + i * 6 + (mode == TRANSPARENT ? 44 : 0);
                MoveToEx(dc, 10, y, nullptr);
                LineTo(dc, 130, y);
            });
        }
    }
    // The loop ends with TRANSPARENT set, so the mode is put back for the shapes that follow.
    SetBkMode(dc, OPAQUE);
    // Rectangles: one-pixel, wide and inside-frame pens.
    HBRUSH fill = CreateSolidBrush(RGB(200, 230, 255));
    // Stays selected until after the stars, so it fills the rectangles, the round shapes and both
    // polygons.
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    const struct {
        int style, width;
    } rects[] = {{PS_SOLID, 1}, {PS_SOLID, 3}, {PS_INSIDEFRAME, 3}, {PS_INSIDEFRAME, 5}, {PS_NULL, 1}};
    for (int i = 0; i < 5; ++i) {
        // Boxes are 40 wide and 48 apart, which leaves 8 pixels for the wide PS_SOLID pen to spill
        // over the edge.
        WithPen(dc, rects[i].style, rects[i].width, RGB(160, 0, 0), [&] { Rectangle(dc, 150 + i * 48, 10, 190 + i * 48, 40); });
    }
    // Lines in eight directions from one point.
    WithPen(dc, PS_SOLID, 1, RGB(0, 120, 0), [&] {
        // The first element alone names std::pair; the list takes its type from it, and the plain
        // braces convert to that.
        for (auto [dx, dy] : {std::pair{30, 0}, {30, 30}, {0, 30}, {-30, 30}, {-30, 0}, {-30, -30}, {0, -30}, {30, -30}}) {
            MoveToEx(dc, 190, 90, nullptr);
            LineTo(dc, 190 + dx, 90 + dy);
        }
    });
    WithPen(dc, PS_SOLID, 2, RGB(0, 0, 0), [&] {
        MoveToEx(dc, 240, 60, nullptr);
        LineTo(dc, 390, 120);
    });
    // Round rectangles, ellipses, polygons in both fill modes.
    WithPen(dc, PS_SOLID, 1, RGB(0, 0, 0), [&] {
        RoundRect(dc, 10, 110, 70, 150, 12, 12);
        Ellipse(dc, 80, 110, 140, 150);
        // The points visit every other corner of a pentagon, so the edges cross. ALTERNATE leaves
        // the middle empty and WINDING fills it.
        const POINT star[] = {{170, 130}, {200, 200}, {140, 155}, {200, 155}, {140, 200}};
        SetPolyFillMode(dc, ALTERNATE);
        Polygon(dc, star, 5);
        SetPolyFillMode(dc, WINDING);
        POINT moved[5];
        for (int i = 0; i < 5; ++i) moved[i] = POINT{star[i].x + 70, star[i].y};
        Polygon(dc, moved, 5);
    });
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
    // Regions and clipping under a shifted viewport (as a scrolled container draws).
    const int inner = SaveDC(dc);
    // The clip calls below take logical coordinates, so the shift has to come first: x = 330, y =
    // 170 lands at 300, 130.
    OffsetViewportOrgEx(dc, -30, -40, nullptr);
    IntersectClipRect(dc, 330, 170, 400, 240);
    ExcludeClipRect(dc, 350, 190, 370, 210);
    HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
    // Larger than the clip box on all four sides, so the visible outline comes from the clip and
    // not from this rectangle.
    RECT big{300, 140, 460, 300};
    FillRect(dc, &big, teal);
    DeleteObject(teal);
    RestoreDC(dc, inner);
    HRGN a = CreateRoundRectRgn(10, 210, 90, 280, 20, 20), b = CreateEllipticRgn(50, 230, 130, 290);
    // CombineRgn writes into an existing region, so an empty one is made to receive the result.
    HRGN x = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(x, a, b, RGN_XOR);
    HBRUSH purple = CreateSolidBrush(RGB(128, 0, 128));
    FillRgn(dc, x, purple);
    DeleteObject(purple);
    for (HRGN r : {a, b, x}) DeleteObject(r);
    // Edges and frame controls, then themed parts in both modes.
    RECT e{140, 220, 180, 250};
    DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    e = RECT{185, 220, 225, 250};
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    e = RECT{230, 220, 270, 250};
    DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
    RECT f{140, 255, 157, 272};
    DrawFrameControl(dc, &f, DFC_SCROLL, DFCS_SCROLLUP);
    f = RECT{160, 255, 177, 272};
    DrawFrameControl(dc, &f, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    f = RECT{180, 255, 197, 272};
    DrawFrameControl(dc, &f, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    if (HTHEME t = OpenThemeData(nullptr, L"BUTTON")) {
        for (int s = 1; s <= 5; ++s) {
            RECT r{200 + (s - 1) * 24, 255, 220 + (s - 1) * 24, 275};
            DrawThemeBackground(t, dc, BP_PUSHBUTTON, s, &r, nullptr);
        }
        CloseThemeData(t);
    }
    if (HTHEME t = OpenThemeData(nullptr, L"SCROLLBAR")) {
        // s takes 1, 5, 9 and 13, and s / 4 turns these into columns 0 to 3, at x = 320, 338, 356
        // and 374.
        for (int s = 1; s <= 16; s += 4) {
            RECT r{320 + (s / 4) * 18, 255, 336 + (s / 4) * 18, 271};
            DrawThemeBackground(t, dc, SBP_ARROWBTN, s, &r, nullptr);
        }
        CloseThemeData(t);
    }
    RestoreDC(dc, saved);
}

void DrawTextScene(HDC dc, const RECT& client) {
    const int saved = SaveDC(dc);
    Clear(dc, client);
    SetBkMode(dc, TRANSPARENT);
    const wchar_t* faces[] = {L"微软雅黑", L"宋体", L"Arial", L"Tahoma"};
    int y = 4;
    for (const wchar_t* face : faces) {
        // A negative height asks for the character height and a positive one for the cell height,
        // so both ways of sizing a font are covered.
        for (int height : {-12, 16}) {
            HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
            HGDIOBJ old = SelectObject(dc, font);
            RECT r{4, y, 196, y + 20};
            const int h = DrawTextW(dc, L"文献管理 Reference &Manager", -1, &r, DT_SINGLELINE | DT_VCENTER);
            RECT e{200, y, 290, y + 20};
            DrawTextW(dc, L"A long article title that is cut", -1, &e, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            RECT c{294, y, 396, y + 20};
            DrawTextW(dc, L"居中 &&Centre", -1, &c, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            SelectObject(dc, old);
            DeleteObject(font);
            // Advances at least 22 pixels, even if a draw returned 0, so rows cannot overlap their
            // 20-pixel boxes.
            y += std::max(h, 20) + 2;
        }
    }
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"宋体");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 160));
    RECT wrap{4, y, 104, client.bottom};
    y += DrawTextW(dc, L"literature management 中文文献管理软件的换行", -1, &wrap, DT_WORDBREAK);
    // Placed from wrap.top because y has already moved past the wrapped paragraph; this keeps the
    // line beside the paragraph's top.
    RECT right{110, wrap.top, 396, wrap.top + 20};
    DrawTextW(dc, L"C:\\Library\\Collections\\Deep\\paper.pdf", -1, &right, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_RIGHT);
    // OPAQUE makes the area behind the next line visible as a coloured strip.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 240, 200));
    RECT hide{110, wrap.top + 22, 396, wrap.top + 42};
    DrawTextW(dc, L"&Hidden prefix\tand a tab", -1, &hide, DT_SINGLELINE | DT_HIDEPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteObject(font);
    RestoreDC(dc, saved);
}

}  // namespace vemo::platform::gdi
