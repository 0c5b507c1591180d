// What drawing keeps for reuse (laid-out texts, DrawTextW's lines, the masks of round shapes,
// the clip of a context cut to one rectangle) must draw what fresh drawing draws: each piece
// is drawn once with nothing kept and once after all its neighbours (which differ from it in
// one thing each: text, face, size, weight, colour, width, format, pen, brush, place, clip),
// and the pictures must match to the pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/tests/MemoryDc.h"
#include "tests/support/TestSupport.h"

namespace {

using vemo::platform::gdi::ForgetDrawingCaches;

constexpr int kW = 160, kH = 48;

std::vector<COLORREF> Pixels(HDC dc) {
    std::vector<COLORREF> out;
    out.reserve(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
}

struct Text {
    std::wstring text;
    const wchar_t* face;
    int height, weight;
    COLORREF color;
    RECT box;
    UINT format;
};

// One font object for each face, size and weight, as programs keep theirs.
HFONT FontOf(const Text& t) {
    static std::map<std::tuple<std::wstring, int, int>, HFONT> fonts;
    HFONT& f = fonts[{t.face, t.height, t.weight}];
    if (!f) f = CreateFontW(t.height, 0, 0, 0, t.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, t.face);
    return f;
}

void DrawText(HDC dc, const Text& t) {
    HGDIOBJ old = SelectObject(dc, FontOf(t));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, t.color);
    RECT measured = t.box;
    DrawTextW(dc, t.text.c_str(), -1, &measured, t.format | DT_CALCRECT);
    RECT box = t.box;
    DrawTextW(dc, t.text.c_str(), -1, &box, t.format);
    // What was measured is drawn too, so that a stale measure shows.
    SetPixel(dc, std::clamp<int>(measured.right, 0, kW - 1), std::clamp<int>(measured.bottom, 0, kH - 1), RGB(255, 0, 0));
    SelectObject(dc, old);
}

struct Shape {
    bool ellipse;
    RECT r;
    int corner;
    int penStyle, penWidth;
    COLORREF pen, brush;
    bool hollow;
    RECT clip;  // empty: none
};

void DrawShape(HDC dc, const Shape& s) {
    const int saved = SaveDC(dc);
    if (!IsRectEmpty(&s.clip)) IntersectClipRect(dc, s.clip.left, s.clip.top, s.clip.right, s.clip.bottom);
    HPEN pen = CreatePen(s.penStyle, s.penWidth, s.pen);
    HBRUSH brush = s.hollow ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(s.brush);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    if (s.ellipse) Ellipse(dc, s.r.left, s.r.top, s.r.right, s.r.bottom);
    else RoundRect(dc, s.r.left, s.r.top, s.r.right, s.r.bottom, s.corner, s.corner);
    RestoreDC(dc, saved);
    DeleteObject(pen);
    if (!s.hollow) DeleteObject(brush);
}

// Each piece drawn fresh and after all the others must give the same picture.
void ExpectKeptDrawsAsFresh(const std::vector<std::function<void(HDC)>>& pieces) {
    std::vector<std::vector<COLORREF>> fresh;
    for (const auto& draw : pieces) {
        ForgetDrawingCaches();
        Memory m(kW, kH);
        draw(m.dc);
        fresh.push_back(Pixels(m.dc));
    }
    ForgetDrawingCaches();
    {
        Memory warm(kW, kH);
        for (const auto& draw : pieces) draw(warm.dc);
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        Memory m(kW, kH);
        pieces[i](m.dc);
        EXPECT_TRUE(Pixels(m.dc) == fresh[i]) << "piece " << i << " drew other pixels with what was kept";
    }
}

TEST(GdiCaches, KeptTextDrawsAsFreshText) {
    const RECT box{4, 4, 150, 40};
    const UINT line = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    const Text base{L"A record of the literature list", L"微软雅黑", -12, FW_NORMAL, RGB(0, 0, 0), box, line};
    std::vector<Text> texts{base};
    auto vary = [&](auto change) {
        Text t = base;
        change(t);
        texts.push_back(t);
    };
    vary([](Text& t) { t.text = L"A record of the literature lisp"; });
    vary([](Text& t) { t.text = L"深度学习的文献列表记录"; });
    vary([](Text& t) { t.text = L"A &record of the literature list"; });
    vary([](Text& t) { t.face = L"宋体"; });
    vary([](Text& t) { t.face = L"Arial"; });
    vary([](Text& t) { t.height = -14; });
    vary([](Text& t) { t.height = 14; });
    vary([](Text& t) { t.weight = FW_BOLD; });
    vary([](Text& t) { t.color = RGB(200, 30, 60); });
    vary([](Text& t) { t.box.right = 90; });
    vary([](Text& t) { t.box.right = 91; });
    vary([](Text& t) { t.box = RECT{30, 10, 176, 46}; });
    vary([](Text& t) { t.format = DT_SINGLELINE | DT_VCENTER; });
    vary([](Text& t) { t.format = line | DT_RIGHT; });
    vary([](Text& t) { t.format = line | DT_NOPREFIX; });
    vary([](Text& t) { t.format = DT_SINGLELINE | DT_WORD_ELLIPSIS; });
    vary([](Text& t) { t.format = DT_WORDBREAK; });
    vary([](Text& t) {
        t.format = DT_WORDBREAK | DT_CENTER;
        t.box.right = 100;
    });
    vary([](Text& t) {
        t.text = L"Tabs\tand\tstops";
        t.format = DT_SINGLELINE | DT_EXPANDTABS;
    });
    vary([](Text& t) {
        t.text = L"Tabs\tand\tstops";
        t.format = DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8);
    });
    std::vector<std::function<void(HDC)>> pieces;
    for (const Text& t : texts) pieces.push_back([t](HDC dc) { DrawText(dc, t); });
    ExpectKeptDrawsAsFresh(pieces);
}

TEST(GdiCaches, KeptShapesDrawAsFreshShapes) {
    const Shape base{false, RECT{10, 8, 70, 30}, 6, PS_SOLID, 1, RGB(20, 20, 160), RGB(230, 120, 30), false, RECT{}};
    std::vector<Shape> shapes{base};
    auto vary = [&](auto change) {
        Shape s = base;
        change(s);
        shapes.push_back(s);
    };
    vary([](Shape& s) { s.ellipse = true; });
    vary([](Shape& s) { s.r.right = 71; });
    vary([](Shape& s) { s.r.bottom = 31; });
    vary([](Shape& s) { OffsetRect(&s.r, 37, 5); });
    vary([](Shape& s) { s.corner = 9; });
    vary([](Shape& s) { s.penWidth = 3; });
    vary([](Shape& s) {
        s.penWidth = 3;
        s.penStyle = PS_INSIDEFRAME;
    });
    vary([](Shape& s) { s.penStyle = PS_NULL; });
    vary([](Shape& s) { s.pen = RGB(0, 150, 0); });
    vary([](Shape& s) { s.brush = RGB(90, 90, 250); });
    vary([](Shape& s) { s.hollow = true; });
    // Clipped through the shape, and clipped only beside it.
    vary([](Shape& s) { s.clip = RECT{20, 0, 50, 20}; });
    vary([](Shape& s) { s.clip = RECT{9, 7, 71, 31}; });
    vary([](Shape& s) { s.r = RECT{-12, -6, 40, 20}; });
    std::vector<std::function<void(HDC)>> pieces;
    for (const Shape& s : shapes) pieces.push_back([s](HDC dc) { DrawShape(dc, s); });
    ExpectKeptDrawsAsFresh(pieces);
}

// Random regions cut to a rectangle hold exactly the pixels of both.
TEST(GdiRegions, CutToARectangleHoldsThePixelsOfBoth) {
    std::mt19937 rng(7);
    auto n = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        HRGN a = CreateRectRgn(0, 0, 0, 0);
        for (int k = n(1, 6); k > 0; --k) {
            const int l = n(0, 30), t = n(0, 30);
            HRGN r = CreateRectRgn(l, t, l + n(0, 14), t + n(0, 14));
            CombineRgn(a, a, r, n(0, 3) ? RGN_OR : RGN_DIFF);
            DeleteObject(r);
        }
        const int l = n(-2, 30), t = n(-2, 30);
        HRGN c = CreateRectRgn(l, t, l + n(0, 20), t + n(0, 20));
        HRGN cut = CreateRectRgn(0, 0, 0, 0), expected = CreateRectRgn(0, 0, 0, 0);
        if (round % 2) CombineRgn(cut, a, c, RGN_AND);
        else CombineRgn(cut, c, a, RGN_AND);
        // The same pixels gathered one row of each rectangle at a time.
        for (int y = -2; y < 50; ++y)
            for (int x = -2; x < 50; ++x)
                if (PtInRegion(a, x, y) && PtInRegion(c, x, y)) {
                    HRGN px = CreateRectRgn(x, y, x + 1, y + 1);
                    CombineRgn(expected, expected, px, RGN_OR);
                    DeleteObject(px);
                }
        EXPECT_TRUE(EqualRgn(cut, expected)) << "round " << round;
        for (HRGN h : {a, c, cut, expected}) DeleteObject(h);
    }
}

}  // namespace
