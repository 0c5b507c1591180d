// Placement of top-level windows, headless: SetWindowPos and its messages, minimizing,
// maximizing and restoring (ShowWindow, WM_SYSCOMMAND, window placements), z order with
// topmost windows, and finding windows by point.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/Window/Window.h"

namespace {

// Runs window calls against popups and checks the resulting rectangles, activation, z order and
// messages. The window procedure appends chosen messages to one global list, which a test clears
// just before the step it measures and then filters by window. The fixture registers the class
// once for the suite, resets the shared state before a test and destroys the top-level windows
// made through its helper afterwards. Tests that depend on a monitor layout set VEMO_SCREEN before
// they make their windows.
struct Seen {
    HWND hwnd;
    UINT msg;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
// While set, Proc moves every proposed position 5 pixels to the right, so a test switches it off
// again before it measures anything else.
bool g_shiftInChanging = false;

// Recording comes first and DefWindowProcW follows for every message. The default handling is what
// turns WM_WINDOWPOSCHANGED into WM_SIZE and WM_MOVE, and WM_CLOSE into destruction, so returning
// early here would remove those messages from the list.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_WINDOWPOSCHANGING:
            g_seen.push_back({h, m, 0});
            // lParam points at the caller's WINDOWPOS, which is read back after the message, so a
            // proposed x of 40 becomes 45.
            if (g_shiftInChanging) reinterpret_cast<WINDOWPOS*>(l)->x += 5;
            break;
        case WM_WINDOWPOSCHANGED:
        case WM_ACTIVATE:
            g_seen.push_back({h, m, 0});
            break;
        case WM_MOVE:
        case WM_SIZE:
            // These two keep lParam because it packs the new client position or size, which the
            // first test compares.
            g_seen.push_back({h, m, l});
            break;
        case WM_CLOSE:
        case WM_DESTROY:
            g_seen.push_back({h, m, 0});
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// Keeps the order of arrival. Filtering by window matters because activating or closing one window
// can send messages to another.
std::vector<UINT> MessagesOf(HWND h) {
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.hwnd == h) out.push_back(s.msg);
    return out;
}

// EnumWindows goes from front to back, so the vector behind l ends up in z order. Returning FALSE
// would stop at the first window.
BOOL CALLBACK Collect(HWND h, LPARAM l) {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
}

class PlacementTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = L"PlacementWnd";
        RegisterClassExW(&wc);
    }
    void SetUp() override {
        // A failed ASSERT leaves a test before its own unsetenv, so the layout is cleared here as
        // well.
        unsetenv("VEMO_SCREEN");
        g_seen.clear();
        g_shiftInChanging = false;
    }
    void TearDown() override {
        // The handle may be gone already: one test closes its window, and destroying an owner
        // destroys its owned popup too.
        for (HWND h : m_windows)
            if (IsWindow(h)) DestroyWindow(h);
        // The tests share one thread and so one queue; what is left in it would reach the next
        // test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Takes screen edges and passes on a size: {10, 10, 110, 60} makes a window of 100 by 50. The
    // default style has no WS_VISIBLE, so the window appears through ShowWindow, and with SW_SHOW
    // it also becomes the active one.
    HWND Top(RECT r, DWORD style = WS_POPUP, int show = SW_SHOW, DWORD ex = 0, HWND owner = nullptr) {
        HWND h = CreateWindowExW(ex, L"PlacementWnd", L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 owner, nullptr, nullptr, nullptr);
        if (show != SW_HIDE) ShowWindow(h, show);
        m_windows.push_back(h);
        return h;
    }
    // The rectangle is in the parent's client coordinates. The handle is not stored in m_windows
    // because a child is destroyed with its parent.
    HWND Child(HWND parent, RECT r, DWORD extra = 0) {
        return CreateWindowExW(0, L"PlacementWnd", L"", WS_CHILD | WS_VISIBLE | extra, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }
    std::vector<HWND> m_windows;
};

}  // namespace

TEST_F(PlacementTest, SetWindowPosSendsItsMessagesAndHonoursTheChangingAnswer) {
    HWND a = Top(RECT{10, 10, 110, 60});
    // Creating and showing the window has already recorded messages of its own.
    g_seen.clear();
    ASSERT_TRUE(SetWindowPos(a, nullptr, 20, 30, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
    // WM_SIZE and WM_MOVE come last because the default handling of WM_WINDOWPOSCHANGED sends
    // them.
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    for (const Seen& s : g_seen) {
        // A plain popup has no frame, so its client position and size equal those given to
        // SetWindowPos.
        if (s.msg == WM_MOVE) EXPECT_EQ(s.lParam, MAKELPARAM(20, 30));
        if (s.msg == WM_SIZE) EXPECT_EQ(s.lParam, MAKELPARAM(200, 100));
    }
    // Moving only: no WM_SIZE; the procedure's change in WM_WINDOWPOSCHANGING is what happens.
    g_seen.clear();
    g_shiftInChanging = true;
    MoveWindow(a, 40, 30, 200, 100, TRUE);
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    // The requested x of 40 was shifted to 45, and the size stayed 200 by 100, giving a right edge
    // of 245 and a bottom of 130.
    EXPECT_TRUE(Same(RectOf(a), RECT{45, 30, 245, 130}));
    // Nothing changing: no WM_MOVE or WM_SIZE.
    g_shiftInChanging = false;
    g_seen.clear();
    // SWP_NOACTIVATE is absent, yet no WM_ACTIVATE is expected, since the window is already
    // active.
    SetWindowPos(a, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

TEST_F(PlacementTest, MinimizeMaximizeAndRestoreByShowWindowCommandsAndPlacement) {
    setenv("VEMO_SCREEN", "1920x1080+0+0,1280x1024+1920+0", 1);
    // Lies wholly on the second monitor, which covers x from 1920 to 3199, so maximizing has to
    // pick that monitor and not the primary one.
    const RECT normal{2000, 100, 2400, 400};
    HWND other = Top(RECT{0, 0, 100, 100});
    HWND a = Top(normal, WS_POPUP | WS_THICKFRAME);
    // The minimizing step below relies on this window being active, with the other one next in
    // line.
    ASSERT_EQ(GetActiveWindow(), a);

    // Maximized: the work area of its own monitor, its frame outside it.
    ShowWindow(a, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(a));
    // The 8 pixels are the sizing frame, pushed past each edge of the 1280x1024 monitor. Taking
    // them off both sides again leaves the client area checked below.
    EXPECT_TRUE(Same(RectOf(a), RECT{1920 - 8, -8, 3200 + 8, 1024 + 8}));
    RECT client{};
    GetClientRect(a, &client);
    EXPECT_TRUE(Same(client, RECT{0, 0, 1280, 1024}));
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(a, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(Same(wp.rcNormalPosition, normal));

    // A new normal rectangle for a maximized window: it stays maximized and restores to it.
    wp.rcNormalPosition = RECT{2100, 200, 2300, 350};
    ASSERT_TRUE(SetWindowPlacement(a, &wp));
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_TRUE(Same(RectOf(a), RECT{1920 - 8, -8, 3200 + 8, 1024 + 8}));
    SendMessageW(a, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_TRUE(Same(RectOf(a), RECT{2100, 200, 2300, 350}));

    // Minimizing the active window activates the next one; SW_SHOWMINNOACTIVE leaves it be.
    SendMessageW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(a));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(GetActiveWindow(), other);
    ASSERT_TRUE(GetWindowPlacement(a, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // A minimized window still reports the rectangle it will return to, not where it is now.
    EXPECT_TRUE(Same(wp.rcNormalPosition, RECT{2100, 200, 2300, 350}));
    ShowWindow(a, SW_RESTORE);
    EXPECT_FALSE(IsIconic(a));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(Same(RectOf(a), RECT{2100, 200, 2300, 350}));
    // With the other window active first, the next minimize can show that it leaves activation
    // alone.
    SetActiveWindow(other);
    ShowWindow(a, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(IsIconic(a));
    EXPECT_EQ(GetActiveWindow(), other);
    ShowWindow(a, SW_SHOWNORMAL);
    EXPECT_FALSE(IsIconic(a));

    // SC_CLOSE is WM_CLOSE, which destroys the window by default.
    g_seen.clear();
    SendMessageW(a, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(a));
    unsetenv("VEMO_SCREEN");
}

TEST_F(PlacementTest, MinimisedFromMaximisedItRestoresMaximisedThenToItsRectangle) {
    setenv("VEMO_SCREEN", "1600x1000+0+0", 1);
    const RECT normal{100, 100, 1100, 800};
    HWND a = Top(normal, WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    SendMessageW(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Measured rather than computed: the test needs the same rectangle to come back, whatever the
    // frame adds.
    const RECT maximised = RectOf(a);
    SendMessageW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(a));
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(a, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The flag records that the window was maximized before it was minimized, while
    // rcNormalPosition keeps the smaller rectangle for the second restore.
    EXPECT_EQ(wp.flags, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));
    EXPECT_TRUE(Same(wp.rcNormalPosition, normal));
    // Restored: maximised again, where it was; restored once more: its rectangle.
    SendMessageW(a, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_FALSE(IsIconic(a));
    EXPECT_TRUE(Same(RectOf(a), maximised));
    SendMessageW(a, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_TRUE(Same(RectOf(a), normal));
    // Minimised from its rectangle it comes back there; a placement that says otherwise is kept.
    SendMessageW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(GetWindowPlacement(a, &wp));
    // Zero shows that the flag from the earlier minimize did not linger once the window had been
    // restored to its rectangle.
    EXPECT_EQ(wp.flags, 0u);
    ShowWindow(a, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_TRUE(Same(RectOf(a), normal));
    // The window is normal at this point. The placement minimizes it and plants the flag, so the
    // restore maximizes it although it was last seen at its rectangle.
    wp.showCmd = SW_SHOWMINIMIZED;
    wp.flags = WPF_RESTORETOMAXIMIZED;
    ASSERT_TRUE(SetWindowPlacement(a, &wp));
    ShowWindow(a, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(a));
    unsetenv("VEMO_SCREEN");
}

TEST_F(PlacementTest, TopmostWindowsStayAboveAndWindowsAreFoundByPoint) {
    // All three windows share this rectangle, so z order alone decides which one is found at (600,
    // 600).
    const RECT r{500, 500, 700, 700};
    HWND low = Top(r);
    HWND top = Top(r);
    // Shown without activation it still lands in front, while the window before it stays active.
    HWND pinned = Top(r, WS_POPUP, SW_SHOWNOACTIVATE);
    std::vector<HWND> order;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&order));
    std::vector<HWND> mine;
    for (HWND h : order)
        if (h == low || h == top || h == pinned) mine.push_back(h);
    EXPECT_EQ(mine, (std::vector<HWND>{pinned, top, low}));

    // Made topmost it stays above a window activated later; BringWindowToTop raises.
    SetWindowPos(low, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_NE(GetWindowLongPtrW(low, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // Activation raises the window, but only among those that are not topmost.
    SetActiveWindow(top);
    EXPECT_EQ(WindowFromPoint(POINT{600, 600}), low);
    SetWindowPos(low, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindowLongPtrW(low, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    BringWindowToTop(pinned);
    EXPECT_EQ(WindowFromPoint(POINT{600, 600}), pinned);
    SetWindowPos(pinned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_NE(WindowFromPoint(POINT{600, 600}), pinned);
    // Without SWP_NOACTIVATE the window is activated and raised too.
    SetWindowPos(low, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetActiveWindow(), low);
    EXPECT_EQ(WindowFromPoint(POINT{600, 600}), low);

    // The deepest visible, enabled child under the point; ChildWindowFromPointEx one level.
    HWND child = Child(top, RECT{10, 10, 110, 110});
    // Covers (10, 10) to (60, 60) in the client area of `top`, so (20, 20) hits it and (80, 80)
    // hits only its parent.
    HWND grandchild = Child(child, RECT{0, 0, 50, 50});
    HWND hidden = Child(top, RECT{120, 10, 190, 190});
    ShowWindow(hidden, SW_HIDE);
    HWND disabled = Child(top, RECT{10, 120, 110, 190}, WS_DISABLED);
    // Another window of the same rectangle was raised above this one, and WindowFromPoint would
    // find that one instead.
    BringWindowToTop(top);
    struct Case {
        POINT p;  // client point of `top`
        UINT flags;
        // The first is the answer one level down, which depends on the flags; the second is
        // WindowFromPoint's, which passes over hidden and disabled children. Both are null for a
        // point outside the window.
        HWND child, deepest;
    };
    // Right and bottom edges are exclusive: the client area is 200 by 200, so (199, 199) is its
    // last pixel and (200, 200) is outside.
    const Case kCases[] = {
        {{20, 20}, CWP_ALL, child, grandchild},
        {{80, 80}, CWP_ALL, child, child},
        {{150, 50}, CWP_ALL, hidden, top},
        {{150, 50}, CWP_SKIPINVISIBLE, top, top},
        {{50, 150}, CWP_ALL, disabled, top},
        {{50, 150}, CWP_SKIPDISABLED, top, top},
        {{199, 199}, CWP_ALL, top, top},
        {{200, 200}, CWP_ALL, nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ChildWindowFromPointEx(top, c.p, c.flags), c.child) << c.p.x << "," << c.p.y << " " << c.flags;
        // Outside `top` the answer would depend on whatever else is on the screen.
        if (!c.deepest) continue;
        POINT s = c.p;
        ClientToScreen(top, &s);
        EXPECT_EQ(WindowFromPoint(s), c.deepest) << c.p.x << "," << c.p.y;
    }
}

TEST_F(PlacementTest, TheLastActivePopupOfAnOwner) {
    HWND owner = Top(RECT{0, 0, 300, 300});
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    HWND popup = Top(RECT{50, 50, 150, 150}, WS_POPUP, SW_SHOW, 0, owner);
    EXPECT_EQ(GetActiveWindow(), popup);
    // The owner becoming active does not erase the popup as the last active one.
    SetActiveWindow(owner);
    EXPECT_EQ(GetLastActivePopup(owner), popup);
    // Hidden, it is no longer the one to bring forward.
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(owner), owner);
}
