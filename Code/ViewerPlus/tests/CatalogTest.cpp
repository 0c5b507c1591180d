// The catalogue tree through host-viewerplus-catalogue (another process): catalogues of known
// shapes fed through the three catalogue interfaces, the tree read back by the host's dump
// (each item's depth, the page the callback reports for it, its text) and by its pixels,
// headless and under xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Outline {
    int level, page;
    std::string title;
};

std::string Entries(const std::vector<Outline>& outline) {
    std::string text;
    for (const Outline& o : outline) text += std::to_string(o.level) + "\t" + std::to_string(o.page) + "\t" + o.title + "\n";
    return text;
}

std::string RunHost(const fs::path& dir, const std::vector<Outline>& outline, std::vector<std::string> args,
                    const std::string& script = "close\n") {
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "entries.txt", Entries(outline));
    vemo::test::WriteFile(dir / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    args.insert(args.begin(), {"--entries", (dir / "entries.txt").string()});
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("host-viewerplus-catalogue", args, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    EXPECT_EQ(status, 0);
    return out;
}

const std::vector<Outline> kBook = {{1, 2, "第一章"}, {2, 3, "1.1"}, {2, 5, "1.2"}, {3, 6, "1.2.1"}, {1, 10, "第二章"}};

TEST(Catalogue, OutlineShapesGiveTheirTrees) {
    struct Case {
        const char* name;
        std::vector<Outline> outline;
        std::string tree;
    };
    const std::vector<Case> cases = {
        {"book", kBook, "0\t2\t第一章\n1\t3\t1.1\n1\t5\t1.2\n2\t6\t1.2.1\n0\t10\t第二章\n"},
        // a jump from 1 to 3: directly under the level-1 entry
        {"jump", {{1, 1, "a"}, {3, 4, "b"}, {2, 6, "c"}}, "0\t1\ta\n1\t4\tb\n1\t6\tc\n"},
        // a first entry deeper than the later ones: they go to the root, not under it
        {"deep-first", {{3, 4, "x"}, {1, 2, "y"}, {2, 3, "z"}}, "0\t4\tx\n0\t2\ty\n1\t3\tz\n"},
        // levels that are negative or far apart, pages 0 and negative
        {"odd", {{0, 0, "p"}, {-5, -3, "q"}, {1000, 7, "r"}, {50, 9, "s"}}, "0\t0\tp\n0\t4294967293\tq\n1\t7\tr\n1\t9\ts\n"},
        {"empty", {}, "0\t0\t空目录\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunHost(vemo::test::Root() / c.name, c.outline, {"--dump"}), c.tree + "selected none\n") << c.name;
}

TEST(Catalogue, SelectPageChoosesTheNearestEntryAndCallsBack) {
    struct Case {
        std::vector<Outline> outline;
        int page;
        std::string want;  // the callback's lines and the dump's selected line
    };
    const std::vector<Outline> a = {{1, 2, "two"}, {1, 5, "five"}, {1, 10, "ten"}};
    const std::vector<Outline> b = {{1, 2, "two"}, {1, 5, "five"}, {1, 9, "nine"}};
    const std::vector<Case> cases = {
        {a, 7, "page 5 1\nselected 5\tfive\n"},
        {a, 8, "page 10 1\nselected 10\tten\n"},
        {b, 7, "page 5 1\nselected 5\tfive\n"},
        {a, 2, "page 2 1\nselected 2\ttwo\n"},  // the first entry's page selects it
        {a, 1, "selected none\n"},              // before every entry
        {a, 400, "page 10 1\nselected 10\tten\n"},
        {{{1, 1, "only"}}, 1, "page 1 1\nselected 1\tonly\n"},
        {{}, 3, "selected none\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = RunHost(vemo::test::Root() / ("select" + std::to_string(n++)), c.outline,
                                        {"--select-page", std::to_string(c.page), "--dump"});
        const size_t at = out.rfind("selected");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(at), c.want.substr(c.want.rfind("selected"))) << c.page;
        auto call = [](const std::string& t) { return t.rfind("page ", 0) == 0 ? t.substr(0, t.find('\n') + 1) : ""; };
        EXPECT_EQ(call(out), call(c.want)) << c.page;
    }
}

// An entry that says where on its page it leads reports that place after its page when the user
// clicks it; SelectPage, following the page read, reports the page alone, and so does an entry
// without a place.
TEST(Catalogue, AClickedEntryReportsItsPlaceAfterItsPage) {
    // (a page of "P@LEFT,TOP" gives the entry a place)
    const std::string entries = "1\t2@0,70000\tlow\n2\t3\tplain\n1\t5@-1,120\tonly-top\n1\t6@7200,-1\tonly-left\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--click", "0"}, "page 2 1\nplace 2 0 70000\n"},
        {{"--click", "1"}, "page 3 1\n"},
        {{"--click", "2"}, "page 5 1\nplace 5 -1 120\n"},
        {{"--click", "3"}, "page 6 1\nplace 6 7200 -1\n"},
        {{"--select-page", "2"}, "page 2 1\n"},
        {{"--select-page", "5", "--click", "0"}, "page 5 1\npage 2 1\nplace 2 0 70000\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path dir = vemo::test::Root() / ("place" + std::to_string(n++));
        fs::create_directories(dir);
        vemo::test::WriteFile(dir / "entries.txt", entries);
        vemo::test::WriteFile(dir / "script.txt", "close\n");
        setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
        setenv("VEMO_HEADLESS", "1", 1);
        std::vector<std::string> args{"--entries", (dir / "entries.txt").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-viewerplus-catalogue", args, &status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_HEADLESS");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, c.out) << c.args.front() << " " << c.args[1];
    }
}

// Clear and a second filling keep the page callback.
TEST(Catalogue, ClearKeepsTheCallback) {
    EXPECT_EQ(RunHost(vemo::test::Root() / "refill", kBook, {"--refill", "--select-page", "5", "--dump"}),
              "page 5 1\n0\t2\t第一章\n1\t3\t1.1\n1\t5\t1.2\n2\t6\t1.2.1\n0\t10\t第二章\nselected 5\t1.2\n");
}

TEST(Catalogue, AListWhoseCountLiesKeepsTheEntriesBefore) {
    const std::string out = RunHost(vemo::test::Root() / "lie", {{1, 3, "a"}, {2, 4, "b"}}, {"--lie", "3", "--dump"});
    EXPECT_EQ(out, "error 0x80070057\n0\t3\ta\n1\t4\tb\nselected none\n");
}

TEST(Catalogue, LongTitlesAreCut) {
    const std::string title(10000, 'x');
    const std::string out = RunHost(vemo::test::Root() / "long", {{1, 1, title}}, {"--dump"});
    EXPECT_EQ(out, "0\t1\t" + std::string(4096, 'x') + "\nselected none\n");
}

// The drawn tree: the selected item's row highlighted, the others not, the children indented.
TEST(Catalogue, TheTreeIsDrawnAndShownOnADisplay) {
    const fs::path d = vemo::test::Root() / "drawn";
    RunHost(d, kBook, {"--select-page", "5"}, "snap " + (d / "tree.png").string() + "\nclose\n");
    const auto pixels = vemo::test::displayed::Rgb(d / "tree.png", 0, 0, 300, 400);
    ASSERT_EQ(pixels.size(), 300u * 400u);
    // Rows with ink, and where the ink starts in each.
    std::vector<int> firstInk;
    std::vector<bool> highlighted;
    for (int y = 0; y < 120; ++y) {
        int first = -1, coloured = 0;
        for (int x = 0; x < 300; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y * 300 + x)];
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            if (r + g + b < 3 * 160 && first < 0) first = x;
            if (r == g && g == b && r >= 200 && r < 252) ++coloured;  // the selection's fill
        }
        firstInk.push_back(first);
        highlighted.push_back(coloured > 14);
    }
    int highlightedRows = 0, firstHighlighted = -1;
    for (int y = 0; y < 120; ++y)
        if (highlighted[static_cast<size_t>(y)]) {
            ++highlightedRows;
            if (firstHighlighted < 0) firstHighlighted = y;
        }
    EXPECT_GT(highlightedRows, 5) << "no selected row drawn";
    EXPECT_LT(highlightedRows, 40) << "more than one row highlighted";
    EXPECT_GT(firstHighlighted, 20) << "the selection is not the third row";

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    vemo::test::WriteFile(shown / "entries.txt", Entries(kBook));
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-viewerplus-catalogue",
                                                  {"--entries", (shown / "entries.txt").string(), "--select-page", "5"},
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 300, 400), pixels);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 300, 400), pixels);
}

}  // namespace
