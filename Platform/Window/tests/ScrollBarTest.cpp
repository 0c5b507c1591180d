// The standard scroll bars: values kept within the range, the bar shown and hidden with the
// range (the client area and WM_SIZE following), drawn in the frame, and presses on its parts
// sent to the window as scroll codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> g_seen;

LRESULT CALLBACK BarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_VSCROLL || m == WM_HSCROLL) {
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(h, m == WM_VSCROLL ? SB_VERT : SB_HORZ, &si);
        g_seen.push_back(std::string(m == WM_VSCROLL ? "v" : "h") + std::to_string(LOWORD(w)) +
                         (LOWORD(w) == SB_THUMBTRACK || LOWORD(w) == SB_THUMBPOSITION ? "@" + std::to_string(si.nTrackPos) : ""));
        return 0;
    }
    if (m == WM_SIZE) g_seen.push_back("size " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)));
    return DefWindowProcW(h, m, w, l);
}

class ScrollBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = BarProc;
        wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
        wc.lpszClassName = L"ScrollBarTest";
        RegisterClassExW(&wc);
    }
    void SetUp() override {
        g_seen.clear();
        top = CreateWindowExW(0, L"ScrollBarTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override { DestroyWindow(top); }
    SIZE Client() const {
        RECT rc{};
        GetClientRect(top, &rc);
        return SIZE{rc.right, rc.bottom};
    }
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    HWND top = nullptr;
};

TEST_F(ScrollBarTest, TheRangeShowsAndHidesTheBarAndKeepsThePosition) {
    EXPECT_EQ(Client().cx, 300);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 200, 950, 0};
    // A position past the last page's start is kept at it.
    EXPECT_EQ(SetScrollInfo(top, SB_VERT, &si, TRUE), 800);
    EXPECT_TRUE(GetWindowLongW(top, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Client().cx, 300 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(g_seen.back(), "size 283x200");
    SCROLLINFO back{sizeof back, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(top, SB_VERT, &back));
    EXPECT_EQ(back.nMax, 999);
    EXPECT_EQ(back.nPage, 200u);
    EXPECT_EQ(back.nPos, 800);
    EXPECT_EQ(SetScrollPos(top, SB_VERT, -5, FALSE), 800);
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 0);
    // A range within the page hides it again; SIF_DISABLENOSCROLL keeps it.
    SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 150, 200, 0, 0};
    SetScrollInfo(top, SB_VERT, &fits, TRUE);
    EXPECT_FALSE(GetWindowLongW(top, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Client().cx, 300);
    fits.fMask |= SIF_DISABLENOSCROLL;
    ShowScrollBar(top, SB_VERT, TRUE);
    SetScrollInfo(top, SB_VERT, &fits, TRUE);
    EXPECT_TRUE(GetWindowLongW(top, GWL_STYLE) & WS_VSCROLL);
    // The other bar, and bars the layer does not have.
    int mn = 1, mx = 1;
    EXPECT_TRUE(SetScrollRange(top, SB_HORZ, 0, 500, TRUE));
    EXPECT_TRUE(GetScrollRange(top, SB_HORZ, &mn, &mx));
    EXPECT_EQ(mx, 500);
    EXPECT_EQ(Client().cy, 200 - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(SetScrollInfo(top, SB_CTL, &si, TRUE), 0);
    EXPECT_FALSE(GetScrollInfo(top, SB_CTL, &back));
}

TEST_F(ScrollBarTest, DrawnInTheFrameAndPressesSendScrollCodes) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 200, 0, 0};
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetWindowDC(top);
    EXPECT_EQ(GetPixel(dc, 100, 100), RGB(255, 255, 255));   // the client area
    EXPECT_EQ(GetPixel(dc, 291, 150), RGB(240, 240, 240));   // the track
    EXPECT_EQ(GetPixel(dc, 291, 25), RGB(192, 192, 192));    // the thumb at the top: 17 to 17 + 166 x 200 / 1000
    EXPECT_EQ(GetPixel(dc, 285, 2), RGB(218, 218, 218));     // the up arrow's button
    ReleaseDC(top, dc);

    namespace in = vemo::platform::window;
    auto press = [&](int x, int y) {
        in::InjectMouseMove(POINT{x, y});
        in::InjectMouseButton(POINT{x, y}, in::MouseButton::Left, true);
        in::InjectMouseButton(POINT{x, y}, in::MouseButton::Left, false);
        Pump();
    };
    g_seen.clear();
    press(291, 8);    // the up arrow
    press(291, 192);  // the down arrow
    press(291, 100);  // the track below the thumb
    EXPECT_EQ(g_seen, (std::vector<std::string>{"v0", "v8", "v1", "v8", "v3", "v8"}));
    // The thumb dragged 33 pixels down: 200 positions (800 over the 133 pixels it can move).
    g_seen.clear();
    in::InjectMouseMove(POINT{291, 25});
    in::InjectMouseButton(POINT{291, 25}, in::MouseButton::Left, true);
    in::InjectMouseMove(POINT{291, 58});
    in::InjectMouseButton(POINT{291, 58}, in::MouseButton::Left, false);
    Pump();
    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[g_seen.size() - 2], "v4@198");
    EXPECT_EQ(g_seen.back(), "v8");
    EXPECT_EQ(g_seen.front(), "v5@198");
}

}  // namespace
