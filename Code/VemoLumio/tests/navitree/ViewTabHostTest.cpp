#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

struct Row {
    int left, top, right, bottom;
    std::string caption;
};

std::vector<Row> Dump(std::vector<std::string> args) {
    args.push_back("--dump-layout");
    int status = -1;
    const std::string out = vemo::test::ProgramOutput("vemolumio-viewtab", args, &status);
    EXPECT_EQ(status, 0);
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int index = 0;
        Row row;
        fields >> index >> row.left >> row.top >> row.right >> row.bottom;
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
    for (const Row& r : equal) EXPECT_EQ(r.right - r.left, 286 / 6) << r.caption;
    EXPECT_EQ(equal[0].left, 7);

    // The main tab set's strip: tabs keep their natural widths and run past the end.
    std::vector<Row> main = Dump({"--style", "4435", "--width", "300", "--tabs",
                                  "功能导航*,检索*,First reading,Second reading,Third reading"});
    ASSERT_EQ(main.size(), 5u);
    EXPECT_EQ(main[0].caption, "功能导航");
    EXPECT_GT(main[4].right, 300);
    EXPECT_GT(main[2].right - main[2].left, main[1].right - main[1].left);

    // A vertical strip: four CJK characters make a tab four lines high.
    std::vector<Row> vertical = Dump({"--style", "4093", "--vertical", "--width", "40", "--height", "300",
                                      "--tabs", "基本信息,笔记"});
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_EQ(vertical[0].top, 5);
    EXPECT_EQ(vertical[0].left, 0);
    EXPECT_EQ(vertical[0].right, 40);
    const int four = vertical[0].bottom - vertical[0].top - 28, two = vertical[1].bottom - vertical[1].top - 28;
    EXPECT_EQ(four, 2 * two);
}

TEST(ViewTabHost, SnapWritesThePaintedWindow) {
    const std::filesystem::path png = vemo::test::Root() / "strip.png";
    EXPECT_EQ(vemo::test::RunProgram("vemolumio-viewtab", {"--style", "4454", "--tabs", "A title", "--snap", png.string()}), 0);
    const std::string bytes = vemo::test::ReadFile(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}
