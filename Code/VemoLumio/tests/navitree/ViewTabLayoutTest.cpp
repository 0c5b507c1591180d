#include <gtest/gtest.h>

#include <vector>

#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"

namespace L = OwerDrawControl::ViewTabLayout;

namespace {

L::Input Strip(RECT client, DWORD style, int selected, std::vector<L::TabInput> tabs, int offset = 0) {
    L::Input in;
    in.client = client;
    in.style = style;
    in.selected = selected;
    in.tabs = std::move(tabs);
    in.scrollOffset = offset;
    return in;
}

std::vector<int> Lengths(const L::Result& r, bool vertical = false) {
    std::vector<int> out;
    for (const RECT& rc : r.tabs) out.push_back(vertical ? rc.bottom - rc.top : rc.right - rc.left);
    return out;
}

// The main tab set's strip: two pinned tabs, five closable ones, more than fit.
L::Input MainTabs(int offset) {
    std::vector<L::TabInput> tabs{{48, false, true}, {48, false, true}};
    for (int i = 0; i < 5; ++i) tabs.push_back({60, false, false});
    return Strip({0, 0, 400, 30}, 0x4435, 2, tabs, offset);
}

}  // namespace

TEST(ViewTabLayout, ScrollingStripKeepsNaturalWidthsAndClampsTheOffset) {
    L::Result r = L::Layout(MainTabs(0));
    EXPECT_EQ(r.scrollOuter.right, 396);
    EXPECT_EQ(r.scrollOuter.left, 381);
    EXPECT_EQ(r.scrollInner.left, 366);
    EXPECT_EQ(r.scrollOuter.top, 7);
    EXPECT_EQ(r.area.left, 2);
    EXPECT_EQ(r.area.right, 366);
    // Pinned tabs have no close room; the others carry 17 px for their cross.
    EXPECT_EQ(Lengths(r), (std::vector<int>{76, 76, 105, 105, 105, 105, 105}));
    EXPECT_EQ(r.tabs[0].left, 7);
    EXPECT_EQ(r.scrollOffset, 0);
    EXPECT_FALSE(r.hiddenBefore);
    EXPECT_TRUE(r.hiddenAfter);

    // Scrolled too far: the last tab ends exactly the indent before the area's end.
    L::Input far = MainTabs(-1000);
    L::Result clamped = L::Layout(far);
    EXPECT_EQ(clamped.scrollOffset, -323);
    EXPECT_EQ(L::ShownRect(far, clamped, 6).right, 361);
    EXPECT_TRUE(clamped.hiddenBefore);
    EXPECT_FALSE(clamped.hiddenAfter);
    // Pinned tabs stay in place while the others scroll.
    EXPECT_EQ(L::ShownRect(far, clamped, 0).left, 7);
    EXPECT_EQ(L::ShownRect(far, clamped, 2).left, 159 - 323);

    // A positive offset never survives.
    EXPECT_EQ(L::Layout(MainTabs(50)).scrollOffset, 0);
}

TEST(ViewTabLayout, EnsureVisibleScrollsByTheShortfallPlusEighty) {
    L::Input in = MainTabs(0);
    L::Result r = L::Layout(in);
    EXPECT_EQ(L::EnsureVisibleOffset(in, r, 6), -(684 - 366 + 80));
    EXPECT_EQ(L::EnsureVisibleOffset(in, r, 2), 0);  // already in view
    EXPECT_EQ(L::EnsureVisibleOffset(in, r, 3), -(369 - 366 + 80));
    EXPECT_EQ(L::EnsureVisibleOffset(in, r, 0), 0);  // pinned

    L::Input far = MainTabs(-323);
    L::Result scrolled = L::Layout(far);
    // Tab 3 starts at 264 - 323 = -59, left of the pinned tabs' end at 159.
    EXPECT_EQ(L::EnsureVisibleOffset(far, scrolled, 3), -323 + (159 + 59) + 80);
    EXPECT_EQ(L::EnsureVisibleOffset(far, scrolled, 2), 0);
}

TEST(ViewTabLayout, StripWithoutScrollingNarrowsTabsThatDoNotFit) {
    struct Case {
        const char* what;
        int selected;
        std::vector<int> extents;
        std::vector<int> lengths;
    } cases[] = {
        {"fits", 0, {40, 40}, {68, 68}},
        {"others scaled, selected kept", 1, {100, 100, 100}, {79, 128, 79}},
        {"scaled one below 36: equal share of the rest", 0, {100, 400, 0}, {128, 79, 79}},
        {"not 36 each: all equal", 0, {100, 100, 100, 100, 100, 100}, {47, 47, 47, 47, 47, 47}},
        {"one tab wider than the strip", 0, {600}, {286}},
        {"no selection: all scaled", -1, {100, 100, 100}, {95, 95, 95}},
    };
    for (const Case& c : cases) {
        std::vector<L::TabInput> tabs;
        for (int e : c.extents) tabs.push_back({e, false, false});
        L::Result r = L::Layout(Strip({0, 0, 300, 24}, 0x4450, c.selected, tabs));
        EXPECT_EQ(Lengths(r), c.lengths) << c.what;
        EXPECT_EQ(r.tabs[0].left, 7) << c.what;
        EXPECT_EQ(r.tabs[0].top, 0) << c.what;
        EXPECT_EQ(r.tabs[0].bottom, 24) << c.what;
    }
}

TEST(ViewTabLayout, VerticalStripStacksTabsFromTheTop) {
    // A caption of four CJK characters, measured as four lines of 16 px, and an image of 16.
    L::Input in = Strip({0, 0, 40, 300}, 0x4093, 0, {{64, false, false}, {64, true, false}});
    in.imageExtent = 16;
    L::Result r = L::Layout(in);
    EXPECT_EQ(r.area.top, 0);  // style 0x0002: not inset
    EXPECT_EQ(r.scrollOuter.bottom, 297);
    EXPECT_EQ(r.scrollOuter.top, 282);
    EXPECT_EQ(r.scrollInner.top, 267);
    EXPECT_EQ(r.scrollOuter.left, 11);
    EXPECT_EQ(r.area.bottom, 267);
    EXPECT_EQ(Lengths(r, true), (std::vector<int>{92, 108}));
    EXPECT_EQ(r.tabs[0].top, 5);
    EXPECT_EQ(r.tabs[0].left, 0);
    EXPECT_EQ(r.tabs[0].right, 40);
    EXPECT_EQ(r.tabs[1].top, 97);

    // Without 0x0002 the area loses 2 px at both ends and the buttons sit 2 px in.
    L::Input plain = Strip({0, 0, 40, 300}, 0x4091, 0, {{64, false, false}});
    L::Result p = L::Layout(plain);
    EXPECT_EQ(p.tabs[0].top, 7);
    EXPECT_EQ(p.scrollOuter.bottom, 296);
    EXPECT_EQ(p.scrollOuter.left, 13);
}

TEST(ViewTabLayout, InactiveTextIsTheGreyTextColourDarkened) {
    struct {
        COLORREF grey, darkened;
    } cases[] = {
        {RGB(109, 109, 109), RGB(66, 66, 66)},
        {RGB(128, 128, 128), RGB(85, 85, 85)},
        {RGB(0, 0, 0), RGB(0, 0, 0)},
        {RGB(40, 100, 200), RGB(20, 78, 157)},
    };
    for (const auto& c : cases) EXPECT_EQ(L::DarkenGrey(c.grey), c.darkened) << std::hex << c.grey;
}
