// The host view's scrolling with its header, the owner-drawn list view, the language table as
// the host prints it, bad input to the host, and the grid shown on an X display (Xvfb) against
// its headless picture.
#include "Code/WordLinkX64/Controls/tests/GridHost.h"

#include <algorithm>

#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace grid_test;

constexpr int kLine = 19;

std::vector<std::string> GridArgs(std::vector<std::string> more = {}) {
    std::vector<std::string> a{"--line-height", std::to_string(kLine), "--width", "400", "--height", "300"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}
std::string Snap(const std::string& name, const std::string& file) {
    return "snap " + (vemo::test::Root() / name / file).string() + "\n";
}

// Columns wider than the grid: the grid scrolls across them (the wheel scrolls sideways while
// nothing is to be scrolled down) and the header moves with it.
TEST(FieldGridView, WideColumnsScrollWithTheHeader) {
    const std::string rows = R"([{"name": "出版地", "value": "北京"}, {"name": "出版者", "value": "某出版社"}])";
    const HostRun run = RunHost("hscroll", "grid", rows, GridArgs({"--value-width", "900"}),
                                // (The wheel goes to the focus: a click below the rows gives it the grid.)
                                Snap("hscroll", "before.png") + "click 200 250\nwheel 200 60 -120\n" + Snap("hscroll", "after.png"));
    ASSERT_EQ(run.status, 0);
    const fs::path before = run.dir / "before.png", after = run.dir / "after.png";
    // Three lines of a hundredth of the 1000-pixel extent.
    const int shift = 30;
    EXPECT_EQ(At(before, 99, 100), kGridLine);
    EXPECT_EQ(At(after, 99 - shift, 100), kGridLine);
    EXPECT_EQ(At(after, 99, 100), kBackground);
    for (int y : {5, 12, kLine + 9, kLine + kLine + 9}) {
        const auto b = vemo::test::displayed::Rgb(before, shift, y, 300, 1);
        const auto a = vemo::test::displayed::Rgb(after, 0, y, 300, 1);
        ASSERT_EQ(a.size(), 300u);
        EXPECT_EQ(a, b) << "row " << y;
    }
}

struct ListRun {
    HostRun run;
    int firstRow = -1;  // the window y of the first item's top
};

ListRun ShowList(const std::string& name, std::vector<std::string> args) {
    const std::string items = R"([["a/b", "First record, Journal 2020"], ["c", "Second"],
        ["d", "Third record"], ["e", "Fourth"], ["f", "Fifth"]])";
    args.insert(args.end(), {"--width", "400", "--height", "200", "--snap", (vemo::test::Root() / name / "list.png").string()});
    ListRun out{RunHost(name, "listview", items, args)};
    const fs::path png = out.run.dir / "list.png";
    for (int y = 1; y < 100 && out.firstRow < 0; ++y)
        if (At(png, 395, y) == Rgb{245, 245, 245}) out.firstRow = y;
    return out;
}

// Rows alternate the two greys from the first row, the selected row is light cyan with a dark
// blue frame; the item height is the stored one, 20 unless set above 0.
TEST(FieldGridView, OwnerDrawnListShadesRowsAndFramesTheFocus) {
    const ListRun shown = ShowList("shades", {"--select", "2"});
    ASSERT_EQ(shown.run.status, 0);
    EXPECT_EQ(shown.run.out, "item-height\t20\n");
    ASSERT_GT(shown.firstRow, 0);
    const fs::path png = shown.run.dir / "list.png";
    const int h = 20, y0 = shown.firstRow;
    const Rgb even{245, 245, 245}, odd{235, 235, 235}, selected{207, 240, 245}, navy{0, 0, 128};
    EXPECT_EQ(At(png, 395, y0 + h / 2), even);
    EXPECT_EQ(At(png, 395, y0 + h + h / 2), odd);
    EXPECT_EQ(At(png, 395, y0 + 2 * h + h / 2), selected);
    EXPECT_EQ(At(png, 395, y0 + 3 * h + h / 2), odd);
    EXPECT_EQ(At(png, 395, y0 + 4 * h + h / 2), even);
    // The frame: the item's rectangle one short at the right and the bottom.
    EXPECT_EQ(At(png, 300, y0 + 2 * h), navy);
    EXPECT_EQ(At(png, 300, y0 + 3 * h - 2), navy);
    EXPECT_EQ(At(png, 300, y0 + 3 * h - 1), selected);
    EXPECT_EQ(At(png, 300, y0 + 3 * h), odd);
    EXPECT_EQ(At(png, 300, y0 + h), odd);
    // Texts are drawn in the rows, the first column's after the icon's 16 pixels.
    EXPECT_GT(Count(png, 200, y0, 150, h, [](Rgb c) { return c.r < 90; }), 10);
}

TEST(FieldGridView, ItemHeightIsKeptUnlessAboveZero) {
    struct Case {
        std::vector<std::string> args;
        int height;
    };
    const Case cases[] = {{{}, 20}, {{"--item-height", "0"}, 20}, {{"--item-height", "-4"}, 20}, {{"--item-height", "30"}, 30}};
    int i = 0;
    for (const Case& c : cases) {
        const ListRun shown = ShowList("height" + std::to_string(i++), c.args);
        ASSERT_EQ(shown.run.status, 0);
        EXPECT_EQ(shown.run.out, "item-height\t" + std::to_string(c.height) + "\n");
        const fs::path png = shown.run.dir / "list.png";
        EXPECT_EQ(At(png, 395, shown.firstRow + c.height - 1), (Rgb{245, 245, 245})) << c.height;
        EXPECT_EQ(At(png, 395, shown.firstRow + c.height), (Rgb{235, 235, 235})) << c.height;
    }
}

TEST(FieldGridView, HostPrintsTheLanguageTable) {
    int status = -1;
    const auto lines = SplitLines(vemo::test::ProgramOutput("host-wordlink-dialog", {"languages"}, &status));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(static_cast<int>(lines.size()), wordlink::GetLanguageCount());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int id = wordlink::GetLanguageId(static_cast<int>(i));
        EXPECT_EQ(lines[i], std::to_string(i) + "\t" + std::to_string(id) + "\t" +
                                vemo::text::WideToUtf8(wordlink::GetLanguageName(static_cast<int>(i))));
    }
    EXPECT_EQ(lines[0].substr(0, 7), "0\t2052\t");
    EXPECT_EQ(lines[1].substr(0, 7), "1\t1033\t");
}

// Bad rows files end the host with a clear message; huge ones are laid out within the
// drawable extent and still edited.
TEST(FieldGridView, BadAndHugeInputs) {
    struct Case {
        const char* name;
        std::string rows;
        const char* message;
    };
    const Case cases[] = {
        {"flag", R"([{"name": "卷", "value": "1", "flags": ["edit", "bold"]}])", "row 0: unknown flag bold"},
        {"noname", R"([{"name": "卷"}, {"value": "1"}])", "row 1: no name"},
        {"notjson", "[{\"name\": ", "no JSON list of rows"},
        {"object", R"({"name": "卷"})", "no JSON list of rows"},
        {"key", R"([{"name": "卷", "colour": "red"}])", "row 0: unknown key colour"},
        {"both", R"([{"name": "卷", "value": "1", "entries": ["1"]}])", "row 0: both a value and entries"},
        {"entry", R"([{"name": "作者", "entries": ["A", 3]}])", "row 0: an entry is no text"},
    };
    for (const Case& c : cases) {
        const fs::path dir = vemo::test::Root() / c.name;
        fs::create_directories(dir);
        vemo::test::WriteFile(dir / "rows.json", c.rows);
        const int status = vemo::test::RunProgram(
            "/bin/sh", {"-c", "VEMO_HEADLESS=1 '" + (vemo::test::TestBinDir() / "host-wordlink-dialog").string() + "' grid --rows '" +
                                  (dir / "rows.json").string() + "' --dump >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'"});
        EXPECT_EQ(status, 3) << c.name;
        EXPECT_NE(vemo::test::ReadFile(dir / "err").find(c.message), std::string::npos) << c.name << ": " << vemo::test::ReadFile(dir / "err");
        EXPECT_EQ(vemo::test::ReadFile(dir / "out"), "") << c.name;
    }
    int status = -1;
    vemo::test::ProgramOutput("host-wordlink-dialog", {"grid", "--rows", (vemo::test::Root() / "missing.json").string()}, &status);
    EXPECT_EQ(status, 3);
    vemo::test::ProgramOutput("host-wordlink-dialog", {"grid", "--rows"}, &status);
    EXPECT_EQ(status, 2);

    // 10,000 rows: every one laid out, one line each.
    std::string many = "[";
    for (int i = 0; i < 10000; ++i) many += std::string(i ? "," : "") + R"({"name": "r)" + std::to_string(i) + R"(", "value": "v"})";
    const HostRun rows = RunHost("many", "grid", many + "]", GridArgs({"--dump"}));
    ASSERT_EQ(rows.status, 0);
    ASSERT_EQ(rows.rows.size(), 10000u);
    EXPECT_EQ(rows.rows[9999][1], std::to_string(9999 * kLine));

    // A megabyte of lines: the row stops at the largest drawable height and the grid scrolls
    // to the row below it.
    std::string lines;
    for (int i = 0; i < 500000; ++i) lines += "x\\n";
    const HostRun tall = RunHost("tall", "grid", R"([{"name": "摘要", "value": ")" + lines + R"("}, {"name": "卷", "value": "2"}])",
                                 GridArgs({"--dump"}), Snap("tall", "top.png") + "click 50 100\nwheel 200 100 -4800\n" + Snap("tall", "bottom.png"));
    ASSERT_EQ(tall.status, 0);
    ASSERT_EQ(tall.rows.size(), 2u);
    EXPECT_EQ(tall.rows[0][2], "32767");
    EXPECT_EQ(tall.rows[1][1], "32767");
    // Scrolled to the end, the name of the row below shows at the bottom of column 0.
    auto names = [&](const char* png) { return Count(tall.dir / png, 0, 300 - 3 * kLine, 99, 3 * kLine - 1, [](Rgb c) { return c.r < 90; }); };
    EXPECT_EQ(names("top.png"), 0);
    EXPECT_GT(names("bottom.png"), 5);

    // An edit box at its limit of 100,000 characters takes no more.
    std::string big;
    while (big.size() < 99999) big += "abcdefg ";
    big.resize(99999);
    const fs::path dir = vemo::test::Root() / "bigedit";
    const HostRun edit = RunHost("bigedit", "grid", R"([{"name": "摘要", "value": ")" + big + R"(", "limit": 100000, "flags": ["edit"]}, {"name": "卷", "value": "2"}])",
                                 GridArgs({"--editable", "--dump", "--events", (dir / "events.txt").string()}),
                                 "click 200 " + std::to_string(kLine + 5) + "\nkey ctrl+End\ntype yz\nclick 50 290\n");
    ASSERT_EQ(edit.status, 0);
    ASSERT_EQ(edit.events.size(), 1u);
    EXPECT_EQ(edit.events[0], "WMU_CELLEDIT\t0\t1\t" + big + "y");
    EXPECT_EQ(edit.rows[0][5], big + "y");
}

// Shown on an X display, the grid looks as it does headless: the program's own picture and
// the screen's part at its place hold the same pixels.
TEST(FieldGridView, ShownOnADisplayAsHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::string rows = R"([
        {"name": "标题", "value": "A title long enough to wrap over two lines of the value column", "flags": ["edit"]},
        {"name": "作者", "entries": ["Smith, John", "张三"], "flags": ["edit"]},
        {"name": "出版年", "value": "", "hint": "四位数字", "flags": ["edit"]}])";
    const HostRun headless =
        RunHost("headless", "grid", rows, GridArgs({"--dump", "--snap", (vemo::test::Root() / "headless/grid.png").string()}));
    ASSERT_EQ(headless.status, 0);
    ASSERT_EQ(headless.rows.size(), 3u);
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    std::vector<std::string> args{"grid", "--rows", (headless.dir / "rows.json").string()};
    for (const std::string& a : GridArgs()) args.push_back(a);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-wordlink-dialog", args,
                                                  "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    const auto drawn = vemo::test::displayed::Rgb(headless.dir / "grid.png", 0, 0, 400, 300);
    ASSERT_EQ(drawn.size(), 400u * 300u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 400, 300), drawn);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 400, 300), drawn);
    EXPECT_NE(vemo::test::ReadFile(shown / "trace.txt").find("host-wordlink-dialog"), std::string::npos);

    // Edited there through the X server's input: the value is stored and reported.
    const fs::path edited = vemo::test::Root() / "edited";
    fs::create_directories(edited);
    args.insert(args.end(), {"--editable", "--events", (edited / "events.txt").string()});
    const int yearRow = kLine + std::stoi(headless.rows[2][1]) + kLine / 2;
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(edited, vemo::test::TestBinDir() / "host-wordlink-dialog", args,
                                                  "click 200 " + std::to_string(yearRow) + "\ntype 2021\nclick 50 280\n"
                                                  "snap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::ReadFile(edited / "events.txt"), "WMU_CELLEDIT\t2\t1\t2021\n");
}

}  // namespace
