// Editing in the field grid, driven by UI scripts through its host program: the edit box and
// its keys, the value checks as one table, list cells, the language drop-down, and a header
// change closing an open editor. What was stored comes from --dump, what the dialog heard from
// --events, how the editor looked from the pictures the scripts take.
#include "Code/WordLinkX64/Controls/tests/GridHost.h"

#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Code/WordLinkX64/Controls/MultiLineListView.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace grid_test;

constexpr int kLine = 19;

// The window y of the middle of row i while every row above is one line tall.
int RowY(int i) { return kLine + i * kLine + kLine / 2; }
std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

HostRun Edit(const std::string& name, const std::string& rows, const std::string& script, std::vector<std::string> more = {}) {
    const fs::path dir = vemo::test::Root() / name;
    std::vector<std::string> args{"--line-height", std::to_string(kLine), "--width", "400", "--height", "300",
                                  "--value-width", "260", "--editable", "--dump", "--events", (dir / "events.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunHost(name, "grid", rows, args, script);
}
std::string Snap(const std::string& name, const std::string& file) {
    return "snap " + (vemo::test::Root() / name / file).string() + "\n";
}
// Rows of the edit box's white face in a column of the grid (the view's own white margin at
// its bottom left out).
int BoxHeight(const fs::path& png, int x) { return Count(png, x, kLine, 1, 300 - kLine - 1, [](Rgb c) { return c == kWhite; }); }
bool Bluish(Rgb c) { return c.b > 150 && c.b - c.r > 60; }

// Enter is a line break; a click elsewhere commits (one notice); Escape drops.
TEST(FieldGridEdit, EnterBreaksTheLineAClickCommitsEscapeDrops) {
    const std::string rows = R"([{"name": "出版地", "value": "北京", "flags": ["edit"]},
                                 {"name": "出版者", "value": "X", "flags": ["edit"]}])";
    const std::string script = Click(200, RowY(1)) + "type Y\n" + "key Escape\n" + Snap("enter", "dropped.png") +
                               Click(200, RowY(0)) + Snap("enter", "open.png") + "key ctrl+End\nkey Return\ntype 海淀\n" +
                               Click(50, 250);
    const HostRun run = Edit("enter", rows, script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 2u) << run.out;
    EXPECT_EQ(run.rows[0][5], "北京\\r\\n海淀");
    EXPECT_EQ(run.rows[1][5], "X");
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0], "WMU_CELLEDIT\t0\t1\t北京\\r\\n海淀");
    // The box covers the value cell while it is open, and is gone once dropped.
    EXPECT_GT(BoxHeight(run.dir / "open.png", 340), 0);
    EXPECT_EQ(BoxHeight(run.dir / "dropped.png", 340), 0);
}

// The box grows with its lines, up to five lines of the font (12 pixels a line), then scrolls;
// Ctrl+A selects the whole text.
TEST(FieldGridEdit, TheBoxGrowsToFiveLinesAndCtrlASelectsAll) {
    const std::string rows = R"([{"name": "出版地", "value": "北京市海淀区", "flags": ["edit"]}])";
    std::string script = Click(200, RowY(0)) + Snap("grow", "all.png") + Click(330, RowY(0)) + Snap("grow", "caret.png") +
                         "key ctrl+a\n" + Snap("grow", "ctrla.png") + "key ctrl+End\n";
    for (int n = 1; n <= 6; ++n) script += "key Return\ntype line" + std::to_string(n) + "\n" + Snap("grow", std::to_string(n) + ".png");
    script += "key Escape\n";
    const HostRun run = Edit("grow", rows, script);
    ASSERT_EQ(run.status, 0);
    auto selected = [&](const char* png) { return Count(run.dir / png, 100, kLine, 200, 30, Bluish); };
    EXPECT_GT(selected("all.png"), 20);
    EXPECT_EQ(selected("caret.png"), 0);
    EXPECT_GT(selected("ctrla.png"), 20);
    // One line in a 19-pixel cell: 2 x 12 (the box is 2 taller than its white face).
    const int face = BoxHeight(run.dir / "all.png", 340);
    EXPECT_EQ(face, 24 - 2);
    const int want[] = {36, 48, 60, 60, 60, 60};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(BoxHeight(run.dir / (std::to_string(n) + ".png"), 340), want[n - 1] - 2) << n;
    // The last line typed shows at the bottom of the scrolled box.
    EXPECT_GT(Count(run.dir / "6.png", 102, kLine + 60 - 16, 60, 14, [](Rgb c) { return c.r < 90; }), 5);
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(run.rows[0][5], "北京市海淀区");
}

// The checks as one table: each row is edited to its new value and committed by the click on
// the next; accepted values are stored and reported, the others keep the old value unheard.
TEST(FieldGridEdit, EditedValuesAreCheckedByField) {
    struct Case {
        const char* field;
        const char* old;
        const char* typed;  // "" clears the box
        bool accepted;
    };
    const Case cases[] = {
        {"出版年", "1999", "2020", true},    {"出版年", "1999", "", true},
        {"出版年", "1999", "10000", false},  {"出版年", "1999", "20a0", false},
        {"页码范围", "1", "12-15", true},    {"页码范围", "1", "3+5-7", true},
        {"页码范围", "1", "5", true},        {"页码范围", "1", "-5", false},
        {"页码范围", "1", "12--15", false},  {"页码范围", "1", "12-", false},
        {"页数", "10", "12a", false},        {"页数", "10", "300", true},
        {"发表时间", "2001", "2020-01-02", true}, {"发表时间", "2001", "2020年1月2日", true},
        {"引用日期", "2001", "2020-02-30", false}, {"会议日期", "2001", "someday", false},
        {"标题", "旧题名", "", false},        {"专利名称", "旧名", "", false},
        {"标题", "旧题名", "新题名", true},   {"出版地", "北京", "", true},
        {"出版年", "2019", "2019", false},  // unchanged: nothing stored or sent
    };
    std::string rows = "[", script;
    const int n = static_cast<int>(std::size(cases));
    for (int i = 0; i < n; ++i) {
        rows += std::string(i ? "," : "") + R"({"name": ")" + cases[i].field + R"(", "value": ")" + cases[i].old +
                R"(", "flags": ["edit"]})";
        script += Click(200, RowY(i)) + (*cases[i].typed ? std::string("type ") + cases[i].typed + "\n" : "key Delete\n");
    }
    rows += "]";
    script += Click(50, RowY(n) + 30);
    const HostRun run = Edit("checks", rows, script, {"--height", "600"});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(static_cast<int>(run.rows.size()), n) << run.out;
    std::vector<std::string> heard;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(run.rows[i][5], cases[i].accepted ? cases[i].typed : cases[i].old) << i << " " << cases[i].field;
        if (cases[i].accepted) heard.push_back("WMU_CELLEDIT\t" + std::to_string(i) + "\t1\t" + cases[i].typed);
    }
    EXPECT_EQ(run.events, heard);
}

// A list cell's box holds one entry a line; its commit stores the non-empty lines as the name
// splitter rewrites them and reports that text, also when nothing changed.
TEST(FieldGridEdit, ListCellsCommitTheirLinesAsNames) {
    const std::string rows = R"([{"name": "作者", "entries": ["John Smith"], "flags": ["edit"]},
                                 {"name": "出版者", "value": "X", "flags": ["edit"]}])";
    const std::string script = Click(200, RowY(0)) + "key ctrl+a\ntype Wang Wu\nkey Return\nkey Return\ntype 李四\n" +
                               Click(50, 250) + Click(200, RowY(0)) + Snap("list", "open.png") + Click(50, 250);
    const HostRun run = Edit("list", rows, script);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.rows.size(), 2u) << run.out;
    EXPECT_EQ(run.rows[0][5], "Wu, Wang;李四");
    EXPECT_EQ(std::stoi(run.rows[0][2]), 2 * kLine);
    EXPECT_EQ(run.events, (std::vector<std::string>{"WMU_CELLEDIT\t0\t1\tWu, Wang;李四", "WMU_CELLEDIT\t0\t1\tWu, Wang;李四"}));
    // The reopened box shows the two entries, one a line.
    EXPECT_GT(BoxHeight(run.dir / "open.png", 340), 2 * 12);
}

// A click in column 0 selects without an editor; a grid that is not editable opens none.
TEST(FieldGridEdit, ClicksThatOpenNoEditor) {
    const std::string rows = R"([{"name": "出版地", "value": "北京", "flags": ["edit"]},
                                 {"name": "卷", "value": "3"}])";
    const HostRun column0 = Edit("column0", rows, Click(50, RowY(0)) + Snap("column0", "a.png") + Click(200, RowY(1)) +
                                                      Snap("column0", "b.png") + "type 9\n" + Click(50, 250));
    ASSERT_EQ(column0.status, 0);
    EXPECT_EQ(BoxHeight(column0.dir / "a.png", 340), 0);
    EXPECT_EQ(At(column0.dir / "a.png", 90, RowY(0)), kSelected);
    EXPECT_EQ(BoxHeight(column0.dir / "b.png", 340), 0);  // a row without MLC_EDIT or MLC_COMBO
    EXPECT_TRUE(column0.events.empty());
    const fs::path dir = vemo::test::Root() / "readonly";
    const HostRun readonly = RunHost("readonly", "grid", rows,
                                     {"--line-height", "19", "--width", "400", "--height", "300", "--value-width", "260",
                                      "--events", (dir / "events.txt").string()},
                                     Click(200, RowY(0)) + Snap("readonly", "a.png") + "type 9\n");
    ASSERT_EQ(readonly.status, 0);
    EXPECT_EQ(BoxHeight(readonly.dir / "a.png", 340), 0);
    EXPECT_EQ(At(readonly.dir / "a.png", 90, RowY(0)), kSelected);
    EXPECT_TRUE(readonly.events.empty());
}

// The language row's drop-down: the same entry again sends nothing; another one reports its
// selection at once and its locale identifier when committed.
TEST(FieldGridEdit, LanguageDropDownReportsTheLocale) {
    const std::string chinese = vemo::text::WideToUtf8(wordlink::GetLanguageName(0));
    const std::string english = vemo::text::WideToUtf8(wordlink::GetLanguageName(1));
    const std::string rows = R"([{"name": "出版地", "value": "北京", "flags": ["edit"]},
                                 {"name": "语言", "value": ")" + chinese + R"(", "flags": ["combo"]},
                                 {"name": "类型", "value": "期刊", "flags": ["combo"]}])";
    // (The second click lands apart from the first, which would make it a double click.)
    const std::string script = Click(200, RowY(1)) + Snap("combo", "open.png") + "key Return\n" + Click(230, RowY(1)) +
                               "key Down\n" + Snap("combo", "moved.png") + "key Return\n" + Snap("combo", "closed.png") +
                               // Another row's drop-down is empty: its commit stores "" and reports no item (-1).
                               Click(200, RowY(2)) + "key Return\n";
    const HostRun run = Edit("combo", rows, script);
    ASSERT_EQ(run.status, 0);
    // Hidden, the drop-down leaves nothing of itself beside the cell.
    EXPECT_EQ(At(run.dir / "closed.png", 380, RowY(1)), kBackground);
    ASSERT_EQ(run.rows.size(), 3u) << run.out;
    EXPECT_EQ(run.rows[1][5], english);
    EXPECT_EQ(run.rows[2][5], "");
    EXPECT_EQ(run.events, (std::vector<std::string>{"WMU_CELLSELCHANGE\t1\t1\t1033", "WMU_CELLEDIT\t1\t1\t1033",
                                                    "WMU_CELLEDIT\t2\t1\t-1"}));
    // The drop-down covers the cell from its left edge, at least 300 wide.
    EXPECT_GT(BoxHeight(run.dir / "open.png", 380), 0);
}

// Dragging a header divider while the box is open closes it unsaved; the grid follows the
// new width.
TEST(FieldGridEdit, DraggingAColumnDividerClosesTheEditor) {
    const std::string rows = R"([{"name": "出版地", "value": "北京", "flags": ["edit"]}])";
    const std::string script = Click(200, RowY(0)) + "type 上海\n" + "drag 100 9 150 9\n" + Snap("divider", "after.png") +
                               Click(50, 250);
    const HostRun run = Edit("divider", rows, script);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.rows[0][5], "北京");
    EXPECT_TRUE(run.events.empty());
    const fs::path png = run.dir / "after.png";
    EXPECT_EQ(BoxHeight(png, 340), 0);
    EXPECT_EQ(At(png, 149, 150), kGridLine);
    EXPECT_EQ(At(png, 99, 150), kBackground);
}

// The drop-down of the language row lists the table in its order with the identifiers as item
// data; another row's drop-down is empty and, committed over a value, stores "" and reports -1.
TEST(FieldGridEdit, DropDownItemsAreTheLanguageTable) {
    setenv("VEMO_HEADLESS", "1", 1);
    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    wordlink::CMultiLineListView view;
    RECT r{0, 0, 400, 300};
    ASSERT_TRUE(view.Create(top, r, nullptr, WS_CHILD | WS_VISIBLE, 0, 1U));
    view.SetLineHeight(kLine);
    view.InsertColumn(0, L"字段", HDF_LEFT, 100);
    view.InsertColumn(1, L"内容", HDF_LEFT, 260);
    view.InsertRow(-1, L"语言", -1, 0, MLC_COMBO);
    view.SetCellText(0, 1, wordlink::GetLanguageName(1).c_str(), 0);
    view.InsertRow(-1, L"类型", -1, 0, MLC_COMBO);
    view.SetCellText(1, 1, L"期刊", 0);
    view.RecalcLayout();
    auto& grid = view.List();
    SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, kLine / 2));
    const HWND combo = grid.ComboWindow();
    ASSERT_TRUE(combo && IsWindowVisible(combo));
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    ASSERT_EQ(count, wordlink::GetLanguageCount());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)), wordlink::GetLanguageId(i));
        const int length = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        EXPECT_EQ(text, wordlink::GetLanguageName(i)) << i;
    }
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);  // the entry of the value
    // Another combo row: an empty list; committing stores the empty text.
    SendMessageW(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, kLine + kLine / 2));
    EXPECT_EQ(SendMessageW(grid.ComboWindow(), CB_GETCOUNT, 0, 0), 0);
    SendMessageW(view.m_hWnd, WMU_CELLEDIT, 1, 0);
    EXPECT_EQ(view.GetCellText(1, 1), L"");
    EXPECT_FALSE(IsWindowVisible(grid.ComboWindow()));
    DestroyWindow(top);
}

}  // namespace
