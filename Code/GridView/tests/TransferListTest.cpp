// The transfer list in this process: the owner's messages on selection, removal, action clicks
// and renames; the scroll range following every change; the numbered rows and progress bars
// as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/GridView/TransferList.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives a real transfer list inside a popup owner window and checks what it reports, stores and
// paints. The fixture builds both windows for a test; mouse, scroll and edit messages are sent
// straight to the list, and the owner's window procedure records the answers in globals. Tests
// clear those globals just before the step they examine, so a comparison covers that step alone.
// The last test saves the painted window as a picture and reads single pixels.
struct SOwnerEvent {
    UINT message;
    WPARAM w;
    LPARAM l;
    bool operator==(const SOwnerEvent&) const = default;
};
std::vector<SOwnerEvent> g_events;
// The owner's reply when a rename ends: nonzero lets the new title in, 0 keeps the old one.
LRESULT g_renameAnswer = 1;
std::wstring g_renamed;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == GridView::WM_TRANSFERLIST_SELECT || m == GridView::WM_TRANSFERLIST_RCLICK) {
        // For a right click the second parameter is stored as 0, so comparisons of such events
        // rest on the message and its first parameter.
        g_events.push_back({m, w, m == GridView::WM_TRANSFERLIST_SELECT ? l : 0});
        return 0;
    }
    if (m == GridView::kEndInPlaceEdit) {
        // The parameter points to the typed text. It is copied here, while the message is still
        // being handled, so the test can read it later.
        g_renamed = reinterpret_cast<const wchar_t*>(l);
        return g_renameAnswer;
    }
    return DefWindowProcW(h, m, w, l);
}

class TransferListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_renameAnswer = 1;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = L"TransferListOwner";
        // In a process that runs several of these tests, a later registration fails because the
        // class exists. The result is not needed: the window is then made from the class already
        // registered.
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(owner, SW_SHOW);
        ownerObject.Attach(owner);
        RECT r{0, 0, 300, 200};
        ASSERT_TRUE(list.Create(&ownerObject, 0, &r, 0));
    }
    // The child list goes first, then the wrapper lets go of the handle, and only then is the
    // owner window destroyed, so the wrapper does not hold a dead handle.
    void TearDown() override {
        list.DestroyWindow();
        ownerObject.Detach();
        DestroyWindow(owner);
    }
    // Titles continue from the present count, so after Add(5) the next one is "项5". The last
    // argument starts at 100 again in each call.
    void Add(int n) {
        for (int i = 0; i < n; ++i) list.AddItem(0, (L"项" + std::to_wstring(list.GetItemCount())).c_str(), 100 + i);
    }
    void Click(int x, int y) {
        SendMessageW(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(list.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    HWND owner = nullptr;
    CWnd ownerObject;
    GridView::CMFCTransferList list;
};

}  // namespace

TEST_F(TransferListTest, SelectionAndRemovalReportToTheOwner) {
    Add(5);
    const UINT sel = GridView::WM_TRANSFERLIST_SELECT;
    // A click selects and reports; a second click on the selected item sends nothing.
    Click(100, 24 * 3 + 5);
    // Rows are 24 high, so y = 24 * 3 + 5 = 77 falls in row 3, which covers 72 to 95.
    Click(100, 24 * 3 + 5);
    EXPECT_EQ(g_events, (std::vector<SOwnerEvent>{{sel, 3, GridView::kTransferOpen}}));
    struct {
        int selected, removed, expectSelected;
        std::vector<SOwnerEvent> events;
    } cases[] = {
        {3, 3, 2, {{sel, 2, GridView::kTransferOpen}}},  // the one before it
        {0, 0, 0, {{sel, 0, GridView::kTransferOpen}}},  // the new first one
        {2, 0, 0, {{sel, 0, GridView::kTransferOpen}}},  // removing the first always selects the new first
    };
    // The events are cleared after SelectItem, so only the removal's own report is compared. In
    // the last case row 2 is selected and row 0 removed: the selection goes to 0, not to 1 where
    // the selected item has moved.
    for (const auto& c : cases) {
        list.ClearItems();
        Add(5);
        list.SelectItem(c.selected);
        g_events.clear();
        EXPECT_EQ(list.RemoveItem(c.removed), c.expectSelected);
        EXPECT_EQ(list.GetSelected(), c.expectSelected);
        EXPECT_EQ(g_events, c.events) << c.selected << " " << c.removed;
    }
    list.ClearItems();
    Add(1);
    list.SelectItem(0);
    // Removing the only item leaves nothing to select, which is reported as -1.
    EXPECT_EQ(list.RemoveItem(0), -1);
    // Outside the list nothing happens and reads are empty.
    EXPECT_FALSE(list.SetItemTitle(7, L"x"));
    EXPECT_FALSE(list.SetItemTip(-1, L"x"));
    EXPECT_EQ(list.GetItemTitle(3), L"");
    RECT r{1, 1, 1, 1};
    EXPECT_TRUE(IsRectEmpty(list.GetItemRect(0, &r)));
}

TEST_F(TransferListTest, TheActionSquareReportsWithoutSelecting) {
    Add(3);
    list.SelectItem(0);
    g_events.clear();
    // The square: 22 x 22, 3 from the right edge, centred in the row.
    RECT row{};
    list.GetItemRect(1, &row);
    // The square runs from right - 25 to right - 3, so right - 14 is its middle; 12 is half the
    // row's height of 24.
    const int x = row.right - 14, y = row.top + 12;
    SendMessageW(list.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Click(x, y);
    EXPECT_EQ(g_events, (std::vector<SOwnerEvent>{{GridView::WM_TRANSFERLIST_SELECT, 1, GridView::kTransferOpen}}));
    EXPECT_EQ(list.GetSelected(), 0);
    // Row 1, which the pointer moved onto, has the plain hint to open the document. Row 2, which
    // it never touched, has the one that asks for a double click.
    EXPECT_EQ(list.ActionHint(1), L"打开此文献");
    EXPECT_EQ(list.ActionHint(2), L"双击打开此文献");
}

TEST_F(TransferListTest, TheScrollRangeFollowsEveryChangeAndAnAddKeepsThePosition) {
    Add(20);  // 480 pixels in a list 200 high
    EXPECT_EQ(list.GetContentHeight(), 480);
    SendMessageW(list.m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    const int bottom = list.GetScrollY();
    EXPECT_GT(bottom, 0);
    Add(1);
    EXPECT_EQ(list.GetScrollY(), bottom) << "an add keeps the view where it was";
    EXPECT_EQ(list.GetContentHeight(), 504);
    while (list.GetItemCount() > 5) list.RemoveItem(list.GetItemCount() - 1);
    // 5 rows of 24 make 120, less than the window's height of 200, so nothing is left to scroll
    // and the position must return to 0.
    EXPECT_EQ(list.GetContentHeight(), 120) << "the range shrinks with the items";
    EXPECT_EQ(list.GetScrollY(), 0) << "and the position stays inside it";
    // A hit test counts the scroll position in.
    list.ClearItems();
    Add(20);
    SendMessageW(list.m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    const int y = list.GetScrollY();
    // With a scroll position of 280, for example, y = 5 would be content pixel 285 and so row 11.
    EXPECT_EQ(list.HitTest(10, 5), (y + 5) / 24);
    // This point is content pixel 480, one past the last row's final pixel 479, so it hits no row.
    EXPECT_EQ(list.HitTest(10, 480 - y), -1);
}

TEST_F(TransferListTest, RenameAsksTheOwnerAndEscapeKeepsTheTitle) {
    Add(2);
    list.SelectItem(1);
    for (const LRESULT answer : {LRESULT(1), LRESULT(0)}) {
        g_renameAnswer = answer;
        list.BeginRename();
        ASSERT_NE(list.RenameBox(), nullptr);
        SetWindowTextW(list.RenameBox(), L"新名字");
        // The click lands in row 0 and moves the selection there, which is why row 1 is selected
        // again at the end of the pass.
        Click(100, 5);  // a click elsewhere commits first
        EXPECT_EQ(g_renamed, L"新名字");
        EXPECT_EQ(list.RenameBox(), nullptr);
        EXPECT_EQ(list.GetItemTitle(1), answer ? L"新名字" : L"项1");
        list.SetItemTitle(1, L"项1");
        list.SelectItem(1);
    }
    // Emptied first, so that a string still empty at the end proves the owner was not asked.
    g_renamed.clear();
    list.BeginRename();
    SetWindowTextW(list.RenameBox(), L"不要");
    SendMessageW(list.m_hWnd, GridView::kEndInPlaceEdit, 0, 0);  // Escape in the box
    EXPECT_EQ(list.GetItemTitle(1), L"项1");
    EXPECT_TRUE(g_renamed.empty());
}

TEST_F(TransferListTest, RowsAreNumberedAndProgressBarsDrawn) {
    list.AddItem(0, L"有标题", 1);
    list.AddItem(0, L"", 2);
    list.AddItem(0, L"半程", 3);
    list.SetItemProgress(2, 50, 1);
    list.SelectItem(0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Paints at once, children included, so the picture taken next shows the present state.
    RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto png = vemo::test::Root() / "transfer.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(owner, png.wstring()));
    using vemo::test::displayed::Rgb;
    // The rows start at 0, 24 and 48; the three samples lie two pixels below those tops.
    EXPECT_EQ(Rgb(png, 250, 2, 1, 1), std::vector<uint32_t>{RGB(88, 149, 225)});   // selected
    EXPECT_EQ(Rgb(png, 250, 26, 1, 1), std::vector<uint32_t>{RGB(248, 244, 249)});  // odd
    EXPECT_EQ(Rgb(png, 250, 50, 1, 1), std::vector<uint32_t>{RGB(241, 246, 254)});  // even
    // The third row is 40 high with its bar from x 30, 10 high at 18: filled to half its width.
    RECT row{};
    list.GetItemRect(2, &row);
    EXPECT_EQ(row.bottom - row.top, 40);
    // The bar leaves 30 pixels free on both sides, hence 60 less than the row's right edge.
    const int width = row.right - 60;
    const auto bar = Rgb(png, 30, row.top + 23, width, 1);
    ASSERT_EQ(static_cast<int>(bar.size()), width);
    // Compares channels rather than one exact colour: a pixel counts as filled when its blue
    // exceeds its red by more than 40. At 50 percent, the quarter point must pass and the
    // three-quarter point must not.
    auto blue = [](uint32_t c) { return GetBValue(c) > GetRValue(c) + 40; };
    EXPECT_TRUE(blue(bar[width / 4])) << std::hex << bar[width / 4];
    EXPECT_FALSE(blue(bar[width * 3 / 4])) << std::hex << bar[width * 3 / 4];
    // The empty title's row reads "2、[无标题]": some dark text pixels in its text band.
    int dark = 0;
    // The band covers y 28 to 43, inside row 1. That row's background has a red value of 248, so
    // only pixels darkened by text fall below 100.
    for (uint32_t c : Rgb(png, 20, 28, 120, 16)) dark += GetRValue(c) < 100;
    EXPECT_GT(dark, 10);
}
