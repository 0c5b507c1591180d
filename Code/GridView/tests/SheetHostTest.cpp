// host-gridview-sheet as a user drives it: values typed into the record sheet through VEMO_UI_SCRIPT
// and checked by their rows, the events it reports, its rows dumped, and bad arguments and
// record files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/GridView/tests/ListFixture.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Rows 20 pixels high below a 20-pixel header: row i's middle lies at 30 + 20 i.
int RowY(int row) { return 30 + 20 * row; }

// Runs the host program once and returns its output, with its exit code in status. The script
// reaches the program through the environment, so it has to be set before the run; an empty script
// sets neither variable, and the program then runs undriven on the real clock.
std::string Sheet(const std::vector<std::string>& args, int* status, const std::string& script = "") {
    const auto file = vemo::test::Root() / "sheet-script.txt";
    if (!script.empty()) {
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        setenv("VEMO_FAKE_CLOCK", "1", 1);
    }
    const std::string out = vemo::test::ProgramOutput("host-gridview-sheet", args, status);
    // Cleared after every run, scripted or not, so that a later call without a script does not
    // replay this one.
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_FAKE_CLOCK");
    return out;
}

// Each call overwrites the same record.json, so a returned path holds this JSON only until the
// next call.
std::string RecordFile(const std::string& json) {
    const auto file = vemo::test::Root() / "record.json";
    vemo::test::WriteFile(file, json);
    return file.string();
}

}  // namespace

TEST(SheetHost, TypedValuesAreTakenOrRefusedByTheirRow) {
    // Written once for all cases: a refused page range still reads 1-2 after earlier runs accepted
    // 12-15, so this also relies on a run leaving the record file unchanged.
    const std::string record = RecordFile(R"({"sTitle":"T","sYear":"2008","sPage":"1-2","sStyle":"1"})");
    struct {
        int row;
        const char* label;
        const char* typed;
        const char* stored;
    } cases[] = {
        {4, "出版年", "10000", "2008"}, {4, "出版年", "2010", "2010"},    {14, "页码范围", "12-15", "12-15"},
        {14, "页码范围", "12+15-18", "12+15-18"}, {14, "页码范围", "5", "5"}, {14, "页码范围", "12--15", "1-2"},
        {14, "页码范围", "-12", "1-2"},   {14, "页码范围", "12-", "1-2"},  {14, "页码范围", "a1", "1-2"},
    };
    for (const auto& c : cases) {
        // Ctrl+A selects the old value so that typing replaces it, and the click on row 0 leaves
        // the edited cell, which ends the edit. For row 4 the first click lands at y = 30 + 20 * 4
        // = 110.
        const std::string script = "click 200 " + std::to_string(RowY(c.row)) + "\nkey ctrl+a\ntype " + c.typed +
                                   "\nclick 50 " + std::to_string(RowY(0)) + "\n";
        int status = -1;
        const auto lines = gridview_test::Lines(Sheet({"--record", record, "--events", "--dump"}, &status, script));
        ASSERT_EQ(status, 0);
        std::vector<std::string> events, row;
        // Events and dumped rows share one output and are told apart by their field count: three
        // for an event, four for a row.
        for (const auto& l : lines) {
            const auto f = gridview_test::Fields(l);
            if (f.size() == 3) events.push_back(l);
            if (f.size() == 4 && f[0] == std::to_string(c.row)) row = f;
        }
        // Fatal, because the checks below index into row, which stays empty if the dump lacks it.
        ASSERT_EQ(row.size(), 4u) << c.typed;
        EXPECT_EQ(row[1], c.label);
        EXPECT_EQ(row[2], c.stored) << c.typed;
        // A value counts as accepted when it is stored as typed: 2010 in row 4 must give the
        // single event "4, 2, 2010", tab-separated. A refused 10000 leaves 2008 and must raise no
        // event.
        if (std::string(c.stored) == c.typed) {
            ASSERT_EQ(events.size(), 1u) << c.typed;
            EXPECT_EQ(events[0], std::to_string(c.row) + "\t2\t" + c.typed);
        } else {
            EXPECT_TRUE(events.empty()) << c.typed;
        }
    }
}

TEST(SheetHost, BadArgumentsAndRecordFiles) {
    int status = -1;
    Sheet({}, &status);
    EXPECT_EQ(status, 2);
    Sheet({"--record", RecordFile("{}"), "--editable", "2"}, &status);
    EXPECT_EQ(status, 2);
    Sheet({"--record", RecordFile("{}"), "--page"}, &status);
    EXPECT_EQ(status, 2);
    // Status 3 stands for a record that cannot be used: here cut-off JSON, then an unknown field,
    // then a number where a string belongs. Bad arguments end with 2 instead.
    Sheet({"--record", RecordFile("{\"sTitle\": ")}, &status);
    EXPECT_EQ(status, 3);
    Sheet({"--record", RecordFile(R"({"sTitle":"T","sColour":"red"})")}, &status);
    EXPECT_EQ(status, 3);
    Sheet({"--record", RecordFile(R"({"sTitle":7})")}, &status);
    EXPECT_EQ(status, 3);
    // No type, or an unknown one: a journal article.
    for (const char* json : {R"({"sTitle":"T"})", R"({"sTitle":"T","sStyle":"42"})"}) {
        const auto lines = gridview_test::Lines(Sheet({"--record", RecordFile(json), "--dump"}, &status));
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "0\t文献类型\t期刊\t2");
    }
}

TEST(SheetHost, OnADisplayTheSheetShowsAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::string record = RecordFile(
        R"({"sTitle":"一本关于文献管理与引文格式的很长很长的书名，它需要在记录表中折成好几行才能显示完整的标题文字",)"
        R"("sAuthors":"张三;李四;王五;赵六","sStyle":"1"})");
    const auto shown = vemo::test::Root() / "shown";
    std::filesystem::create_directories(shown);
    // The authors' row selected, then the window's own picture and the screen.
    const std::string script = "click 50 " + std::to_string(RowY(3) + 10) + "\nwait 300\nsnap done.png\nwait 600000\n";
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-gridview-sheet",
                                                  {"--record", record, "--type", "1", "--stay"}, script),
              0);
    // An x of -1 means that the window's own picture was not found on the screen.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 200);
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
    // The same rows as headless: the selected authors' fill and a separator.
    int status = -1;
    const auto headless = (vemo::test::Root() / "headless.png").string();
    // The same click as in the displayed run, since a different selection would change the fill
    // and fail the pixel comparison.
    Sheet({"--record", record, "--type", "1", "--snap", headless}, &status, "click 50 " + std::to_string(RowY(3) + 10) + "\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(shown / "done.png", headless, 420, 560), 0);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "done.png", 380, RowY(3) + 20, 1, 1),
              std::vector<uint32_t>{RGB(191, 219, 255)});
}

TEST(SheetHost, TheLinkTipShowsOverRowEightOnly) {
    const std::string record = RecordFile(R"({"sTitle":"T","sStyle":"1"})");
    for (const int row : {8, 2}) {
        // One trace file per row, so the tip traced for row 8 cannot be mistaken for one over row
        // 2.
        const auto trace = vemo::test::Root() / ("trace-" + std::to_string(row) + ".txt");
        setenv("VEMO_UI_TRACE", trace.c_str(), 1);
        int status = -1;
        Sheet({"--record", record}, &status, "move 200 " + std::to_string(RowY(row)) + "\nwait 1500\n");
        unsetenv("VEMO_UI_TRACE");
        ASSERT_EQ(status, 0);
        // Both texts are needed: some window was shown, and a tooltip carried the link wording.
        // They are searched separately, so they need not stand on the same trace line.
        const bool tip = vemo::test::ReadFile(trace).find("shown\t") != std::string::npos &&
                         vemo::test::ReadFile(trace).find("tooltips_class32\t双击左列打开链接") != std::string::npos;
        EXPECT_EQ(tip, row == 8) << row << "\n" << vemo::test::ReadFile(trace);
    }
}
