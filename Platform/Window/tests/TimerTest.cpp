// Timers driven by a replaceable clock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/Window/Window.h"

namespace {

// Atomic because the last test's worker thread can read the clock while the main thread advances
// it. It is not reset between tests, so they rely on elapsed time, not on absolute values.
std::atomic<ULONGLONG> g_now{1000};

// The new time is stored before ClockAdvanced is called, so a thread woken by that call already
// reads the later value.
void Advance(ULONGLONG ms) {
    g_now += ms;
    vemo::platform::window::ClockAdvanced();
}

std::vector<std::pair<UINT_PTR, DWORD>> g_ticks;  // (id, message time)

LRESULT CALLBACK TimerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) {
        g_ticks.emplace_back(w, 0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class WindowTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        vemo::platform::window::SetClockForTests([] { return g_now.load(); });
        // The static initialiser registers the class once per process; registering the same name
        // again for the next test would fail.
        static bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = TimerProc;
            wc.lpszClassName = L"TimerWnd";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_ticks.clear();
        m_wnd = CreateWindowExW(0, L"TimerWnd", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(m_wnd, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_wnd);
        vemo::platform::window::SetClockForTests(nullptr);
    }
    // Dispatches what is ready now; returns the number of WM_TIMER messages seen.
    int Pump() {
        // Counts messages as they are retrieved, whatever their window, and stops without waiting
        // once the queue has nothing ready.
        int timers = 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER) ++timers;
            DispatchMessageW(&msg);
        }
        return timers;
    }
    HWND m_wnd = nullptr;
};

TEST_F(WindowTimerTest, WindowTimerFiresAtItsPeriodUntilKilled) {
    EXPECT_EQ(SetTimer(m_wnd, 1, 50, nullptr), 1u);
    // At 49 of 50 ms nothing is due; one more millisecond completes the period, and the tick is
    // used up by the first Pump.
    Advance(49);
    EXPECT_EQ(Pump(), 0);
    Advance(1);
    EXPECT_EQ(Pump(), 1);
    EXPECT_EQ(Pump(), 0);
    int total = 0;
    for (int i = 0; i < 10; ++i) {
        Advance(50);
        total += Pump();
    }
    EXPECT_EQ(total, 10);
    // One tick from the first period plus ten from the loop.
    ASSERT_EQ(g_ticks.size(), 11u);
    EXPECT_EQ(g_ticks[0].first, 1u);
    // A late queue gets one WM_TIMER, however many periods passed.
    Advance(500);
    EXPECT_EQ(Pump(), 1);
    EXPECT_TRUE(KillTimer(m_wnd, 1));
    Advance(500);
    EXPECT_EQ(Pump(), 0);
    EXPECT_FALSE(KillTimer(m_wnd, 1));
}

TEST_F(WindowTimerTest, SettingATimerAgainReplacesItsPeriod) {
    SetTimer(m_wnd, 7, 1000, nullptr);
    SetTimer(m_wnd, 7, 30, nullptr);
    Advance(30);
    EXPECT_EQ(Pump(), 1);
    // Below the minimum period: 10 ms.
    SetTimer(m_wnd, 8, 1, nullptr);
    // With timer 7 gone, only timer 8 can be counted: nothing after 9 ms, one tick after 10 ms.
    KillTimer(m_wnd, 7);
    Advance(9);
    EXPECT_EQ(Pump(), 0);
    Advance(1);
    EXPECT_EQ(Pump(), 1);
    // Destroying the window ends its timers.
    DestroyWindow(m_wnd);
    Advance(100);
    EXPECT_EQ(Pump(), 0);
    // Keeps TearDown from passing on a handle that has already been destroyed.
    m_wnd = nullptr;
}

std::vector<UINT_PTR> g_procTicks;
void CALLBACK ThreadTimerProc(HWND h, UINT m, UINT_PTR id, DWORD) {
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(m, static_cast<UINT>(WM_TIMER));
    g_procTicks.push_back(id);
}

TEST_F(WindowTimerTest, ThreadTimersCallTheirProcedureAndComeAfterPostedMessages) {
    g_procTicks.clear();
    UINT_PTR id = SetTimer(nullptr, 0, 20, ThreadTimerProc);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(SetTimer(nullptr, id, 40, ThreadTimerProc), id);  // names the same timer
    Advance(40);
    // The timer is already due when this is posted, yet the posted message is expected first.
    PostMessageW(m_wnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, id);
    EXPECT_EQ(msg.time, static_cast<DWORD>(g_now.load()));
    // The procedure runs at dispatch; retrieving the message did not call it.
    DispatchMessageW(&msg);
    ASSERT_EQ(g_procTicks.size(), 1u);
    EXPECT_EQ(g_procTicks[0], id);

    // A WM_TIMER posted by someone else never has its lParam called.
    static bool s_called = false;
    // The lambda captures nothing, as conversion to a plain function pointer requires, so the flag
    // it sets is static.
    void (*forged)(HWND, UINT, UINT_PTR, DWORD) = [](HWND, UINT, UINT_PTR, DWORD) { s_called = true; };
    PostMessageW(m_wnd, WM_TIMER, 99, reinterpret_cast<LPARAM>(forged));
    Pump();
    EXPECT_FALSE(s_called);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(WindowTimerTest, AWaitingThreadWakesWhenTheClockMoves) {
    std::atomic<int> ticks{0};
    std::atomic<bool> armed{false};
    std::thread t([&] {
        UINT_PTR id = SetTimer(nullptr, 0, 100, nullptr);
        // Set only after SetTimer, so that the first Advance cannot come before the timer starts
        // counting.
        armed = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_TIMER && msg.wParam == id && ++ticks == 2) break;
        }
    });
    while (!armed) std::this_thread::yield();
    Advance(100);
    while (ticks.load() < 1) std::this_thread::yield();
    // Sent only once the first tick is counted. Two advances before the worker looked could merge
    // into one WM_TIMER, leaving ticks at 1 and join waiting forever.
    Advance(100);
    t.join();
    EXPECT_EQ(ticks.load(), 2);
}

}  // namespace
