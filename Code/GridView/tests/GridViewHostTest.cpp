// The list's test host (host-gridview-list) as a program: the drawn rows of a records file probed
// pixel by pixel and the same window on a display, the owner's events of scripted clicks, the
// selection through sorts, the column file through the column menu, bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/tests/ListFixture.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

using gridview_test::Lines;

std::string Key(int i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032X", i + 1);
    return buf;
}

// 30 records of mixed types, importance 0 to 5, progress 0/37/100/101, read and unread, every
// third locked, every fifth with an attachment, every seventh with a remark.
std::string Fixture() {
    static const char* const kTypes[] = {"1", "3", "5", "9", "99", "11"};
    static const int kProgress[] = {0, 37, 100, 101};
    std::string out;
    for (int i = 0; i < 30; ++i) {
        out += "{\"sLiterGuid\":\"" + Key(i) + "\",\"sTitle\":\"题录" + std::to_string(i) + " Deep\",\"sAuthors\":\"作者" +
               std::to_string(i) + "\",\"sYear\":\"" + std::to_string(2000 + i) + "\",\"sStyle\":\"" + kTypes[i % 6] +
               "\",\"sImportantDegree\":\"" + std::to_string(i % 6) +
               "\",\"nReadingProgress\":" + std::to_string(kProgress[i % 4]) + ",\"nIsRead\":" + std::to_string(i % 2) +
               ",\"nLocked\":" + (i % 3 == 0 ? "1" : "0");
        if (i % 5 == 0) out += ",\"sAdjunct\":\"<AdjunctInfo LastID='1'><AdjunctData ID='1' Title='a' Type='0'>x</AdjunctData></AdjunctInfo>\"";
        if (i % 7 == 0) out += ",\"sRemark\":\"<RemarkInfo LastID='1'><RemarkData ID='1' Title='t' Type='1'>备注</RemarkData></RemarkInfo>\"";
        out += "}\n";
    }
    return out;
}

// Number, title, authors, year, type, attachment, read state, importance, progress.
const char kColumns[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n  <List_Column>\n    <Drawn>\n"
    "      <ColumnItem ColumnId=\"1\"><ShowTxt>序号</ShowTxt><MustDisplay>1</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>80</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"5\"><ShowTxt>标题</ShowTxt><MustDisplay>1</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>220</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"6\"><ShowTxt>作者</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>100</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"7\"><ShowTxt>年份</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>70</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"4\"><ShowTxt>类型</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>60</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"21\"><ShowTxt>附件</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>50</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"11\"><ShowTxt>阅读</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>100</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"2\"><ShowTxt>重要度</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>80</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"3\"><ShowTxt>进度</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState><DefaultWidth>120</DefaultWidth></ColumnItem>\n"
    "      <ColumnItem ColumnId=\"10\"><ShowTxt>被引</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>0</DisplayState><DefaultWidth>60</DefaultWidth></ColumnItem>\n"
    "    </Drawn>\n  </List_Column>\n</Root>\n";

// Where the cells of kColumns lie (x from, x to) and the rows (header 30, rows 26 high).
constexpr int kHeader = 30, kRow = 26;
int RowMiddle(int row) { return kHeader + row * kRow + kRow / 2; }

class GridViewHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        vemo::test::WriteFile(dir / "r.jsonl", Fixture());
        vemo::test::WriteFile(dir / "columns.xml", kColumns);
    }
    // The host over the fixture with the drawn columns; VEMO_UI_SCRIPT when a script is given.
    std::string Run(std::vector<std::string> args, int* status, const std::string& script = "") {
        std::vector<std::string> all{"--records", (dir / "r.jsonl").string(), "--config", (dir / "columns.xml").string(),
                                     "--list", "Drawn"};
        all.insert(all.end(), args.begin(), args.end());
        return gridview_test::RunListHost(all, status, script);
    }
    static std::vector<std::vector<std::string>> Rows(const std::string& out) { return gridview_test::RowLines(out); }
    // The event lines (kind, key, numbers; "usage ..."; "drag-over ...").
    static std::vector<std::string> Events(const std::string& out) {
        std::vector<std::string> events;
        for (const auto& l : Lines(out))
            if (!(l.size() > 33 && l[32] == '\t')) events.push_back(l);
        return events;
    }
    std::filesystem::path dir;
};

std::string Ev(int kind, const std::string& key, int a = 0, int b = 0) {
    return std::to_string(kind) + "\t" + key + "\t" + std::to_string(a) + "\t" + std::to_string(b);
}

}  // namespace

TEST_F(GridViewHost, TheRowsAreDrawnWithTheirStripesSelectionFocusAndMarkers) {
    int status = -1;
    const std::string out = Run({"--list-flag", "1", "--sort", "7:asc", "--select", Key(2) + "," + Key(5),
                                 "--focus", Key(4), "--dump-rows", "--snap", (dir / "list.png").string()},
                                &status);
    ASSERT_EQ(status, 0);
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 30u);
    const auto px = vemo::test::displayed::Rgb(dir / "list.png", 0, 0, 900, 500);
    ASSERT_EQ(px.size(), 900u * 500u);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 900 + x]; };
    // The header strip: its ground, the ascending mark under the year's item (x 400 to 470).
    EXPECT_EQ(at(660, 5), RGB(245, 245, 245));
    EXPECT_EQ(at(435, 28), RGB(63, 150, 230));
    EXPECT_EQ(at(200, 28), RGB(245, 245, 245));
    int captionPixels = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 300; x < 400; ++x) captionPixels += GetRValue(at(x, y)) < 120;
    EXPECT_GT(captionPixels, 10);  // "作者"
    const COLORREF kStripe = RGB(238, 239, 241), kGround = RGB(251, 251, 251), kSelected = RGB(191, 219, 255);
    const COLORREF kOrange = RGB(230, 120, 40), kBlue = RGB(70, 110, 200), kProgress = RGB(170, 205, 245);
    for (int r = 0; r < 17; ++r) {
        const auto& row = rows[r];
        const int i = std::stoi(row[0], nullptr, 16) - 1;  // the record's number in the fixture
        const int top = kHeader + r * kRow, mid = RowMiddle(r);
        const bool selected = row[1] == "1";
        EXPECT_EQ(selected, i == 2 || i == 5 || i == 4) << r;  // the focused record is selected too
        const COLORREF ground = selected ? kSelected : r % 2 == 0 ? kStripe : kGround;
        EXPECT_EQ(at(885, mid), ground) << r;
        // The focus outline on the focused record's row only.
        EXPECT_EQ(at(0, mid) == RGB(192, 192, 192), i == 4) << r;
        // The no-file picture in front of the row number (no record has a file), the lock
        // marker after the number of locked records.
        EXPECT_EQ(at(20, mid), RGB(200, 200, 200)) << r;
        EXPECT_EQ(at(52, mid) == kOrange, i % 3 == 0) << r;
        // The type picture (x 480 to 520) by the record's type (1, 3, 5, 9, 99, 11); the unknown
        // type 99 as a journal (5).
        static const COLORREF kTypeColours[] = {RGB(150, 100, 40), RGB(40, 140, 120), RGB(220, 90, 50),
                                                RGB(90, 90, 160), RGB(220, 90, 50), RGB(200, 50, 120)};
        EXPECT_EQ(at(500, mid), kTypeColours[i % 6]) << r;
        // The attachment picture (x 540 to 570).
        EXPECT_EQ(at(555, mid) == kBlue, i % 5 == 0) << r;
        // The read mark: filled when read.
        EXPECT_EQ(at(600, mid) == kBlue, i % 2 == 1) << r;
        // Importance: the bar of level v reaches 750 - 10 * (6 - v) for v >= 1.
        const int level = i % 6;
        EXPECT_EQ(at(695, mid) == kOrange, level >= 1) << r;
        EXPECT_EQ(at(735, mid) == kOrange, level == 5) << r;
        // Progress (x 770 to 870, inside 771 to 869; its label in the middle): 37 fills 36
        // pixels, 100 and the record's 101 (limited to 100) the whole inside, 0 nothing.
        const int progress = std::min(100, std::vector<int>{0, 37, 100, 101}[i % 4]);
        EXPECT_EQ(at(771, top + 9) == kProgress, progress > 0) << r;
        EXPECT_EQ(at(800, top + 9) == kProgress, progress > 0) << r;
        EXPECT_EQ(at(845, top + 9) == kProgress, progress == 100) << r;
        EXPECT_EQ(at(869, top + 9) == kProgress, progress == 100) << r;
        EXPECT_NE(at(870, top + 9), kProgress) << r;
    }
}

TEST_F(GridViewHost, AFilterTextIsMarkedInTitleAuthorAndYear) {
    int status = -1;
    // Only record 19 holds "19": "题录19 Deep", "作者19", 2019.
    const std::string out = Run({"--filter", "0:19", "--dump-rows", "--snap", (dir / "found.png").string()}, &status);
    ASSERT_EQ(status, 0);
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Key(19));
    const auto px = vemo::test::displayed::Rgb(dir / "found.png", 0, 0, 900, 500);
    ASSERT_EQ(px.size(), 900u * 500u);
    auto marked = [&](int row, int x0, int x1) {
        int n = 0;
        for (int y = kHeader + row * kRow; y < kHeader + (row + 1) * kRow; ++y)
            for (int x = x0; x < x1; ++x) n += px[static_cast<size_t>(y) * 900 + x] == RGB(215, 40, 40);
        return n;
    };
    EXPECT_GT(marked(0, 80, 300), 5);   // title
    EXPECT_GT(marked(0, 300, 400), 5);  // authors
    EXPECT_GT(marked(0, 400, 470), 5);  // year
    EXPECT_EQ(marked(0, 0, 80), 0);     // the number is not searched
}

TEST_F(GridViewHost, ClicksTellTheOwnerAsTheCurrentKeyChanges) {
    const int x = 200;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        std::vector<std::string> events;
    };
    const std::string k0 = Key(0), k1 = Key(1), k2 = Key(2);
    const std::string lower1 = [&] {
        std::string s = k1;
        for (char& c : s) c = static_cast<char>(std::tolower(c));
        return s;
    }();
    auto click = [&](int row, const char* button = "") {
        // Clicks 600 ms apart: no two make a double click.
        return "click " + std::to_string(x) + " " + std::to_string(RowMiddle(row)) + (*button ? " " : "") + button +
               "\nwait 600\n";
    };
    const Case cases[] = {
        {"another row, then the same again, then a third", {}, click(1) + click(1) + click(2),
         {Ev(2, k1), Ev(4, k1), Ev(4, k1), Ev(2, k2), Ev(4, k2)}},
        // (A double click's first press is a click.)
        {"the empty area keeps the current key; a double click there is nothing",
         {"--filter", "0:题录1 "},  // 题录1 Deep only: one row
         click(0) + "click 200 300\nwait 600\n" + "click 200 300 double\nwait 600\n" + click(0),
         {Ev(2, k1), Ev(4, k1), Ev(4, ""), Ev(4, ""), Ev(4, k1)}},
        {"a right click is a click", {}, click(2, "right") + click(2), {Ev(2, k2), Ev(4, k2), Ev(4, k2)}},
        {"a double click opens", {}, click(0) + click(0, "double"), {Ev(2, k0), Ev(4, k0), Ev(4, k0), Ev(1, k0)}},
        {"removing the focused row", {"--focus", k1, "--remove", k1}, "", {Ev(2, k1), Ev(4, k1), Ev(2, "")}},
        {"a key in other letter case, twice", {"--focus", lower1, "--focus", lower1}, "",
         {Ev(2, lower1), Ev(4, lower1)}},
        // Ascending, record 0 stays first; descending puts record 9 ("题录9 Deep") there.
        {"a sort that moves another record under the focus", {"--focus", k0, "--sort", "5:desc"}, "",
         {Ev(2, k0), Ev(4, k0), Ev(5, "", 5, 1), Ev(5, "", 5, 0), Ev(2, Key(9)), Ev(4, Key(9))}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--events");
        int status = -1;
        const std::string out = Run(args, &status, c.script.empty() ? "" : c.script + "wait 50\n");
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(Events(out), c.events) << c.what;
    }
}

TEST_F(GridViewHost, TheSelectionFollowsItsRecordsThroughTwoSorts) {
    int status = -1;
    const std::string out = Run({"--select", Key(3) + "," + Key(17) + "," + Key(26), "--sort", "5:asc", "--sort",
                                 "7:desc", "--dump-rows"},
                                &status);
    ASSERT_EQ(status, 0);
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 30u);
    std::vector<std::string> selected;
    for (const auto& r : rows)
        if (r[1] == "1") selected.push_back(r[0]);
    // Years descending: 26 (2026), 17 (2017), 3 (2003).
    EXPECT_EQ(selected, (std::vector<std::string>{Key(26), Key(17), Key(3)}));
    EXPECT_EQ(rows[0][0], Key(29));
}

TEST_F(GridViewHost, CellsAndRowsAreFoundByNumberAndTheColumnMenuWritesItsOwnList) {
    // A second list in the file stays as it is.
    std::string file = kColumns;
    const std::string other =
        "    <Other>\n      <ColumnItem ColumnId=\"6\"><ShowTxt>作者</ShowTxt><DisplayState>1</DisplayState>"
        "<DefaultWidth>99</DefaultWidth><ListFormat>1</ListFormat></ColumnItem>\n    </Other>\n";
    file.insert(file.find("  </List_Column>"), other);
    vemo::test::WriteFile(dir / "columns.xml", file);
    int status = -1;
    std::string out = Run({"--cell", "5:3:", "--cell", "10:3:", "--find", "30:", "--find", "31:", "--show-column", "6:0",
                           "--show-column", "10:1", "--show-column", "1:0", "--width", "7:111", "--dump-columns"},
                          &status);
    ASSERT_EQ(status, 0);
    const auto lines = Lines(out);
    ASSERT_GE(lines.size(), 4u + 10u);
    EXPECT_EQ(lines[0], "cell\t1\t题录2 Deep");
    EXPECT_EQ(lines[1], "cell\t0\t");
    EXPECT_EQ(lines[2], "find\t29");
    EXPECT_EQ(lines[3], "find\t-1");
    EXPECT_EQ(lines[4], "1\t序号\t1\t80");  // must be displayed: not hidden
    EXPECT_EQ(lines[6], "6\t作者\t0\t100");
    EXPECT_EQ(lines[7], "7\t年份\t1\t111");
    EXPECT_EQ(lines[13], "10\t被引\t1\t60");
    const std::string written = vemo::test::ReadFile(dir / "columns.xml");
    EXPECT_NE(written.find(other), std::string::npos);
    EXPECT_NE(written.find("<ShowTxt>作者</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>0</DisplayState>"
                           "<DefaultWidth>100</DefaultWidth>"),
              std::string::npos);
    EXPECT_NE(written.find("<DefaultWidth>111</DefaultWidth>"), std::string::npos);  // saved when the list went
    // A list made afterwards shows the change, and showing the author brings it back in place.
    out = Run({"--show-column", "6:1", "--dump-columns"}, &status);
    EXPECT_EQ(Lines(out)[2], "6\t作者\t1\t100");
    EXPECT_EQ(Lines(out)[3], "7\t年份\t1\t111");
}

TEST_F(GridViewHost, BadArgumentsAndMalformedRecordsAreRefused) {
    int status = -1;
    vemo::test::ProgramOutput("host-gridview-list", {"--records"}, &status);
    EXPECT_EQ(status, 2);
    vemo::test::ProgramOutput("host-gridview-list", {"--bogus"}, &status);
    EXPECT_EQ(status, 2);
    struct Case {
        std::string file;
        std::vector<std::string> flags;
    };
    const Case cases[] = {
        {"{\"sTitle\":\"a\"}\n{\"sTitle\":\"b\",\"sColour\":\"red\"}\n", {}},
        {"{\"sTitle\":\"a\"}\nnot json\n", {}},
        {"{\"nIsRead\":\"yes\"}\n", {}},
        {"{\"sTitle\":1}\n", {}},
        {"", {"--sort", "5:up"}},
        {"", {"--width", "x:3"}},
        {"", {"--size", "10x10"}},
        {"", {"--cell", "5:1"}},
    };
    for (const Case& c : cases) {
        vemo::test::WriteFile(dir / "bad.jsonl", c.file);
        std::vector<std::string> args{"--records", (dir / "bad.jsonl").string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        vemo::test::ProgramOutput("host-gridview-list", args, &status);
        EXPECT_EQ(status, 3) << c.file;
    }
    // A missing column file: a list without columns, no crash.
    std::string out = vemo::test::ProgramOutput(
        "host-gridview-list", {"--records", (dir / "r.jsonl").string(), "--config", (dir / "none.xml").string(), "--dump-rows"},
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lines(out).size(), 30u);
}

TEST_F(GridViewHost, TheSameWindowIsShownOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    int status = -1;
    const std::vector<std::string> args{"--records", (dir / "r.jsonl").string(), "--config",
                                        (dir / "columns.xml").string(), "--list", "Drawn", "--list-flag", "1",
                                        "--select", Key(2)};
    std::vector<std::string> headless = args;
    headless.push_back("--snap");
    headless.push_back((dir / "headless.png").string());
    vemo::test::ProgramOutput("host-gridview-list", headless, &status);
    ASSERT_EQ(status, 0);
    const auto shown = dir / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-gridview-list", args,
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(dir / "headless.png", shown / "done.png", 900, 500), 0);
    // The screen shows the window's rows.
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", dir / "headless.png", 100).first, -1);
}

TEST_F(GridViewHost, DraggingSelectedRowsAsksTheNotifyWindowAndDropsThere) {
    int status = -1;
    const std::string out = Run({"--events"}, &status,
                                "click 200 " + std::to_string(RowMiddle(1)) + "\nwait 600\ndrag 200 " +
                                    std::to_string(RowMiddle(1)) + " 210 300\nwait 50\n");
    ASSERT_EQ(status, 0);
    int over = 0, drops = 0;
    std::string last;
    for (const auto& l : Events(out)) {
        if (l.rfind("drag-over\t", 0) == 0) ++over;
        if (l.rfind("drop\t", 0) == 0) {
            ++drops;
            last = l;
        }
    }
    EXPECT_GT(over, 0);
    EXPECT_EQ(drops, 1);
    // Screen coordinates: the window lies at (40, 40).
    EXPECT_EQ(last, "drop\t250\t340");
}

TEST_F(GridViewHost, DraggingAHeaderDividerSizesTheColumnAndTheWidthIsSavedWhenTheListGoes) {
    int status = -1;
    // The authors' divider lies at x 400; dragged 50 pixels right, then a double click on the
    // year's divider (x 470 + 50) changes nothing.
    std::string out = Run({"--dump-columns"}, &status, "drag 400 15 450 15\nwait 600\nclick 520 15 double\nwait 50\n");
    ASSERT_EQ(status, 0);
    auto lines = Lines(out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "6\t作者\t1\t150");
    EXPECT_EQ(lines[3], "7\t年份\t1\t70");
    EXPECT_NE(vemo::test::ReadFile(dir / "columns.xml").find("<DefaultWidth>150</DefaultWidth>"), std::string::npos);
    // A list made afterwards has the width.
    out = Run({"--dump-columns"}, &status);
    EXPECT_EQ(Lines(out)[2], "6\t作者\t1\t150");
}
