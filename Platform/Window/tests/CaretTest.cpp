// The caret: counted showing and hiding, blinking by its timer, drawn over what the display
// shows without changing the backing store.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Window/DisplayedImage.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace vw = vemo::platform::window;

namespace {

ULONGLONG g_now = 1000000;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void Advance(ULONGLONG ms) {
    g_now += ms;
    Pump();
}

// The displayed pixel at (x, y) of the window (white 0xFFFFFF, inverted 0x000000).
uint32_t Shown(HWND h, int x, int y) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(vw::ReadDisplayedPixels(h, RECT{x, y, x + 1, y + 1}, &px));
    return px.size() == 1 ? (px[0] & 0xFFFFFF) : 0xBAD;
}

TEST(Caret, BlinksOverTheDisplayWithoutChangingTheStoreAndCountsShowAndHide) {
    vw::SetClockForTests([] { return g_now; });
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"CaretTestWnd";
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND h = CreateWindowExW(0, L"CaretTestWnd", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(h);
    Pump();
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    ASSERT_TRUE(SetCaretPos(5, 5));
    EXPECT_EQ(Shown(h, 6, 6), 0xFFFFFFu);  // made hidden
    ASSERT_TRUE(ShowCaret(h));
    EXPECT_FALSE(ShowCaret(h));  // already visible
    EXPECT_EQ(Shown(h, 6, 6), 0u);
    EXPECT_EQ(Shown(h, 7, 6), 0xFFFFFFu);  // two pixels wide
    EXPECT_EQ(Shown(h, 6, 15), 0xFFFFFFu);  // ten high
    HDC dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(255, 255, 255));  // the store has no caret
    ReleaseDC(h, dc);

    // It blinks at GetCaretBlinkTime.
    Advance(GetCaretBlinkTime());
    EXPECT_EQ(Shown(h, 6, 6), 0xFFFFFFu);
    Advance(GetCaretBlinkTime());
    EXPECT_EQ(Shown(h, 6, 6), 0u);
    // Moving it shows it at once at its new place.
    Advance(GetCaretBlinkTime());
    ASSERT_TRUE(SetCaretPos(20, 5));
    EXPECT_EQ(Shown(h, 6, 6), 0xFFFFFFu);
    EXPECT_EQ(Shown(h, 21, 6), 0u);

    // Hiding is counted: two hides need two shows.
    EXPECT_TRUE(HideCaret(h));
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_TRUE(ShowCaret(h));
    EXPECT_EQ(Shown(h, 21, 6), 0xFFFFFFu);
    Advance(GetCaretBlinkTime());
    EXPECT_EQ(Shown(h, 21, 6), 0xFFFFFFu);  // no blinking while hidden
    EXPECT_TRUE(ShowCaret(h));
    EXPECT_EQ(Shown(h, 21, 6), 0u);
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 20);

    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(Shown(h, 21, 6), 0xFFFFFFu);
    EXPECT_FALSE(ShowCaret(h));
    EXPECT_FALSE(GetCaretPos(&p));
    // A caret goes with its window.
    ASSERT_TRUE(CreateCaret(h, nullptr, 0, 0));
    EXPECT_TRUE(ShowCaret(h));
    DestroyWindow(h);
    EXPECT_FALSE(HideCaret(nullptr));
    vw::SetClockForTests(nullptr);
}

// A caret whose window is hidden, or lies in a hidden one, is not drawn: what shows where it
// stood is another window's (a view shown in place of the one that had the focus), and a blink
// of it neither draws it there nor shows it again once its window shows.
TEST(Caret, IsNotDrawnWhileItsWindowOrOneAroundItIsHidden) {
    vw::SetClockForTests([] { return g_now; });
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"CaretHiddenWnd";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND top = CreateWindowExW(0, L"CaretHiddenWnd", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr, nullptr,
                               nullptr);
    HWND view = CreateWindowExW(0, L"CaretHiddenWnd", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, top, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExW(0, L"CaretHiddenWnd", L"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, view, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && view && box);
    Pump();
    ASSERT_TRUE(CreateCaret(box, nullptr, 2, 10));
    ASSERT_TRUE(SetCaretPos(5, 5));
    ASSERT_TRUE(ShowCaret(box));
    EXPECT_EQ(Shown(top, 16, 16), 0u);  // at (10 + 5, 10 + 5) of the top-level window
    for (HWND hidden : {view, box}) {
        ShowWindow(hidden, SW_HIDE);
        Pump();
        for (int blink = 0; blink < 3; ++blink) {
            EXPECT_EQ(Shown(top, 16, 16), 0xFFFFFFu) << "blink " << blink;
            Advance(GetCaretBlinkTime());
        }
        ShowWindow(hidden, SW_SHOW);
        Pump();
        ASSERT_TRUE(SetCaretPos(5, 5));
        EXPECT_EQ(Shown(top, 16, 16), 0u);
    }
    DestroyWindow(top);
    vw::SetClockForTests(nullptr);
}

}  // namespace
