// The skinned header, through host-gridview-fields header: the order of its skin items, its height
// from the skin and the rows below it, and its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/tests/ListFixture.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

using gridview_test::Fields;
using gridview_test::Lines;

namespace {

// Keeps the lines whose first field is exactly `word` and returns what follows its tab, in the
// order of the output. The tab is part of the match, so a longer word with the same beginning is
// not taken: for "height", the line "height\t30" gives "30".
std::vector<std::string> Prefixed(const std::string& out, const std::string& word) {
    std::vector<std::string> found;
    for (const auto& l : Lines(out))
        if (l.rfind(word + "\t", 0) == 0) found.push_back(l.substr(word.size() + 1));
    return found;
}

}  // namespace

TEST(HeaderCtrlEx, EachColumnDrawsItsSortItemSeparatorAndCaptionInOrder) {
    int status = -1;
    const std::string out = vemo::test::ProgramOutput(
        "host-gridview-fields", {"header", "--columns", "标题:l:200,作者:c:120,年:r:60", "--sort", "1:down", "--draws"}, &status);
    ASSERT_EQ(status, 0);
    // The fields are item, left, top, right, bottom and text. Widths 200, 120 and 60 put the
    // column edges at 0, 200, 320 and 380, and a caption is inset by 10 on both sides, so the
    // second runs from 210 to 310. The sort item comes before its column's separator and caption,
    // so they are painted over it. The caption's item follows the alignment: 50040 left, 50042
    // centred, 50041 right.
    EXPECT_EQ(Prefixed(out, "draw"), (std::vector<std::string>{
                                         "@50070\t0\t0\t720\t30\t",
                                         "@50056\t0\t0\t200\t30\t",
                                         "@50040\t10\t0\t190\t30\t标题",
                                         "@50058\t200\t0\t320\t30\t",
                                         "@50056\t200\t0\t320\t30\t",
                                         "@50042\t210\t0\t310\t30\t作者",
                                         "@50056\t320\t0\t380\t30\t",
                                         "@50041\t330\t0\t370\t30\t年",
                                     }));
    const std::string up = vemo::test::ProgramOutput(
        "host-gridview-fields", {"header", "--columns", "a:l:50,b:l:50", "--sort", "0:up", "--draws"}, &status);
    // Index 0 is the background. Column 0 is the sorted one here, so its sort item comes next,
    // with 50059 for up where down gave 50058.
    EXPECT_EQ(Prefixed(up, "draw")[1], "@50059\t0\t0\t50\t30\t");
    // No columns: the background only.
    const std::string none = vemo::test::ProgramOutput("host-gridview-fields", {"header", "--columns", "", "--draws"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Prefixed(none, "draw"), (std::vector<std::string>{"@50070\t0\t0\t720\t30\t"}));
    // Two hundred columns are drawn, each with its separator and caption.
    std::string many;
    // The comma goes before each spec but the first, because a trailing comma is refused (see
    // "a:l:10," below).
    for (int i = 0; i < 200; ++i) many += (i ? "," : "") + std::to_string(i) + ":l:10";
    const std::string wide = vemo::test::ProgramOutput("host-gridview-fields", {"header", "--columns", many, "--draws"}, &status);
    EXPECT_EQ(status, 0);
    // One background plus 200 times a separator and a caption; without --sort there is no sort
    // item.
    EXPECT_EQ(Prefixed(wide, "draw").size(), 401u);
    // Specs that are no columns are refused.
    for (const char* bad : {"a:x:10", "a:l:-1", "a:l", ":l", "a:l:10,", "a:l:ten"}) {
        // In turn: an unknown alignment, a negative width, no width, neither caption nor width, an
        // empty spec after the last comma, and a width that is no number.
        vemo::test::ProgramOutput("host-gridview-fields", {"header", "--columns", bad}, &status);
        EXPECT_EQ(status, 2) << bad;
    }
    // Sort columns count from 0, so 1 is already past the end of a single column.
    vemo::test::ProgramOutput("host-gridview-fields", {"header", "--columns", "a:l:10", "--sort", "1:up"}, &status);
    EXPECT_EQ(status, 2);
}

TEST(HeaderCtrlEx, TheHeightComesFromTheSkinAndTheRowsStartBelowIt) {
    struct Case {
        std::vector<std::string> args;
        std::string height;
    };
    // A height string that is missing or "0" falls back to 35, while a positive one is taken as it
    // is.
    const Case cases[] = {
        {{}, "30"},  // the program's skin
        {{"--height-string", "none"}, "35"},
        {{"--height-string", "0"}, "35"},
        {{"--height-string", "48"}, "48"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"header", "--columns", "标题:l:200"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-gridview-fields", args, &status);
        ASSERT_EQ(status, 0);
        // Comparing whole vectors also checks that the host prints the line exactly once.
        EXPECT_EQ(Prefixed(out, "height"), std::vector<std::string>{c.height});
        EXPECT_EQ(Prefixed(out, "first-row"), std::vector<std::string>{c.height});
    }
}

TEST(HeaderCtrlEx, ThePictureShowsTheCaptionsAndTheSortMark) {
    const auto png = vemo::test::Root() / "header.png";
    int status = -1;
    vemo::test::ProgramOutput("host-gridview-fields",
                              {"header", "--columns", "标题:l:200,作者:c:120,年:r:60", "--sort", "1:down", "--png", png.string()},
                              &status);
    ASSERT_EQ(status, 0);
    // Counts the pixels of a rectangle that pass `test`. The check for an empty result matters for
    // the expected counts of 0 below, which a picture that could not be read would also give.
    const auto count = [&](int x, int y, int w, int h, auto&& test) {
        const auto px = vemo::test::displayed::Rgb(png, x, y, w, h);
        EXPECT_FALSE(px.empty());
        int n = 0;
        for (uint32_t c : px) n += test(c);
        return n;
    };
    const auto dark = [](uint32_t c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; };
    // Strong red with little blue. White fails on its blue and dark text on its red, so neither is
    // counted as the mark.
    const auto warm = [](uint32_t c) { return GetRValue(c) > 180 && GetBValue(c) < 120; };
    // Captions: left-aligned at 10, centred in the second column, right-aligned in the third.
    EXPECT_GT(count(10, 5, 30, 20, dark), 10);
    // The second column starts at 200, so a caption wrongly aligned left would put dark pixels
    // here; centred, it lies around 260.
    EXPECT_EQ(count(215, 5, 20, 20, dark), 0);
    EXPECT_GT(count(240, 5, 40, 20, dark), 10);
    // The strip ends at 370, the right edge of the third caption's rectangle.
    EXPECT_GT(count(350, 5, 20, 20, dark), 5);
    // The down mark along the bottom of the sorted column only.
    EXPECT_GT(count(205, 26, 110, 3, warm), 100);
    // The same three rows under the first column, which is not sorted.
    EXPECT_EQ(count(5, 26, 190, 3, warm), 0);
    // The background between and after the columns is the header's own, not white.
    const auto after = vemo::test::displayed::Rgb(png, 500, 10, 1, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0], RGB(255, 255, 255));
}

TEST(HeaderCtrlEx, StateItemsNameTheSkinItemsOfListStates) {
    const auto& ids = GridView::CUIFactoryHolder::StateImageIds();
    ASSERT_EQ(ids.size(), 12u);
    // The position is the list state and the value the skin item's name. The items do not follow
    // the order of the states: state 0 has 50024 and state 3 has 50023.
    EXPECT_EQ(ids.at(0), L"@50024");
    EXPECT_EQ(ids.at(3), L"@50023");
    EXPECT_EQ(ids.at(9), L"@50036");
    EXPECT_EQ(ids.at(11), L"@50080");
    std::shared_ptr<Oru::IUIFactory> a, b;
    ASSERT_TRUE(GridView::CUIFactoryHolder::GetUIFactory(a));
    ASSERT_TRUE(GridView::CUIFactoryHolder::GetUIFactory(b));
    // Both calls must hand out the same object, not two factories with equal contents.
    EXPECT_EQ(a, b);
}
