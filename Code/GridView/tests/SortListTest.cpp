// The sortable list's records under sorting, removal and filtering: the selection stays with
// its records, the comparison is a total order, a removal keeps the focus and the importance
// chooser on their records, the filter's eight field codes, the look-ups by number, and the
// column file's menu, showing and hiding and the widths written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/SortListCtrl.h"
#include "Code/GridView/tests/ListFixture.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Collation.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

using GridView::CSortListCtrl;

namespace {

using Event = gridview_test::SListEvent;

std::shared_ptr<SLiteratureListInfo> Rec(const std::wstring& key, const std::wstring& title,
                                         const std::wstring& year = L"", const std::wstring& author = L"") {
    auto r = std::make_shared<SLiteratureListInfo>();
    r->sLiterGuid = key;
    r->sTitle = title;
    r->sYear = year;
    r->sAuthors = author;
    return r;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SortList : public gridview_test::ListFixture {
protected:
    void TearDown() override {
        ListFixture::TearDown();
        std::filesystem::remove(Shared());
    }
    static std::filesystem::path Shared() {
        return vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "ListColumn.xml";
    }
    static void WriteShared(const std::string& xml) {
        std::filesystem::create_directories(Shared().parent_path());
        vemo::test::WriteFile(Shared(), xml);
    }
    int Position(int id) const {
        const auto& ids = list->ShownColumnIds();
        return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }
    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> out;
        for (int r = 0; r < list->GetItemCount(); ++r) out.push_back(list->Row(r).key);
        return out;
    }
    std::set<std::wstring> SelectedKeys() const {
        std::set<std::wstring> out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (list->IsSelected(r)) out.insert(list->Row(r).key);
        return out;
    }

};

}  // namespace

TEST_F(SortList, TheSelectionStaysWithItsRecordsThroughEverySort) {
    Make();
    list->RebuildRows({Rec(L"k1", L"delta", L"2003"), Rec(L"k2", L"alpha", L"2001"), Rec(L"k3", L"echo", L"2005"),
                       Rec(L"k4", L"bravo", L"2004"), Rec(L"k5", L"charlie", L"2002"), Rec(L"k6", L"foxtrot", L"2000")},
                      L"U");
    list->SelectKeys({L"k1", L"k3", L"k6"}, L"U", FALSE);
    const std::set<std::wstring> chosen{L"k1", L"k3", L"k6"};
    list->ClickColumn(Position(5));  // title, ascending
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"k2", L"k4", L"k5", L"k1", L"k3", L"k6"}));
    EXPECT_EQ(SelectedKeys(), chosen);
    list->ClickColumn(Position(7));  // year, descending first
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"k3", L"k4", L"k1", L"k5", L"k2", L"k6"}));
    EXPECT_EQ(SelectedKeys(), chosen);
    GridKeyMap keys;
    list->GetSelectedKeys(keys);
    EXPECT_EQ(keys, (GridKeyMap{{L"U", chosen}}));
    // What a delete of the selection removes is exactly those records.
    list->RemoveItems(keys);
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"k4", L"k5", L"k2"}));
}

TEST_F(SortList, TheComparisonIsATotalOrderOverEmptyNumberAndDateCells) {
    WriteShared("<R><List_Column><T><ColumnItem ColumnId=\"1\"><DisplayState>1</DisplayState></ColumnItem>"
                "<ColumnItem ColumnId=\"7\"><DisplayState>1</DisplayState></ColumnItem>"
                "<ColumnItem ColumnId=\"10\"><DisplayState>1</DisplayState></ColumnItem>"
                "<ColumnItem ColumnId=\"16\"><DisplayState>1</DisplayState></ColumnItem>"
                "<ColumnItem ColumnId=\"5\"><DisplayState>1</DisplayState></ColumnItem></T></List_Column></R>");
    Make(L"T");
    const std::vector<std::wstring> years = {L"12/05/2019", L"", L"2019-05-12 10:00:00", L"01/06/2018", L"2018",
                                             L"", L"31/12/2019", L"abc"};
    const std::vector<std::wstring> cited = {L"10", L"", L"9", L"x", L"100", L"0", L"", L"9"};
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    for (size_t i = 0; i < years.size(); ++i) {
        records.push_back(Rec(L"r" + std::to_wstring(i), i % 2 ? L"Zeta" : L"zeta", years[i]));
        records.back()->sReferenceNum = cited[i];
    }
    list->RebuildRows(records, L"U");
    const auto column = [&](int id) {
        std::vector<std::wstring> out;
        for (int r = 0; r < list->GetItemCount(); ++r) out.push_back(list->CellText(r, Position(id)));
        return out;
    };
    // Dates: empty cells first, a day written NN/NN/NNNN by its year, month and day among the
    // other texts; descending is the exact reverse.
    list->SetSortMark(7, 1);
    EXPECT_EQ(column(7), (std::vector<std::wstring>{L"", L"", L"2018", L"01/06/2018", L"12/05/2019",
                                                     L"2019-05-12 10:00:00", L"31/12/2019", L"abc"}));
    list->SetSortMark(7, 0);
    EXPECT_EQ(column(7), (std::vector<std::wstring>{L"abc", L"31/12/2019", L"2019-05-12 10:00:00", L"12/05/2019",
                                                     L"01/06/2018", L"2018", L"", L""}));
    // Numbers: 9 before 10; a text that is no number reads 0; equal numbers keep their order.
    list->SetSortMark(10, 1);
    EXPECT_EQ(column(10), (std::vector<std::wstring>{L"", L"", L"x", L"0", L"9", L"9", L"10", L"100"}));
    // The size column reads "1,024KB" as 1024.
    const std::wstring sizes[] = {L"1,024KB", L"99KB", L"", L"2,000KB", L"5KB", L"1KB", L"100KB", L"3KB"};
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetCellText(r, 16, sizes[r], L"", 0);
    list->SetSortMark(16, 1);
    EXPECT_EQ(column(16), (std::vector<std::wstring>{L"", L"1KB", L"3KB", L"5KB", L"99KB", L"100KB", L"1,024KB",
                                                      L"2,000KB"}));
}

TEST_F(SortList, ARemovalKeepsTheFocusAndTheChooserOnTheirRecords) {
    Make();
    list->RebuildRows({Rec(L"a", L"A"), Rec(L"b", L"B"), Rec(L"c", L"C"), Rec(L"d", L"D")}, L"U");
    const int h = list->HeaderHeight(), r = list->RowHeight();
    const int importanceX = 745;  // in the importance column of the program's file
    // The chooser open on row 3 ("d"), the focus on row 2 ("c"); removing "a" above both.
    SendMessageW(list->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, h + 2 * r + 3));
    SendMessageW(list->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(300, h + 2 * r + 3));
    list->FocusItem(L"U", FALSE, L"c");
    SendMessageW(list->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(importanceX, h + 3 * r + 3));
    ASSERT_NE(list->ImportanceChooser(), nullptr);
    SendMessageW(list->ImportanceChooser(), CB_SETCURSEL, 4, 0);
    list->SetItemState(L"c", LVIS_FOCUSED, LVIS_FOCUSED);
    ASSERT_EQ(list->Row(list->FocusRow()).key, L"c");
    events.clear();
    list->RemoveItem(L"a", L"U", FALSE);
    EXPECT_EQ(list->Row(list->FocusRow()).key, L"c");
    EXPECT_TRUE(events.empty());
    // The commit goes to "d", not to the record that moved into its old row.
    SendMessageW(list->GetHWND(), CSortListCtrl::kEndEdit, 1, 0);
    EXPECT_EQ(list->CellText(list->FindRowByKey(L"d", L"", FALSE), Position(2)), L"4");
    EXPECT_EQ(events, (std::vector<Event>{{L"d", 3, 0, 0}}));
    // The chooser open on "b" (the click focuses it) and "b" removed: it closes without a
    // change, and the owner hears that no row is focused.
    SendMessageW(list->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(importanceX, h + 3));
    ASSERT_NE(list->ImportanceChooser(), nullptr);
    SendMessageW(list->ImportanceChooser(), CB_SETCURSEL, 5, 0);
    events.clear();
    list->RemoveItems({{L"U", {L"b", L"missing"}}});
    EXPECT_EQ(list->ImportanceChooser(), nullptr);
    SendMessageW(list->GetHWND(), CSortListCtrl::kEndEdit, 1, 0);
    EXPECT_EQ(Keys(), (std::vector<std::wstring>{L"c", L"d"}));
    for (int row = 0; row < 2; ++row) EXPECT_NE(list->CellText(row, Position(2)), L"5");
    EXPECT_EQ(events, (std::vector<Event>{{L"", 2, 0, 0}}));
    EXPECT_EQ(list->FocusRow(), -1);
    // Removing a row below the focused one leaves the focus; removing the focused one
    // reports an empty focus.
    list->FocusItem(L"U", FALSE, L"c");
    events.clear();
    list->RemoveItem(L"d", L"U", FALSE);
    EXPECT_TRUE(events.empty());
    list->RemoveItem(L"C", L"U", FALSE);
    EXPECT_EQ(list->FocusRow(), -1);
    EXPECT_EQ(events, (std::vector<Event>{{L"", 2, 0, 0}}));
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(SortList, TheFilterSearchesTheFieldOfEachCode) {
    auto a = Rec(L"a", L"Deep Learning", L"2019", L"LI Wei");
    a->sKeyWord = L"neural";
    a->sSummary = L"about graphs";
    a->sPubTime = L"2019-03-01";
    a->sPubLocate = L"北京";
    auto b = Rec(L"b", L"Graph Theory", L"2001", L"Smith");
    b->sKeyWord = L"combinatorics";
    b->sSummary = L"neural nets";
    b->sPubTime = L"2001-07-07";
    b->sPubLocate = L"Berlin";
    {
        CSortListCtrl early;
        EXPECT_EQ(early.RefreshList(1, 0, L"x", L"U", L""), 0);  // no window yet
    }
    Make();
    list->RebuildRows({a, b}, L"U");
    struct Case {
        int code;
        const wchar_t* text;
        std::vector<std::wstring> keys;
    };
    const Case cases[] = {
        {0, L"GRAPH", {L"a", L"b"}},  // title of b, summary of a
        {0, L"berlin", {L"b"}},        {1, L"deep", {L"a"}},        {2, L"li", {L"a"}},
        {3, L"200", {L"b"}},           {4, L"NEURAL", {L"a"}},       {5, L"neural", {L"b"}},
        {6, L"-03-", {L"a"}},          {7, L"北京", {L"a"}},         {1, L"", {L"a", L"b"}},
        {2, L"nobody", {}},            {8, L"anything", {}},  // another code keeps the last filter
        {9, L"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list->RefreshList(c.code, 0, c.text, L"U2", L""), 1);
        EXPECT_EQ(Keys(), c.keys) << c.code << " " << std::string(c.text, c.text + std::wcslen(c.text));
    }
    // The rows of a filter take its unit key; the focus and the current key are emptied.
    list->RefreshList(0, 0, L"", L"U2", L"");
    std::wstring unit, key;
    list->FocusItem(L"U2", FALSE, L"a");
    list->RefreshList(0, 0, L"", L"U2", L"");
    list->GetFocusedItem(unit, key);
    EXPECT_EQ(key, L"");
    EXPECT_EQ(list->Row(0).unitKey, L"U2");
}

TEST_F(SortList, RowsAreFoundByTheirNumberAndUnit) {
    Make();
    list->RebuildRows({Rec(L"a", L"A"), Rec(L"b", L"B"), Rec(L"c", L"C")}, L"U");
    list->ClickColumn(Position(5));
    list->ClickColumn(Position(5));  // C, B, A: the numbers stay with the rows
    EXPECT_EQ(list->FindRow(1, L"U"), 2);
    EXPECT_EQ(list->FindRow(3, L"U"), 0);
    EXPECT_EQ(list->FindRow(1, L"u"), -1);  // the unit key exactly
    EXPECT_EQ(list->FindRow(4, L"U"), -1);
    // Rows and columns outside the list.
    EXPECT_EQ(list->SetCellText(3, 5, L"x", L"", 0), 0);
    EXPECT_EQ(list->SetCellText(-1, 5, L"x", L"", 0), 0);
    EXPECT_EQ(list->SetCellText(0, 99, L"x", L"", 0), 0);
    EXPECT_EQ(list->SetCellText(0, 6, L"x", L"", 0), 1);
    EXPECT_EQ(list->FindRowByKey(L"zz", L"", FALSE), -1);
    list->SelectRows({-4, 1, 77});
    EXPECT_TRUE(list->IsSelected(1));
    EXPECT_EQ(list->FocusRow(), 1);
    std::wstring text = L"kept";
    EXPECT_EQ(list->GetCellText(text, 5, 2, L"U"), 1);
    EXPECT_EQ(text, L"B");
    text = L"kept";
    EXPECT_EQ(list->GetCellText(text, 10, 2, L"U"), 0);  // not shown
    EXPECT_EQ(list->GetCellText(text, 5, 9, L"U"), 0);
    EXPECT_EQ(text, L"kept");
    std::wstring cell;
    EXPECT_FALSE(list->GetCellTextByKey(cell, 10, L"a"));
    // Scroll positions are limited to the list.
    std::vector<std::shared_ptr<SLiteratureListInfo>> many;
    for (int i = 0; i < 100; ++i) many.push_back(Rec(L"m" + std::to_wstring(i), L"T"));
    list->RebuildRows(many, L"U");
    EXPECT_EQ(list->SetScrollPos(1, 30), 0);
    EXPECT_EQ(list->GetScrollPos(1), 30);
    EXPECT_EQ(list->SetScrollPos(1, 1000), 30);
    EXPECT_LT(list->GetScrollPos(1), 100);
    EXPECT_GT(list->GetScrollPos(1), 80);
    const int before = list->GetScrollPos(1);
    EXPECT_EQ(list->SetScrollPos(1, -5), before);
    EXPECT_EQ(list->GetScrollPos(1), 0);
}

TEST_F(SortList, TheColumnMenuShowsAndHidesColumnsOfItsOwnListInTheFile) {
    const std::string a =
        "    <A>\n      <ColumnItem ColumnId=\"5\"><EnTxt>T</EnTxt><ShowTxt>标题</ShowTxt><MustDisplay>0</MustDisplay>"
        "<DisplayState>1</DisplayState><DefaultWidth>90</DefaultWidth><ListFormat>0</ListFormat></ColumnItem>\n    </A>\n";
    WriteShared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n  <List_Column>\n" + a +
                "    <B>\n"
                "      <ColumnItem ColumnId=\"1\"><EnTxt>No.</EnTxt><ShowTxt>序号</ShowTxt><MustDisplay>1</MustDisplay>"
                "<DisplayState>1</DisplayState><DefaultWidth>50</DefaultWidth><ListFormat>0</ListFormat></ColumnItem>\n"
                "      <ColumnItem ColumnId=\"5\"><EnTxt>Title</EnTxt><ShowTxt>标题</ShowTxt><MustDisplay>0</MustDisplay>"
                "<DisplayState>1</DisplayState><DefaultWidth>300</DefaultWidth><ListFormat>0</ListFormat></ColumnItem>\n"
                "      <ColumnItem ColumnId=\"7\"><EnTxt>Year</EnTxt><ShowTxt>年份</ShowTxt><MustDisplay>0</MustDisplay>"
                "<DisplayState>1</DisplayState><DefaultWidth>70</DefaultWidth><ListFormat>7</ListFormat></ColumnItem>\n"
                "      <ColumnItem ColumnId=\"10\"><EnTxt>Cited</EnTxt><ShowTxt>被引</ShowTxt><MustDisplay>0</MustDisplay>"
                "<DisplayState>0</DisplayState><DefaultWidth>60</DefaultWidth><ListFormat>1</ListFormat></ColumnItem>\n"
                "    </B>\n  </List_Column>\n</R>\n");
    Make(L"B");
    list->RebuildRows({Rec(L"a", L"甲", L"2001")}, L"U");
    // The menu: every column that may be hidden, checked when shown.
    const auto items = list->ColumnMenuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].command, 1);
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[2].caption, L"被引");
    EXPECT_FALSE(items[2].checked);
    // Hiding the year and showing it again brings it back at its place with its width.
    SendMessageW(list->GetHWND(), WM_COMMAND, 2, 0);
    EXPECT_EQ(list->ShownColumnIds(), (std::vector<int>{1, 5}));
    EXPECT_NE(ReadAll(Shared()).find("<DisplayState>0</DisplayState><DefaultWidth>70</DefaultWidth><ListFormat>7"),
              std::string::npos);
    SendMessageW(list->GetHWND(), WM_COMMAND, 3, 0);  // cited on
    SendMessageW(list->GetHWND(), WM_COMMAND, 2, 0);  // year on again
    EXPECT_EQ(list->ShownColumnIds(), (std::vector<int>{1, 5, 7, 10}));
    EXPECT_EQ(list->CellText(0, 2), L"2001");
    EXPECT_EQ(list->ListColumns()[2]->width, 70);
    // A column that must be displayed stays.
    list->ShowColumn(0, false);
    EXPECT_EQ(list->ShownColumnIds().front(), 1);
    // The widths are written when the window goes (the program's skin saves them); list A's
    // element keeps its bytes and ListFormat is never written.
    list->SetColumnWidth(5, 222);
    DestroyWindow(list->GetHWND());
    const std::string file = ReadAll(Shared());
    EXPECT_NE(file.find(a), std::string::npos);
    EXPECT_NE(file.find("<ShowTxt>标题</ShowTxt><MustDisplay>0</MustDisplay><DisplayState>1</DisplayState>"
                        "<DefaultWidth>222</DefaultWidth>"),
              std::string::npos);
    EXPECT_NE(file.find("<DisplayState>1</DisplayState><DefaultWidth>60</DefaultWidth><ListFormat>1<"),
              std::string::npos);
    // A list made afterwards shows the change.
    Make(L"B");
    EXPECT_EQ(list->ShownColumnIds(), (std::vector<int>{1, 5, 7, 10}));
    EXPECT_EQ(list->ListColumns()[1]->width, 222);
    EXPECT_TRUE(std::filesystem::exists(Shared()));
    for (const auto& e : std::filesystem::directory_iterator(Shared().parent_path()))
        EXPECT_EQ(e.path().extension(), ".xml") << e.path();  // no temporary file left
}

TEST_F(SortList, AColumnFileThatCannotBeReadFallsBackToTheProgramsCopy) {
    WriteShared("<R><List_Column><broken>");
    Make();
    // The program's copy beside the test program: the literature list's columns.
    EXPECT_EQ(list->ShownColumnIds(), (std::vector<int>{1, 5, 6, 7, 8, 11, 2, 3}));
}

TEST_F(SortList, TheWheelAndPageKeysScrollAndTheTopRowFollowsTheFocus) {
    Make();
    std::vector<std::shared_ptr<SLiteratureListInfo>> many;
    for (int i = 0; i < 200; ++i) many.push_back(Rec(L"m" + std::to_wstring(i), L"T" + std::to_wstring(i)));
    list->RebuildRows(many, L"U");
    const int page = (400 - list->HeaderHeight()) / list->RowHeight();
    SendMessageW(list->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list->GetScrollPos(1), 3);
    SendMessageW(list->GetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(list->GetScrollPos(1), 0);
    // Page Down moves the focus a page on; the top row follows so that it stays in view.
    list->SelectRows({0});
    SendMessageW(list->GetHWND(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(list->FocusRow(), page);
    EXPECT_GE(page, list->GetScrollPos(1));
    EXPECT_LT(page, list->GetScrollPos(1) + page);
    SendMessageW(list->GetHWND(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(list->FocusRow(), 199);
    EXPECT_EQ(list->GetScrollPos(1), 200 - page);
    SendMessageW(list->GetHWND(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(list->FocusRow(), 199 - page);
    SendMessageW(list->GetHWND(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(list->GetScrollPos(1), 0);
}

TEST_F(SortList, AfterClearListTheOldCurrentKeyRaisesNothing) {
    Make();
    list->RebuildRows({Rec(L"a", L"A"), Rec(L"b", L"B")}, L"U");
    list->FocusItem(L"U", FALSE, L"a");
    list->ClearList();
    EXPECT_EQ(list->GetItemCount(), 0);
    events.clear();
    list->InsertRow(0, 5, L"A", L"", 0, L"a", L"U");
    list->FocusItem(L"U", FALSE, L"a");
    list->SelectRows({0});
    EXPECT_TRUE(events.empty());
    std::wstring unit, key;
    list->GetFocusedItem(unit, key);
    EXPECT_EQ(key, L"a");
}

TEST_F(SortList, AProgressOutsideZeroToAHundredDrawsNoBar) {
    Make();
    list->RebuildRows({Rec(L"a", L"A"), Rec(L"b", L"B"), Rec(L"c", L"C")}, L"U");
    list->SetCellText(0, 3, L"101", L"", 4 << 16);
    list->SetCellText(1, 3, L"-1", L"", 4 << 16);
    list->SetCellText(2, 3, L"100", L"", 4 << 16);
    InvalidateRect(list->GetHWND(), nullptr, FALSE);
    UpdateWindow(list->GetHWND());
    HDC dc = GetDC(host);
    const int h = list->HeaderHeight(), r = list->RowHeight();
    // The progress column of the program's file: x 820 to 900, the bar from 830 to 890.
    const COLORREF frame = RGB(140, 180, 230), fill = RGB(170, 205, 245);
    for (int row = 0; row < 3; ++row) {
        const int top = h + row * r + (r - 12) / 2;
        EXPECT_EQ(GetPixel(dc, 830, top + 6) == frame, row == 2) << row;
        EXPECT_EQ(GetPixel(dc, 832, top + 3) == fill, row == 2) << row;
        EXPECT_EQ(GetPixel(dc, 888, top + 3) == fill, row == 2) << row;  // 100 fills the inside
    }
    ReleaseDC(host, dc);
}

TEST_F(SortList, TheRemarksCellShowsTheFirstRemarkAndItsTipListsThemAll) {
    WriteShared("<R><List_Column><M><ColumnItem ColumnId=\"1\"><DisplayState>1</DisplayState></ColumnItem>"
                "<ColumnItem ColumnId=\"20\"><DisplayState>1</DisplayState><DefaultWidth>200</DefaultWidth></ColumnItem>"
                "</M></List_Column></R>");
    Make(L"M");
    const std::wstring long41 = L"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十X";
    auto a = Rec(L"a", L"A"), b = Rec(L"b", L"B"), c = Rec(L"c", L"C"), d = Rec(L"d", L"D");
    a->sRemark = L"<RemarkInfo LastID='3'><RemarkData ID='3' Title='' Type='1'></RemarkData>"
                 L"<RemarkData ID='1' Title='第一' Type='1'>" + long41 + L"</RemarkData></RemarkInfo>";
    b->sRemark = L"<RemarkInfo LastID='1'><RemarkData ID='1' Title='只有标题' Type='1'></RemarkData></RemarkInfo>";
    c->sRemark = L"<RemarkInfo><broken";
    list->RebuildRows({a, b, c, d}, L"U");
    EXPECT_EQ(list->CellText(0, 1), long41.substr(0, 40) + L"...");
    EXPECT_EQ(list->GetCellTip(0, 1), L"1、第一\r\n" + long41 + L"\r\n\r\n2、[无标题]\r\n\r\n");
    EXPECT_EQ(list->CellText(1, 1), L"只有标题");
    EXPECT_EQ(list->CellText(2, 1), L"");  // cannot be read
    EXPECT_EQ(list->GetCellTip(2, 1), L"");
    EXPECT_EQ(list->CellText(3, 1), L"");
}

TEST_F(SortList, RowsOfRecordsShowTheirFilesIconByExtension) {
    Make();
    const auto dir = vemo::test::Root() / "files";
    std::filesystem::create_directories(dir);
    for (const char* name : {"a.pdf", "b.PDF", "c.txt"}) vemo::test::WriteFile(dir / name, "x");
    auto a = Rec(L"a", L"A"), b = Rec(L"b", L"B"), c = Rec(L"c", L"C"), d = Rec(L"d", L"D"), e = Rec(L"e", L"E");
    a->sPath = (dir / "a.pdf").wstring();
    b->sPath = (dir / "b.PDF").wstring();
    c->sPath = (dir / "c.txt").wstring();
    d->sPath = (dir / "missing.pdf").wstring();
    list->RebuildRows({a, b, c, d, e}, L"U");
    // Icon keys from 13 up, one per extension in either letter case, with kind 6; no file: 2.
    EXPECT_EQ(list->Row(0).values[0], (6 << 16) | 13);
    EXPECT_EQ(list->Row(1).values[0], (6 << 16) | 13);
    EXPECT_EQ(list->Row(2).values[0], (6 << 16) | 14);
    EXPECT_EQ(list->Row(3).values[0], 2);
    EXPECT_EQ(list->Row(4).values[0], 2);
    EXPECT_EQ(list->GetFileIcon((dir / "c.txt").wstring()), 14);
    EXPECT_EQ(list->GetFileIcon(L""), 2);
    // A new path moves the row to that file's icon.
    list->OnUpdateLiteraturePathNotice(L"E", L"", (dir / "c.txt").wstring());
    EXPECT_EQ(list->Row(4).values[0], (6 << 16) | 14);
    // The shell icon is drawn 16 x 16 two pixels into the first cell.
    InvalidateRect(list->GetHWND(), nullptr, FALSE);
    UpdateWindow(list->GetHWND());
    HDC dc = GetDC(host);
    const int top = list->HeaderHeight() + (list->RowHeight() - 16) / 2;
    int drawn = 0;
    for (int y = top; y < top + 16; ++y)
        for (int x = 12; x < 28; ++x) {
            const COLORREF px = GetPixel(dc, x, y);
            drawn += px != RGB(238, 239, 241) && px != RGB(251, 251, 251);
        }
    EXPECT_GT(drawn, 20);
    ReleaseDC(host, dc);
}

namespace {

CSortListCtrl* g_menuList = nullptr;
std::vector<std::pair<std::wstring, bool>> g_menuSeen;
int g_contextToParent = 0;

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HMENU menu = g_menuList ? g_menuList->LastColumnMenu() : nullptr) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            g_menuSeen.emplace_back(text, (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
        }
    }
    EndMenu();
}

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CONTEXTMENU) ++g_contextToParent;
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(SortList, TheHeadersRightClickOpensTheColumnMenuAndTheRowsRightClickDoesNot) {
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
    Make();
    list->RebuildRows({Rec(L"a", L"A")}, L"U");
    g_menuList = list.get();
    g_menuSeen.clear();
    g_contextToParent = 0;
    // Over the rows: no menu of the list's; the request goes to the parent.
    POINT row{300, list->HeaderHeight() + 5};
    ClientToScreen(list->GetHWND(), &row);
    SendMessageW(list->GetHWND(), WM_RBUTTONUP, 0, MAKELPARAM(300, list->HeaderHeight() + 5));
    EXPECT_EQ(g_contextToParent, 1);
    EXPECT_TRUE(g_menuSeen.empty());
    // Over the header: the column menu, the columns that may be hidden, the shown ones checked.
    SetTimer(nullptr, 0, 50, &CloseMenu);
    SendMessageW(list->GetHWND(), WM_RBUTTONUP, 0, MAKELPARAM(300, 5));
    EXPECT_EQ(g_contextToParent, 1);
    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"作者", true}, {L"年份", true}, {L"来源", true}, {L"阅读", true},
        {L"重要度", true}, {L"进度", true}, {L"被引", false}};
    EXPECT_EQ(g_menuSeen, expected);
    // A request from the keyboard goes to the parent.
    SendMessageW(list->GetHWND(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->GetHWND()), MAKELPARAM(-1, -1));
    EXPECT_EQ(g_contextToParent, 2);
    g_menuList = nullptr;
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
}

TEST_F(SortList, TheMouseOverAClickablePartShowsTheHandAndMarksTheReadStateRow) {
    Make();
    list->RebuildRows({Rec(L"a", L"A"), Rec(L"b", L"B")}, L"U");
    const int h = list->HeaderHeight(), r = list->RowHeight();
    auto move = [&](int x, int y) {
        SendMessageW(list->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageW(list->GetHWND(), WM_SETCURSOR, reinterpret_cast<WPARAM>(list->GetHWND()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    // The program's file: the read mark of a row at x 640 to 672, the importance 740 to 820.
    EXPECT_EQ(move(650, h + r + 5), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(list->HotRow(), 1);
    EXPECT_EQ(move(760, h + 5), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(list->HotRow(), -1);  // the importance is no read-state cell
    EXPECT_NE(move(200, h + 5), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(move(350, 10), LoadCursorW(nullptr, IDC_SIZEWE));  // the title's divider
    EXPECT_EQ(list->HotRow(), -1);
}

TEST_F(SortList, TenThousandRowsSortByCollationWithTheirSelection) {
    Make();
    std::vector<std::shared_ptr<SLiteratureListInfo>> many;
    static const wchar_t* const kWords[] = {L"张", L"李", L"王", L"apple", L"Banana", L"赵", L"cherry", L"", L"钱"};
    for (int i = 0; i < 10000; ++i)
        many.push_back(Rec(L"k" + std::to_wstring(i),
                           std::wstring(kWords[(i * 7) % 9]) + kWords[(i * 13) % 9] + std::to_wstring((i * 7919) % 10000)));
    list->RebuildRows(many, L"U");
    std::set<std::wstring> chosen;
    for (int i = 0; i < 10000; i += 97) chosen.insert(L"k" + std::to_wstring(i));
    list->SelectKeys(chosen, L"U", FALSE);
    list->ClickColumn(Position(5));
    const vemo::text::ChineseCollator collator;
    for (int r = 1; r < list->GetItemCount(); ++r)
        ASSERT_LE(collator.Compare(list->CellText(r - 1, Position(5)), list->CellText(r, Position(5))), 0) << r;
    EXPECT_EQ(SelectedKeys(), chosen);
    list->ClickColumn(Position(5));  // reversed, from the kept keys
    for (int r = 1; r < list->GetItemCount(); ++r)
        ASSERT_GE(collator.Compare(list->CellText(r - 1, Position(5)), list->CellText(r, Position(5))), 0) << r;
    EXPECT_EQ(SelectedKeys(), chosen);
    EXPECT_EQ(list->GetItemCount(), 10000);
}

TEST_F(SortList, ASuffixIsDrawnInBlueAtTheRightEndOfItsCell) {
    Make();
    list->InsertRow(0, 5, L"标题", L"(12)", 0xFFFF, L"a", L"U");
    list->InsertRow(1, 5, L"标题", L"", 0xFFFF, L"b", L"U");
    InvalidateRect(list->GetHWND(), nullptr, FALSE);
    UpdateWindow(list->GetHWND());
    HDC dc = GetDC(host);
    // The title cell of the program's file: x 50 to 350, its text area ending at 360 - 22.
    auto blue = [&](int row, int x0, int x1) {
        int n = 0;
        const int top = list->HeaderHeight() + row * list->RowHeight();
        for (int y = top; y < top + list->RowHeight(); ++y)
            for (int x = x0; x < x1; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                n += GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 100;
            }
        return n;
    };
    EXPECT_GT(blue(0, 300, 340), 5);
    EXPECT_EQ(blue(0, 60, 200), 0);
    EXPECT_EQ(blue(1, 300, 340), 0);
    ReleaseDC(host, dc);
}

TEST_F(SortList, TheLastReadColumnShowsTheFilesAccessTimeForRecordsOfOtherFileTypes) {
    WriteShared("<R><List_Column><L><ColumnItem ColumnId=\"1\"><DisplayState>1</DisplayState></ColumnItem>"
                "<ColumnItem ColumnId=\"9\"><DisplayState>1</DisplayState></ColumnItem></L></List_Column></R>");
    Make(L"L");
    const auto file = vemo::test::Root() / "read.pdf";
    vemo::test::WriteFile(file, "x");
    auto a = Rec(L"a", L"A"), b = Rec(L"b", L"B"), c = Rec(L"c", L"C");
    a->sLastReadTime = L"2020-01-02 03:04:05";
    b->nFileType = 2;
    b->sPath = file.wstring();
    c->nFileType = 3;
    c->sPath = (vemo::test::Root() / "none.pdf").wstring();
    list->RebuildRows({a, b, c}, L"U");
    EXPECT_EQ(list->CellText(0, 1), L"2020-01-02 03:04:05");
    const std::wstring shown = list->CellText(1, 1);
    ASSERT_EQ(shown.size(), 19u);
    EXPECT_EQ(shown[4], L'-');
    EXPECT_EQ(shown[10], L' ');
    EXPECT_EQ(shown[13], L':');
    EXPECT_EQ(list->CellText(2, 1), L"");
}

// The row numbers of a long list are drawn whole: the number column grows with the row count
// (the program's file gives it 50 pixels, room for one digit), never shrinks below its width.
TEST_F(SortList, TheNumberColumnGrowsUntilTheHighestRowNumberFits) {
    Make();
    const int configured = list->ListColumns().front()->width;
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    for (int i = 0; i < 9; ++i) records.push_back(Rec(L"k" + std::to_wstring(i), L"T"));
    list->RebuildRows(records, L"U");
    EXPECT_EQ(list->ListColumns().front()->width, configured);
    for (int i = 9; i < 120; ++i) records.push_back(Rec(L"k" + std::to_wstring(i), L"T"));
    list->RebuildRows(records, L"U");
    const int widened = list->ListColumns().front()->width;
    EXPECT_GT(widened, configured);
    // Row 10 on screen: the ink of its number spans the whole text "10", not an 8-pixel "…".
    InvalidateRect(list->GetHWND(), nullptr, FALSE);
    UpdateWindow(list->GetHWND());
    HDC dc = GetDC(host);
    HDC measure = GetDC(list->GetHWND());
    HGDIOBJ old = SelectObject(measure, GetStockObject(DEFAULT_GUI_FONT));
    SIZE ten{};
    GetTextExtentPoint32W(measure, L"10", 2, &ten);
    SelectObject(measure, old);
    ReleaseDC(list->GetHWND(), measure);
    const int top = list->HeaderHeight() + 9 * list->RowHeight();
    int lo = 10000, hi = -1;
    for (int y = top; y < top + list->RowHeight(); ++y)
        for (int x = 0; x < widened; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (GetRValue(c) < 120 && GetGValue(c) < 120 && GetBValue(c) < 120) lo = std::min(lo, x), hi = std::max(hi, x);
        }
    ReleaseDC(host, dc);
    ASSERT_GE(hi, 0);
    EXPECT_GE(hi - lo + 2, ten.cx);
    // Fewer rows again keep the wider column.
    records.resize(3);
    list->RebuildRows(records, L"U");
    EXPECT_EQ(list->ListColumns().front()->width, widened);
}
