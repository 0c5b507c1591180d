// The MFC and WTL bases and the newer controls as a program shows them: host-uiprobe's mfc
// scene driven by UI scripts, headless and under Xvfb, with its notices, its controls' places
// and states, and the pixels it drew; and the probe's font and locale listings.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

struct Control {
    std::string cls;
    RECT rect{};
    std::string state;
};

// The dump by control id (the pages by their own ids 3001 to 3003).
std::map<int, Control> Dump(const fs::path& file) {
    std::map<int, Control> out;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        int id = 0;
        char cls[64] = {};
        Control c;
        int used = 0, l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d\t%63[^\t]\t%d,%d,%d,%d\t%n", &id, cls, &l, &t, &r, &b, &used) < 6) continue;
        c.rect = RECT{l, t, r, b};
        c.cls = cls;
        c.state = line.substr(static_cast<size_t>(used));
        out[id] = c;
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("WM_", 0) != 0 || line.rfind("WM_VSCROLL", 0) == 0) out.push_back(line);
    return out;
}

int RunScene(const fs::path& dir, const std::string& script, bool fakeClock = false) {
    fs::create_directories(dir);
    WriteFile(dir / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_UI_TRACE", (dir / "trace.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    if (fakeClock) setenv("VEMO_FAKE_CLOCK", "1", 1);
    const int rc = vemo::test::RunProgram("host-uiprobe", {"--scene", "mfc", "--dump", (dir / "dump.txt").string(), "--events",
                                                           (dir / "events.txt").string(), "--png", (dir / "out.png").string()});
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    unsetenv("VEMO_HEADLESS");
    unsetenv("VEMO_FAKE_CLOCK");
    return rc;
}

std::string Click(POINT p) { return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }
POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The tabs' rectangles of the tab control's dump line ("sel N tabs L,T,R,B ...").
std::vector<RECT> Tabs(const std::string& state) {
    std::vector<RECT> out;
    std::istringstream in(state.substr(state.find("tabs") + 4));
    for (std::string w; in >> w;) {
        int l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(w.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4) out.push_back(RECT{l, t, r, b});
    }
    return out;
}

uint32_t Pixel(const fs::path& png, int x, int y) {
    const auto px = vemo::test::displayed::Rgb(png, x, y, 1, 1);
    return px.empty() ? 0xFFFFFFFFu : px[0];
}

}  // namespace

// The first paint: three labelled tabs with the first selected and its page inside the tab's
// display area, the arrows at the right of their buddy, six toolbar buttons with one checked,
// the list box's horizontal bar, rows of their measured height with the selected one
// highlighted, and the pictures at their sizes in pixels.
TEST(MfcScene, FirstPaintShowsEveryControlInPlace) {
    const fs::path dir = vemo::test::Root() / "first";
    ASSERT_EQ(RunScene(dir, "wait 100\nclose\n"), 0) << ReadFile(dir / "stderr");
    auto d = Dump(dir / "dump.txt");
    const fs::path png = dir / "out.png";

    // Tabs: three along the top, the first selected; its page (only) shown inside the panel.
    const std::vector<RECT> tabs = Tabs(d[1001].state);
    ASSERT_EQ(tabs.size(), 3u) << d[1001].state;
    EXPECT_EQ(d[1001].state.rfind("sel 0", 0), 0u);
    EXPECT_EQ(tabs[0].right, tabs[1].left);
    EXPECT_LT(tabs[0].right - tabs[0].left, tabs[1].right - tabs[1].left) << "a longer text, a wider tab";
    EXPECT_EQ(d[3001].state, "page shown");
    EXPECT_EQ(d[3002].state, "page hidden");
    EXPECT_EQ(d[3003].state, "page hidden");
    EXPECT_GT(d[3001].rect.top, tabs[0].bottom);
    EXPECT_GT(d[3001].rect.left, d[1001].rect.left);
    EXPECT_LT(d[3001].rect.bottom, d[1001].rect.bottom);
    // The selected tab stands out of the row (drawn 2 pixels higher); the others do not.
    EXPECT_NE(Pixel(png, (tabs[0].left + tabs[0].right) / 2, tabs[0].top - 2), Pixel(png, (tabs[1].left + tabs[1].right) / 2, tabs[1].top - 2));
    int dark = 0;  // the labels
    for (const RECT& t : tabs) {
        const auto px = vemo::test::displayed::Rgb(png, t.left, t.top, t.right - t.left, t.bottom - t.top);
        int n = 0;
        for (uint32_t p : px) n += GetRValue(p) < 90 && GetGValue(p) < 90 && GetBValue(p) < 90;
        dark += n > 10;
    }
    EXPECT_EQ(dark, 3);

    // The up-down control at its buddy's right edge, as high as it; the buddy shows 5.
    EXPECT_EQ(d[1003].rect.left, d[1002].rect.right);
    EXPECT_EQ(d[1003].rect.top, d[1002].rect.top);
    EXPECT_EQ(d[1003].rect.bottom, d[1002].rect.bottom);
    EXPECT_EQ(d[1002].state, "text 5");
    EXPECT_EQ(d[1003].state, "pos 5");

    // The toolbar of resource 142: six buttons, 32771 checked (drawn pressed, its ground not
    // the face of the others), right of the list box.
    EXPECT_EQ(d[0xE800].state, "buttons 6 checked 32771");
    EXPECT_EQ(d[0xE800].rect.left, d[1004].rect.right + 10);
    const RECT bar = d[0xE800].rect;
    EXPECT_NE(Pixel(png, bar.left + 2, bar.top + 2), Pixel(png, bar.left + 23 + 2, bar.top + 2)) << "the checked first button";
    EXPECT_EQ(Pixel(png, bar.left + 23 + 11, bar.top + 11), static_cast<uint32_t>(RGB(0, 0xA0, 0))) << "the second picture";

    // The list box's horizontal bar for its 400-pixel extent, along its bottom.
    EXPECT_NE(d[1004].state.find("extent 400 hbar 0..399"), std::string::npos) << d[1004].state;
    EXPECT_NE(d[1012].state, "items 0") << "the combo box's items from the initialisation data";
    EXPECT_EQ(d[1012].state, "items 3");

    // Owner-drawn rows 30 pixels high; the second selected and drawn highlighted.
    EXPECT_NE(d[1005].state.find("rows 8 height 30"), std::string::npos) << d[1005].state;
    EXPECT_NE(d[1005].state.find("selected 1"), std::string::npos);
    // The highlighted band: 30 rows of the highlight colour, the row above it the window's.
    const RECT list = d[1005].rect;
    const auto column = vemo::test::displayed::Rgb(png, list.left + 150, list.top, 1, list.bottom - list.top);
    int first = -1, length = 0;
    for (size_t y = 0; y < column.size(); ++y) {
        if (column[y] != GetSysColor(COLOR_HIGHLIGHT)) continue;
        if (first < 0) first = static_cast<int>(y);
        ++length;
    }
    EXPECT_EQ(length, 30);
    ASSERT_GT(first, 30);
    EXPECT_EQ(column[static_cast<size_t>(first - 15)], GetSysColor(COLOR_WINDOW)) << "the first row";
    EXPECT_EQ(column[static_cast<size_t>(first + 45)], GetSysColor(COLOR_WINDOW)) << "the third row";

    // The pictures at their pixel sizes (HIMETRIC * 96 / 2540), drawn upright: the JPEG's
    // top is red-orange, its bottom blue; the GIF's first frame orange around a white middle.
    EXPECT_EQ(d[1008].state, "picture 40x30 himetric 1058x794");
    EXPECT_EQ(d[1008].rect.right - d[1008].rect.left, 40);
    EXPECT_EQ(d[1008].rect.bottom - d[1008].rect.top, 30);
    EXPECT_EQ(d[1009].state, "picture 32x32 himetric 847x847");
    const RECT gif = d[1009].rect;
    EXPECT_EQ(Pixel(png, gif.left + 2, gif.top + 2), static_cast<uint32_t>(RGB(0xFF, 0x80, 0)));
    EXPECT_EQ(Pixel(png, gif.left + 16, gif.top + 16), static_cast<uint32_t>(RGB(0xFF, 0xFF, 0xFF)));
    EXPECT_EQ(Pixel(png, gif.left + 31, gif.top + 31), static_cast<uint32_t>(RGB(0xFF, 0x80, 0)));

    // The scroll window's grid at offset 0: a red mark at the surface's origin.
    EXPECT_NE(d[1006].state.find("offset 0,0 line 20,20 wheel 3"), std::string::npos) << d[1006].state;
    EXPECT_EQ(Pixel(png, d[1006].rect.left + 1 + 6, d[1006].rect.top + 1 + 6), static_cast<uint32_t>(RGB(220, 0, 0)));
    EXPECT_EQ(d[1007].state, "control 1") << "the ActiveX control is hosted";
}

// A click on the second tab sends TCN_SELCHANGE and shows its page; the up arrow steps the
// position +1 (UDN_DELTAPOS, then WM_VSCROLL), past the upper end it wraps to the lower, and
// the down arrow steps -1; Up in the buddy is the up arrow; the wheel over the scroll window
// moves it by 3 lines of 20 pixels a notch; the ActiveX control's event reaches the sink map;
// a double click on the list box and clicks on the toolbar reach the dialog's map.
TEST(MfcScene, ClicksKeysAndWheelReachTheirHandlers) {
    const fs::path dir = vemo::test::Root() / "input";
    ASSERT_EQ(RunScene(dir / "layout", "close\n"), 0);
    auto d = Dump(dir / "layout" / "dump.txt");
    const std::vector<RECT> tabs = Tabs(d[1001].state);
    ASSERT_EQ(tabs.size(), 3u);
    const RECT spin = d[1003].rect;
    const POINT up{(spin.left + spin.right) / 2, spin.top + 4}, down{(spin.left + spin.right) / 2, spin.bottom - 4};
    std::string script = Click(Middle(tabs[1]));
    for (int i = 0; i < 6; ++i) script += Click(up);  // 5 .. 10, then round to 0
    script += Click(down);                              // 0 down wraps to 10
    script += Click(Middle(d[1002].rect)) + "key Up\n";  // 10 up wraps to 0
    const POINT grid = Middle(d[1006].rect);
    script += Click(grid) + "wheel " + std::to_string(grid.x) + " " + std::to_string(grid.y) + " -240\n";
    script += Click(Middle(d[1007].rect));
    // The list box's second item double-clicked; the toolbar's second button (32772) clicked
    // on, the first (32771, checked) clicked off.
    const RECT list = d[1004].rect;
    script += "click " + std::to_string((list.left + list.right) / 2) + " " + std::to_string(list.top + 24) + " double\n";
    const RECT bar = d[0xE800].rect;
    script += Click(POINT{bar.left + 23 + 11, bar.top + 11}) + Click(POINT{bar.left + 11, bar.top + 11});
    ASSERT_EQ(RunScene(dir, script + "close\n"), 0) << ReadFile(dir / "stderr");
    const std::vector<std::string> expected = {
        "TCN_SELCHANGE 1001 1",
        "UDN_DELTAPOS 1003 5 1", "WM_VSCROLL 1003 6", "UDN_DELTAPOS 1003 6 1", "WM_VSCROLL 1003 7",
        "UDN_DELTAPOS 1003 7 1", "WM_VSCROLL 1003 8", "UDN_DELTAPOS 1003 8 1", "WM_VSCROLL 1003 9",
        "UDN_DELTAPOS 1003 9 1", "WM_VSCROLL 1003 10", "UDN_DELTAPOS 1003 10 1", "WM_VSCROLL 1003 0",
        "UDN_DELTAPOS 1003 0 -1", "WM_VSCROLL 1003 10", "UDN_DELTAPOS 1003 10 1", "WM_VSCROLL 1003 0",
        "event 1007 1 点击", "LBN_DBLCLK 1004 1", "toolbar 32772 1", "toolbar 32771 0"};
    EXPECT_EQ(Lines(ReadFile(dir / "events.txt")), expected);
    d = Dump(dir / "dump.txt");
    EXPECT_EQ(d[1001].state.rfind("sel 1", 0), 0u);
    EXPECT_EQ(d[3001].state, "page hidden");
    EXPECT_EQ(d[3002].state, "page shown");
    EXPECT_EQ(d[1002].state, "text 0");
    EXPECT_NE(d[1006].state.find("offset 0,120"), std::string::npos) << d[1006].state;
    EXPECT_EQ(d[0xE800].state, "buttons 6 checked 32772");
}

// Data exchange: "200" in the float field limited to 0..100 fails UpdateData(TRUE) with the
// default beep in the trace and the focus on the field; "55.5" then passes.
TEST(MfcScene, FloatOutOfRangeBeepsAndKeepsTheFocus) {
    const fs::path dir = vemo::test::Root() / "ddx";
    ASSERT_EQ(RunScene(dir / "layout", "close\n"), 0);
    auto d = Dump(dir / "layout" / "dump.txt");
    const std::string field = Click(Middle(d[1010].rect)) + "key End\nkey Back\nkey Back\nkey Back\nkey Back\n";
    const std::string apply = Click(POINT{d[1010].rect.right + 30, (d[1010].rect.top + d[1010].rect.bottom) / 2});
    ASSERT_EQ(RunScene(dir, field + "type 200\n" + apply + field + "type 55.5\n" + apply + "close\n"), 0) << ReadFile(dir / "stderr");
    EXPECT_EQ(Lines(ReadFile(dir / "events.txt")), (std::vector<std::string>{"update 0 focus 1010", "update 1 focus 1011"}));
    const std::string trace = ReadFile(dir / "trace.txt");
    EXPECT_NE(trace.find("beep\tFFFFFFFF\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("beep"), trace.rfind("beep")) << "one beep, for the failing exchange only";
}

// The faces EnumFontFamiliesExW gives: the Chinese ones with GB2312 or Big5 (the mapped
// "宋体" and "微软雅黑" among them, TrueType), their "@" vertical forms, and the Western ones
// with ANSI_CHARSET ("Times New Roman", "Arial").
TEST(MfcScene, FontListingGivesMappedFacesByCharacterSet) {
    int status = -1;
    const std::string zh = vemo::test::ProgramOutput("host-uiprobe", {"--fonts", "zh"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(zh.find("宋体\t134\tTT\n"), std::string::npos) << zh;
    EXPECT_NE(zh.find("微软雅黑\t134\tTT\n"), std::string::npos);
    EXPECT_NE(zh.find("@宋体\t134\tTT\n"), std::string::npos) << "vertical faces are listed for callers to skip";
    std::istringstream lines(zh);
    for (std::string line; std::getline(lines, line);) {
        const std::string cs = line.substr(line.find('\t') + 1, 3);
        EXPECT_TRUE(cs == "134" || cs == "136") << line;
    }
    const std::string en = vemo::test::ProgramOutput("host-uiprobe", {"--fonts", "en"}, &status);
    EXPECT_NE(en.find("Times New Roman\t0\tTT\n"), std::string::npos) << en;
    EXPECT_NE(en.find("Arial\t0\tTT\n"), std::string::npos);
    EXPECT_EQ(en.find("\t134\t"), std::string::npos);
    vemo::test::ProgramOutput("host-uiprobe", {"--fonts", "klingon"}, &status);
    EXPECT_EQ(status, 2);
}

// The supported locales in ascending order with their names and ANSI code pages; no neutral
// identifier among them.
TEST(MfcScene, LocaleListingIsAscendingWithNamesAndCodePages) {
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("host-uiprobe", {"--locales"}, &status);
    ASSERT_EQ(status, 0);
    std::map<unsigned, std::pair<std::string, std::string>> seen;
    unsigned last = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find('\t'), b = line.rfind('\t');
        ASSERT_NE(a, b) << line;
        const unsigned lcid = static_cast<unsigned>(std::stoul(line.substr(0, a)));
        EXPECT_GT(lcid, last) << "ascending";
        last = lcid;
        EXPECT_FALSE(line.substr(a + 1, b - a - 1).empty()) << line;
        EXPECT_TRUE(lcid > 1024 && lcid != 2048 && lcid != 3072 && lcid != 4096 && lcid != 5120) << line;
        seen[lcid] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
    }
    EXPECT_EQ(seen[2052].second, "936");
    EXPECT_EQ(seen[1028].second, "950");
    EXPECT_EQ(seen[1033].second, "1252");
    EXPECT_EQ(seen[1041].second, "932");
    EXPECT_EQ(seen[2052].first, "中文(中华人民共和国)");
}

// On an X display the scene is on the screen, showing what the headless run drew.
TEST(MfcScene, DisplayedSceneShowsTheSamePicture) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir);
    ASSERT_EQ(RunScene(dir / "headless", "wait 100\nsnap " + (dir / "headless" / "snap.png").string() + "\nclose\n"), 0);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "mfc"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(ReadFile(dir / "trace.txt").find("shown\t"), std::string::npos) << ReadFile(dir / "trace.txt");
    // The window's top rows of the headless picture are found on the screen.
    const auto at = vemo::test::displayed::FindPicture(dir / "root.png", dir / "headless" / "snap.png", 200);
    EXPECT_NE(at.first, -1) << "the headless picture is on the screen";
    EXPECT_LT(vemo::test::displayed::DifferingPixels(dir / "done.png", dir / "headless" / "snap.png", 720, 480), 720 * 480 / 50);
}
