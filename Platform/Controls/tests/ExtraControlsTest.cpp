// The tab and up-down controls, the list box's horizontal extent, owner-drawn fixed list views
// (measured through reflection to a WTL COwnerDraw control), toolbars from TOOLBAR resources
// and the WTL scroll window, each in a headless window of this process.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/AtlScroll.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/System/Error.h"

namespace {

struct Notices {
    std::vector<std::string> lines;
    bool vetoTab = false;
    bool vetoDelta = false;
    int vetoTrackAt = -1;  // HDN_TRACKW with this width ends the drag
};
Notices* g_notices = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && g_notices) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->code == TCN_SELCHANGING) {
            g_notices->lines.push_back("changing " + std::to_string(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
            return g_notices->vetoTab;
        }
        if (hdr->code == TCN_SELCHANGE) {
            g_notices->lines.push_back("change " + std::to_string(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
            return 0;
        }
        if (hdr->code == HDN_BEGINTRACKW || hdr->code == HDN_TRACKW || hdr->code == HDN_ENDTRACKW ||
            hdr->code == HDN_DIVIDERDBLCLICKW || hdr->code == HDN_ITEMCHANGEDW) {
            const auto* nm = reinterpret_cast<const NMHEADERW*>(l);
            const char* name = hdr->code == HDN_BEGINTRACKW ? "begin" : hdr->code == HDN_TRACKW ? "track"
                               : hdr->code == HDN_ENDTRACKW ? "end" : hdr->code == HDN_ITEMCHANGEDW ? "changed"
                                                                    : "dblclick";
            std::string line = std::string(name) + " " + std::to_string(nm->iItem);
            if (nm->pitem && (nm->pitem->mask & HDI_WIDTH)) line += " " + std::to_string(nm->pitem->cxy);
            g_notices->lines.push_back(line);
            return hdr->code == HDN_TRACKW && nm->pitem && nm->pitem->cxy == g_notices->vetoTrackAt;
        }
        if (hdr->code == UDN_DELTAPOS) {
            const auto* nm = reinterpret_cast<const NMUPDOWN*>(l);
            g_notices->lines.push_back("delta " + std::to_string(nm->iPos) + " " + std::to_string(nm->iDelta));
            return g_notices->vetoDelta;
        }
    }
    if (m == WM_VSCROLL && g_notices && LOWORD(w) == SB_THUMBPOSITION) {
        g_notices->lines.push_back("pos " + std::to_string(static_cast<short>(HIWORD(w))));
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = L"ExtraControlsParent";
            RegisterClassW(&wc);
            registered = true;
        }
        g_notices = &notices;
        parent = CreateWindowExW(0, L"ExtraControlsParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        g_notices = nullptr;
    }
    HWND Child(LPCWSTR cls, DWORD style, RECT r, int id, LPCWSTR text = L"") {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    static void Press(HWND h, POINT p) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    Notices notices;
    HWND parent = nullptr;
};

HWND MakeTabs(HWND tab) {
    for (const wchar_t* t : {L"著录格式", L"文后参考文献", L"文中引文"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(t);
        item.lParam = 7;
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)), reinterpret_cast<LPARAM>(&item));
    }
    return tab;
}

}  // namespace

// Tabs: items, their rectangles in a row, the display area, a click's notices (a veto keeps
// the selection), the keys, TCM_SETCURSEL without notices; disabled, clicks are ignored.
TEST_F(ControlsFixture, TabControlSelectsByClickAndKeysWithItsNotices) {
    HWND tab = MakeTabs(Child(WC_TABCONTROLW, 0, RECT{10, 10, 410, 260}, 5));
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    RECT r[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r[i])));
    EXPECT_EQ(r[0].left, 2);
    EXPECT_EQ(r[0].top, 2);
    EXPECT_EQ(r[1].left, r[0].right);
    EXPECT_EQ(r[2].left, r[1].right);
    EXPECT_GE(r[0].bottom - r[0].top, 20);
    RECT area{0, 0, 400, 250};
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.left, 4);
    EXPECT_EQ(area.top, r[0].bottom + 4);
    EXPECT_EQ(area.bottom, 246);
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, 0) << "TRUE undoes FALSE";

    Press(tab, POINT{(r[1].left + r[1].right) / 2, 10});
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changing 0", "change 1"}));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    notices.lines.clear();
    notices.vetoTab = true;
    Press(tab, POINT{(r[2].left + r[2].right) / 2, 10});
    EXPECT_EQ(notices.lines, std::vector<std::string>{"changing 1"});
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1) << "the parent kept the page";
    notices.vetoTab = false;
    notices.lines.clear();
    SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);  // the last tab: nothing
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changing 1", "change 2"}));
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_EQ(notices.lines.size(), 2u) << "TCM_SETCURSEL sends nothing";

    // Font and enabling follow the other controls' rules.
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(tab, WM_GETFONT, 0, 0)), font);
    EnableWindow(tab, FALSE);
    notices.lines.clear();
    Press(tab, POINT{(r[1].left + r[1].right) / 2, 10});
    EXPECT_TRUE(notices.lines.empty());
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    TCITEMW item{};
    wchar_t text[32] = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(text), L"文后参考文献");
    EXPECT_EQ(item.lParam, 7);
    DeleteObject(font);
}

// Up-down: the buddy taken automatically, the control moved to its right edge; arrows and keys
// step by +1 and -1 through UDN_DELTAPOS, wrapping with UDS_WRAP and stopping without it; a
// veto keeps the position; the buddy shows the number; its text is read back by UDM_GETPOS32.
TEST_F(ControlsFixture, UpDownStepsWrapsAndFollowsItsBuddy) {
    HWND edit = Child(L"Edit", WS_BORDER, RECT{20, 20, 120, 44}, 7);
    HWND spin = Child(UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_WRAP | UDS_SETBUDDYINT,
                      RECT{0, 0, 16, 10}, 8);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit);
    RECT e, s;
    GetWindowRect(edit, &e);
    GetWindowRect(spin, &s);
    EXPECT_EQ(s.left, e.right);
    EXPECT_EQ(s.right - s.left, 16);
    EXPECT_EQ(e.right - e.left, 100 - 16);
    EXPECT_EQ(s.top, e.top);
    EXPECT_EQ(s.bottom, e.bottom);

    SendMessageW(spin, UDM_SETRANGE32, 0, 3);
    SendMessageW(spin, UDM_SETPOS32, 0, 2);
    wchar_t text[16] = {};
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::wstring(text), L"2");
    Press(spin, POINT{8, 2});    // up: 3
    Press(spin, POINT{8, 2});    // up: wraps to 0
    Press(spin, POINT{8, 20});   // down: wraps to 3
    SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0);  // the arrow keys in the buddy: 2
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"delta 2 1", "pos 3", "delta 3 1", "pos 0", "delta 0 -1", "pos 3",
                                                       "delta 3 -1", "pos 2"}));
    notices.lines.clear();
    notices.vetoDelta = true;
    Press(spin, POINT{8, 2});
    EXPECT_EQ(notices.lines, std::vector<std::string>{"delta 2 1"});
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 2);
    notices.vetoDelta = false;

    // Without UDS_WRAP the ends hold; the lower range end of 100 and upper 0 (the default)
    // makes the up arrow step -1.
    HWND plain = Child(UPDOWN_CLASSW, 0, RECT{300, 20, 316, 44}, 9);
    notices.lines.clear();
    Press(plain, POINT{8, 2});
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"delta 0 -1", "pos 0"}));
    SendMessageW(plain, UDM_SETRANGE32, 0, 1);
    Press(plain, POINT{8, 2});
    Press(plain, POINT{8, 2});
    EXPECT_EQ(SendMessageW(plain, UDM_GETPOS32, 0, 0), 1);

    // Disabled, the arrows do nothing.
    EnableWindow(spin, FALSE);
    notices.lines.clear();
    Press(spin, POINT{8, 2});
    EXPECT_TRUE(notices.lines.empty());
    EnableWindow(spin, TRUE);

    // The buddy's own text is the position; one that is no number is an error.
    SetWindowTextW(edit, L"1");
    BOOL error = TRUE;
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1);
    EXPECT_FALSE(error);
    SetWindowTextW(edit, L"很多");
    SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    EXPECT_TRUE(error);
    EXPECT_EQ(HIWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 1);

    // Thousands are separated unless UDS_NOTHOUSANDS.
    SendMessageW(spin, UDM_SETRANGE32, 0, 100000);
    SendMessageW(spin, UDM_SETPOS32, 0, 12345);
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::wstring(text), L"12,345");
}

// The list box's extent beyond its width brings the horizontal bar (range, page, position)
// and shifts the items; an extent within the width takes it away.
TEST_F(ControlsFixture, ListBoxHorizontalExtentShowsTheBar) {
    HWND list = Child(WC_LISTBOXW, WS_HSCROLL | LBS_NOTIFY, RECT{10, 10, 210, 110}, 11);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"一条很长很长很长很长很长很长很长很长的题录"));
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 500, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 500);
    RECT c;
    GetClientRect(list, &c);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 499);
    EXPECT_EQ(static_cast<LONG>(si.nPage), c.right);
    EXPECT_LT(c.bottom, 100) << "the bar takes its height from the client area";
    SendMessageW(list, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), c.right);
    SendMessageW(list, WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 500 - c.right);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 100, 0);
    GetClientRect(list, &c);
    EXPECT_EQ(c.bottom, 100) << "no bar for an extent the list holds";
}

namespace {

// A list view control of the WTL kind: owner-drawn rows measured and drawn by itself through
// the notices its parent reflects back.
class RowList : public CWindowImpl<RowList, WTL::CListViewCtrl>, public WTL::COwnerDraw<RowList> {
public:
    DECLARE_WND_SUPERCLASS(L"VemoTestRowList", WTL::CListViewCtrl::GetWndClassName())
    BEGIN_MSG_MAP(RowList)
        CHAIN_MSG_MAP_ALT(WTL::COwnerDraw<RowList>, 1)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()
    void MeasureItem(LPMEASUREITEMSTRUCT mi) {
        ++measured;
        mi->itemHeight = static_cast<UINT>(height);
    }
    void DrawItem(LPDRAWITEMSTRUCT di) { drawn.push_back({static_cast<int>(di->itemID), di->itemState, di->rcItem}); }
    struct Drawn {
        int item;
        UINT state;
        RECT rect;
    };
    int height = 24;
    int measured = 0;
    std::vector<Drawn> drawn;
};

class Host : public CWindowImpl<Host, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS(L"VemoTestRowHost")
    LRESULT OnColumnClick(int, NMHDR*, BOOL& handled) {
        ++columnClicks;
        handled = FALSE;
        return 0;
    }
    BEGIN_MSG_MAP(Host)
        NOTIFY_CODE_HANDLER(LVN_COLUMNCLICK, OnColumnClick)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
    int columnClicks = 0;
};

}  // namespace

// Owner-drawn fixed rows: the parent's reflected WM_MEASUREITEM gives every row's height (0
// taken as 1, a huge one as 32767), asked again at WM_WINDOWPOSCHANGED; WM_DRAWITEM draws
// each row with ODS_SELECTED on the selected one; LVM_GETSUBITEMRECT with LVIR_LABEL follows;
// a disabled header takes no clicks.
TEST(OwnerDrawnList, RowsTakeTheMeasuredHeightAndAreDrawnByTheOwner) {
    Host host;
    ASSERT_TRUE(host.Create(nullptr, CWindow::rcDefault, L"", WS_POPUP | WS_VISIBLE));
    ::SetWindowPos(host, nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    RowList list;
    RECT r{0, 0, 300, 250};
    ASSERT_TRUE(list.Create(host, r, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, 0, 1u));
    list.InsertColumn(0, L"题录", LVCFMT_LEFT, 200);
    for (int i = 0; i < 5; ++i) list.InsertItem(i, L"行");
    list.SelectItem(2);
    ::UpdateWindow(list);
    ASSERT_GE(list.measured, 1);
    ASSERT_FALSE(list.drawn.empty());
    for (const auto& d : list.drawn) {
        EXPECT_EQ(d.rect.bottom - d.rect.top, 24) << d.item;
        EXPECT_EQ((d.state & ODS_SELECTED) != 0, d.item == 2) << d.item;
    }
    RECT label{};
    ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_LABEL, &label));
    EXPECT_EQ(label.bottom - label.top, 24);
    struct Case {
        int asked;
        int height;
    };
    // A disabled header takes no clicks: the column is not clicked.
    HWND header = list.GetHeader();
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 5));
    ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(50, 5));
    const int enabledClicks = host.columnClicks;
    EXPECT_EQ(enabledClicks, 1);
    ::EnableWindow(header, FALSE);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 5));
    ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(50, 5));
    EXPECT_EQ(host.columnClicks, enabledClicks);
    for (const Case c : {Case{40, 40}, Case{0, 1}, Case{100000, 32767}, Case{-5, 32767}}) {
        list.height = c.asked;
        ::SetWindowPos(list, nullptr, 0, 0, 300, 251, SWP_NOMOVE | SWP_NOZORDER);
        ::SetWindowPos(list, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_LABEL, &label));
        EXPECT_EQ(label.bottom - label.top, c.height) << c.asked;
    }
    host.DestroyWindow();
}

// A TOOLBAR resource makes a toolbar of its buttons and pictures; one with more buttons than
// its bitmap has pictures, or none at all, makes nothing.
TEST(ToolbarResource, ButtonsFromTheResourceAndDamagedOnesRefused) {
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    HWND bar = WTL::CFrameWindowImplBase<>::CreateSimpleToolBarCtrl(parent, 142, FALSE, ATL_SIMPLE_TOOLBAR_PANE_STYLE);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetDlgCtrlID(bar), ATL_IDW_TOOLBAR);
    EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 6);
    TBBUTTON b{};
    SendMessageW(bar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(b.idCommand, 32768);
    EXPECT_EQ(b.iBitmap, 3);
    EXPECT_TRUE(SendMessageW(bar, TB_CHECKBUTTON, 32769, MAKELPARAM(TRUE, 0)));
    EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 32769, 0));
    SIZE size{};
    SendMessageW(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    EXPECT_EQ(size.cx, 6 * (16 + 7));
    SetLastError(0);
    EXPECT_EQ(WTL::CFrameWindowImplBase<>::CreateSimpleToolBarCtrl(parent, 143), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(WTL::CFrameWindowImplBase<>::CreateSimpleToolBarCtrl(parent, 999), nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    DestroyWindow(parent);
}

namespace {

class Grid : public WTL::CScrollWindowImpl<Grid> {
public:
    DECLARE_WND_CLASS(L"VemoTestGrid")
    void DoPaint(WTL::CDCHandle dc) {
        ++paints;
        POINT origin{};
        GetViewportOrgEx(dc, &origin);
        lastOrigin = origin;
    }
    BEGIN_MSG_MAP(Grid)
        CHAIN_MSG_MAP(WTL::CScrollWindowImpl<Grid>)
    END_MSG_MAP()
    int paints = 0;
    POINT lastOrigin{};
};

}  // namespace

// The scroll window: the wheel by its lines, the bars by lines, pages and ends, the offset
// kept inside the extent, children moved along and painting at -offset.
TEST(ScrollWindow, WheelAndBarsMoveTheOffsetWithinTheExtent) {
    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    Grid grid;
    RECT r{0, 0, 200, 200};
    ASSERT_TRUE(grid.Create(top, r, nullptr, WS_CHILD | WS_VISIBLE, 0, 1u));
    HWND child = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 300, 20, 20, grid, nullptr, nullptr, nullptr);
    grid.SetScrollSize(2000, 2000);
    RECT c;
    ::GetClientRect(grid, &c);
    POINT p{};
    struct Step {
        UINT message;
        WPARAM w;
        POINT offset;
    };
    const int pageX = 200, lineY = 20;
    const Step steps[] = {
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), {0, 3 * lineY}},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), {0, 3 * lineY}},   // half a notch waits
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), {0, 6 * lineY}},   // ...for the other half
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(720)), {0, 0}},            // not above the top
        {WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), {60, 0}},
        {WM_HSCROLL, SB_PAGERIGHT, {60 + pageX, 0}},
        {WM_VSCROLL, SB_LINEDOWN, {60 + pageX, lineY}},
        {WM_VSCROLL, SB_BOTTOM, {60 + pageX, 2000 - c.bottom}},
        {WM_HSCROLL, SB_LEFT, {0, 2000 - c.bottom}},
    };
    for (const Step& s : steps) {
        ::SendMessageW(grid, s.message, s.w, 0);
        grid.GetScrollOffset(p);
        EXPECT_EQ(p.x, s.offset.x) << s.message << " " << s.w;
        EXPECT_EQ(p.y, s.offset.y) << s.message << " " << s.w;
    }
    RECT cr;
    GetWindowRect(child, &cr);
    MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&cr), 2);
    EXPECT_EQ(cr.top, 300 - (2000 - c.bottom)) << "the child moved with the surface";
    grid.paints = 0;
    ::UpdateWindow(grid);
    EXPECT_EQ(grid.paints, 1);
    EXPECT_EQ(grid.lastOrigin.y, -(2000 - c.bottom));
    EXPECT_EQ(GetScrollPos(grid, SB_VERT), 2000 - c.bottom);
    DestroyWindow(top);
}

// A divider drag: HDN_TRACKW on every move with the width the column would take; with
// HDS_FULLDRAG the column follows each move, without it the column takes its width at the
// release; a non-zero answer to HDN_TRACKW ends the drag at the last width; a double click on a
// divider sends HDN_DIVIDERDBLCLICKW.
TEST_F(ControlsFixture, HeaderDividerDragTracksEveryMove) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full drag" : "tracking only");
        notices.lines.clear();
        HWND header = Child(WC_HEADERW, HDS_BUTTONS | (full ? HDS_FULLDRAG : 0), {0, 0, 400, 24}, 7);
        ASSERT_NE(header, nullptr);
        for (int i = 0; i < 2; ++i) {
            HDITEMW item{};
            item.mask = HDI_WIDTH | HDI_TEXT;
            item.cxy = 100;
            item.pszText = const_cast<LPWSTR>(L"标题");
            SendMessageW(header, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        auto width = [&] {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            SendMessageW(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            return item.cxy;
        };
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 10));
        EXPECT_EQ(width(), full ? 130 : 100);
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 12));
        SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(150, 12));
        EXPECT_EQ(width(), 150);
        const std::vector<std::string> fullDrag = {"begin 0", "track 0 130", "changed 0 130", "track 0 150",
                                                   "changed 0 150", "end 0 150"};
        const std::vector<std::string> trackOnly = {"begin 0", "track 0 130", "track 0 150", "end 0 150",
                                                    "changed 0 150"};
        EXPECT_EQ(notices.lines, full ? fullDrag : trackOnly);

        // The parent ends the drag at 170: the column keeps the width of the move before.
        notices.lines.clear();
        notices.vetoTrackAt = 170;
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(160, 10));
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(170, 10));
        SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(190, 10));
        SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(190, 10));
        notices.vetoTrackAt = -1;
        EXPECT_EQ(width(), 160);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(std::count(notices.lines.begin(), notices.lines.end(), "track 0 170"), 1);
        EXPECT_EQ(std::count(notices.lines.begin(), notices.lines.end(), "track 0 190"), 0);
        EXPECT_EQ(std::count(notices.lines.begin(), notices.lines.end(), "end 0 160"), 1);

        notices.lines.clear();
        SendMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(260, 10));
        EXPECT_EQ(notices.lines, std::vector<std::string>{"dblclick 1"});
        DestroyWindow(header);
    }
}

