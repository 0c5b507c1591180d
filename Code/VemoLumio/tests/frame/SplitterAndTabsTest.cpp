// The collapsible splitter as a window, driven by the mouse messages it gets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

}  // namespace
