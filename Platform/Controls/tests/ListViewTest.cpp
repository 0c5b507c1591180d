// The report list view: items and sub-items, states through LVN_ITEMCHANGING/ITEMCHANGED, hit
// tests, custom draw stages and answers, sorting, many rows, the scroll bars, the tips of cut
// cells and a divider double click.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/tests/RowBarCheck.h"

namespace {

// What ParentProc records and the answers it gives. A test sets vetoChanges, prepaint, itemAnswer
// or redRow before it acts, then compares the records. They pile up over a test, so a second
// comparison needs a cleared list.
struct Parent {
    std::vector<std::pair<int, UINT>> changes;  // LVN_ITEMCHANGED (item, new state)
    std::vector<std::pair<DWORD, int>> stages;  // custom draw (stage, item or sub-item)
    bool vetoChanges = false;
    // prepaint answers the CDDS_PREPAINT stage, itemAnswer the CDDS_ITEMPREPAINT one. With
    // CDRF_DODEFAULT from prepaint the list asks nothing about its rows, so a test that wants row
    // colours must set CDRF_NOTIFYITEMDRAW first.
    LRESULT prepaint = CDRF_DODEFAULT, itemAnswer = CDRF_DODEFAULT;
    // -2 means no click has come yet. It differs from -1, which NM_CLICK carries for a click
    // beside the rows.
    int deletes = 0, clicks = 0, clickItem = -2, clickSub = -2;
    DWORD_PTR redRow = 1;  // the row whose text background custom draw makes red
};
// The window procedure gets no fixture pointer, so it reaches the records through this. ParentProc
// uses it unchecked on notices, so it must be set before the list exists and stay set until the
// windows are gone.
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_NOTIFY) return DefWindowProcW(h, m, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    switch (hdr->code) {
        case LVN_ITEMCHANGING:
            // TRUE refuses the change, and the row keeps its old state.
            return g_parent->vetoChanges ? TRUE : FALSE;
        case LVN_ITEMCHANGED: {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(l);
            // The whole new state is kept, not the changed bits, so selecting and focusing a row
            // in one message gives one entry with both flags.
            g_parent->changes.emplace_back(lv->iItem, lv->uNewState);
            return 0;
        }
        case LVN_DELETEITEM:
            ++g_parent->deletes;
            return 0;
        case LVN_GETDISPINFOW: {
            auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
            // pszText is the list's own buffer of cchTextMax characters, written only when the
            // text is asked for. Row 0, sub-item 1 gets "row 0/1".
            if (di->item.mask & LVIF_TEXT)
                swprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), L"row %d/%d", di->item.iItem, di->item.iSubItem);
            return 0;
        }
        case NM_CLICK: {
            auto* nm = reinterpret_cast<NMITEMACTIVATE*>(l);
            ++g_parent->clicks;
            g_parent->clickItem = nm->iItem;
            g_parent->clickSub = nm->iSubItem;
            return 0;
        }
        case NM_CUSTOMDRAW: {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
            const DWORD stage = cd->nmcd.dwDrawStage;
            // A sub-item stage is stored with its column, the other stages with dwItemSpec, the
            // row. Column 2 of row 1 therefore appears as {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2};
            // its row is known from the entry before it.
            g_parent->stages.emplace_back(stage, (stage & CDDS_SUBITEM) ? cd->iSubItem : static_cast<int>(cd->nmcd.dwItemSpec));
            if (stage == CDDS_PREPAINT) return g_parent->prepaint;
            if (stage == CDDS_ITEMPREPAINT) {
                // The colour goes back to the list in the notice's own structure, so it has to be
                // written before the answer is returned.
                if (cd->nmcd.dwItemSpec == g_parent->redRow) cd->clrTextBk = RGB(255, 0, 0);
                return g_parent->itemAnswer;
            }
            // Comes after the row's own stage, so in column 1 blue replaces the colour the row was
            // given.
            if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 1) cd->clrTextBk = RGB(0, 0, 255);
            return CDRF_DODEFAULT;
        }
        default:
            return 0;
    }
}

// A 400 by 300 parent without a border at the screen's origin, filled by a report list with three
// columns of 100 pixels. List, parent and screen coordinates therefore agree, and the literal
// positions in the tests depend on these sizes.
class ListView : public ::testing::Test {
protected:
    void SetUp() override {
        g_parent = &parent;
        // The list view class has to be registered before CreateWindowExW can find WC_LISTVIEWW.
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = L"ListViewTestParent";
        // The result isn't looked at: in a later test of the same process the class is already
        // there, with the same procedure.
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, L"ListViewTestParent", L"parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 400, 300,
                               top, reinterpret_cast<HMENU>(6), nullptr, nullptr);
        // The columns start at 0, 100 and 200 and end at 300, which leaves room in the 400 pixels
        // for a vertical bar without a horizontal one appearing.
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.cx = 100;
            col.pszText = const_cast<LPWSTR>(L"col");
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
        }
    }
    void TearDown() override {
        // Destroying the parent destroys the list with it. Notices sent while that happens still
        // need g_parent, hence the order of these two lines.
        DestroyWindow(top);
        g_parent = nullptr;
    }
    // Returns the index the list gave the row. The default position lies beyond any row here,
    // which appends; a smaller one inserts before that row and moves the later ones down.
    int Add(const std::wstring& text, LPARAM param = 0, int at = 0x7FFFFFFF) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        item.lParam = param;
        return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    // Reads at most 63 characters. The buffer starts zeroed, so a sub-item without a text gives an
    // empty string. The row travels in wParam, the column in the structure.
    std::wstring TextOf(int item, int sub) {
        wchar_t buf[64] = {};
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    // Only the bits in mask change: SetState(1, 0, LVIS_SELECTED) deselects row 1 and leaves its
    // focus. Item -1 means all rows.
    void SetState(int item, UINT state, UINT mask) {
        LVITEMW it{};
        it.state = state;
        it.stateMask = mask;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    }
    // Dispatches what is waiting first, so that a pending WM_PAINT has drawn before the pixel is
    // read. The parent has no WS_CLIPCHILDREN and the list sits at its origin, so the parent's DC
    // shows the list at the list's own coordinates.
    COLORREF Pixel(int x, int y) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        HDC dc = GetDC(top);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(top, dc);
        return c;
    }
    // The message reads its question from the rectangle it fills: the kind of bounds in left, the
    // column in top. For column 0 the answer is the whole row, not the first cell. Scrolling
    // shifts the result.
    RECT SubRect(int item, int sub) {
        RECT r{LVIR_BOUNDS, sub, 0, 0};
        SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    Parent parent;
    HWND top = nullptr, list = nullptr;
};

}  // namespace

TEST_F(ListView, ItemsAndSubItemsKeepTheirTexts) {
    EXPECT_EQ(Add(L"b"), 0);
    // Inserting at 0 moves "b" to row 1, which is why the sub-item text below is set on row 1.
    EXPECT_EQ(Add(L"a", 0, 0), 0) << "inserted before";
    LVITEMW sub{};
    sub.iSubItem = 2;
    sub.pszText = const_cast<LPWSTR>(L"two");
    SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub));
    EXPECT_EQ(TextOf(0, 0), L"a");
    EXPECT_EQ(TextOf(1, 0), L"b");
    EXPECT_EQ(TextOf(1, 2), L"two");
    EXPECT_EQ(TextOf(1, 1), L"");
    // Texts the parent gives on demand.
    sub.iSubItem = 1;
    // Stores a request instead of a text: reading the cell makes the list send LVN_GETDISPINFOW,
    // which ParentProc answers with the row and column.
    sub.pszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&sub));
    EXPECT_EQ(TextOf(0, 1), L"row 0/1");
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 5, 0));
    // With "a" gone, "b" is row 0 and has brought its sub-item text along.
    EXPECT_EQ(TextOf(0, 2), L"two");
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // One notice for "a" and one for the row LVM_DELETEALLITEMS removed; the failed deletion of
    // row 5 sends none. ParentProc answers 0 to LVN_DELETEALLITEMS, so the notices for single rows
    // still come.
    EXPECT_EQ(parent.deletes, 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListView, StatesChangeThroughTheParentAndSingleSelectionStaysSingle) {
    for (int i = 0; i < 4; ++i) Add(L"r", i);
    SetState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetState(3, LVIS_SELECTED, LVIS_SELECTED);
    // Without LVS_SINGLESEL, selecting row 3 leaves row 1 selected.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // The search begins after the row given, so row 1 isn't found again; -1 begins before the
    // first row.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 1, LVNI_SELECTED), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    // The exact comparison also shows that the four insertions sent no LVN_ITEMCHANGED.
    EXPECT_EQ(parent.changes, (std::vector<std::pair<int, UINT>>{{1, LVIS_SELECTED | LVIS_FOCUSED}, {3, LVIS_SELECTED}}));
    // A refused change leaves the state.
    parent.vetoChanges = true;
    SetState(1, 0, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), LVIS_SELECTED);
    parent.vetoChanges = false;
    // Item -1 changes every row.
    SetState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    // The style is added once nothing is selected. From here selecting row 2 takes the selection
    // from row 0.
    SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) | LVS_SINGLESEL);
    SetState(0, LVIS_SELECTED, LVIS_SELECTED);
    SetState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
}

TEST_F(ListView, ClicksHitRowsSubItemsAndCheckBoxes) {
    // wParam is the mask of styles to change, lParam their new values. The style is set before the
    // rows are added.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    for (int i = 0; i < 3; ++i) Add(L"r");
    const RECT cell = SubRect(1, 2);
    EXPECT_EQ(cell.left, 200);
    LVHITTESTINFO hit{};
    // Five pixels into column 2 and halfway down the row, clear of the edges.
    hit.pt = POINT{cell.left + 5, (cell.top + cell.bottom) / 2};
    EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 2);
    const RECT first = SubRect(2, 0);
    // x = 8 lies on the check box at the left of the first column.
    hit.pt = POINT{8, (first.top + first.bottom) / 2};
    SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
    // A click on the check box toggles it and selects nothing; NM_CLICK names the row.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
    // State image 1 is the empty box and 2 the checked one, so one click has moved row 2 from 1 to
    // 2.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(parent.clicks, 1);
    EXPECT_EQ(parent.clickItem, 2);
    // A click on a sub-item selects the row; below the rows it hits nothing.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 5, cell.top + 3));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 5, cell.top + 3));
    EXPECT_EQ(parent.clickItem, 1);
    EXPECT_EQ(parent.clickSub, 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // y = 290 is below the three rows but still inside the list. The click clears the selection
    // and is reported with item -1.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 290));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(50, 290));
    EXPECT_EQ(parent.clickItem, -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    // Space on the focused row toggles its check too.
    SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    // The click on nothing removed row 1's selection but not its focus, so the space bar still
    // finds row 1 and checks it.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
}

TEST_F(ListView, CustomDrawStagesComeInOrderAndTheirColoursAreDrawn) {
    Add(L"a");
    Add(L"b");
    parent.prepaint = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT | CDRF_NOTIFYPOSTERASE;
    parent.itemAnswer = CDRF_NOTIFYPOSTPAINT;
    // Adding rows and invalidating leave one paint waiting, which the Pixel call below dispatches.
    // The exact list of stages depends on this: another read of a freshly invalidated list in
    // between would record a second paint.
    InvalidateRect(list, nullptr, TRUE);
    const RECT row1 = SubRect(1, 2);
    // Column 2 has no text here, so the pixel is bare background. Row 1 is red because redRow
    // starts at 1.
    EXPECT_EQ(Pixel(row1.left + 50, row1.top + 2), RGB(255, 0, 0)) << "the row's clrTextBk";
    const std::vector<std::pair<DWORD, int>> rows = {{CDDS_PREPAINT, 0},     {CDDS_POSTERASE, 0},     {CDDS_ITEMPREPAINT, 0},
                                                     {CDDS_ITEMPOSTPAINT, 0}, {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPOSTPAINT, 1},
                                                     {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(parent.stages, rows);
    // Sub-item stages: one per column, each with its own colour.
    parent.stages.clear();
    // Without the post-paint and post-erase flags those stages drop out of the expected list.
    parent.prepaint = CDRF_NOTIFYITEMDRAW;
    parent.itemAnswer = CDRF_NOTIFYSUBITEMDRAW;
    InvalidateRect(list, nullptr, TRUE);
    const RECT cell = SubRect(0, 1);
    EXPECT_EQ(Pixel(cell.left + 50, cell.top + 2), RGB(0, 0, 255));
    // Nine entries: one for the list, then for both rows one row stage and three column stages.
    // Row 1's own red doesn't matter, as the pixel above is read from row 0.
    const std::vector<std::pair<DWORD, int>> subs = {
        {CDDS_PREPAINT, 0},
        {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2},
        {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2}};
    EXPECT_EQ(parent.stages, subs);
    // Skipping the default leaves the row to the parent: nothing of it is drawn.
    parent.itemAnswer = CDRF_SKIPDEFAULT;
    InvalidateRect(list, nullptr, TRUE);
    // ParentProc still writes red for row 1, but with CDRF_SKIPDEFAULT the list doesn't fill the
    // row, and its white background stays.
    EXPECT_EQ(Pixel(row1.left + 50, row1.top + 2), RGB(255, 255, 255));
}

// Gets the lParam values of two rows, not their indexes; a negative result puts the first one
// ahead, so 3 comes before 2. Comparing instead of subtracting avoids a difference that doesn't
// fit in an int.
int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }

TEST_F(ListView, SortingKeepsRowsWithTheirStates) {
    Add(L"one", 1);
    Add(L"three", 3);
    Add(L"two", 2);
    SetState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByParamDescending)));
    EXPECT_EQ(TextOf(0, 0), L"three");
    EXPECT_EQ(TextOf(2, 0), L"one");
    // The parameters 1, 3, 2 become 3, 2, 1: "one" goes from row 0 to row 2 and takes its focus
    // with it.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    // Looks for the row by its parameter. "two" carries 2 and stands in the middle after the sort.
    find.lParam = 2;
    EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
}

// Many rows: appending stays cheap, the keys scroll the focused row into view.
TEST_F(ListView, HundredThousandRows) {
    // For a list that stores its rows this announces how many will come; it adds none, so the loop
    // still starts at index 0.
    SendMessageW(list, LVM_SETITEMCOUNT, 100000, 0);
    // ASSERT ends the test at the first wrong index instead of reporting up to 100000 of them.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(Add(L"row", i), i);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 100000);
    SetState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    SendMessageW(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 99999);
    const LRESULT topIndex = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
    // The last row sits at the bottom of a full page: with 15 rows to a page the top row would be
    // 99985.
    EXPECT_EQ(topIndex + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 100000);
}

// A hundred rows: the bar's range is the rows, its page the rows that fit, its thumb as long
// as the page's share; the arrows, the track, a thumb drag and the scrolling messages move the
// rows and the thumb, and the bar goes when the rows fit again.
TEST_F(ListView, TheScrollBarShowsAndMovesTheRows) {
    for (int i = 0; i < 100; ++i) Add(L"row " + std::to_wstring(i));
    parent.prepaint = CDRF_NOTIFYITEMDRAW;
    rowbar::Pump();  // the rows reach the bar with the paint
    const int per = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // The steps below need these limits. At the lowest position the row two below the top must
    // still exist, and the steps of one page must stay well inside the hundred rows.
    ASSERT_GT(per, 5);
    ASSERT_LT(per, 20);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 400 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(SubRect(0, 1).right - SubRect(0, 1).left, 100) << "the columns keep their widths";
    // The fields start at -1, so one the call leaves unfilled shows up in the comparisons.
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 0, -1, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // nMax is the last row's index, not the count. The greatest position is nMax - nPage + 1, so
    // 15 rows to a page give 85.
    EXPECT_EQ(si.nMax, 99);
    EXPECT_EQ(si.nPage, static_cast<UINT>(per));
    EXPECT_EQ(si.nPos, 0);
    rowbar::ExpectDrawn(list, 100, per, 0);

    // The third row's place, whichever row shows there.
    const RECT third = SubRect(2, 2);
    const RECT second = SubRect(1, 2);
    // span is the greatest top row, the one with which the last row is just in view.
    const int x = rowbar::Middle(list), height = rowbar::Height(list), span = 100 - per;
    const int rowHeight = third.bottom - third.top;
    const rowbar::Thumb atTop = rowbar::ThumbOf(list, 100, per, 0);
    // The cases run in order and start from where the one before ended; top is the row expected
    // first afterwards. With 15 rows to a page, SB_BOTTOM gives 85, SB_PAGEUP then 70 and
    // SB_LINEUP 69. Moving or removing a case changes what the later ones must expect.
    const struct {
        const char* what;
        std::function<void()> act;
        int top;
    } cases[] = {
        {"the down arrow", [&] { rowbar::Press(list, x, height - 5); }, 1},
        {"the up arrow", [&] { rowbar::Press(list, x, 5); }, 0},
        {"the track below the thumb", [&] { rowbar::Press(list, x, atTop.bottom + 20); }, per},
        {"the track above the thumb", [&] { rowbar::Press(list, x, rowbar::Size() + 2); }, 0},
        {"the thumb dragged 40 pixels down", [&] { rowbar::Drag(list, x, atTop.top + 3, atTop.top + 43); },
         40 * span / rowbar::Room(list, 100, per)},
        {"LVM_SCROLL by five rows", [&] { SendMessageW(list, LVM_SCROLL, 0, 5 * rowHeight); },
         40 * span / rowbar::Room(list, 100, per) + 5},
        {"LVM_ENSUREVISIBLE of the last row", [&] { SendMessageW(list, LVM_ENSUREVISIBLE, 99, FALSE); }, span},
        {"the thumb dragged far up", [&] {
             const rowbar::Thumb t = rowbar::ThumbOf(list, 100, per, span);
             rowbar::Drag(list, x, t.top + 2, 1);
         }, 0},
        {"SB_BOTTOM", [&] { SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0); }, span},
        {"SB_PAGEUP", [&] { SendMessageW(list, WM_VSCROLL, SB_PAGEUP, 0); }, span - per},
        {"SB_LINEUP", [&] { SendMessageW(list, WM_VSCROLL, SB_LINEUP, 0); }, span - per - 1},
        {"SB_TOP", [&] { SendMessageW(list, WM_VSCROLL, SB_TOP, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the row expected in third place the red one. It is set before the action, since
        // the action may already paint.
        parent.redRow = static_cast<DWORD_PTR>(c.top + 2);
        c.act();
        EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), c.top);
        EXPECT_EQ(GetScrollPos(list, SB_VERT), c.top);
        // redRow has changed since the earlier paint, and rows drawn then may still show the old
        // colour, so the whole list is drawn again.
        InvalidateRect(list, nullptr, FALSE);
        EXPECT_EQ(Pixel(third.left + 50, third.top + 2), RGB(255, 0, 0)) << "row " << c.top + 2 << " third";
        // Tells a scroll that is one row off, or red left over from an earlier position, from the
        // right one.
        EXPECT_NE(Pixel(second.left + 50, second.top + 2), RGB(255, 0, 0));
        rowbar::ExpectDrawn(list, 100, per, c.top);
    }

    // Rows that fit take the bar away and give the width back.
    while (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > per) SendMessageW(list, LVM_DELETEITEM, 0, 0);
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 400);
    for (int i = 0; i < 100; ++i) Add(L"again");
    rowbar::Pump();
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    // Emptying the list in one message has to take the bar away as well, not just deleting row by
    // row.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
}

// LVS_NOSCROLL keeps the bar away however many rows there are.
TEST_F(ListView, NoScrollStyleShowsNoBar) {
    // Set before the rows come, so that no bar has been shown yet when they overflow the list.
    SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) | LVS_NOSCROLL);
    for (int i = 0; i < 100; ++i) Add(L"row");
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
}

// Columns wider than the list: the horizontal bar spans their width, its page the client's; the
// arrows (8 pixels), the track (a client width), a thumb drag and LVM_SCROLL move the rows,
// the header and the hit tests across with the thumb.
TEST_F(ListView, TheHorizontalBarScrollsTheColumnsAndTheHeader) {
    for (int i = 0; i < 3; ++i) Add(L"row");
    LVCOLUMNW wide{};
    wide.mask = LVCF_TEXT | LVCF_WIDTH;
    wide.cx = 250;
    wide.pszText = const_cast<LPWSTR>(L"wide");
    // Columns of 100, 100, 100 and 250 make 550 pixels in a list of 400. Three rows are few enough
    // that no vertical bar takes width from the page.
    SendMessageW(list, LVM_INSERTCOLUMNW, 3, reinterpret_cast<LPARAM>(&wide));
    rowbar::Pump();
    ASSERT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 0, -1, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &si));
    // The last pixel's index, 550 - 1. With a page of 400 the greatest position is 150.
    EXPECT_EQ(si.nMax, 549);
    EXPECT_EQ(si.nPage, 400u);
    // The bar below the client area: arrows of 17, a track of 366, the thumb 266 long
    // (400 / 550 of it) with 100 pixels to move over the 150 the columns overhang.
    const int size = GetSystemMetrics(SM_CYHSCROLL), y = 300 - size / 2;
    const int track = 400 - 2 * size, length = track * 400 / 550, room = track - length;
    // The window x of the thumb's left end at a scroll position. With arrows of 17 and 100 pixels
    // of room, position 60 gives 17 + 100 * 60 / 150 = 57.
    auto thumbAt = [&](int left) { return size + room * left / 150; };
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // As with the vertical bar, the cases build on one another. The drag begins at 0 because
    // SB_LEFT comes before it, and LVM_SCROLL goes back from where the drag ended: 90 - 30 = 60
    // with arrows of 17.
    const struct {
        const char* what;
        std::function<void()> act;
        int left;
    } cases[] = {
        {"the right arrow", [&] { rowbar::Press(list, 400 - 5, y); }, 8},
        {"the left arrow", [&] { rowbar::Press(list, 5, y); }, 0},
        {"the track right of the thumb", [&] { rowbar::Press(list, thumbAt(0) + length + 10, y); }, 150},
        {"SB_LEFT", [&] { SendMessageW(list, WM_HSCROLL, SB_LEFT, 0); }, 0},
        {"the thumb dragged 60 pixels right", [&] {
             namespace in = vemo::platform::window;
             const RECT r = rowbar::WindowRect(list);
             // At position 0 the thumb covers x = 100, so the press takes hold of it. The 60
             // pixels dragged are scaled by the overhang over the room: 60 * 150 / 100 = 90.
             in::InjectMouseMove(POINT{r.left + 100, r.top + y});
             in::InjectMouseButton(POINT{r.left + 100, r.top + y}, in::MouseButton::Left, true);
             in::InjectMouseMove(POINT{r.left + 160, r.top + y});
             in::InjectMouseButton(POINT{r.left + 160, r.top + y}, in::MouseButton::Left, false);
             rowbar::Pump();
         }, 60 * 150 / room},
        {"LVM_SCROLL 30 pixels back", [&] { SendMessageW(list, LVM_SCROLL, static_cast<WPARAM>(-30), 0); }, 60 * 150 / room - 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(GetScrollPos(list, SB_HORZ), c.left);
        EXPECT_EQ(SubRect(0, 1).left, 100 - c.left);
        RECT hr{}, lr{};
        GetWindowRect(header, &hr);
        GetWindowRect(list, &lr);
        // The header window itself is moved to the left, so the difference of the two window edges
        // is the scroll position.
        EXPECT_EQ(hr.left - lr.left, -c.left) << "the header follows";
        LVHITTESTINFO hit{};
        hit.pt = POINT{150, (SubRect(1, 0).top + SubRect(1, 0).bottom) / 2};
        SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        EXPECT_EQ(hit.iItem, 1);
        // x = 150 in the window is 150 + left in the columns: position 90 gives 240, column 2, and
        // 150 gives 300, column 3. The limit of 3 is there because the last column is wider than
        // 100.
        EXPECT_EQ(hit.iSubItem, std::min(3, (150 + c.left) / 100));
        rowbar::Pump();
        // The bar lies outside the client area, so its pixels need the window's DC.
        HDC dc = GetWindowDC(list);
        const int x = thumbAt(c.left);
        EXPECT_EQ(GetPixel(dc, x, y), rowbar::kThumb) << "the thumb from " << x;
        EXPECT_EQ(GetPixel(dc, x + length - 1, y), rowbar::kThumb);
        // At position 0 the thumb touches the left arrow, and there is no track in front of it to
        // look at.
        if (c.left > 0) {
            EXPECT_EQ(GetPixel(dc, x - 1, y), rowbar::kTrack);
        }
        ReleaseDC(list, dc);
    }
    // Narrower columns again: the bar goes and the rows start at the left edge.
    SendMessageW(list, LVM_DELETECOLUMN, 3, 0);
    rowbar::Pump();
    EXPECT_FALSE(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL);
    EXPECT_EQ(SubRect(0, 1).left, 100);
}

// LVS_EX_LABELTIP: a cell whose text is shown cut unfolds it whole in a tip while the mouse
// rests on it (the tooltip's initial delay), another cut cell shows its own, a cell shown
// whole shows none; a double click on a divider fits the column to its widest text.
TEST_F(ListView, ACutCellUnfoldsInATipAndADividerDoubleClickFitsItsColumn) {
    namespace vw = vemo::platform::window;
    std::atomic<ULONGLONG> now{100000};
    // Time stands still unless the test moves it, so the tip's delay passes without waiting. The
    // lambda refers to the local counter and must not outlive it.
    vw::SetClockForTests([&] { return now.load(); });
    const std::wstring longReason = L"PowerPoint版本为2007以上版本，但是没有启动打印服务";
    Add(L"1");
    Add(L"2");
    LVITEMW cell{};
    cell.iSubItem = 1;
    cell.pszText = const_cast<LPWSTR>(longReason.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
    cell.pszText = const_cast<LPWSTR>(L"短");
    SendMessageW(list, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&cell));
    cell.iSubItem = 2;
    cell.pszText = const_cast<LPWSTR>(L"推荐安装转换插件，插件下载地址：https://example.org/download");
    SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
    // A mask of 0 replaces the whole set of extended styles with the value given.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_LABELTIP);
    RECT lr{};
    GetWindowRect(list, &lr);
    auto middle = [&](int item, int sub) {
        const RECT r = SubRect(item, sub);  // (sub-item 0's bounds are the row's)
        // The middle of the row would be x = 150, inside column 1; 50 is the middle of the first
        // cell. Mouse positions are screen coordinates, hence the list's corner is added.
        return POINT{lr.left + (sub == 0 ? 50 : (r.left + r.right) / 2), lr.top + (r.top + r.bottom) / 2};
    };
    // Moves the mouse and lets the list handle it before the clock advances, because the delay
    // counts from the move. The second pump lets the tip appear. Returns its text, or "(none)" if
    // there is no tip window or it isn't shown.
    auto restOn = [&](POINT at) {
        vw::InjectMouseMove(at);
        rowbar::Pump();
        // The tooltip's default initial delay equals the double click time.
        now += GetDoubleClickTime();
        vw::ClockAdvanced();
        rowbar::Pump();
        std::wstring text;
        HWND tip = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETTOOLTIPS, 0, 0));
        return tip && vemo::platform::controls::ShownToolTip(tip, &text, nullptr) ? text : std::wstring(L"(none)");
    };
    EXPECT_EQ(restOn(middle(0, 1)), longReason);
    EXPECT_EQ(restOn(middle(0, 2)), L"推荐安装转换插件，插件下载地址：https://example.org/download");
    EXPECT_EQ(restOn(middle(1, 1)), L"(none)") << "a text shown whole";
    EXPECT_EQ(restOn(middle(0, 0)), L"(none)");
    // The tip comes back after cells that showed none, which also puts a visible tip there for the
    // click below to hide.
    EXPECT_EQ(restOn(middle(0, 1)), longReason);
    vw::InjectMouseButton(middle(0, 1), vw::MouseButton::Left, true);
    vw::InjectMouseButton(middle(0, 1), vw::MouseButton::Left, false);
    rowbar::Pump();
    EXPECT_FALSE(vemo::platform::controls::ShownToolTip(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETTOOLTIPS, 0, 0)),
                                                        nullptr, nullptr))
        << "a click hides it";

    // The divider right of column 1, double-clicked on the header: the column fits the reason.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Column 1 still spans 100 to 200, so its divider is at x = 200; y = 5 is inside the header.
    const LPARAM divider = MAKELPARAM(200, 5);
    SendMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, divider);
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    const int text = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(longReason.c_str())));
    // At least the text's width and 12 pixels more, so the text isn't cut by the cell's margins.
    EXPECT_GE(width, text + 12);
    // The cell's middle is worked out again from the new width.
    EXPECT_EQ(restOn(middle(0, 1)), L"(none)") << "shown whole now";
    // Drops the lambda before the counter it refers to goes out of scope. The checks above are
    // EXPECTs, which carry on after a failure; an ASSERT would return without reaching this line.
    vw::SetClockForTests(nullptr);
}
