// The multi-line record list in a window of this process: the row height rule, the scrolling
// template's arithmetic, the view's columns, the in-place edits and their checks, rebuilds
// while an edit is open, and the drawn rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Header/GridView/MFCScroll.h"
#include "Code/GridView/MultiLineListCtrl.h"
#include "Code/GridView/MultiLineListView.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"

using GridView::CMultiLineListCtrl;
using GridView::CMultiLineListView;

namespace {

// Empties the message queue without blocking, because PeekMessageW returns 0 once nothing is left.
// The fixture runs it after showing a record and after each click, so work left in the queue, a
// repaint for example, is done before a test looks at the list.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The record most tests start from. Its style "1" matches the type 1 they mostly pass. The edit
// tests rely on its values: "2008" as the old year, "1-2" as the old pages and two authors joined
// by a semicolon.
std::shared_ptr<SLiteratureInfo> Book() {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"T";
    r->sAuthors = L"张三;李四";
    r->sYear = L"2008";
    r->sPage = L"1-2";
    r->sPubTime = L"2008-05-01";
    r->sStyle = L"1";
    return r;
}

// One call of the notify callback, kept for later checks. The row stays unsigned as the callback
// delivers it, so "no row" appears as static_cast<unsigned>(-1).
struct SEvent {
    unsigned row;
    int kind;
    std::wstring text;
};

// Gives each test a visible host window and a viewer made by Make, and drives the list by window
// messages as a user would. The switchboard is initialized once for the suite, while the host
// window is made anew for every test. Events accumulate until a test clears them; Make does not.
class MultiLineList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ISwitchboard::Initialize(-1); }
    static void TearDownTestSuite() { ISwitchboard::Uninitialize(); }
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"MultiLineListTestHost";
        // From the second test in a process on, this call fails because the class is already
        // registered. The result is ignored, since the class registered first still serves the
        // CreateWindowExW below.
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 420, 560, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
    }
    // The viewer is released while its parent window still exists; only then is the host
    // destroyed.
    void TearDown() override {
        viewer.reset();
        DestroyWindow(host);
    }
    // A view of 420 x 560 with "字段" 100 and "内容" `width`, showing the record.
    void Make(const std::shared_ptr<SLiteratureInfo>& record, int type, int editable = 1, int width = 300) {
        viewer = IMultiLineListViewer::NewObj();
        RECT r{0, 0, 420, 560};
        // A fatal assertion in a helper leaves only the helper, so after a failure here the test
        // itself runs on with a view that has no columns and no record.
        ASSERT_NE(viewer->Create(host, &r, 100), nullptr);
        viewer->InsertColumn(0, L"字段", 0, 100);
        viewer->InsertColumn(1, L"内容", 0, width);
        viewer->SetEditable(editable);
        // The callback captures the fixture and appends to events, so the order of notifications
        // is kept.
        viewer->SetNotifyCallback([this](unsigned row, EMulLineListCtrlNotify kind, std::wstring text) {
            events.push_back({row, static_cast<int>(kind), text});
            return 1;
        });
        // ShowRecord takes the address of a shared_ptr, so it gets a local one. Both pointers
        // share the same record object.
        auto copy = record;
        viewer->ShowRecord(nullptr, &copy, type);
        Pump();
    }
    // Reaches the concrete control behind the interface for the checks the interface does not
    // offer. A viewer of another class makes the reference cast throw std::bad_cast.
    CMultiLineListCtrl& List() { return dynamic_cast<CMultiLineListView&>(*viewer).List(); }
    int Row(const std::wstring& label) { return List().FindItem(label.c_str()); }
    // Takes the middle of the cell across but only 5 pixels below its top, so in a tall row the
    // point still falls on the first line. The coordinates are those of the list's client area, as
    // mouse messages expect.
    POINT CellPoint(int row, int column) {
        RECT r{};
        EXPECT_TRUE(List().GetCellRect(row, column, &r));
        return {(r.left + r.right) / 2, r.top + 5};
    }
    // SendMessageW returns only after the list has handled the message, so an editor is opened or
    // committed by the time of the Pump, which then handles whatever was queued meanwhile.
    void Click(int row, int column) {
        const POINT p = CellPoint(row, column);
        SendMessageW(List().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(List().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Pump();
    }
    // Opens the value cell of the label, types the text and commits with a click on row 0's label.
    void Edit(const std::wstring& label, const std::wstring& text) {
        Click(Row(label), 1);
        ASSERT_TRUE(List().IsEditing()) << label.size();
        SetWindowTextW(List().GetEditorHwnd(), text.c_str());
        Click(0, 0);
    }
    std::wstring Value(const std::wstring& label) { return List().GetItemText(Row(label), 1); }

    HWND host = nullptr;
    std::shared_ptr<IMultiLineListViewer> viewer;
    std::vector<SEvent> events;
};

// A window with the scrolling template and nothing else.
class ScrollProbe : public GridView::CMFCScroll<CWnd> {
public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        LRESULT r = 0;
        if (ScrollWindowProc(m, w, l, &r)) return r;
        return CWnd::WindowProc(m, w, l);
    }
};

}  // namespace

// The height is (text / line + 1) * line in whole numbers. With 19-pixel lines, a text of 45 gives
// 45 / 19 = 2, so 3 lines or 57. An exact multiple also gets the extra line: 38 gives 57, while 37
// gives 38. An empty text still takes one line.
TEST(MultiLineRowHeight, OneLineMoreThanTheWholeLinesTheTextFills) {
    struct {
        int line, text, height;
    } cases[] = {{19, 45, 57}, {19, 38, 57}, {19, 37, 38}, {19, 0, 19}, {19, 18, 19}, {19, 19, 38}, {20, 17, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(GridView::MultiLineRowHeight(c.line, c.text), c.height) << c.line << " " << c.text;
}

TEST_F(MultiLineList, RowsFollowTheHeightRuleAndMultiValuesTakeALineEach) {
    auto r = Book();
    r->sAuthors = L"张三;李四;王五;赵六";
    r->sTitle = std::wstring(200, L'书');
    Make(r, 1);
    // Fixing the line height makes the sums below independent of the font's metrics. Relayout
    // applies it to the rows already measured.
    List().SetLineHeight(19);
    List().Relayout();
    int total = 0;
    for (int i = 0; i < List().GetItemCount(); ++i) {
        const GridView::SMultiLineRow* row = List().GetRow(i);
        total += row->height;
        EXPECT_EQ(row->height % 19, 0) << i;
        // Multi-value rows are left out because they take one line for each value without the
        // extra line: four authors give 4 * 19 = 76, where the general rule would turn a text
        // height of 76 into 95.
        if (!(List().GetCellFlags(i, 1) & GridView::MLF_MULTIVALUE))
            EXPECT_EQ(row->height, GridView::MultiLineRowHeight(19, row->textHeight)) << i;
    }
    EXPECT_EQ(List().GetRow(Row(L"作者"))->height, 4 * 19);
    EXPECT_GE(List().GetRow(Row(L"标题"))->height, 4 * 19);  // 200 characters wrap
    EXPECT_EQ(List().GetTotalHeight(), total);
    EXPECT_EQ(List().GetContentHeight(), total);
}

TEST_F(MultiLineList, OneChangedRowIsTheOnlyOneMeasured) {
    Make(Book(), 1);
    // MeasuredRows is a running count that already includes the first layout, so only the
    // difference tells how many rows the change measured. A layout of the whole list would add one
    // for each row.
    const long long before = List().MeasuredRows();
    viewer->SetCellText(Row(L"标题"), 1, L"新的标题", 0);
    EXPECT_EQ(List().MeasuredRows(), before + 1);
    // Out of range: reads are empty, writes FALSE.
    EXPECT_EQ(viewer->GetCellText(999, 1), L"");
    EXPECT_EQ(viewer->GetCellText(-1, 0), L"");
    EXPECT_FALSE(viewer->SetCellText(999, 1, L"x", 0));
    EXPECT_FALSE(viewer->SetCellText(-1, 1, L"x", 0));
    EXPECT_EQ(List().GetCellFlags(999, 0), 0);
}

// Uses no fixture, so it initializes the switchboard and registers its own window class. The steps
// build on one another: position, options and content size carry over from one block to the next.
TEST(MultiLineScroll, ContentSizeClampingScrollCodesAndTheWheel) {
    ISwitchboard::Initialize(-1);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"MultiLineScrollProbe";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ScrollProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100},
                               CWnd::FromHandle(top), 5));
    probe.m_nOptions &= static_cast<unsigned char>(~0x30);
    RECT c{};
    GetClientRect(probe.m_hWnd, &c);
    // Tells the template the client size explicitly, before the content size is set.
    SendMessageW(probe.m_hWnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    // The steps follow from the content size: a line is a hundredth and a page a tenth of it. A
    // height of 2000 gives 20 and 200, a width of 1000 gives 10 and 100.
    probe.SetScrollSizes(1000, 2000, 0, true);
    GetClientRect(probe.m_hWnd, &c);  // the bars now take their room
    // The last position is the content height less the visible height. It has to be computed after
    // the client area is read again, because the horizontal bar shortens it.
    const int maxY = 2000 - c.bottom;
    EXPECT_EQ(probe.m_nLineY, 20);
    EXPECT_EQ(probe.m_nPageY, 200);
    EXPECT_EQ(probe.m_nLineX, 10);
    EXPECT_EQ(probe.m_nPageX, 100);
    EXPECT_TRUE(GetWindowLongW(probe.m_hWnd, GWL_STYLE) & WS_VSCROLL);

    // Each case starts at `from`, sends one scroll code and expects `to`. Results are clamped at
    // both ends: 5 - 20 becomes 0, and maxY - 7 + 20 would pass the end by 13 and becomes maxY.
    // The member and the window's scroll bar must agree.
    struct {
        const char* what;
        int from, code, to;
    } codes[] = {
        {"line down", 0, SB_LINEDOWN, 20},
        {"line up below a step", 5, SB_LINEUP, 0},
        {"line up", 100, SB_LINEUP, 80},
        {"page down", 0, SB_PAGEDOWN, 200},
        {"page up", 150, SB_PAGEUP, 0},
        {"line down near the end", maxY - 7, SB_LINEDOWN, maxY},
        {"page down near the end", maxY - 150, SB_PAGEDOWN, maxY},
        {"top", 500, SB_TOP, 0},
        {"bottom", 0, SB_BOTTOM, maxY},
        {"end scroll", 300, SB_ENDSCROLL, 300},
    };
    for (const auto& k : codes) {
        probe.ScrollTo(0, k.from);
        SendMessageW(probe.m_hWnd, WM_VSCROLL, static_cast<WPARAM>(k.code), 0);
        EXPECT_EQ(probe.m_nPosY, k.to) << k.what;
        EXPECT_EQ(GetScrollPos(probe.m_hWnd, SB_VERT), k.to) << k.what;
    }
    // Thumb tracking follows the track position unless option 0x04 is set.
    probe.ScrollTo(0, 0);
    probe.m_nOptions |= 0x04;
    SendMessageW(probe.m_hWnd, WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(probe.m_nPosY, 0);
    probe.m_nOptions &= static_cast<unsigned char>(~0x04);

    // The wheel: three line steps a notch, a fine-grained wheel as far over the same distance.
    struct {
        const char* what;
        std::vector<int> deltas;
        int moved, remainder;
    } wheels[] = {
        {"one notch", {-120}, 60, 0},
        {"a third of a notch is one step", {-40}, 20, 0},
        {"a twelfth waits", {-10}, 0, -10},
        {"four twelfths make a step", {-10, -10, -10, -10}, 20, 0},
        {"back and forth", {-120, 120}, 0, 0},
        {"two notches", {-240}, 120, 0},
    };
    for (const auto& w : wheels) {
        // Starting at 400 leaves room in both directions, so clamping cannot distort the
        // distances. The remainder is cleared so that no case inherits units from the one before.
        probe.ScrollTo(0, 400);
        probe.m_nWheelRemainder = 0;
        for (int d : w.deltas)
            SendMessageW(probe.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(d))), 0);
        EXPECT_EQ(probe.m_nPosY - 400, w.moved) << w.what;
        EXPECT_EQ(probe.m_nWheelRemainder, w.remainder) << w.what;
    }

    // Shrinking the content clamps the position, a reset goes to the corner.
    probe.ScrollTo(300, 1500);
    // The position 1500 lies beyond the new content of 600. Without a reset it moves back to the
    // last valid position, 600 less the client height, rather than to 0.
    probe.SetScrollSizes(1000, 600, 0, false);
    GetClientRect(probe.m_hWnd, &c);
    EXPECT_EQ(probe.m_nPosY, 600 - c.bottom);
    probe.SetScrollSizes(1000, 600, 0, true);
    EXPECT_EQ(probe.m_nPosX, 0);
    EXPECT_EQ(probe.m_nPosY, 0);
    // Content that fits: nothing scrolls.
    probe.SetScrollSizes(50, 50, 0, true);
    SendMessageW(probe.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(probe.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(probe.m_nPosY, 0);
    // The child window goes before its parent, and the switchboard is shut down last, when both
    // windows are gone.
    probe.DestroyWindow();
    DestroyWindow(top);
    ISwitchboard::Uninitialize();
}

// Builds its views without Make because it needs other widths and no record. In the first view the
// control is 300 wide and the columns take 100 + 218 = 318, so a horizontal range is needed.
TEST_F(MultiLineList, TwoColumnsWiderThanTheControlGiveAHorizontalRange) {
    viewer = IMultiLineListViewer::NewObj();
    RECT r{0, 0, 301, 300};  // the control is one pixel narrower than the view
    ASSERT_NE(viewer->Create(host, &r, 100), nullptr);
    viewer->InsertColumn(0, L"字段", 0, 100);
    viewer->InsertColumn(1, L"内容", 0, 218);
    EXPECT_EQ(List().GetContentWidth(), 318);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(List().m_hWnd, SB_HORZ, &si));
    // A scroll range names its last position inclusively, so 318 pixels run from 0 to 317.
    EXPECT_EQ(si.nMax, 317);
    // In a wider control nothing changes until the next layout.
    viewer.reset();
    viewer = IMultiLineListViewer::NewObj();
    r = RECT{0, 0, 401, 300};
    ASSERT_NE(viewer->Create(host, &r, 100), nullptr);
    viewer->InsertColumn(0, L"字段", 0, 100);
    viewer->InsertColumn(1, L"内容", 0, 218);
    EXPECT_EQ(List().GetContentWidth(), 0);
    List().Relayout();
    EXPECT_EQ(List().GetContentWidth(), 318);
}

// The check is chosen by the row's label. The year takes up to four digits or nothing, and pages
// are numbers joined by "-" or "+" with a number on both sides, so "12+15-18" passes and "12-"
// does not. Each accepted text differs from the value in the record, since an unchanged single
// value would not be reported.
TEST_F(MultiLineList, CommittedValuesAreCheckedByTheirLabel) {
    struct {
        const wchar_t* label;
        const wchar_t* text;
        bool taken;
    } cases[] = {
        {L"出版年", L"2010", true},        {L"出版年", L"10000", false},      {L"出版年", L"20a0", false},
        {L"出版年", L"", true},            {L"页码范围", L"12-15", true},     {L"页码范围", L"12+15-18", true},
        {L"页码范围", L"5", true},         {L"页码范围", L"12--15", false},   {L"页码范围", L"-12", false},
        {L"页码范围", L"12-", false},      {L"页码范围", L"a1", false},       {L"标题", L"", false},
        {L"标题", L"另一个标题", true},    {L"发表时间", L"2010-01-01", true}, {L"发表时间", L"abc", false},
        {L"页数", L"12", true},            {L"页数", L"12页", false},         {L"出版地", L"任何文字", true},
    };
    for (const auto& c : cases) {
        // The events belong to the fixture and would otherwise carry over from the case before.
        // Make then builds a new view from a new record, so no earlier commit affects this one.
        events.clear();
        Make(Book(), 1);
        const std::wstring before = Value(c.label);
        Edit(c.label, c.text);
        EXPECT_FALSE(List().IsEditing());
        if (c.taken) {
            EXPECT_EQ(Value(c.label), c.text) << std::wstring(c.label) << " " << std::wstring(c.text);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].row, static_cast<unsigned>(Row(c.label)));
            EXPECT_EQ(events[0].kind, MLN_VALUECHANGED);
            EXPECT_EQ(events[0].text, c.text);
        } else {
            EXPECT_EQ(Value(c.label), before);
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(MultiLineList, ReadOnlyValuesAndLabelsOnlySelect) {
    Make(Book(), 1);
    const int title = Row(L"标题");
    // Rewrites the same text only to set the read-only flag on the cell.
    viewer->SetCellText(title, 1, L"T", GridView::MLF_READONLY);
    Click(title, 1);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().GetSelectedRow(), title);
    const int year = Row(L"出版年");
    Click(year, 0);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(List().GetSelectedRow(), year);
    // A view that is not editable opens nothing and reports no double click.
    Make(Book(), 1, 0);
    // The row number found in the first view still holds, since a record of the same type gives
    // the same rows in the same order. The same goes for the point below, which is used again in
    // the editable view.
    Click(year, 1);
    EXPECT_FALSE(List().IsEditing());
    const POINT p = CellPoint(year, 0);
    SendMessageW(List().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // Nothing has cleared the events since the test began, so this covers the selecting clicks
    // above as well.
    EXPECT_TRUE(events.empty());
    // An editable one reports the row's label, and -1 with no label below the last row.
    Make(Book(), 1, 1);
    SendMessageW(List().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(List().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 5000));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, MLN_DBLCLICK);
    EXPECT_EQ(events[0].row, static_cast<unsigned>(year));
    EXPECT_EQ(events[0].text, L"出版年");
    EXPECT_EQ(events[1].row, static_cast<unsigned>(-1));
    EXPECT_EQ(events[1].text, L"");
}

// Row 0 is edited through a drop-down list whose item data holds the type codes. The cell shows
// the name of the chosen type, but the notification carries its code: "期刊" in the cell, "5" in the
// event.
TEST_F(MultiLineList, EnterInTheDropListCommitsTheValueCell) {
    Make(Book(), 1);
    Click(0, 1);
    ASSERT_TRUE(List().IsEditing());
    HWND combo = List().GetEditorHwnd();
    EXPECT_EQ(GetDlgCtrlID(combo), 220);
    // The list shows the types in descending order of their codes, the current one chosen.
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    ASSERT_GT(count, 2);
    EXPECT_GT(SendMessageW(combo, CB_GETITEMDATA, 0, 0), SendMessageW(combo, CB_GETITEMDATA, 1, 0));
    const int current = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    ASSERT_GE(current, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(current), 0), 1);
    int journal = -1;
    for (int i = 0; i < count; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 5) journal = i;
    ASSERT_GE(journal, 0);
    // CB_SETCURSEL sends the parent no selection notification, so the commit checked below comes
    // from the Enter key alone.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(journal), 0);
    SendMessageW(combo, WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(viewer->GetCellText(0, 1), L"期刊");
    EXPECT_EQ(viewer->GetCellText(0, 0), L"文献类型");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].row, 0u);
    EXPECT_EQ(events[0].text, L"5");
    // Escape drops.
    events.clear();
    Click(Row(L"语言"), 1);
    ASSERT_TRUE(List().IsEditing());
    SendMessageW(List().GetEditorHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_TRUE(events.empty());
}

// The editor shows one value per line, and the commit joins the lines with semicolons. Empty lines
// are dropped, so four lines with one blank give three values.
TEST_F(MultiLineList, AMultiValueEditKeepsItsNonEmptyLinesAndIsAlwaysReported) {
    Make(Book(), 1);
    const int authors = Row(L"作者");
    Click(authors, 1);
    ASSERT_TRUE(List().IsEditing());
    std::vector<wchar_t> buffer(200);
    GetWindowTextW(List().GetEditorHwnd(), buffer.data(), 200);
    EXPECT_EQ(std::wstring(buffer.data()), L"张三\r\n李四");
    SetWindowTextW(List().GetEditorHwnd(), L"张三\r\n\r\n李四\r\n王五");
    Click(0, 0);
    EXPECT_EQ(Value(L"作者"), L"张三;李四;王五");
    EXPECT_EQ(List().GetRow(authors)->cells.at(1).values.size(), 3u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, L"张三;李四;王五");
    // Unchanged, it is reported all the same; a single value unchanged is not.
    Click(authors, 1);
    Click(0, 0);
    Click(Row(L"出版年"), 1);
    Click(0, 0);
    // One event comes from the changed authors and one from the unchanged authors. The unchanged
    // year between the two checks adds none, which is why the count is 2 and not 3.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].text, L"张三;李四;王五");
}

// EndEdit(0, 0) drops the typed text and EndEdit(1, 1) commits it. The single event at the end
// belongs to the second call.
TEST_F(MultiLineList, EndEditCommitsAsAClickElsewhereOrDrops) {
    Make(Book(), 1);
    Click(Row(L"出版年"), 1);
    SetWindowTextW(List().GetEditorHwnd(), L"1999");
    viewer->EndEdit(0, 0);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(Value(L"出版年"), L"2008");
    EXPECT_TRUE(events.empty());
    Click(Row(L"出版年"), 1);
    SetWindowTextW(List().GetEditorHwnd(), L"1999");
    viewer->EndEdit(1, 1);
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(Value(L"出版年"), L"1999");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, L"1999");
}

TEST_F(MultiLineList, ResizingAColumnDuringAnEditDropsItAndLaysOutAgain) {
    auto r = Book();
    r->sTitle = std::wstring(60, L'书');
    Make(r, 1);
    const int title = Row(L"标题");
    const int before = List().GetRow(title)->height;
    Click(Row(L"出版年"), 1);
    SetWindowTextW(List().GetEditorHwnd(), L"1999");
    HDITEMW item{};
    // Only the width is marked as valid, so the header item keeps its text. Changing it through
    // the header reaches the list the way dragging the divider would.
    item.mask = HDI_WIDTH;
    item.cxy = 150;
    SendMessageW(dynamic_cast<CMultiLineListView&>(*viewer).GetHeaderHwnd(), HDM_SETITEMW, 1,
                 reinterpret_cast<LPARAM>(&item));
    EXPECT_FALSE(List().IsEditing());
    EXPECT_EQ(Value(L"出版年"), L"2008");
    EXPECT_TRUE(events.empty());
    EXPECT_GT(List().GetRow(title)->height, before);  // narrower: the title takes more lines
    // The label column keeps its 100 and the value column now has 150.
    EXPECT_EQ(List().GetContentWidth(), 250);
}

// What becomes of an open edit depends on the type shown: another type replaces the rows and
// closes the editor, the same type refreshes values in place and leaves it open.
TEST_F(MultiLineList, ARebuildWhileATextBoxIsOpenDropsTheEdit) {
    Make(Book(), 1);
    Click(Row(L"出版年"), 1);
    ASSERT_TRUE(List().IsEditing());
    SetWindowTextW(List().GetEditorHwnd(), L"1999");
    // A journal article's rows replace the book's: the open edit goes with them.
    auto article = Book();
    viewer->ShowRecord(nullptr, &article, 5);
    EXPECT_FALSE(List().IsEditing());
    // With no edit open, even a committing EndEdit must do nothing. A leftover "1999" would show
    // up here as an event.
    viewer->EndEdit(1, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(viewer->GetCellText(0, 1), L"期刊");
    // A refresh of the same type keeps the edit on its row.
    Click(Row(L"标题"), 1);
    ASSERT_TRUE(List().IsEditing());
    viewer->ShowRecord(nullptr, &article, 5);
    EXPECT_TRUE(List().IsEditing());
    SetWindowTextW(List().GetEditorHwnd(), L"新标题");
    viewer->EndEdit(1, 1);
    EXPECT_EQ(Value(L"标题"), L"新标题");
}

TEST_F(MultiLineList, UnknownTypesShowAsJournalArticles) {
    auto r = Book();
    r->sStyle = L"99";
    Make(r, 99);
    EXPECT_EQ(viewer->GetCellText(0, 1), L"期刊");
    EXPECT_GE(Row(L"刊名"), 0);
}

TEST_F(MultiLineList, TheDrawnRowsShowStripesSeparatorsHintsAndTheSelection) {
    // The publication date is cleared because the hint is drawn only in an empty cell.
    auto r = Book();
    r->sPubTime.clear();
    Make(r, 1);
    // A click on the label selects the row without opening an editor, which would cover the cell.
    Click(Row(L"出版年"), 0);
    HWND list = List().m_hWnd;
    InvalidateRect(list, nullptr, FALSE);
    // UpdateWindow paints at once, so the pixels read below already show the selection.
    UpdateWindow(list);
    HDC dc = GetDC(list);
    auto pixel = [&](int x, int y) { return GetPixel(dc, x, y); };
    RECT row0{}, sel{}, hint{}, odd{};
    List().GetRowRect(0, &row0);
    List().GetRowRect(Row(L"出版年"), &sel);
    List().GetCellRect(Row(L"发表时间"), 1, &hint);
    List().GetRowRect(1, &odd);
    // The label column covers x 0 to 99 and the value column 100 to 399, so the separators lie on
    // the last pixel of each. The backgrounds are read at x 380, to the right of the short texts.
    EXPECT_EQ(pixel(99, (row0.top + row0.bottom) / 2), RGB(230, 230, 230));   // the separator
    EXPECT_EQ(pixel(399, (odd.top + odd.bottom) / 2), RGB(230, 230, 230));
    EXPECT_EQ(pixel(380, (row0.top + row0.bottom) / 2), RGB(245, 245, 245));  // an even row
    EXPECT_EQ(pixel(380, (odd.top + odd.bottom) / 2), RGB(251, 251, 251));    // an odd one
    EXPECT_EQ(pixel(380, (sel.top + sel.bottom) / 2), RGB(191, 219, 255));    // the selection
    int grey = 0;
    for (int x = hint.left; x < hint.right; ++x)
        for (int y = hint.top; y < hint.bottom; ++y)
            if (const COLORREF c = pixel(x, y); GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) &&
                                                  GetRValue(c) >= 120 && GetRValue(c) < 200)
                ++grey;
    EXPECT_GT(grey, 40);  // the date hint, grey, in the empty cell
    // No text darker than the hint's grey there.
    int dark = 0;
    for (int x = hint.left; x < hint.right; ++x)
        for (int y = hint.top; y < hint.bottom; ++y)
            if (GetRValue(pixel(x, y)) < 100) ++dark;
    EXPECT_EQ(dark, 0);
    ReleaseDC(list, dc);
}

TEST_F(MultiLineList, TheLinkTooltipCoversRowEightAndFollowsTheScroll) {
    Make(Book(), 1);
    viewer->AddLinkToolTip();
    List().Relayout();
    RECT row8{};
    List().GetRowRect(8, &row8);
    // Two empty rectangles would compare as equal, so the row must have an area before the
    // comparison means anything.
    ASSERT_FALSE(IsRectEmpty(&row8));
    RECT tip = List().GetToolTipRect();
    EXPECT_TRUE(EqualRect(&tip, &row8));
    SendMessageW(List().m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    // Makes sure the list really moved; without a scroll the second comparison would only repeat
    // the first.
    ASSERT_GT(List().GetScrollY(), 0);
    List().GetRowRect(8, &row8);
    tip = List().GetToolTipRect();
    EXPECT_TRUE(EqualRect(&tip, &row8));
    EXPECT_EQ(tip.top, row8.top);
    // Fewer than nine rows: no area.
    while (List().GetItemCount() > 8) List().DeleteItem(List().GetItemCount() - 1);
    List().Relayout();
    tip = List().GetToolTipRect();
    EXPECT_TRUE(IsRectEmpty(&tip));
}
