// Themed parts and classic frame controls: every state looks different, and the switch that
// turns themes off sends callers to the classic paths.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "Platform/Gdi/Gdi.h"

namespace {

// The pixels of r after fn drew into a fresh white 24x24 context.
template <class F>
std::vector<COLORREF> Drawn(F fn) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 24, 24);
    // The previous bitmap is kept so it can go back before DeleteObject: a bitmap still selected
    // into a device context cannot be deleted.
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, 24, 24};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Right and bottom are exclusive, so r covers pixels 2 to 19 in both directions. The capture
    // takes the whole 24x24 context, so painting outside r counts as a difference too.
    RECT r{2, 2, 20, 20};
    fn(dc, &r);
    // Stored row by row: pixel (x, y) ends up at index y * 24 + x, which the raised-button checks
    // below rely on.
    std::vector<COLORREF> px;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) px.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return px;
}

}  // namespace

TEST(GdiTheme, EveryStateOfEveryPartIsDistinct) {
    // A value inherited from the environment would switch themes off and make the first assertion
    // fail.
    unsetenv("VEMO_NO_THEME");
    ASSERT_TRUE(IsThemeActive());
    struct Part {
        const wchar_t* cls;
        int part, states;
    };
    for (const Part& p : {Part{L"BUTTON", BP_PUSHBUTTON, 5}, {L"BUTTON", BP_RADIOBUTTON, 8}, {L"BUTTON", BP_CHECKBOX, 8},
                          {L"COMBOBOX", CP_BORDER, 4}, {L"SCROLLBAR", SBP_ARROWBTN, 16}, {L"SCROLLBAR", SBP_THUMBBTNHORZ, 4},
                          {L"SCROLLBAR", SBP_THUMBBTNVERT, 4}, {L"SCROLLBAR", SBP_LOWERTRACKHORZ, 4},
                          {L"SCROLLBAR", SBP_LOWERTRACKVERT, 4}, {L"SCROLLBAR", SBP_GRIPPERHORZ, 4},
                          {L"SCROLLBAR", SBP_GRIPPERVERT, 4}}) {
        HTHEME theme = OpenThemeData(nullptr, p.cls);
        ASSERT_NE(theme, nullptr);
        // Whole pictures are the set's keys, so two states that look alike collapse into one
        // entry: 16 arrow states with one matching pair would leave 15.
        std::set<std::vector<COLORREF>> looks;
        for (int s = 1; s <= p.states; ++s) {
            looks.insert(Drawn([&](HDC dc, RECT* r) { EXPECT_EQ(DrawThemeBackground(theme, dc, p.part, s, r, nullptr), S_OK); }));
        }
        EXPECT_EQ(looks.size(), static_cast<size_t>(p.states)) << p.part;
        EXPECT_EQ(CloseThemeData(theme), S_OK);
    }
    // A class list is tried name by name: the unknown first entry must be passed over, and
    // "ScrollBar" must match whatever its letter case.
    HTHEME list = OpenThemeData(nullptr, L"Explorer::Nothing;ScrollBar");
    EXPECT_NE(list, nullptr);
    SIZE size{};
    EXPECT_EQ(GetThemePartSize(list, nullptr, SBP_ARROWBTN, 1, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_EQ(size.cx, 17);
    CloseThemeData(list);
    // The handle was closed one line earlier, so a second close must be refused rather than
    // succeed again.
    EXPECT_EQ(CloseThemeData(list), E_INVALIDARG);
    EXPECT_EQ(OpenThemeData(nullptr, L"NOSUCHCLASS"), nullptr);

    // BUTTON opened fine above in this same process, so the variable has to be read on each call
    // and not cached from the first.
    setenv("VEMO_NO_THEME", "1", 1);
    EXPECT_EQ(OpenThemeData(nullptr, L"BUTTON"), nullptr);
    EXPECT_FALSE(IsThemeActive());
    // The environment belongs to the whole process, so themes are turned back on for tests that
    // run later.
    unsetenv("VEMO_NO_THEME");
}

TEST(GdiTheme, ClassicFrameControls) {
    std::set<std::vector<COLORREF>> looks;
    struct Case {
        UINT type, state;
    };
    const Case cases[] = {
        {DFC_BUTTON, DFCS_BUTTONPUSH}, {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
        {DFC_BUTTON, DFCS_BUTTONCHECK}, {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
        {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE}, {DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED},
        {DFC_BUTTON, DFCS_BUTTONRADIO}, {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
        {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT},
        {DFC_SCROLL, DFCS_SCROLLUP}, {DFC_SCROLL, DFCS_SCROLLDOWN}, {DFC_SCROLL, DFCS_SCROLLLEFT},
        {DFC_SCROLL, DFCS_SCROLLRIGHT}, {DFC_SCROLL, DFCS_SCROLLUP | DFCS_PUSHED},
        {DFC_CAPTION, DFCS_CAPTIONCLOSE}, {DFC_CAPTION, DFCS_CAPTIONMIN}, {DFC_CAPTION, DFCS_CAPTIONMAX},
        {DFC_CAPTION, DFCS_CAPTIONRESTORE},
    };
    for (const Case& c : cases) {
        looks.insert(Drawn([&](HDC dc, RECT* r) { EXPECT_TRUE(DrawFrameControl(dc, r, c.type, c.state)); }));
    }
    // All 18 cases share one set, so a scroll arrow that looked like a caption button would fail
    // as well.
    EXPECT_EQ(looks.size(), sizeof cases / sizeof cases[0]);
    // A raised push button: light top-left, dark bottom-right.
    const auto push = Drawn([](HDC dc, RECT* r) { DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH); });
    // Index 58 is row 2, column 10: the top edge of r, away from the corners. Row 19 below is the
    // last row inside it.
    EXPECT_EQ(push[2 * 24 + 10], GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(push[19 * 24 + 10], GetSysColor(COLOR_3DDKSHADOW));
}
