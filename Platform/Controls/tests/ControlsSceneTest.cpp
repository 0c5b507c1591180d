// The standard controls as a program shows them: host-uiprobe's controls scene driven by UI
// scripts, headless and under Xvfb, with its notices and the controls' states at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::WriteFile;

namespace {

// The rows scene's list and tree, each 290x440 with a border: the bar's middle 9 pixels left of
// the right edge, its arrows 17 pixels high, its track the 404 pixels between them.
constexpr int kBar = 17, kTrack = 440 - 2 - 2 * kBar;
constexpr int kListBarX = 310 - 1 - kBar / 2 - 1, kTreeBarX = 620 - 1 - kBar / 2 - 1;
struct BarState {
    int top, pos, page;
};
// The dump's line of the control with that id.
BarState BarOf(const std::string& dump, int id) {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        int got = 0;
        BarState b{};
        if (std::sscanf(line.c_str(), "%d\t%d\t%d\t%d", &got, &b.top, &b.pos, &b.page) == 4 && got == id) return b;
    }
    return BarState{-1, -1, -1};
}
// The thumb's first row in the scene's window for count rows, a page and a position.
int ThumbTop(int count, int page, int pos) {
    const int length = std::max(8, kTrack * page / count), room = kTrack - length;
    return 20 + 1 + kBar + room * pos / (count - page);
}
int ThumbLength(int count, int page) { return std::max(8, kTrack * page / count); }

// The lines of the controls' notices (input and focus lines left out).
std::vector<std::string> Notices(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("WM_COMMAND", 0) == 0 || line.rfind("WM_NOTIFY", 0) == 0 || line.rfind("WM_HSCROLL", 0) == 0 ||
            line.rfind("menu", 0) == 0)
            out.push_back(line);
    return out;
}

int RunScene(const fs::path& dir, const std::string& script, const std::string& scene = "controls") {
    fs::create_directories(dir);
    WriteFile(dir / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_UI_TRACE", (dir / "trace.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    const int rc = vemo::test::RunProgram(
        "host-uiprobe", {"--scene", scene, "--dump", (dir / "dump.txt").string(), "--events", (dir / "events.txt").string()});
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    unsetenv("VEMO_HEADLESS");
    return rc;
}

// The check box (130,22..240,46), the second radio button (350,22..430,46), the trackbar's
// thumb dragged through the middle to its right end (450,56..620,92), then Home on it; in the list view
// (20,100..400,300; rows of 23 pixels below a 27-pixel header) the first row's check box, the
// second row's author and the second column's title.
const char kButtons[] =
    "click 136 34\n"
    "click 356 34\n"
    "drag 488 74 630 74\n"
    "key Home\n"
    "click 30 140\n"
    "click 250 170\n"
    "click 300 112\n";

const std::vector<std::string> kButtonNotices = {
    "WM_COMMAND 2 0",      "WM_COMMAND 4 0",      "WM_HSCROLL 9 5 332",          "WM_HSCROLL 9 5 500",
    "WM_HSCROLL 9 4 500",  "WM_HSCROLL 9 8 500",  "WM_HSCROLL 9 6 25",   "WM_HSCROLL 9 8 25",           "WM_NOTIFY 6 -7",
    "WM_NOTIFY 6 -100",    "WM_NOTIFY 6 -101 0 1000 2000", "WM_NOTIFY 6 -2 0 0", "WM_NOTIFY 6 -100",
    "WM_NOTIFY 6 -101 1 1000 1003", "WM_NOTIFY 6 -2 1 1", "WM_NOTIFY 6 -108 1"};

}  // namespace

TEST(ControlsScene, ButtonsTrackbarAndListAnswerClicksAndDrags) {
    const fs::path dir = vemo::test::Root() / "buttons";
    ASSERT_EQ(RunScene(dir, std::string(kButtons) + "click 136 34\nsnap " + (dir / "snap.png").string() + "\nclose\n"), 0)
        << ReadFile(dir / "stderr");
    // The third row's ground comes from the scene's answer to custom draw.
    EXPECT_EQ(vemo::test::displayed::Rgb(dir / "snap.png", 370, 185, 1, 1), std::vector<uint32_t>{RGB(255, 236, 200)});
    std::vector<std::string> expected = kButtonNotices;
    expected.push_back("WM_NOTIFY 6 -8");
    expected.push_back("WM_COMMAND 2 0");
    EXPECT_EQ(Notices(ReadFile(dir / "events.txt")), expected);
    EXPECT_EQ(ReadFile(dir / "dump.txt"), "2\t0\n3\t0\n4\t1\n5\t0\n6\tx -s - - - \n7\t我的文献 专题一 专题二 回收站 \n8\t50\n9\t25\n12\t0\n");
}

// The combo box (20,60..220,84) drops its list below (rows of 20 pixels from y 85); the
// second row is chosen by a click; Down moves to the third; F4 opens it again, Esc leaves it.
const char kCombo[] =
    "click 100 70\n"
    "move 100 112\n"
    "click 100 115\n"
    "key Down\n"
    "key F4\n"
    "key Up\n"
    "key Escape\n";

const std::vector<std::string> kComboNotices = {
    "WM_COMMAND 5 3", "WM_COMMAND 5 7", "WM_COMMAND 5 9", "WM_COMMAND 5 8", "WM_COMMAND 5 1",
    "WM_COMMAND 5 1", "WM_COMMAND 5 7", "WM_COMMAND 5 10", "WM_COMMAND 5 8"};

TEST(ControlsScene, ComboBoxDropsItsListAndChoosesARow) {
    const fs::path dir = vemo::test::Root() / "combo";
    ASSERT_EQ(RunScene(dir, "click 100 70\nclick 100 115\nclose\n"), 0) << ReadFile(dir / "stderr");
    EXPECT_EQ(Notices(ReadFile(dir / "events.txt")),
              (std::vector<std::string>{"WM_COMMAND 5 3", "WM_COMMAND 5 7", "WM_COMMAND 5 9", "WM_COMMAND 5 8", "WM_COMMAND 5 1"}));
    EXPECT_NE(ReadFile(dir / "dump.txt").find("5\t1\n"), std::string::npos);
    // The list is a pop-up of its own in the trace, right below the field.
    EXPECT_NE(ReadFile(dir / "trace.txt").find("shown\t"), std::string::npos);
    EXPECT_NE(ReadFile(dir / "trace.txt").find("\tComboLBox\t\t120,184,320,246"), std::string::npos) << ReadFile(dir / "trace.txt");

    ASSERT_EQ(RunScene(dir / "keys", std::string(kCombo) + "close\n"), 0);
    EXPECT_EQ(Notices(ReadFile(dir / "keys" / "events.txt")), kComboNotices);
    EXPECT_NE(ReadFile(dir / "keys" / "dump.txt").find("5\t2\n"), std::string::npos) << "Esc keeps the choice before";
}

// The tree view (420,100..620,300; rows of 23 pixels): a click selects "我的文献", a second
// click on its label (after the double-click time) edits it, Return keeps the typed text;
// the same on "专题一" with Esc abandons the edit (a null text).
const char kTreeEdit[] =
    "click 470 113\nwait 600\nclick 470 113\ntype 新名\nkey Return\n"
    "click 480 136\nwait 600\nclick 480 136\ntype x\nkey Escape\n";

TEST(ControlsScene, TreeLabelsEditedByClickTypeAndReturn) {
    const fs::path dir = vemo::test::Root() / "tree";
    setenv("VEMO_FAKE_CLOCK", "1", 1);
    const int rc = RunScene(dir, std::string(kTreeEdit) + "close\n");
    unsetenv("VEMO_FAKE_CLOCK");
    ASSERT_EQ(rc, 0) << ReadFile(dir / "stderr");
    std::vector<std::string> tree;
    for (const std::string& line : Notices(ReadFile(dir / "events.txt")))
        if (line.rfind("WM_NOTIFY 7 -45", 0) == 0 || line.rfind("WM_NOTIFY 7 -46", 0) == 0) tree.push_back(line);
    EXPECT_EQ(tree, (std::vector<std::string>{"WM_NOTIFY 7 -450",
                                              "WM_NOTIFY 7 -451 我的文献", "WM_NOTIFY 7 -459", "WM_NOTIFY 7 -460 新名",
                                              "WM_NOTIFY 7 -450", "WM_NOTIFY 7 -451 专题一", "WM_NOTIFY 7 -459",
                                              "WM_NOTIFY 7 -460 (null)"}));
    EXPECT_NE(ReadFile(dir / "dump.txt").find("7\t新名 专题一* 专题二 回收站 \n"), std::string::npos) << ReadFile(dir / "dump.txt");
}

// A click on the link of the SysLink (10) and on its plain text.
TEST(ControlsScene, LinkClickNotifiesItsIdAndUrl) {
    const fs::path dir = vemo::test::Root() / "link";
    ASSERT_EQ(RunScene(dir, "click 336 450\nclick 375 450\nclose\n"), 0) << ReadFile(dir / "stderr");
    std::vector<std::string> lines;
    for (const std::string& l : Notices(ReadFile(dir / "events.txt")))
        if (l.rfind("WM_NOTIFY 10", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>{"WM_NOTIFY 10 -2 0 help https://example.org/help"});
}

// A right click on the ground (300,350) opens the scene's menu at screen 400,450 (rows of 22
// pixels from 453: 100, 101, 102 grey, 103 checked, a separator, the submenu "导出").
struct MenuCase {
    const char* script;
    const char* line;
};
const MenuCase kMenuCases[] = {
    {"move 350 386\nclick 350 386\n", "menu 101"},
    {"key Escape\n", "menu 0"},
    {"move 350 408\nclick 350 408\nkey Escape\n", "menu 0"},  // the grey item does nothing
    {"move 350 459\nmove 500 459\nclick 500 459\n", "menu 110"},  // the submenu opens on hover
    {"key Down\nkey Down\nkey Return\n", "menu 101"},
    {"key e\nkey Down\nkey Return\n", "menu 111"},
    {"click 20 20\n", "menu 0"},  // a press outside dismisses it
    // "打开" asks in a message box: its letters, Esc and the script's answer end it.
    {"move 350 364\nclick 350 364\nkey n\n", "menu 100 box 7"},
    {"key Down\nkey Return\nkey Escape\n", "menu 100 box 2"},
    {"key o\nanswer IDYES\nwait 100\n", "menu 100 box 6"},
};

TEST(ControlsScene, RightClickMenuChoosesByMouseAndKeys) {
    int n = 0;
    for (const MenuCase& c : kMenuCases) {
        const fs::path dir = vemo::test::Root() / ("menu" + std::to_string(n++));
        ASSERT_EQ(RunScene(dir, std::string("click 300 350 right\n") + c.script + "close\n"), 0) << ReadFile(dir / "stderr");
        std::vector<std::string> lines;
        for (const std::string& l : Notices(ReadFile(dir / "events.txt")))
            if (l.rfind("menu", 0) == 0) lines.push_back(l);
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.script;
        const std::string events = ReadFile(dir / "events.txt");
        EXPECT_NE(events.find("WM_INITMENUPOPUP 0\n"), std::string::npos);
        EXPECT_NE(ReadFile(dir / "trace.txt").find("\t#32768\t\t400,450,569,573"), std::string::npos) << ReadFile(dir / "trace.txt");
    }
}

// The toolbar (20,310..400,336): "新建" clicks, the arrow of "导入" drops down and its body
// clicks, "同步" checks and shows the checked face.
TEST(ControlsScene, ToolbarButtonsClickDropDownAndCheck) {
    const fs::path dir = vemo::test::Root() / "toolbar";
    ASSERT_EQ(RunScene(dir, "click 35 322\nclick 105 322\nclick 80 322\nclick 140 322\nsnap " + (dir / "snap.png").string() +
                                "\nclose\n"),
              0)
        << ReadFile(dir / "stderr");
    EXPECT_EQ(Notices(ReadFile(dir / "events.txt")),
              (std::vector<std::string>{"WM_COMMAND 200 0", "WM_NOTIFY 12 -710 201", "WM_COMMAND 201 0", "WM_COMMAND 202 0"}));
    EXPECT_NE(ReadFile(dir / "dump.txt").find("12\t1\n"), std::string::npos);
    EXPECT_EQ(vemo::test::displayed::Rgb(dir / "snap.png", 125, 314, 1, 1), std::vector<uint32_t>{RGB(204, 232, 255)});
    EXPECT_EQ(vemo::test::displayed::Rgb(dir / "snap.png", 25, 314, 1, 1), std::vector<uint32_t>{RGB(0xF0, 0xF0, 0xF0)});
}

// The tooltip's line in the events, its window in the trace: "shown", the class, its text
// and rectangle; false without one.
bool TipOf(const std::string& events, const std::string& trace, POINT* at, RECT* window) {
    const size_t line = events.find("tooltip 确定 ");
    const size_t shown = trace.find("\ttooltips_class32\t确定\t");
    if (line == std::string::npos || shown == std::string::npos) return false;
    if (std::sscanf(events.c_str() + line + std::strlen("tooltip 确定 "), "%d,%d", &at->x, &at->y) != 2) return false;
    return std::sscanf(trace.c_str() + shown + std::strlen("\ttooltips_class32\t确定\t"), "%d,%d,%d,%d", &window->left,
                       &window->top, &window->right, &window->bottom) == 4;
}

// Resting on the default button shows its tip below the cursor after the initial delay: a
// framed pop-up in the info colour holding the text.
TEST(ControlsScene, DefaultButtonTipShowsAfterTheInitialDelay) {
    const fs::path dir = vemo::test::Root() / "tooltip";
    setenv("VEMO_FAKE_CLOCK", "1", 1);
    ASSERT_EQ(RunScene(dir, "move 60 34\nwait 600\nsnap " + (dir / "tip.png").string() + " 确定\nmove 300 400\nclose\n"), 0)
        << ReadFile(dir / "stderr");
    unsetenv("VEMO_FAKE_CLOCK");
    POINT at{};
    RECT window{};
    ASSERT_TRUE(TipOf(ReadFile(dir / "events.txt"), ReadFile(dir / "trace.txt"), &at, &window))
        << ReadFile(dir / "events.txt") << ReadFile(dir / "trace.txt");
    EXPECT_EQ(at.x, 160);  // the cursor at (160,134) on the screen, the tip 20 below
    EXPECT_EQ(at.y, 154);
    EXPECT_EQ(window.left, 160);
    EXPECT_EQ(window.top, 154);
    const int w = window.right - window.left, h = window.bottom - window.top;
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 12);
    const auto tip = vemo::test::displayed::Rgb(dir / "tip.png", 0, 0, w, h);
    ASSERT_EQ(tip.size(), static_cast<size_t>(w * h));
    EXPECT_EQ(tip[0], static_cast<uint32_t>(RGB(118, 118, 118)));
    EXPECT_EQ(tip[static_cast<size_t>(w) * 2 + 2], static_cast<uint32_t>(RGB(255, 255, 225)));
    int dark = 0;
    for (uint32_t p : tip) dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
    EXPECT_GT(dark, 15) << "the text";
    EXPECT_NE(ReadFile(dir / "trace.txt").find("hidden\t"), std::string::npos) << "leaving the button hides it";
}

// On a display the tip shows on the screen at the place the trace gives.
TEST(ControlsScene, DisplayedTipShowsOnTheScreen) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed-tip";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  dir, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "controls", "--events", (dir / "events.txt").string()},
                  "move 60 34\nwait 900\nsnap done.png\nwait 600000\n"),
              0);
    POINT at{};
    RECT window{};
    ASSERT_TRUE(TipOf(ReadFile(dir / "events.txt"), ReadFile(dir / "trace.txt"), &at, &window))
        << ReadFile(dir / "events.txt") << ReadFile(dir / "trace.txt");
    EXPECT_EQ(window.left, at.x);
    EXPECT_EQ(window.top, at.y);
    const int w = window.right - window.left, h = window.bottom - window.top;
    const auto tip = vemo::test::displayed::Rgb(dir / "root.png", window.left, window.top, w, h);
    ASSERT_EQ(tip.size(), static_cast<size_t>(w * h));
    EXPECT_EQ(tip[0], static_cast<uint32_t>(RGB(118, 118, 118)));
    EXPECT_EQ(tip[static_cast<size_t>(w) * 2 + 2], static_cast<uint32_t>(RGB(255, 255, 225)));
}

// On an X display the same script gives the same notices and states, and the screen shows
// what the headless run drew.
TEST(ControlsScene, DisplayedAndHeadlessRunsAgree) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed";
    const fs::path shown = dir / "shown", headless = dir / "headless";
    fs::create_directories(shown);
    ASSERT_EQ(RunScene(headless, std::string(kButtons) + "snap " + (headless / "snap.png").string() + "\nclose\n"), 0);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, vemo::test::TestBinDir() / "host-uiprobe",
                  {"--scene", "controls", "--dump", (shown / "dump.txt").string(), "--events", (shown / "events.txt").string()},
                  // The wait lets the display deliver the last clicks' repaints before the snap
                  // (the replay can run ahead of them on a display).
                  std::string(kButtons) + "wait 300\nsnap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(shown / "stderr").find("display gtk"), std::string::npos) << ReadFile(shown / "stderr");
    EXPECT_EQ(Notices(ReadFile(shown / "events.txt")), kButtonNotices);
    const auto drawn = vemo::test::displayed::Rgb(headless / "snap.png", 0, 0, 640, 480);
    ASSERT_EQ(drawn.size(), 640u * 480u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 640, 480), drawn);
    const auto screen = vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 640, 480);
    EXPECT_EQ(screen, drawn);
}

// The dropped list shows on the screen below the field, the chosen row highlighted, and the
// same keys give the same notices.
TEST(ControlsScene, DisplayedComboListShowsOnTheScreen) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed-combo";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  dir, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "controls", "--events", (dir / "events.txt").string()},
                  std::string(kCombo) + "move 300 300\nkey F4\nsnap done.png\nwait 600000\n"),
              0);
    std::vector<std::string> expected = kComboNotices;
    expected.push_back("WM_COMMAND 5 7");
    EXPECT_EQ(Notices(ReadFile(dir / "events.txt")), expected);
    // Rows at screen y 185.., the third (chosen) one highlighted, the first one not.
    const auto rows = vemo::test::displayed::Rgb(dir / "root.png", 121, 185, 198, 60);
    ASSERT_EQ(rows.size(), 198u * 60u);
    EXPECT_EQ(rows[198 * 5 + 190], static_cast<uint32_t>(RGB(255, 255, 255)));
    EXPECT_EQ(rows[198 * 45 + 190], static_cast<uint32_t>(RGB(0, 120, 215)));
}

// On a display the menu shows on the screen (ground, check mark, grey item, the open
// submenu) and a click on a submenu item chooses it.
// The message box of "打开" on the screen: centred on the scene, the window colour above and
// the button face below, the question icon, answered by a click on "否".
TEST(ControlsScene, DisplayedMessageBoxShowsAndAnswers) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed-box";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  dir, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "controls", "--events", (dir / "events.txt").string()},
                  "click 300 350 right\nwait 300\nmove 350 364\nwait 300\nclick 350 364\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    const std::string trace = ReadFile(dir / "trace.txt");
    const size_t at = trace.find("\t#32770\t文献\t");
    ASSERT_NE(at, std::string::npos) << trace;
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(trace.c_str() + trace.find("\t", at + std::strlen("\t#32770\t文献")) + 1, "%d,%d,%d,%d", &l, &t, &r, &b), 4);
    const int w = r - l, h = b - t;
    ASSERT_GT(w, 200);
    const auto box = vemo::test::displayed::Rgb(dir / "root.png", l, t, w, h);
    ASSERT_EQ(box.size(), static_cast<size_t>(w * h));
    auto px = [&](int x, int y) { return box[static_cast<size_t>(y) * w + static_cast<size_t>(x)]; };
    EXPECT_EQ(px(w - 12, h / 2 - 10), static_cast<uint32_t>(RGB(255, 255, 255))) << "the upper part";
    EXPECT_EQ(px(12, h - 12), static_cast<uint32_t>(RGB(0xF0, 0xF0, 0xF0))) << "the button band";
    int blue = 0;  // the question icon
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint32_t p = px(x, y);
            blue += GetBValue(p) > 150 && GetRValue(p) < 120;
        }
    EXPECT_GT(blue, 50);
}

TEST(ControlsScene, DisplayedMenuShowsAndChooses) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "displayed-menu";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  dir, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "controls", "--events", (dir / "events.txt").string()},
                  "click 300 350 right\nwait 300\nmove 350 386\nwait 300\nmove 350 459\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(ReadFile(dir / "trace.txt").find("\t#32768\t\t400,450,569,573"), std::string::npos) << ReadFile(dir / "trace.txt");
    EXPECT_NE(ReadFile(dir / "trace.txt").find("\t#32768\t\t566,545,686,595"), std::string::npos) << "the submenu at the side";
    const auto menu = vemo::test::displayed::Rgb(dir / "root.png", 400, 450, 169, 123);
    ASSERT_EQ(menu.size(), 169u * 123u);
    auto at = [&](int x, int y) { return menu[static_cast<size_t>(y) * 169 + static_cast<size_t>(x)]; };
    EXPECT_EQ(at(150, 5), static_cast<uint32_t>(RGB(0xF0, 0xF0, 0xF0)));
    EXPECT_EQ(at(0, 60), static_cast<uint32_t>(RGB(151, 151, 151)));
    EXPECT_EQ(at(150, 108), static_cast<uint32_t>(RGB(204, 232, 255))) << "the open submenu's item is highlighted";
    int mark = 0;
    for (int y = 69; y < 91; ++y)
        for (int x = 3; x < 31; ++x) mark += at(x, y) == RGB(0, 0, 0);
    EXPECT_GT(mark, 6) << "the check mark of 103";
    const fs::path chosen = dir / "chosen";
    fs::create_directories(chosen);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  chosen, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "controls", "--events", (chosen / "events.txt").string()},
                  // A display may merge moves the replay sends faster than they are taken: the
                  // waits keep each one.
                  "click 300 350 right\nwait 300\nmove 350 386\nwait 300\nmove 350 459\nwait 300\nmove 500 459\nwait 300\n"
                  "click 500 459\nwait 300\nsnap done.png\nwait 600000\n"),
              0);
    std::vector<std::string> lines;
    for (const std::string& l : Notices(ReadFile(chosen / "events.txt")))
        if (l.rfind("menu", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, std::vector<std::string>{"menu 110"});
}

// The rows scene: the list's down arrow and the track below its thumb, a drag of the tree's
// thumb by 100 pixels and its down arrow move the rows as the bars say, the thumbs drawn at
// their new places; on an X display the same script gives the same picture, on the screen too.
const char kRowsScript[] =
    "click 301 450\n"
    "click 301 300\n"
    "drag 610 45 610 145\n"
    "click 610 450\n";

void ExpectRowsMoved(const std::string& dump, const fs::path& png) {
    const BarState list = BarOf(dump, 21), tree = BarOf(dump, 22);
    ASSERT_GT(list.page, 5) << dump;
    ASSERT_GT(tree.page, 5) << dump;
    EXPECT_EQ(list.top, 1 + list.page);
    EXPECT_EQ(list.pos, list.top);
    const int room = kTrack - ThumbLength(103, tree.page);
    EXPECT_EQ(tree.top, 100 * (103 - tree.page) / room + 1);
    EXPECT_EQ(tree.pos, tree.top);
    for (const auto& [x, count, bar] : {std::tuple{kListBarX, 100, list}, std::tuple{kTreeBarX, 103, tree}}) {
        const int top = ThumbTop(count, bar.page, bar.pos), length = ThumbLength(count, bar.page);
        EXPECT_EQ(vemo::test::displayed::Rgb(png, x, top - 1, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)}) << x;
        EXPECT_EQ(vemo::test::displayed::Rgb(png, x, top, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)}) << x;
        EXPECT_EQ(vemo::test::displayed::Rgb(png, x, top + length - 1, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)}) << x;
        EXPECT_EQ(vemo::test::displayed::Rgb(png, x, top + length, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)}) << x;
    }
}

TEST(RowsScene, BarsScrollTheListAndTheTree) {
    const fs::path dir = vemo::test::Root() / "rows";
    ASSERT_EQ(RunScene(dir, std::string(kRowsScript) + "snap " + (dir / "snap.png").string() + "\nclose\n", "rows"), 0)
        << ReadFile(dir / "trace.txt");
    ExpectRowsMoved(ReadFile(dir / "dump.txt"), dir / "snap.png");
}

TEST(RowsScene, DisplayedAndHeadlessRunsAgree) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "rows-displayed";
    const fs::path shown = dir / "shown", headless = dir / "headless";
    fs::create_directories(shown);
    ASSERT_EQ(RunScene(headless, std::string(kRowsScript) + "snap " + (headless / "snap.png").string() + "\nclose\n", "rows"), 0);
    ExpectRowsMoved(ReadFile(headless / "dump.txt"), headless / "snap.png");
    // The wait lets the display deliver the last click's repaint before the snap.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "rows"},
                                                  std::string(kRowsScript) + "wait 300\nsnap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(shown / "stderr").find("display gtk"), std::string::npos) << ReadFile(shown / "stderr");
    const auto drawn = vemo::test::displayed::Rgb(headless / "snap.png", 0, 0, 640, 480);
    ASSERT_EQ(drawn.size(), 640u * 480u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 640, 480), drawn);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 640, 480), drawn);
}

// The wide tree scene: its tree (20,20..320,220 with a border) shows its horizontal bar below
// its 298 pixels of client width, the arrows 17 pixels wide, the track the 264 between them. A
// drag of the thumb by 100 pixels scrolls the labels across by the bar's share of the width:
// the client area after it is the one before it moved left by that many pixels, the thumb
// drawn at its new place; on an X display the same script gives the same pictures, on the
// screen too.
constexpr int kWideClient = 298, kWideTrack = kWideClient - 2 * kBar, kWideBarY = 20 + 1 + 198 - kBar / 2 - 1;
const char kWideTreeScript[] = "drag 45 210 145 210\n";

struct WideBar {
    int labelLeft = -1, pos = -1, page = -1, max = -1;
};
WideBar WideBarOf(const std::string& dump) {
    WideBar b;
    int id = 0;
    std::sscanf(dump.c_str(), "%d\t%d\t%d\t%d\t%d", &id, &b.labelLeft, &b.pos, &b.page, &b.max);
    return b;
}

void ExpectLabelsScrolled(const std::string& dump, const fs::path& before, const fs::path& after) {
    const WideBar bar = WideBarOf(dump);
    ASSERT_EQ(bar.page, kWideClient) << dump;
    const int width = bar.max + 1, span = width - kWideClient;
    ASSERT_GT(span, 100) << dump;
    const int length = std::max(8, kWideTrack * kWideClient / width), room = kWideTrack - length;
    EXPECT_EQ(bar.pos, std::min(span, 100 * span / room));
    EXPECT_EQ(bar.labelLeft, 2 * 19 + 2 - bar.pos) << "the child's label, two indents in, scrolled";
    // The client area above the bar, moved left by the position.
    const int x = 21, y = 21, height = 198 - kBar, shown = kWideClient - bar.pos;
    EXPECT_EQ(vemo::test::displayed::Rgb(after, x, y, shown, height), vemo::test::displayed::Rgb(before, x + bar.pos, y, shown, height));
    EXPECT_NE(vemo::test::displayed::Rgb(after, x, y, shown, height), vemo::test::displayed::Rgb(before, x, y, shown, height));
    const int thumb = 21 + kBar + room * bar.pos / span;
    EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb - 1, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
    EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)});
    EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb + length - 1, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)});
}

TEST(WideTreeScene, ADragOfTheThumbScrollsTheLabels) {
    const fs::path dir = vemo::test::Root() / "widetree";
    ASSERT_EQ(RunScene(dir,
                       "snap " + (dir / "before.png").string() + "\n" + kWideTreeScript + "snap " + (dir / "after.png").string() +
                           "\nclose\n",
                       "widetree"),
              0)
        << ReadFile(dir / "trace.txt");
    ExpectLabelsScrolled(ReadFile(dir / "dump.txt"), dir / "before.png", dir / "after.png");
}

TEST(WideTreeScene, DisplayedAndHeadlessRunsAgree) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = vemo::test::Root() / "widetree-displayed";
    const fs::path shown = dir / "shown", headless = dir / "headless";
    fs::create_directories(shown);
    ASSERT_EQ(RunScene(headless,
                       "snap " + (headless / "before.png").string() + "\n" + kWideTreeScript + "snap " +
                           (headless / "after.png").string() + "\nclose\n",
                       "widetree"),
              0);
    ExpectLabelsScrolled(ReadFile(headless / "dump.txt"), headless / "before.png", headless / "after.png");
    // The wait lets the display deliver the drag's repaint before the snap.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-uiprobe",
                                                  {"--scene", "widetree"},
                                                  "snap before.png\n" + std::string(kWideTreeScript) +
                                                      "wait 300\nsnap after.png\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(shown / "stderr").find("display gtk"), std::string::npos) << ReadFile(shown / "stderr");
    const auto drawn = vemo::test::displayed::Rgb(headless / "after.png", 0, 0, 640, 480);
    ASSERT_EQ(drawn.size(), 640u * 480u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "after.png", 0, 0, 640, 480), drawn);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "before.png", 0, 0, 640, 480),
              vemo::test::displayed::Rgb(headless / "before.png", 0, 0, 640, 480));
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 640, 480), drawn);
}

// The list beside the wide tree: three columns of 150 pixels in 278 of client width show the
// list's horizontal bar below its rows. A drag of the thumb by 50 pixels scrolls the columns
// and the header across by the bar's share of the width: the client area above the bar is the
// one before moved left by that many pixels, the second column starts that much further left,
// the thumb is drawn at its new place; on an X display the same script gives the same
// pictures, on the screen too.
TEST(WideListScene, ADragOfTheThumbScrollsTheColumnsHeadlessAndOnADisplay) {
    constexpr int kLeft = 340 + 1, kClient = 278, kDrag = 50;
    const std::string script = "drag " + std::to_string(kLeft + kBar + 10) + " " + std::to_string(kWideBarY) + " " +
                               std::to_string(kLeft + kBar + 10 + kDrag) + " " + std::to_string(kWideBarY) + "\n";
    auto expectScrolled = [&](const std::string& dump, const fs::path& before, const fs::path& after) {
        WideBar bar;
        int id = 0;
        const auto second = dump.find("\n24\t");
        ASSERT_NE(second, std::string::npos) << dump;
        std::sscanf(dump.c_str() + second + 1, "%d\t%d\t%d\t%d\t%d", &id, &bar.labelLeft, &bar.pos, &bar.page, &bar.max);
        ASSERT_EQ(bar.page, kClient) << dump;
        ASSERT_EQ(bar.max, 3 * 150 - 1) << dump;
        const int width = bar.max + 1, span = width - kClient, track = kClient - 2 * kBar;
        const int length = std::max(8, track * kClient / width), room = track - length;
        EXPECT_EQ(bar.pos, std::min(span, kDrag * span / room)) << dump;
        EXPECT_EQ(bar.labelLeft, 150 - bar.pos) << "the second column, scrolled";
        const int x = kLeft, y = 21, height = 198 - kBar, shown = kClient - bar.pos;
        EXPECT_EQ(vemo::test::displayed::Rgb(after, x, y, shown, height),
                  vemo::test::displayed::Rgb(before, x + bar.pos, y, shown, height));
        EXPECT_NE(vemo::test::displayed::Rgb(after, x, y, shown, height), vemo::test::displayed::Rgb(before, x, y, shown, height));
        const int thumb = kLeft + kBar + room * bar.pos / span;
        EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb - 1, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
        EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)});
        EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb + length - 1, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(192, 192, 192)});
        EXPECT_EQ(vemo::test::displayed::Rgb(after, thumb + length, kWideBarY, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
    };
    const fs::path dir = vemo::test::Root() / "widelist";
    const fs::path shown = dir / "shown", headless = dir / "headless";
    fs::create_directories(shown);
    ASSERT_EQ(RunScene(headless,
                       "snap " + (headless / "before.png").string() + "\n" + script + "snap " + (headless / "after.png").string() +
                           "\nclose\n",
                       "widetree"),
              0)
        << ReadFile(headless / "trace.txt");
    expectScrolled(ReadFile(headless / "dump.txt"), headless / "before.png", headless / "after.png");
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // The wait lets the display deliver the drag's repaint before the snap.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-uiprobe", {"--scene", "widetree"},
                                                  "snap before.png\n" + script + "wait 300\nsnap after.png\nsnap done.png\nwait 600000\n"),
              0);
    ASSERT_NE(ReadFile(shown / "stderr").find("display gtk"), std::string::npos) << ReadFile(shown / "stderr");
    const auto drawn = vemo::test::displayed::Rgb(headless / "after.png", 0, 0, 640, 480);
    ASSERT_EQ(drawn.size(), 640u * 480u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "after.png", 0, 0, 640, 480), drawn);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "before.png", 0, 0, 640, 480),
              vemo::test::displayed::Rgb(headless / "before.png", 0, 0, 640, 480));
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 640, 480), drawn);
}
