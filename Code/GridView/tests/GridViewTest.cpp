// The sortable literature list, headless: the columns of its named list in the column file,
// the header strip, stripes, selection and sort mark drawn from the program's skin, only the
// rows in view painted, sorting by the column's comparison, filtering, keys without case,
// selection and focus operations and what the owner is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "Code/GridView/SortListCtrl.h"
#include "Code/GridView/tests/ListFixture.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

using GridView::CSortListCtrl;

namespace {

// What the list's parent and its notify window were sent: (message, wParam, lParam).
std::vector<std::tuple<UINT, WPARAM, LPARAM>> g_sent;
LRESULT g_takesDrop = 0;

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == CSortListCtrl::kRowChanged) g_sent.emplace_back(m, w, l);
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == CSortListCtrl::kDragOver || m == CSortListCtrl::kDrop) {
        g_sent.emplace_back(m, w, l);
        return m == CSortListCtrl::kDragOver ? g_takesDrop : 0;
    }
    return DefWindowProcW(h, m, w, l);
}

std::shared_ptr<SLiteratureListInfo> Record(const std::wstring& guid, const std::wstring& title,
                                            const std::wstring& author, const std::wstring& year,
                                            const std::wstring& cited = L"") {
    auto r = std::make_shared<SLiteratureListInfo>();
    r->sLiterGuid = guid;
    r->sTitle = title;
    r->sAuthors = author;
    r->sYear = year;
    r->sReferenceNum = cited;
    return r;
}

// Where a shown column's cells lie in the program's file (x from, x to).
constexpr int kReadX = 640, kImportanceX = 740, kImportanceRight = 820, kProgressX = 820;

using Notice = gridview_test::SListEvent;

class GridViewList : public gridview_test::ListFixture {
protected:
    WNDPROC HostProcedure() const override { return HostProc; }
    void Paint() {
        InvalidateRect(list->GetHWND(), nullptr, FALSE);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(host);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(host, dc);
        return c;
    }
    std::vector<std::wstring> Column(int position) {
        std::vector<std::wstring> out;
        for (int r = 0; r < list->GetItemCount(); ++r) out.push_back(list->CellText(r, position));
        return out;
    }
    void Click(int x, int y, WPARAM keys = MK_LBUTTON) {
        SendMessageW(list->GetHWND(), WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
    }

    std::vector<Notice>& notices = events;
};

}  // namespace

TEST_F(GridViewList, ShowsTheShownColumnsOfItsListInFileOrder) {
    Make();
    // The program's file: number, title, authors, year, source, read state, importance,
    // progress; "cited" is hidden.
    EXPECT_EQ(list->ShownColumnIds(), (std::vector<int>{1, 5, 6, 7, 8, 11, 2, 3}));
    list->RebuildRows({Record(L"A", L"甲", L"张", L"2001")}, L"U");
    EXPECT_EQ(list->CellText(0, 0), L"1");
    EXPECT_EQ(list->CellText(0, 1), L"甲");
    EXPECT_EQ(list->CellText(0, 5), L"未读");
}

TEST_F(GridViewList, AnotherListOfTheCommonDocumentsFileAndAFileWithoutListsGiveTheirColumns) {
    const auto dir = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "ListColumn.xml",
                          "<R><List_Column><A><ColumnItem ColumnId=\"5\"><DisplayState>1</DisplayState>"
                          "<DefaultWidth>90</DefaultWidth></ColumnItem></A><B><ColumnItem ColumnId=\"7\">"
                          "<DisplayState>1</DisplayState></ColumnItem><ColumnItem ColumnId=\"6\"><DisplayState>1"
                          "</DisplayState></ColumnItem></B></List_Column></R>");
    Make(L"B");
    EXPECT_EQ(list->ShownColumnIds(), (std::vector<int>{7, 6}));
    vemo::test::WriteFile(dir / "ListColumn.xml", "<R><Other/></R>");
    Make(L"B");
    EXPECT_TRUE(list->ShownColumnIds().empty());
    vemo::test::WriteFile(dir / "ListColumn.xml", "<R><broken>");
    Make(L"B");
    EXPECT_TRUE(list->ShownColumnIds().empty());
    std::filesystem::remove(dir / "ListColumn.xml");
}

TEST_F(GridViewList, DrawsHeaderStripesSelectionAndSortMarkAndOnlyTheRowsInView) {
    Make();
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    for (int i = 0; i < 10000; ++i)
        records.push_back(Record(L"G" + std::to_wstring(i), L"标题" + std::to_wstring(i), L"作者", L"2000"));
    list->RebuildRows(records, L"U");
    list->SelectRows({1});
    list->SetSortMark(5, 1);
    Paint();
    const int h = list->HeaderHeight(), r = list->RowHeight();
    EXPECT_EQ(h, 30);
    EXPECT_EQ(r, 26);
    // Only the rows that fit below the header are drawn: (400 - 30) / 26 rounded up.
    EXPECT_EQ(list->LastPaintedRows(), (400 - h + r - 1) / r);
    EXPECT_EQ(Pixel(600, 5), RGB(245, 245, 245));              // the header's ground
    EXPECT_EQ(Pixel(600, h + r / 2), RGB(238, 239, 241));      // row 0: a stripe
    EXPECT_EQ(Pixel(600, h + r + r / 2), RGB(191, 219, 255));  // row 1: selected
    EXPECT_EQ(Pixel(600, h + 2 * r + r / 2), RGB(238, 239, 241));  // row 2: a stripe
    EXPECT_EQ(Pixel(600, h + 3 * r + r / 2), RGB(251, 251, 251));  // row 3: the ground
    // The ascending mark under the title column's header item (x 50 to 380), none elsewhere.
    EXPECT_EQ(Pixel(200, h - 2), RGB(63, 150, 230));
    EXPECT_EQ(Pixel(450, h - 2), RGB(245, 245, 245));
    // A scroll keeps painting a page of rows.
    list->ScrollRows(0, 5000);
    Paint();
    EXPECT_EQ(list->GetScrollPos(1), 5000);
    EXPECT_EQ(list->LastPaintedRows(), (400 - h + r - 1) / r);
}

TEST_F(GridViewList, HeaderClicksSortByTheColumnsComparisonAndReportIt) {
    Make();
    list->RebuildRows({Record(L"a", L"b", L"x", L"12/05/2019"), Record(L"b", L"a", L"y", L"01/06/2018"),
                       Record(L"c", L"c", L"z", L"2019-05-12 10:00:00")},
                      L"U");
    // Title (position 1): ascending first, again descending.
    list->ClickColumn(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    list->ClickColumn(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"c", L"b", L"a"}));
    // Year (position 3): descending first; NN/NN/NNNN compares year, month, day.
    list->ClickColumn(3);
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"2019-05-12 10:00:00", L"12/05/2019", L"01/06/2018"}));
    EXPECT_EQ(list->SortAscending(), 0);
    // Position 0 does nothing.
    list->ClickColumn(0);
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"2019-05-12 10:00:00", L"12/05/2019", L"01/06/2018"}));
    const std::vector<Notice> sorted = {{L"", 5, 5, 1}, {L"", 5, 5, 0}, {L"", 5, 7, 0}};
    EXPECT_EQ(notices, sorted);
}

TEST_F(GridViewList, NumberColumnsCompareAsNumbers) {
    const auto dir = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio";
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(dir / "ListColumn.xml",
                          "<R><List_Column><N><ColumnItem ColumnId=\"1\"><DisplayState>1</DisplayState></ColumnItem>"
                          "<ColumnItem ColumnId=\"10\"><DisplayState>1</DisplayState></ColumnItem></N></List_Column></R>");
    Make(L"N");
    std::filesystem::remove(dir / "ListColumn.xml");
    list->RebuildRows({Record(L"a", L"", L"", L"", L"10"), Record(L"b", L"", L"", L"", L"9"),
                       Record(L"c", L"", L"", L"", L"100")},
                      L"U");
    list->ClickColumn(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"9", L"10", L"100"}));
}

TEST_F(GridViewList, RefreshListFiltersTheHeldRecordsByFieldWithoutCase) {
    Make();
    list->RebuildRows({Record(L"a", L"Deep Learning", L"Hinton", L"2006"), Record(L"b", L"Graphs", L"Deepak", L"1999"),
                       Record(L"c", L"Trees", L"Knuth", L"2006")},
                      L"U");
    struct Case {
        int field;
        std::wstring text;
        std::vector<std::wstring> titles;
    };
    for (const Case& c : std::vector<Case>{{0, L"deep", {L"Deep Learning", L"Graphs"}},
                                           {1, L"DEEP", {L"Deep Learning"}},
                                           {2, L"deep", {L"Graphs"}},
                                           {3, L"2006", {L"Deep Learning", L"Trees"}},
                                           {0, L"nothing", {}},
                                           {0, L"", {L"Deep Learning", L"Graphs", L"Trees"}}}) {
        list->RefreshList(c.field, 2, c.text, L"U", L"");
        EXPECT_EQ(Column(1), c.titles) << c.field << " " << c.titles.size();
    }
    // After a sort a search gives the rows in the held order again, numbered from 1.
    list->ClickColumn(1);
    list->ClickColumn(1);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Trees", L"Graphs", L"Deep Learning"}));
    list->RefreshList(3, 2, L"2006", L"U", L"");
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Deep Learning", L"Trees"}));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"2006", L"2006"}));
}

TEST_F(GridViewList, KeysIgnoreCaseAndSelectionIsGroupedByUnit) {
    Make();
    list->RebuildRows({Record(L"AAA", L"1", L"", L""), Record(L"bbb", L"2", L"", L""), Record(L"CCC", L"3", L"", L"")},
                      L"U1");
    EXPECT_EQ(list->FindRowByKey(L"aaa", L"", FALSE), 0);
    EXPECT_EQ(list->FindRowByKey(L"BBB", L"", FALSE), 1);
    EXPECT_EQ(list->FindRowByKey(L"zzz", L"", FALSE), -1);
    list->SelectKeys({L"aaa", L"ccc", L"missing"}, L"U1", FALSE);
    GridKeyMap keys;
    list->GetSelectedKeys(keys);
    EXPECT_EQ(keys, (GridKeyMap{{L"U1", {L"AAA", L"CCC"}}}));
    list->InvertSelection();
    list->GetSelectedKeys(keys);
    EXPECT_EQ(keys, (GridKeyMap{{L"U1", {L"bbb"}}}));
    list->SelectRows({1});
    list->InvertSelection();
    list->InvertSelection();
    list->SetItemState(L"bbb", 0, LVIS_SELECTED);
    list->InvertSelection();  // nothing selected: all
    list->GetSelectedKeys(keys);
    EXPECT_EQ(keys[L"U1"].size(), 3u);
    std::wstring text;
    EXPECT_TRUE(list->GetCellTextByKey(text, 5, L"ccc"));
    EXPECT_EQ(text, L"3");
    EXPECT_FALSE(list->GetCellTextByKey(text, 5, L"none"));
}

TEST_F(GridViewList, ClicksFocusAndSelectAndTellTheOwnerFocusThenSelection) {
    Make();
    list->RebuildRows({Record(L"a", L"1", L"", L""), Record(L"b", L"2", L"", L""), Record(L"c", L"3", L"", L"")},
                      L"U");
    const int h = list->HeaderHeight(), r = list->RowHeight();
    Click(300, h + r + 3);                       // row 1
    Click(300, h + 2 * r + 3, MK_LBUTTON | MK_SHIFT);  // rows 1 to 2
    EXPECT_TRUE(list->IsSelected(1));
    EXPECT_TRUE(list->IsSelected(2));
    EXPECT_FALSE(list->IsSelected(0));
    Click(300, h + 3, MK_LBUTTON | MK_CONTROL);  // adds row 0
    EXPECT_TRUE(list->IsSelected(0));
    SendMessageW(list->GetHWND(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, h + 2 * r + 3));
    const std::vector<Notice> expected = {{L"b", 2, 0, 0}, {L"b", 4, 0, 0}, {L"c", 2, 0, 0},
                                          {L"c", 4, 0, 0}, {L"a", 2, 0, 0}, {L"a", 4, 0, 0},
                                          {L"c", 1, 0, 0}};
    EXPECT_EQ(notices, expected);
    std::wstring unit, key;
    list->GetFocusedItem(unit, key);
    EXPECT_EQ(unit, L"U");
    EXPECT_EQ(key, L"a");
}

TEST_F(GridViewList, FocusItemReportsOnlyANewKeyAndRemovingTheFocusedRowReportsAnEmptyOne) {
    Make();
    list->RebuildRows({Record(L"a", L"1", L"", L""), Record(L"b", L"2", L"", L"")}, L"U");
    list->FocusItem(L"U", FALSE, L"B");
    list->FocusItem(L"U", FALSE, L"B");
    list->FocusItem(L"U", FALSE, L"none");
    list->RemoveItem(L"none", L"U", FALSE);
    list->RemoveItem(L"b", L"U", FALSE);
    EXPECT_EQ(list->FocusRow(), -1);
    // The key as the caller wrote it, once.
    const std::vector<Notice> expected = {{L"B", 2, 0, 0}, {L"B", 4, 0, 0}, {L"", 2, 0, 0}};
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(GridViewList, InsertRowFillsOneColumnAndSetCellTextUpdatesIt) {
    Make();
    list->RebuildRows({Record(L"a", L"1", L"", L"")}, L"U");
    EXPECT_EQ(list->InsertRow(0, 6, L"作者", L"", 0, L"k", L"U"), 0);
    EXPECT_EQ(list->InsertRow(99, 5, L"末", L"", 0, L"m", L"U"), 2);
    EXPECT_EQ(list->Row(0).texts[2], L"作者");
    EXPECT_EQ(list->Row(0).texts[1], L"");
    EXPECT_EQ(list->Row(0).values[1], 0xFFFF);
    list->SetCellText(2, 7, L"1999", L"", 0);
    EXPECT_EQ(list->CellText(2, 3), L"1999");
}

TEST_F(GridViewList, TheReadStateAndTheImportanceAreEditedInPlaceAndReadBackIntoTheRecords) {
    Make();
    auto a = Record(L"A", L"甲", L"张", L"2001"), b = Record(L"B", L"乙", L"李", L"2002");
    a->sImportantDegree = L"2";
    list->RebuildRows({a, b}, L"U");
    std::vector<std::pair<int, std::wstring>> usage;
    list->SetUsageCallback([&](int code, const std::wstring& text) { usage.emplace_back(code, text); });
    const int r0 = list->HeaderHeight() + list->RowHeight() / 2, r1 = r0 + list->RowHeight();
    int position = -1;
    // Clickable parts: the read-state cell's first 32 pixels and the whole importance cell.
    EXPECT_EQ(list->HitTestCell(kReadX + 5, r0, &position), 0);
    EXPECT_EQ(position, 5);
    list->HitTestCell(kReadX + 40, r0, &position);
    EXPECT_EQ(position, -1);
    list->HitTestCell(kImportanceRight - 2, r1, &position);
    EXPECT_EQ(position, 6);
    list->HitTestCell(200, r0, &position);
    EXPECT_EQ(position, -1);

    // A click on the read-state mark toggles it and tells the owner and the usage records
    // (code 85 with the row's title), then selects the row.
    Click(kReadX + 5, r0);
    EXPECT_EQ(list->CellText(0, 5), L"已读");
    ASSERT_GE(notices.size(), 1u);
    EXPECT_EQ(notices[0], (Notice{L"A", eListNotifyEdited, 0, 0}));
    EXPECT_EQ(usage, (std::vector<std::pair<int, std::wstring>>{{85, L"甲"}}));
    EXPECT_TRUE(list->IsSelected(0));
    std::shared_ptr<SLiteratureInfo> info = std::make_shared<SLiteratureInfo>();
    std::shared_ptr<SLiteratureRelate> relate = std::make_shared<SLiteratureRelate>();
    info->sTitle = L"甲";
    info->sAuthors = L"张";
    info->sYear = L"2001";
    info->sImportant = L"2";
    ASSERT_TRUE(list->GetItemRecord(info, relate, L"a"));  // keys without case
    EXPECT_EQ(info->nMask, 0);                                // nothing of the record differs
    EXPECT_EQ(relate->nMask, 0x40);
    EXPECT_EQ(relate->nIsRead, 1);
    Click(kReadX + 5, r0);
    EXPECT_EQ(list->CellText(0, 5), L"未读");

    // The importance chooser opens over its cell with the row's level chosen; another level
    // takes effect with the next click elsewhere, which tells the owner once.
    notices.clear();
    Click(kImportanceX + 10, r0);
    HWND chooser = list->ImportanceChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(SendMessageW(chooser, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageW(chooser, CB_GETCURSEL, 0, 0), 2);
    RECT box;
    GetWindowRect(chooser, &box);
    MapWindowPoints(nullptr, list->GetHWND(), reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, kImportanceX);
    EXPECT_EQ(box.right, kImportanceRight);
    SendMessageW(chooser, CB_SETCURSEL, 4, 0);
    notices.clear();
    Click(200, r1);
    EXPECT_EQ(list->ImportanceChooser(), nullptr);
    EXPECT_EQ(list->CellText(0, 6), L"4");
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0], (Notice{L"A", eListNotifyEdited, 0, 0}));
    EXPECT_EQ(usage.back(), (std::pair<int, std::wstring>{79, L"甲"}));
    const size_t reported = usage.size();
    info->nMask = 0;
    ASSERT_TRUE(list->GetItemRecord(info, relate, L"A"));
    EXPECT_EQ(info->nMask, 0x00100000);
    EXPECT_EQ(info->sImportant, L"4");

    // The same level again raises nothing; Enter in the chooser commits, Escape cancels.
    Click(kImportanceX + 10, r0);
    notices.clear();
    Click(200, r1);
    EXPECT_TRUE(std::none_of(notices.begin(), notices.end(), [](const Notice& n) { return n.kind == eListNotifyEdited; }));
    EXPECT_EQ(usage.size(), reported);
    Click(kImportanceX + 10, r1);
    SendMessageW(list->ImportanceChooser(), CB_SETCURSEL, 5, 0);
    MSG escape{list->ImportanceChooser(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(list->PreTranslateMessage(&escape));
    EXPECT_EQ(list->ImportanceChooser(), nullptr);
    EXPECT_EQ(list->CellText(1, 6), L"");
    Click(kImportanceX + 10, r1);
    SendMessageW(list->ImportanceChooser(), CB_SETCURSEL, 5, 0);
    MSG enter{list->ImportanceChooser(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(list->PreTranslateMessage(&enter));
    EXPECT_EQ(list->CellText(1, 6), L"5");
    // A fill closes an open chooser without a change; keys elsewhere are not the list's.
    Click(kImportanceX + 10, r0);
    list->RebuildRows({a, b}, L"U");
    EXPECT_EQ(list->ImportanceChooser(), nullptr);
    MSG other{list->GetHWND(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(list->PreTranslateMessage(&other));
}

TEST_F(GridViewList, DrawsImportanceProgressReadStateAndSearchMatches) {
    Make();
    // Progress per row: 50, then 100 from the larger of the two values.
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    for (int i = 0; i < 3; ++i) records.push_back(Record(L"G" + std::to_wstring(i), L"abc标题abc", L"作者", L"2000"));
    records[0]->nReadingProgress = 50;
    records[0]->sImportantDegree = L"5";
    records[0]->nIsRead = 1;
    records[1]->nMaxReadProcess = 100;
    records[1]->sImportantDegree = L"1";
    records[2]->nReadingProgress = 101;
    list->RebuildRows(records, L"U");
    Paint();
    const int h = list->HeaderHeight(), r = list->RowHeight();
    auto mid = [&](int row) { return h + row * r + r / 2; };
    const COLORREF orange = RGB(230, 120, 40), bar = RGB(170, 205, 245), blue = RGB(70, 110, 200);
    // Importance: level 5 a 50-pixel bar, level 1 a 10-pixel one, level 0 only a frame.
    const int ix = kImportanceX + 10;
    EXPECT_EQ(Pixel(ix + 45, mid(0)), orange);
    EXPECT_EQ(Pixel(ix + 5, mid(1)), orange);
    EXPECT_NE(Pixel(ix + 15, mid(1)), orange);
    EXPECT_NE(Pixel(ix + 5, mid(2)), orange);
    // Progress: half of the bar filled at 50, all of it at 100.
    const int px = kProgressX + 10;
    EXPECT_EQ(Pixel(px + 3, mid(0) - 4), bar);
    EXPECT_NE(Pixel(px + 50, mid(0) - 4), bar);
    EXPECT_EQ(Pixel(px + 50, mid(1) - 4), bar);
    // Read state: the read mark filled, the unread one a frame.
    EXPECT_EQ(Pixel(kReadX + 20, mid(0)), blue);
    EXPECT_NE(Pixel(kReadX + 20, mid(1)), blue);
    // No search: no match colour anywhere in the title cells.
    auto matchPixels = [&](int row) {
        int n = 0;
        for (int x = 60; x < 350; ++x)
            for (int y = mid(row) - 6; y <= mid(row) + 6; ++y)
                if (Pixel(x, y) == RGB(215, 40, 40)) ++n;
        return n;
    };
    EXPECT_EQ(matchPixels(0), 0);
    list->RefreshList(1, 2, L"ABC", L"U", L"");
    Paint();
    EXPECT_GT(matchPixels(0), 0);
    // A search of the authors field marks nothing in the titles.
    list->RefreshList(2, 2, L"作者", L"U", L"");
    Paint();
    EXPECT_EQ(matchPixels(0), 0);
}

TEST_F(GridViewList, CellTipsAreTheTitleAndTheTypeName) {
    list = std::make_shared<CSortListCtrl>();
    list->EnableToolTips(TRUE);
    ASSERT_NE(list->Create(host, L"LiteratureList"), nullptr);
    MoveWindow(list->GetHWND(), 0, 0, 900, 400, TRUE);
    ASSERT_NE(list->ToolTipWindow(), nullptr);
    EXPECT_EQ(SendMessageW(list->ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
    list->RebuildRows({Record(L"A", L"一个很长的标题", L"张", L"2001")}, L"U");
    EXPECT_EQ(list->GetCellTip(0, 1), L"一个很长的标题");
    EXPECT_EQ(list->GetCellTip(0, 2), L"");
    EXPECT_EQ(list->GetCellTip(3, 1), L"");
    // The type column: the name of the type number, an unknown number read as a journal.
    const std::wstring dir = (vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio").wstring();
    std::filesystem::create_directories(dir);
    vemo::test::WriteFile(std::filesystem::path(dir) / "ListColumn.xml",
                          "<R><List_Column><T><ColumnItem ColumnId=\"1\"><DisplayState>1</DisplayState>"
                          "<DefaultWidth>40</DefaultWidth></ColumnItem><ColumnItem ColumnId=\"4\"><DisplayState>1"
                          "</DisplayState><DefaultWidth>40</DefaultWidth></ColumnItem></T></List_Column></R>");
    Make(L"T");
    auto a = Record(L"A", L"t", L"", L""), b = Record(L"B", L"t", L"", L"");
    a->sStyle = L"3";
    b->sStyle = L"99";
    list->RebuildRows({a, b}, L"U");
    EXPECT_EQ(list->GetCellTip(0, 1), L"学位论文");
    EXPECT_EQ(list->GetCellTip(1, 1), L"期刊");
    std::filesystem::remove(std::filesystem::path(dir) / "ListColumn.xml");
}

// The importance chooser is an owner-drawn box of the six level pictures: dropped, each row
// shows its level's bar, ten pixels longer per level; its field shows the row's level.
TEST_F(GridViewList, TheImportanceChooserDrawsThePicturesOfTheLevels) {
    Make();
    auto a = Record(L"A", L"甲", L"张", L"2001");
    a->sImportantDegree = L"3";
    list->RebuildRows({a}, L"U");
    Click(kImportanceX + 10, list->HeaderHeight() + list->RowHeight() / 2);
    HWND chooser = list->ImportanceChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(GetWindowLongW(chooser, GWL_STYLE) & CBS_OWNERDRAWVARIABLE);
    EXPECT_EQ(SendMessageW(chooser, CB_GETITEMHEIGHT, 0, 0), 16) << "pictures 14 high, items at least 16";
    EXPECT_EQ(SendMessageW(chooser, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 15);
    const COLORREF orange = RGB(230, 120, 40);
    auto count = [&](HWND w, RECT r) {
        HDC dc = GetDC(w);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == orange;
        ReleaseDC(w, dc);
        return n;
    };
    Paint();
    EXPECT_EQ(count(chooser, RECT{0, 0, 80, 15}), 3 * 10 * 8);
    SendMessageW(chooser, CB_SHOWDROPDOWN, TRUE, 0);
    RECT drop{};
    SendMessageW(chooser, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    HWND popup = WindowFromPoint(POINT{drop.left + 5, drop.top + 5});
    ASSERT_NE(popup, nullptr);
    Paint();
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(count(popup, RECT{0, 1 + 16 * level, 80, 1 + 16 * (level + 1)}), level * 10 * 8) << level;
    SendMessageW(chooser, CB_SHOWDROPDOWN, FALSE, 0);
}

// Dragging the selection: a press on a selected row and a move beyond the drag distance start
// it with the picture of the first ten titles under the pointer; the notify window is asked
// at each move (no drop: the no-drop cursor) and told where the rows were dropped.
TEST_F(GridViewList, DraggingSelectedRowsShowsTheirTitlesAndAsksTheNotifyWindow) {
    Make();
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    for (int i = 0; i < 15; ++i)
        records.push_back(Record(L"K" + std::to_wstring(i), L"Title " + std::to_wstring(i), L"a", L"2000"));
    list->RebuildRows(records, L"U");
    std::set<int> all;
    for (int i = 0; i < 15; ++i) all.insert(i);
    list->SelectRows(all);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = L"GridViewTestNotify";
    RegisterClassExW(&wc);
    HWND notify = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    list->SetNotifyWnd(notify);
    g_sent.clear();
    g_takesDrop = 0;

    const int y = list->HeaderHeight() + list->RowHeight() * 2 + 5;
    Click(200, y);
    EXPECT_EQ(list->GetItemCount(), 15);
    EXPECT_TRUE(list->IsSelected(14)) << "a press on a selected row keeps the selection for a drag";
    SendMessageW(list->GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, y + 30));
    ASSERT_TRUE(list->Dragging());
    EXPECT_EQ(GetCapture(), list->GetHWND());
    ASSERT_FALSE(g_sent.empty());
    EXPECT_EQ(std::get<0>(g_sent[0]), CSortListCtrl::kRowChanged);
    POINT at{240, y + 30};
    ClientToScreen(list->GetHWND(), &at);
    EXPECT_EQ(g_sent.back(), std::make_tuple(CSortListCtrl::kDragOver, static_cast<WPARAM>(at.x), static_cast<LPARAM>(at.y)));
    EXPECT_EQ(GetCursor(), CSortListCtrl::NoDropCursor());
    EXPECT_NE(CSortListCtrl::NoDropCursor(), LoadCursorW(nullptr, IDC_NO)) << "the library's own cursor";

    // The picture: ten lines of titles (of 15 selected), at most 200 wide, its corner at the pointer.
    POINT hot{};
    HIMAGELIST image = ImageList_GetDragImage(nullptr, &hot);
    ASSERT_NE(image, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(image, &cx, &cy);
    EXPECT_LE(cx, 200);
    EXPECT_GT(cx, 10);
    EXPECT_EQ(cy % 10, 0);
    HWND shown = vemo::platform::controls::DragImageWindow();
    ASSERT_NE(shown, nullptr);
    RECT box{};
    GetWindowRect(shown, &box);
    EXPECT_EQ(box.left, at.x);
    EXPECT_EQ(box.top, at.y);
    EXPECT_EQ(SendMessageW(shown, WM_NCHITTEST, 0, MAKELPARAM(at.x + 2, at.y + 2)), HTTRANSPARENT)
        << "the picture takes no pointer";
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    HDC dc = GetDC(shown);
    int inked = 0;
    for (int line = 0; line < 10; ++line) {
        int n = 0;
        for (int yy = line * cy / 10; yy < (line + 1) * cy / 10; ++yy)
            for (int xx = 0; xx < cx; ++xx) {
                const COLORREF c = GetPixel(dc, xx, yy);
                n += GetRValue(c) > 0x90 && GetBValue(c) > 0x90 && GetGValue(c) < 0x70;
            }
        inked += n > 0;
    }
    ReleaseDC(shown, dc);
    EXPECT_EQ(inked, 10) << "a title on each line";

    // A place that takes the drop shows the arrow; the release drops there and ends the drag.
    g_takesDrop = 1;
    SendMessageW(list->GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, y + 40));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(list->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(260, y + 40));
    POINT end{260, y + 40};
    ClientToScreen(list->GetHWND(), &end);
    EXPECT_EQ(g_sent.back(), std::make_tuple(CSortListCtrl::kDrop, static_cast<WPARAM>(end.x), static_cast<LPARAM>(end.y)));
    EXPECT_FALSE(list->Dragging());
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(vemo::platform::controls::DragImageWindow(), nullptr);
    EXPECT_NE(GetCapture(), list->GetHWND());
    EXPECT_TRUE(list->IsSelected(14)) << "a drag leaves the selection as it was";

    // A press and release without a move is a click: the pressed row alone stays selected.
    const int pressed = list->HitTestRow(y);
    Click(200, y);
    SendMessageW(list->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(200, y));
    EXPECT_TRUE(list->IsSelected(pressed));
    EXPECT_FALSE(list->IsSelected(pressed == 14 ? 0 : 14));
    // Without a notify window a drag ends at a right click and drops nowhere.
    list->SetNotifyWnd(nullptr);
    g_sent.clear();
    SendMessageW(list->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, y));
    SendMessageW(list->GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, y + 40));
    ASSERT_TRUE(list->Dragging());
    EXPECT_EQ(GetCursor(), CSortListCtrl::NoDropCursor());
    SendMessageW(list->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, y + 40));
    EXPECT_FALSE(list->Dragging());
    for (const auto& sent : g_sent) EXPECT_EQ(std::get<0>(sent), CSortListCtrl::kRowChanged);
    DestroyWindow(notify);
}
