#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"
#include "Code/VemoLumio/OwerDrawControl/ViewTabPaint.h"
#include "Platform/Gdi/Gdi.h"

namespace L = OwerDrawControl::ViewTabLayout;
namespace P = OwerDrawControl::ViewTabPaint;

namespace {

struct Strip {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    L::Input in;
    L::Result r;
    P::Colours colours = P::SettingsColours(32);

    Strip(int w, int h, DWORD style, int selected, const std::vector<std::wstring>& captions,
          const std::vector<bool>& pinned = {}) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
        in.client = {0, 0, w, h};
        in.style = style;
        in.selected = selected;
        const std::vector<int> extents = P::MeasureCaptions(dc, P::NormalFont(), captions, style & L::kStyleVertical);
        for (size_t i = 0; i < captions.size(); ++i)
            in.tabs.push_back({extents[i], false, i < pinned.size() && pinned[i]});
        r = L::Layout(in);
        P::Paint(dc, in, r, captions, colours, P::NormalFont());
    }
    ~Strip() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    bool Ink(int x, int y) const {
        const COLORREF c = At(x, y);
        return c != colours.background && c != colours.selectedTab && c != colours.face;
    }
    // The first column from `from` to `to` with ink between rows top and bottom; -1 for none.
    int FirstInkColumn(int from, int to, int top, int bottom) const {
        for (int x = from; x < to; ++x)
            for (int y = top; y < bottom; ++y)
                if (Ink(x, y)) return x;
        return -1;
    }
};

}  // namespace

TEST(ViewTabPaint, MainTabSetStrip) {
    Strip s(420, 30, 0x4435, 2, {L"功能导航", L"检索", L"Reading one", L"Reading two"}, {true, true});
    const COLORREF ground = RGB(238, 243, 249);
    EXPECT_EQ(s.At(1, 1), ground);
    EXPECT_EQ(s.At(1, 29), RGB(213, 213, 213));  // the 2-px base line
    EXPECT_EQ(s.At(1, 28), RGB(213, 213, 213));
    const RECT sel = L::ShownRect(s.in, s.r, 2);
    EXPECT_EQ(s.At(sel.left + 3, 6), RGB(186, 221, 253));
    EXPECT_EQ(s.At(sel.left, 10), RGB(213, 213, 213));  // outline
    // A separator at the right of tab 3; none at the right of tab 1, left of the selection.
    const RECT t3 = L::ShownRect(s.in, s.r, 3);
    EXPECT_EQ(s.At(t3.right - 1, 15), RGB(213, 213, 213));
    const RECT t1 = L::ShownRect(s.in, s.r, 1);
    EXPECT_EQ(s.At(t1.right - 1, 15), ground);
    // The close cross of tab 3 in the darkened grey; the pinned tabs have none.
    const int crossLeft = t3.right - 17, crossTop = (3 + 28 - 15) / 2;
    EXPECT_EQ(s.At(crossLeft + 3, crossTop + 4), s.colours.inactiveText);
    EXPECT_EQ(s.At(crossLeft + 8, crossTop + 7), s.colours.inactiveText);
    EXPECT_EQ(s.At(crossLeft + 6, crossTop + 12), ground);
    EXPECT_EQ(t1.right - t1.left, 28 + s.in.tabs[1].textExtent);
    EXPECT_EQ(t3.right - t3.left, 28 + 17 + s.in.tabs[3].textExtent);
    // Without an icon the text starts after the end margin and the text spacing.
    const int first = s.FirstInkColumn(t3.left + 1, t3.right - 17, 8, 23);
    EXPECT_GE(first, t3.left + 14);
    EXPECT_LE(first, t3.left + 17);
    // The scroll buttons: outlined triangles (nothing hidden either side here).
    EXPECT_NE(s.FirstInkColumn(s.r.scrollInner.left, s.r.scrollOuter.right, 6, 24), -1);
    EXPECT_NE(s.colours.inactiveText, GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFF);
}

TEST(ViewTabPaint, StripsOfTheOtherUsers) {
    // View container: no close crosses, tabs narrowed to fit.
    Strip view(200, 26, 0x4450, 0, {L"文献检索结果很长很长的标题", L"全库检索", L"第三个检索页"});
    EXPECT_EQ(view.At(1, 1), RGB(238, 243, 249));
    const RECT v1 = L::ShownRect(view.in, view.r, 1);
    EXPECT_LE(view.r.tabs.back().right, 198 - 5);
    EXPECT_EQ(view.At(v1.right - 1, 13), RGB(213, 213, 213));

    // Compare pane: one closable tab.
    Strip pane(300, 26, 0x4454, 0, {L"A title of twenty ch"});
    const RECT p0 = L::ShownRect(pane.in, pane.r, 0);
    EXPECT_EQ(pane.At(p0.left + 3, 6), RGB(186, 221, 253));
    EXPECT_EQ(pane.At(p0.right - 17 + 3, (3 + 24 - 15) / 2 + 4), pane.colours.inactiveText);

    // Empty and overlong captions are drawn without trouble; a tab with 12 px or less of room
    // shows no text but still its cross.
    Strip tight(120, 26, 0x4454, -1, {L"", std::wstring(500, L'x'), L"y", L"z", L"w"});
    for (int i = 0; i < 5; ++i) {
        const RECT t = L::ShownRect(tight.in, tight.r, i);
        EXPECT_EQ(t.right - t.left, (120 - 4 - 10) / 5) << i;
        EXPECT_EQ(tight.FirstInkColumn(t.left + 1, t.right - 17, 8, 21), -1) << i;
        EXPECT_EQ(tight.At(t.right - 17 + 3, (3 + 24 - 15) / 2 + 4), tight.colours.inactiveText) << i;
    }
}

TEST(ViewTabPaint, VerticalStripStandsCjkCaptionsOneCharacterPerLine) {
    Strip s(40, 300, 0x4093, 1, {L"基本信息", L"文献笔记"});
    EXPECT_EQ(s.At(39, 150), RGB(213, 213, 213));  // the base line on the right with 0x0002
    const RECT t0 = L::ShownRect(s.in, s.r, 0);
    // Rows with ink in the first tab come in four runs, one per character.
    int runs = 0;
    bool inRun = false;
    for (int y = t0.top; y < t0.bottom; ++y) {
        bool ink = false;
        for (int x = t0.left + 3; x < t0.right - 2 && !ink; ++x) ink = s.Ink(x, y);
        if (ink && !inRun) ++runs;
        inRun = ink;
    }
    EXPECT_EQ(runs, 4);
    const RECT t1 = L::ShownRect(s.in, s.r, 1);
    EXPECT_EQ(s.At(t1.left + 6, t1.top + 4), RGB(186, 221, 253));
}
