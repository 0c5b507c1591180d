// The collapsible splitter and the tab strip as windows, driven by the mouse messages they get.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Code/VemoLumio/Frame/CtrlViewTab.h"
#include "Code/VemoLumio/Frame/MySplitter.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Windows.h"

namespace {

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

void Click(HWND w, int x, int y) {
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(w, WM_LBUTTONUP, 0, At(x, y));
}

void Drag(HWND w, int x0, int y0, int x1, int y1) {
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y0));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, At((x0 + x1) / 2, (y0 + y1) / 2));
    SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, At(x1, y1));
    SendMessageW(w, WM_LBUTTONUP, 0, At(x1, y1));
}

// The arrow changes announced on the bus (type 8 with the splitter's window).
struct ArrowWatch : IZyMoudleNotify {
    std::vector<int> handles;
    ArrowWatch() { IZyMoudle::Instance().AttachNotice(this); }
    ~ArrowWatch() { IZyMoudle::Instance().DetachNotice(this); }
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        if (type != ENotify_LayoutChanged) return;
        if (auto* d = dynamic_cast<SNotifyIntData*>(data.get())) handles.push_back(d->nData);
    }
};

class SplitterWindows : public ::testing::Test {
protected:
    void SetUp() override {
        top = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 1000, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(split.CreateIn(top, RECT{0, 0, 1000, 600}));
        for (HWND& p : panes) p = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, split.m_hWnd,
                                                  nullptr, nullptr, nullptr);
        split.SetBarWidth(6);
        split.SetMinPane(0);
        split.SetProportional(true);
        split.SetPanes(panes[0], panes[1]);
    }
    void TearDown() override { DestroyWindow(top); }
    int Width(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r.right - r.left;
    }
    HWND top = nullptr;
    HWND panes[2] = {};
    CMySplitterWindow split{true};
};

TEST_F(SplitterWindows, ADragMovesTheBarAtReleaseAndKeepsTheMinimumPaneSize) {
    split.SetMinPane(200);
    split.SetSplitterPos(500);
    ASSERT_EQ(split.SplitterPos(), 500);
    Drag(split.m_hWnd, 502, 300, 702, 300);
    EXPECT_EQ(split.SplitterPos(), 700);
    EXPECT_EQ(Width(panes[0]), 700);
    EXPECT_EQ(Width(panes[1]), 1000 - 706);
    // Beyond the far end: pane 1 keeps its 200 pixels; before the start pane 0 does.
    Drag(split.m_hWnd, 702, 300, 990, 300);
    EXPECT_EQ(split.SplitterPos(), 1000 - 6 - 200);
    Drag(split.m_hWnd, 796, 300, 10, 300);
    EXPECT_EQ(split.SplitterPos(), 200);
    // A press beside the bar moves nothing; Escape during a drag puts the bar back.
    Drag(split.m_hWnd, 600, 300, 800, 300);
    EXPECT_EQ(split.SplitterPos(), 200);
    SendMessageW(split.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(202, 300));
    SendMessageW(split.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(400, 300));
    SendMessageW(split.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(split.m_hWnd, WM_LBUTTONUP, 0, At(400, 300));
    EXPECT_EQ(split.SplitterPos(), 200);
    // The proportional position follows a resize.
    split.SetSplitterPos(497);
    MoveWindow(split.m_hWnd, 0, 0, 606, 600, TRUE);
    EXPECT_EQ(split.SplitterPos(), 300);
}

TEST_F(SplitterWindows, TheArrowCollapsesRestoresAndADoubleClickGoesToTheMiddle) {
    ArrowWatch watch;
    const int handle = static_cast<int>(reinterpret_cast<intptr_t>(split.m_hWnd));
    split.SetSplitterPos(600);
    split.SetArrow(1, false);
    EXPECT_TRUE(watch.handles.empty());
    // The click zone: the bar within 50 pixels of its middle (y 250 to 350).
    const RECT zone = split.ArrowZone();
    EXPECT_EQ(zone.top, 250);
    EXPECT_EQ(zone.bottom, 350);
    Click(split.m_hWnd, 603, 300);
    EXPECT_EQ(split.PaneExtent(1), 0);
    EXPECT_EQ(split.Arrow(), 2);
    EXPECT_EQ(split.RememberedPos(), 600);
    Click(split.m_hWnd, 997, 300);
    EXPECT_EQ(split.SplitterPos(), 600);
    EXPECT_EQ(split.Arrow(), 1);
    EXPECT_EQ(watch.handles, (std::vector<int>{handle, handle}));
    // Outside the zone a press starts a drag; dragging pane 1 shut turns the arrow to "open".
    Drag(split.m_hWnd, 603, 100, 999, 100);
    EXPECT_LE(split.PaneExtent(1), 4);
    EXPECT_EQ(split.Arrow(), 2);
    EXPECT_EQ(split.RememberedPos(), 600);
    // The double click: the middle, arrow 1.
    SendMessageW(split.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, At(997, 100));
    EXPECT_EQ(split.SplitterPos(), (1000 - 6) / 2);
    EXPECT_EQ(split.Arrow(), 1);
    EXPECT_EQ(watch.handles.size(), 4u);
    // With nothing remembered the arrow opens pane 1 300 pixels wide.
    split.SetOrientation(false);
    EXPECT_EQ(split.Arrow(), 4);
    EXPECT_EQ(split.RememberedPos(), -1);
    split.SetSplitterPos(1000);
    split.SetArrow(3, false);
    const RECT bar = split.BarRect();
    Click(split.m_hWnd, 500, bar.top + 2);
    EXPECT_EQ(split.PaneExtent(1), 300);
    EXPECT_EQ(split.Arrow(), 4);
}

struct StripParent {
    HWND wnd = nullptr;
    std::vector<std::pair<UINT, int>> notices;
    LRESULT veto = 0;
};
StripParent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY && g_parent) {
        const auto* nm = reinterpret_cast<const NMCTCITEM*>(l);
        g_parent->notices.emplace_back(nm->hdr.code, nm->iItem);
        return nm->hdr.code == CTCN_SELCHANGING ? g_parent->veto : 0;
    }
    return DefWindowProcW(h, m, w, l);
}

TEST(TabStrip, SelectionNoticesAVetoCloseButtonsAndTheNeighbourAfterADelete) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = L"TabStripTestParent";
    RegisterClassExW(&wc);
    StripParent parent;
    g_parent = &parent;
    parent.wnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 800, 100, nullptr, nullptr, nullptr, nullptr);
    OwerDrawControl::CCtrlViewTab strip;
    ASSERT_TRUE(strip.CreateIn(parent.wnd, RECT{0, 0, 800, 25}, 121, 0));
    strip.InsertItem(-1, {L"功能导航", L"功能导航", true, nullptr});
    strip.InsertItem(-1, {L"检索", L"检索", true, nullptr});
    strip.InsertItem(-1, {L"文献一", L"文献一", false, nullptr});
    strip.InsertItem(-1, {L"文献二", L"文献二", false, nullptr});
    strip.SetCurSel(0, false);
    EXPECT_TRUE(parent.notices.empty());
    // A click on tab 2 asks first, then tells.
    RECT r2 = strip.ItemRect(2);
    Click(strip.m_hWnd, r2.left + 5, 12);
    EXPECT_EQ(strip.GetCurSel(), 2);
    ASSERT_EQ(parent.notices.size(), 2u);
    EXPECT_EQ(parent.notices[0], std::make_pair(UINT(CTCN_SELCHANGING), 0));
    EXPECT_EQ(parent.notices[1], std::make_pair(UINT(CTCN_SELCHANGE), 2));
    // A vetoed change stays where it was.
    parent.notices.clear();
    parent.veto = 1;
    Click(strip.m_hWnd, strip.ItemRect(1).left + 5, 12);
    EXPECT_EQ(strip.GetCurSel(), 2);
    EXPECT_EQ(parent.notices.size(), 1u);
    parent.veto = 0;
    // The fixed tabs have no close box; a click on tab 3's asks to close it and selects nothing.
    EXPECT_EQ(strip.CloseRect(0).right, 0);
    const RECT c3 = strip.CloseRect(3);
    ASSERT_GT(c3.right, c3.left);
    parent.notices.clear();
    Click(strip.m_hWnd, (c3.left + c3.right) / 2, (c3.top + c3.bottom) / 2);
    EXPECT_EQ(parent.notices, (std::vector<std::pair<UINT, int>>{{UINT(CTCN_CLOSE), 3}}));
    EXPECT_EQ(strip.GetCurSel(), 2);
    // Deleting the current tab selects its right neighbour, the last one its left.
    parent.notices.clear();
    strip.DeleteItem(2, true);
    EXPECT_EQ(strip.GetCurSel(), 2);
    EXPECT_EQ(strip.GetItem(2)->text, L"文献二");
    strip.DeleteItem(2, true);
    EXPECT_EQ(strip.GetCurSel(), 1);
    EXPECT_EQ(parent.notices.back(), std::make_pair(UINT(CTCN_SELCHANGE), 1));
    // A right click selects the tab and reports it.
    parent.notices.clear();
    SendMessageW(strip.m_hWnd, WM_RBUTTONUP, 0, At(strip.ItemRect(0).left + 5, 12));
    EXPECT_EQ(strip.GetCurSel(), 0);
    EXPECT_EQ(parent.notices.back(), std::make_pair(UINT(NM_RCLICK), 0));
    g_parent = nullptr;
    DestroyWindow(parent.wnd);
}

}  // namespace
