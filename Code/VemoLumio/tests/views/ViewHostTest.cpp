// The view host driven through the views' test host over the real data server: sequences of
// shown items, closed reading views and bus notifications, with the host's state after each
// step; the search page's tab strip drawn headless and on a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;

namespace {

// Drives one host process per sequence, so view counts and remembered pairs start anew with each
// call and the cases do not influence each other.
class ViewHost : public ViewsVault {
protected:
    // Writes the actions one per line and returns the host's output lines, one state line per
    // action. A bad exit status is reported without stopping, so the caller's comparison still
    // shows how far the sequence came.
    std::vector<std::string> Sequence(const std::vector<std::string>& actions) {
        std::string text;
        for (const auto& a : actions) text += a + "\n";
        // The test root is shared by the calls within a test, so the counter gives each its own
        // script: sequence1.txt, sequence2.txt and so on.
        const auto file = vemo::test::Root() / ("sequence" + std::to_string(++m_files) + ".txt");
        vemo::test::WriteFile(file, text);
        int status = -1;
        const auto out = Lines(vemo::test::ProgramOutput("host-vemolumio-views", {"--user", U(kUser), "--sequence", file.string()},
                                                         &status));
        EXPECT_EQ(status, 0);
        return out;
    }
    int m_files = 0;
};

// These stand above the case table because its strings are built from them at start-up, and
// objects in one source file are initialised in the order of their definition.
const std::string kList = "current=View::CViewLiteratureList", kSplit = "current=View::CViewSplitLiterature",
                  kSearch = "current=View::CViewCitationSearch", kEmpty = "current=empty";

// One table row. A folder view adds one to the starting count of 2: "show 1 U1 U1" gives 3, the
// first kind 3 gives 4, and the second folder of kind 3 stays at 4. The first search page adds its
// two tabs at once, as from 5 to 7. A "remembered=", "set=" or "searched=" part stands only in the
// line of the step that caused it.
struct SSequenceCase {
    const char* name;
    std::vector<std::string> actions;
    std::vector<std::string> expected;  // one line per action
};

// The two retrieval pages (31, 32) are made with the host: every count starts at 2.
const std::vector<SSequenceCase> kCases = {
    {"kinds of one view class get views of their own; a folder view is reused",
     {"show 1 U1 U1", "show 3 U1 F1", "show 3 U1 F2", "show 1 U1 U1"},
     {kList + " views=3 reading=", kList + " views=4 reading=", kList + " views=4 reading=",
      kList + " views=4 reading="}},
    {"one reading view per literature and unit; kind 8 empties, kind 27 keeps",
     {"show 4 U1 L1", "show 4 U1 L1", "show 4 U2 L1", "show 27", "show 8", "show 4 U1 L2"},
     {kSplit + " views=3 reading=L1/U1", kSplit + " views=3 reading=L1/U1",
      kSplit + " views=4 reading=L1/U1,L1/U2 remembered=L1/U1", kSplit + " views=4 reading=L1/U1,L1/U2",
      kEmpty + " views=4 reading=L1/U1,L1/U2", kSplit + " views=5 reading=L1/U1,L1/U2,L2/U1"}},
    {"a reading view left for a folder remembers its pair, left for the search page it does not",
     {"show 4 U1 L1", "show 3 U1 F1", "show 4 U1 L2", "show 25 3", "show 4 U1 L1", "show 7"},
     {kSplit + " views=3 reading=L1/U1", kList + " views=4 reading=L1/U1 remembered=L1/U1",
      kSplit + " views=5 reading=L1/U1,L2/U1", kSearch + " views=7 reading=L1/U1,L2/U1 searches=0,0 tab=3",
      kSplit + " views=7 reading=L1/U1,L2/U1 searches=0,0", kEmpty + " views=7 reading=L1/U1,L2/U1 searches=0,0"}},
    {"a literature shown after a blank area is the pair its view remembers under",
     {"show 4 U1 L1", "show 8", "show 4 U1 L2", "show 3 U1 F1"},
     {kSplit + " views=3 reading=L1/U1", kEmpty + " views=3 reading=L1/U1", kSplit + " views=4 reading=L1/U1,L2/U1",
      kList + " views=5 reading=L1/U1,L2/U1 remembered=L2/U1"}},
    {"the search tabs are made once; the pending text is searched once in its tab",
     {"show 25 -1", "show 25 4 网络", "show 25 -1", "show 1 U1 U1", "show 25 -1", "show 25 3 图书"},
     {kSearch + " views=4 reading= searches=0,0 tab=3", kSearch + " views=4 reading= searches=0,1 tab=4",
      kSearch + " views=4 reading= searches=0,1 tab=4", kList + " views=5 reading= searches=0,1",
      kSearch + " views=5 reading= searches=0,1 tab=4", kSearch + " views=5 reading= searches=1,1 tab=3"}},
    {"type 4 reaches every reading view, type 5 the current one only",
     {"show 4 U1 L1", "show 4 U2 L1", "notify 4 int 11", "notify 5 text 词语", "notify 4 text 11", "notify 5 int 3",
      "notify 5", "show 3 U1 F1", "notify 5 text 又一词"},
     {kSplit + " views=3 reading=L1/U1", kSplit + " views=4 reading=L1/U1,L1/U2 remembered=L1/U1",
      kSplit + " views=4 reading=L1/U1,L1/U2 set=L1/U1:11,L1/U2:11",
      kSplit + " views=4 reading=L1/U1,L1/U2 searched=L1/U2:词语", kSplit + " views=4 reading=L1/U1,L1/U2",
      kSplit + " views=4 reading=L1/U1,L1/U2", kSplit + " views=4 reading=L1/U1,L1/U2",
      kList + " views=5 reading=L1/U1,L1/U2 remembered=L1/U2", kList + " views=5 reading=L1/U1,L1/U2"}},
};

// Five pairs, despite the name: L1 and L2 in both units, L3 in U1 alone, so closing by literature,
// by unit or by both leaves different remainders. L3/U1 is shown last and is therefore the current
// view when the close comes.
const std::vector<std::string> kFourReadingViews = {"show 4 U1 L1", "show 4 U2 L1", "show 4 U1 L2", "show 4 U2 L2",
                                                    "show 4 U1 L3"};

// The remainder is written as it stands after " reading=" in the state line; an empty string means
// that no reading view is left.
struct SCloseCase {
    const char* close;
    const char* reading;  // what is left
};

// A "-" matches everything in its place. "L1 -" drops L1/U1 and L1/U2, "- U1" drops the three
// pairs of U1, and L9, which was not shown, drops nothing.
const SCloseCase kCloseCases[] = {
    {"close-reading - -", ""},
    {"close-reading L1 -", "L2/U1,L2/U2,L3/U1"},
    {"close-reading - U1", "L1/U2,L2/U2"},
    {"close-reading L2 U2", "L1/U1,L1/U2,L2/U1,L3/U1"},
    {"close-reading L9 U1", "L1/U1,L1/U2,L2/U1,L2/U2,L3/U1"},
};

}  // namespace

TEST_F(ViewHost, SequencesLeaveTheViewsTheHostRulesSay) {
    // Whole vectors are compared, so a missing or extra state line fails as well as a wrong one;
    // the case name tells which sequence it was.
    for (const SSequenceCase& c : kCases) EXPECT_EQ(Sequence(c.actions), c.expected) << c.name;
}

TEST_F(ViewHost, CloseReadingViewsDropsExactlyItsViewsAndLeavesTheCurrentOneShown) {
    for (const SCloseCase& c : kCloseCases) {
        // A copy, because the shared list is const and each case adds its own close action.
        std::vector<std::string> actions = kFourReadingViews;
        actions.push_back(c.close);
        const auto out = Sequence(actions);
        // With one line per action, the last line is the state after the close; without this check
        // back() could be that of an earlier step.
        ASSERT_EQ(out.size(), actions.size()) << c.close;
        // The current view (L3/U1's) is not touched: still shown, also when it was dropped.
        EXPECT_EQ(out.back().substr(0, out.back().find(" views=")), kSplit) << c.close;
        // Runs to the end of the line, so a "remembered=" part after the pairs would fail too. The
        // views count between the two compared parts is not looked at.
        EXPECT_EQ(out.back().substr(out.back().find(" reading=")), std::string(" reading=") + c.reading) << c.close;
    }
}

TEST_F(ViewHost, SearchPageShowsItsTwoTabsHeadlessAndOnADisplay) {
    vemo::test::TempDir dir("viewhost-tabs");
    const auto headless = dir.path() / "tabs.png";
    int status = -1;
    const auto out = Lines(vemo::test::ProgramOutput(
        "host-vemolumio-views", {"--user", U(kUser), "--kind", "25", "--tabs", "--source", "4", "--dump-rows", "--snap", headless.string()},
        &status));
    ASSERT_EQ(status, 0);
    // The fields are tab index, source, caption and a selected flag. Source 4 was asked for, so
    // the second tab carries the 1.
    EXPECT_EQ(out, (std::vector<std::string>{"tab\t0\t3\tVemo Scholar\t0", "tab\t1\t4\tVemo总库检索\t1"}));
    const auto px = vemo::test::displayed::Rgb(headless, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    // Does no range check of its own; the size check above covers the coordinates used here.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    // Both captions are drawn in the 25-pixel strip (dark text), the selected tab (the second)
    // in another ground than the first; the page starts below the strip.
    auto dark = [&](int x0, int x1) {
        int n = 0;
        // Rows 2 to 22 keep clear of the strip's edges. All three channels must be below 110, so
        // pale grounds and bright colours do not count as text.
        for (int y = 2; y < 23; ++y)
            for (int x = x0; x < x1; ++x) {
                const COLORREF c = at(x, y);
                n += GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110;
            }
        return n;
    };
    EXPECT_GT(dark(5, 100), 20);
    EXPECT_GT(dark(110, 215), 20);
    // Both points lie at the same height, one in each tab, so a difference comes from the
    // selection and not from shading down the strip.
    EXPECT_NE(at(200, 20), at(90, 20));
    int below = 0;
    // Compares y 49, below the strip, with y 20 inside it, column by column; one differing column
    // of the hundred is enough.
    for (int x = 20; x < 120; ++x) below += at(x, 49) != at(x, 20);
    EXPECT_GT(below, 0);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    // Same user, kind and source as the headless run, so the same tab is selected; the picture is
    // taken by the script instead of --snap.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, vemo::test::TestBinDir() / "host-vemolumio-views",
                  {"--user", U(kUser), "--kind", "25", "--tabs", "--source", "4"}, "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    // No tolerance: a single differing pixel fails, text smoothing included.
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0);
}
