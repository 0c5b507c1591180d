/*
 * Runs host-vemolumio-viewtab as a separate program and checks how its tab strip is laid out,
 * painted, scripted and given tooltips. The results come back as printed text, as log files or as
 * PNG pictures under the test's root. Headless runs with mouse and key input find their script
 * through environment variables that are set just for that run. The coordinates in scripts and
 * pixel checks follow from the strip's arithmetic: a 7 px indent, then for each tab its text plus
 * 28 px, and 17 px more where it has a close cross. A change to those margins therefore moves
 * positions in several tests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/ViewTabLayout.h"
#include "Platform/Gdi/Gdi.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace L = OwerDrawControl::ViewTabLayout;

namespace {

// One line of the layout dump. The tab's index is read but not kept, so a row's place in the
// vector stands for it.
struct Row {
    int left, top, right, bottom;
    std::string caption;
};

// The arguments are taken by value because the dump switch is appended to them.
std::vector<Row> Dump(std::vector<std::string> args) {
    args.push_back("--dump-layout");
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("host-vemolumio-viewtab", args, &status);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed run goes on
    // and the callers check the number of rows before they index.
    EXPECT_EQ(status, 0);
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int index = 0;
        Row row;
        fields >> index >> row.left >> row.top >> row.right >> row.bottom;
        // Extraction stops right after the number, so the one separator is skipped before the rest
        // of the line is read whole. That keeps captions with spaces, such as "First reading", in
        // one piece.
        fields.ignore(1);
        std::getline(fields, row.caption);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(ViewTabHost, DumpedLayouts) {
    // Six tabs in a 300-px strip without scrolling: not 36 px each beside the selected one,
    // so all share the room equally.
    std::vector<Row> equal = Dump({"--style", "4450", "--width", "300", "--tabs", "Reading number one,Reading number two,Reading number three,Reading number four,Reading number five,Reading number six",
                                   "--select", "2"});
    ASSERT_EQ(equal.size(), 6u);
    // 286 is the 300 px width less the 7 px indent at both ends. Integer division gives 47 px a
    // tab, so 4 px stay unused.
    for (const Row& r : equal) EXPECT_EQ(r.right - r.left, 286 / 6) << r.caption;
    EXPECT_EQ(equal[0].left, 7);

    // The main tab set's strip: tabs keep their natural widths and run past the end.
    std::vector<Row> main = Dump({"--style", "4435", "--width", "300", "--tabs",
                                  "功能导航*,检索*,First reading,Second reading,Third reading"});
    ASSERT_EQ(main.size(), 5u);
    // The trailing * in the argument marks a pinned tab and is not part of its caption.
    EXPECT_EQ(main[0].caption, "功能导航");
    EXPECT_GT(main[4].right, 300);
    EXPECT_GT(main[2].right - main[2].left, main[1].right - main[1].left);

    // A vertical strip: four CJK characters make a tab four lines high.
    std::vector<Row> vertical = Dump({"--style", "4093", "--vertical", "--width", "40", "--height", "300",
                                      "--tabs", "基本信息,笔记"});
    ASSERT_EQ(vertical.size(), 2u);
    // Style bit 0x0002 leaves the area without its 2 px inset, so the first tab starts at 5 and
    // not at 7.
    EXPECT_EQ(vertical[0].top, 5);
    EXPECT_EQ(vertical[0].left, 0);
    EXPECT_EQ(vertical[0].right, 40);
    // Taking off the 28 px of margins leaves the text height alone. With lines of 16 px that would
    // be 64 for four characters and 32 for two; the ratio holds for other line heights too.
    const int four = vertical[0].bottom - vertical[0].top - 28, two = vertical[1].bottom - vertical[1].top - 28;
    EXPECT_EQ(four, 2 * two);
}

TEST(ViewTabHost, SnapWritesThePaintedWindow) {
    const std::filesystem::path png = vemo::test::Root() / "strip.png";
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-viewtab", {"--style", "4454", "--tabs", "A title", "--snap", png.string()}), 0);
    const std::string bytes = vemo::test::ReadFile(png);
    // A PNG signature is 8 bytes long with the letters PNG at bytes 1 to 3, so the size is checked
    // before the letters are cut out.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

namespace {

// One scripted run of the host: its notice log without the inserts (-561) and without the
// removals of the window's end (one -562 for each tab left), and its printed output.
struct ScriptRun {
    // Each entry is the notice code, the tab index and the reply, separated by tabs.
    std::vector<std::string> log;
    std::string out;
};

// The name is also the directory of the run's script and log, so two cases with the same name
// would write over each other's files.
ScriptRun Scripted(const std::string& name, std::vector<std::string> args, const std::string& script) {
    const std::filesystem::path dir = vemo::test::Root() / name;
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "script.txt", script);
    args.insert(args.end(), {"--notify-log", (dir / "log.txt").string(), "--state"});
    // The variables belong to the whole test process and are inherited by the program it starts.
    // They are removed right after the run, or later runs in this process would replay the script
    // as well. setenv copies the text, so the temporary path may end with this statement.
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_FAKE_CLOCK", "1", 1);
    int status = -1;
    ScriptRun run;
    run.out = vemo::test::ProgramOutput("host-vemolumio-viewtab", args, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_FAKE_CLOCK");
    EXPECT_EQ(status, 0) << name;
    std::istringstream lines(vemo::test::ReadFile(dir / "log.txt"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("-561\t", 0) != 0) run.log.push_back(line);
    // The tabs still open at the end are counted from the printed list as its commas plus one:
    // "One,Two,Three" gives 3. An empty list has the line break right after the 5 characters of
    // "tabs\t" and gives 0. This needs captions without commas and the list as the last thing
    // printed.
    const size_t tabs = run.out.find("tabs\t");
    size_t left = 0;
    if (tabs != std::string::npos && run.out[tabs + 5] != '\n')
        left = 1 + std::count(run.out.begin() + static_cast<long>(tabs), run.out.end(), ',');
    // Takes removals off the end only, and no more than there were tabs left. In remove-only-tab
    // none are left, so the -562 sent by its own delete stays in the log to be compared.
    for (size_t i = 0; i < left && !run.log.empty() && run.log.back().rfind("-562\t", 0) == 0; ++i) run.log.pop_back();
    return run;
}

}  // namespace

TEST(ViewTabHost, ScriptedRunsSendTheNoticesOfTheirTable) {
    // The main tab set's strip at 600 px: 功能导航 7-83, 检索 83-135 (both pinned), then
    // First reading 135-246 (close box 229-244), Second reading 246-373, Third 373-446.
    const std::string mainTabs = "功能导航*,检索*,First reading,Second reading,Third";
    // In the expected logs -552 asks before a selection change and -551 follows once it is done; a
    // vetoed -552 has reply 1 and no -551. In the drag case the press at 140 selects tab 2, and
    // the move to 320 passes the middle of Second reading (246-373, so 309.5). The two tabs swap,
    // and the selection notices name index 3, while the closing -572 still carries index 2, where
    // the drag began. Escape undoes the swap, selects 2 again and ends with -573.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        std::vector<std::string> log;
        // The results of --op come first in the same output, for example "delete 0\t1" when a tab
        // was removed and "delete 0\t0" when there was none. The selection reads -1 when no tab is
        // selected.
        std::string state;  // the lines --state prints
    } cases[] = {
        {"insert-into-empty",
         {"--style", "4454", "--tabs", "Only"},
         "wait 1\n",
         {"-552\t0\t0", "-551\t0\t0"},
         "selected\t0\ntabs\tOnly\n"},
        {"remove-only-tab",
         {"--style", "4454", "--tabs", "Only", "--op", "delete 0", "--op", "delete 0", "--op", "move 0 1"},
         "wait 1\n",
         {"-552\t0\t0", "-551\t0\t0", "-562\t0\t0"},
         "delete 0\t1\ndelete 0\t0\nmove 0 1\t0\nselected\t-1\ntabs\t\n"},
        {"close-pressed-then-off-every-tab",
         {"--style", "4435", "--tabs", mainTabs},
         "press 236 15\nmove 300 50\nmove 590 50\nrelease 590 50\n",
         {"-552\t0\t0", "-551\t0\t0", "-2\t2\t0", "-565\t-1\t0"},
         "selected\t0\ntabs\t功能导航,检索,First reading,Second reading,Third\n"},
        {"close-pressed-and-released-on-it",
         {"--style", "4435", "--tabs", mainTabs},
         "click 236 15\n",
         {"-552\t0\t0", "-551\t0\t0", "-2\t2\t0", "-565\t2\t0"},
         "selected\t0\ntabs\t功能导航,检索,First reading,Second reading,Third\n"},
        {"pinned-tab-selects-and-never-closes",
         {"--style", "4435", "--tabs", mainTabs, "--select", "3"},
         "click 120 15\nwait 1000\nclick 70 15\n",
         {"-552\t0\t0", "-551\t0\t0", "-552\t3\t0", "-551\t3\t0", "-2\t1\t0", "-552\t1\t0", "-551\t1\t0", "-2\t0\t0", "-552\t0\t0", "-551\t0\t0"},
         "selected\t0\ntabs\t功能导航,检索,First reading,Second reading,Third\n"},
        {"drag-past-the-middle-swaps",
         {"--style", "4435", "--tabs", mainTabs},
         "press 140 15\nmove 200 15\nmove 320 15\nrelease 320 15\n",
         {"-552\t0\t0", "-551\t0\t0", "-2\t2\t0", "-552\t2\t0", "-551\t2\t0", "-571\t2\t0", "-552\t3\t0",
          "-551\t3\t0", "-572\t2\t0"},
         "selected\t3\ntabs\t功能导航,检索,Second reading,First reading,Third\n"},
        {"escape-puts-the-dragged-tab-back",
         {"--style", "4435", "--tabs", mainTabs},
         "press 140 15\nmove 200 15\nmove 320 15\nkey Escape\nrelease 320 15\n",
         {"-552\t0\t0", "-551\t0\t0", "-2\t2\t0", "-552\t2\t0", "-551\t2\t0", "-571\t2\t0", "-552\t3\t0",
          "-551\t3\t0", "-552\t2\t0", "-551\t2\t0", "-573\t2\t0"},
         "selected\t2\ntabs\t功能导航,检索,First reading,Second reading,Third\n"},
        // Even the first tab's selection can be vetoed: then no tab is selected.
        {"a-veto-keeps-the-selection",
         {"--style", "4435", "--tabs", mainTabs, "--veto", "-552", "--op", "select 2"},
         "click 300 15\n",
         {"-552\t0\t1", "-552\t2\t1", "-2\t3\t0", "-552\t3\t1"},
         "select 2\t-1\nselected\t-1\ntabs\t功能导航,检索,First reading,Second reading,Third\n"},
        {"keys-and-the-other-buttons",
         {"--style", "4454", "--tabs", "One,Two,Three"},
         "key Right\nkey Right\nkey Right\nkey Left\nclick 20 15 right\nwait 1000\nclick 20 15 double\n",
         {"-552\t0\t0", "-551\t0\t0", "-552\t1\t0", "-551\t1\t0", "-552\t2\t0", "-551\t2\t0", "-552\t1\t0",
          "-551\t1\t0", "-552\t0\t0", "-551\t0\t0", "-5\t0\t0", "-2\t0\t0", "-3\t0\t0"},
         "selected\t0\ntabs\tOne,Two,Three\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The scripts' coordinates assume this strip: y 15 is halfway down, and x 590 is inside
        // the window but past the last tab, which ends at 446.
        args.insert(args.end(), {"--width", "600", "--height", "30"});
        const ScriptRun run = Scripted(c.name, args, c.script);
        EXPECT_EQ(run.log, c.log) << c.name;
        EXPECT_EQ(run.out, c.state) << c.name;
    }
}

TEST(ViewTabHost, TooltipsShowTheTabsTextsAndTheScrollButtonsChineseNames) {
    const std::filesystem::path dir = vemo::test::Root() / "tips";
    std::filesystem::create_directories(dir);
    struct Case {
        // In --tabs the text after | is the tip; a tab without one shows its caption instead.
        std::vector<std::string> args;
        std::string script;
        std::string tips;
    } cases[] = {
        // 400 px: the outer scroll button at 381-396, the inner one at 366-381.
        {{"--tabs", "功能导航*,检索*,First reading|第一篇,Second reading", "--width", "400"},
         "move 150 15\nwait 700\nmove 300 15\nwait 700\nmove 388 15\nwait 700\nmove 373 15\nwait 700\n",
         "第一篇\nSecond reading\n右移\n左移\n"},
        {{"--style", "4093", "--vertical", "--tabs", "基本信息,笔记", "--width", "40", "--height", "300"},
         "move 20 292\nwait 700\nmove 20 277\nwait 700\n",
         "下移\n上移\n"},
        // Without style 0x4000 no tip shows.
        {{"--style", "0435", "--tabs", "First reading|第一篇", "--width", "400"}, "move 50 15\nwait 700\n", ""},
    };
    for (const Case& c : cases) {
        // The cases share both files. The last case expects an empty tips.txt after the one before
        // it left two lines, so the host has to start that file anew on each run.
        vemo::test::WriteFile(dir / "script.txt", c.script);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--tips", (dir / "tips.txt").string()});
        setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
        setenv("VEMO_FAKE_CLOCK", "1", 1);
        EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-viewtab", args), 0);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_FAKE_CLOCK");
        // The second argument labels a failure: the tab list in the first case, the style in the
        // others.
        EXPECT_EQ(vemo::test::ReadFile(dir / "tips.txt"), c.tips) << c.args[1];
    }
}

TEST(ViewTabHost, TheFourUsersStylesAreDrawn) {
    const std::filesystem::path dir = vemo::test::Root() / "styles";
    std::filesystem::create_directories(dir);
    // The same size goes to the window and to the pixel reader, so the pixels form rows of w and
    // the one at x, y is at y * w + x. The blocks below check the vector's size before they index
    // it.
    auto snap = [&](const std::string& name, std::vector<std::string> args, int w, int h) {
        const std::filesystem::path png = dir / (name + ".png");
        args.insert(args.end(), {"--width", std::to_string(w), "--height", std::to_string(h), "--snap", png.string()});
        EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-viewtab", args), 0) << name;
        return vemo::test::displayed::Rgb(png, 0, 0, w, h);
    };
    const COLORREF ground = RGB(238, 243, 249), selected = RGB(186, 221, 253), face = RGB(213, 213, 213);
    // Worked out with the strip's own function from the current system colour rather than written
    // as a constant; a grey of 109 becomes 66, for example.
    const COLORREF grey = L::DarkenGrey(GetSysColor(COLOR_GRAYTEXT));
    // Counts the pixels that match the grey exactly, with x1 and y1 excluded. Blended edge pixels
    // do not count, so the checks ask for a minimum and not an exact number.
    auto dark = [&](const std::vector<uint32_t>& px, int w, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += px[size_t(y) * w + x] == grey;
        return n;
    };
    {
        // The main tab set: pinned tabs without a cross; the selected tab filled, the others
        // with the cross in the darkened grey at 17 px before their right edge.
        const auto px = snap("4435", {"--style", "4435", "--tabs", "功能导航*,检索*,First reading,Second reading", "--select", "3"}, 500, 30);
        ASSERT_EQ(px.size(), 500u * 30u);
        auto at = [&](int x, int y) { return px[size_t(y) * 500 + x]; };
        EXPECT_EQ(at(3, 10), ground);
        EXPECT_EQ(at(300, 28), face);
        EXPECT_EQ(at(250, 6), selected);
        EXPECT_EQ(dark(px, 500, 65, 83, 8, 22), 0);   // no cross on 功能导航
        // First reading ends at 246, and 17 px before that is 229, where the cross's box starts.
        EXPECT_GT(dark(px, 500, 229, 244, 8, 22), 8);  // the cross of First reading
        EXPECT_EQ(at(464, 15), ground);               // past the last tab
    }
    {
        // The view container: no close crosses, no scroll buttons; text in the darkened grey.
        const auto px = snap("4450", {"--style", "4450", "--tabs", "文献检索,学者检索", "--select", "0"}, 300, 30);
        ASSERT_EQ(px.size(), 300u * 30u);
        EXPECT_EQ(px[10 * 300 + 10], selected);
        // Tabs end at 293 at the latest, 7 px before the strip's end, so 295 is background however
        // wide the captions are.
        EXPECT_EQ(px[10 * 300 + 295], ground);
        // The first tab is 48 px of text plus 28, so 7-83; this range covers the second,
        // unselected one, whose text is drawn in the grey.
        EXPECT_GT(dark(px, 300, 80, 160, 5, 26), 0);
    }
    {
        // A compare pane: one tab with its icon place; without an image list the text starts
        // at the end margin and the spacing, with one (drawn from the skin) 16 px later.
        const auto plain = snap("4454", {"--style", "4454", "--tabs", "Title"}, 300, 25);
        const auto icon = snap("4454i", {"--style", "4454", "--tabs", "Title", "--icons"}, 300, 25);
        ASSERT_EQ(plain.size(), 300u * 25u);
        ASSERT_EQ(icon.size(), 300u * 25u);
        // Goes column by column, so the result is the leftmost x with a pixel that is neither fill
        // nor border colour, or -1 when there is none. The rows near the top and bottom edges are
        // left out.
        auto firstInk = [&](const std::vector<uint32_t>& px) {
            for (int x = 7; x < 200; ++x)
                for (int y = 6; y < 20; ++y)
                    if (px[size_t(y) * 300 + x] != selected && px[size_t(y) * 300 + x] != face) return x;
            return -1;
        };
        const int textStart = firstInk(plain);
        EXPECT_GE(textStart, 7 + 10 + 4);
        // The 2 px allow for the blank space a glyph may have at its left.
        EXPECT_LE(textStart, 7 + 10 + 4 + 2);
        EXPECT_EQ(firstInk(icon), 7 + 10 + 2);  // the icon's box, inset by its skin margin
        // The middle of the 16 px icon box, which starts at 17: x 25 in row 12 of 25.
        EXPECT_EQ(icon[12 * 300 + 7 + 10 + 8], RGB(70, 130, 210));
    }
    {
        // The property pane's vertical strip (tabs attached at their right edge): the base
        // line at the right, scroll buttons at the bottom, four characters on four lines.
        const auto px = snap("4093", {"--style", "4093", "--vertical", "--tabs", "基本信息,笔记"}, 40, 300);
        ASSERT_EQ(px.size(), 40u * 300u);
        EXPECT_EQ(px[150 * 40 + 39], face);
        EXPECT_EQ(px[150 * 40 + 10], ground);
        EXPECT_EQ(px[10 * 40 + 20], selected);
        int rowsWithInk = 0;
        // Counts the rows that hold any text within the tab's edges. A caption drawn on one line
        // of about 16 px could not reach more than 30 rows, so passing means the characters are
        // stacked.
        for (int y = 5; y < 120; ++y) {
            bool ink = false;
            for (int x = 5; x < 36; ++x) ink |= px[size_t(y) * 40 + x] != selected && px[size_t(y) * 40 + x] != face;
            rowsWithInk += ink;
        }
        EXPECT_GT(rowsWithInk, 30);
    }
}

TEST(ViewTabHost, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::filesystem::path dir = vemo::test::Root() / "xvfb";
    std::filesystem::create_directories(dir / "shown");
    // Both runs share these arguments, since any difference in size, style or selection would show
    // up as differing pixels.
    const std::vector<std::string> args = {"--style", "4435", "--tabs", "功能导航*,检索*,First reading,Second reading",
                                           "--select", "2", "--width", "500", "--height", "30"};
    std::vector<std::string> headless = args;
    headless.insert(headless.end(), {"--snap", (dir / "headless.png").string()});
    ASSERT_EQ(vemo::test::RunProgram("host-vemolumio-viewtab", headless), 0);
    // The long last wait keeps the script from ending right after done.png is written, so the
    // window does not close with the snapshot.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir / "shown", vemo::test::TestBinDir() / "host-vemolumio-viewtab", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", dir / "shown" / "done.png", 500, 30), 0);
    // Beyond the window's own snapshot, the headless picture must also be found in the picture of
    // the whole screen; a first value of 0 or more counts as found.
    const auto where = vemo::test::displayed::FindPicture(dir / "shown" / "root.png", dir / "headless.png", 30);
    EXPECT_GE(where.first, 0);
}
