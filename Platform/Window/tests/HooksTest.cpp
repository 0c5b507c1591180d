// Thread keyboard hooks, headless: the chain called latest first as key messages leave the
// queue, each hook passing on with CallNextHookEx, a non-zero answer discarding the key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/System/Thread.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace vw = vemo::platform::window;

namespace {

std::vector<std::string> g_calls;   // "hook KEY up|down" per hook call
std::vector<WPARAM> g_keysDown;     // WM_KEYDOWN reaching the window
HHOOK g_first = nullptr, g_second = nullptr, g_third = nullptr;
HHOOK g_passWith = nullptr;  // the handle every hook passes on with (as a program may get it wrong)
WPARAM g_discardKey = 0;     // the key the second hook keeps from the window

LRESULT Pass(const char* name, int code, WPARAM wp, LPARAM lp) {
    g_calls.push_back(std::string(name) + " " + std::to_string(wp) + ((lp & 0x80000000) ? " up" : " down"));
    if (g_calls.size() > 100) return 1;  // a chain running away: stop it
    return CallNextHookEx(g_passWith, code, wp, lp);
}
LRESULT CALLBACK First(int code, WPARAM wp, LPARAM lp) { return Pass("first", code, wp, lp); }
LRESULT CALLBACK Second(int code, WPARAM wp, LPARAM lp) {
    if (wp == g_discardKey) {
        g_calls.push_back("second " + std::to_string(wp) + ((lp & 0x80000000) ? " up" : " down"));
        return 1;
    }
    return Pass("second", code, wp, lp);
}
LRESULT CALLBACK Third(int code, WPARAM wp, LPARAM lp) { return Pass("third", code, wp, lp); }

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN) g_keysDown.push_back(w);
    return DefWindowProcW(h, m, w, l);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Press(UINT vk) {
    vw::InjectKey(vk, true);
    vw::InjectKey(vk, false);
    Pump();
}

TEST(KeyboardHooks, EachHookOfTheChainIsCalledOnceWhateverHandleItPassesOnWith) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"HooksTarget";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"HooksTarget", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    Pump();
    ASSERT_EQ(GetFocus(), window);
    const DWORD thread = GetCurrentThreadId();
    g_first = SetWindowsHookExW(WH_KEYBOARD, First, nullptr, thread);
    g_second = SetWindowsHookExW(WH_KEYBOARD, Second, nullptr, thread);
    g_third = SetWindowsHookExW(WH_KEYBOARD, Third, nullptr, thread);
    ASSERT_TRUE(g_first && g_second && g_third);
    EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, First, nullptr, thread + 1), nullptr);  // another thread's

    const std::vector<std::string> chain = {"third 65 down", "second 65 down", "first 65 down",
                                            "third 65 up",   "second 65 up",   "first 65 up"};
    // Each hook passing on with its own handle, with the latest hook's (as a hook that finds
    // the handle of the window it serves, not its own), with the first's, or with a stale one.
    for (HHOOK with : {HHOOK(nullptr), g_third, g_second, g_first, reinterpret_cast<HHOOK>(&g_calls)}) {
        g_passWith = with;
        g_calls.clear();
        g_keysDown.clear();
        Press('A');
        EXPECT_EQ(g_calls, chain);
        EXPECT_EQ(g_keysDown, std::vector<WPARAM>{'A'});
    }
    // A hook answering non-zero keeps the key from the window and from the hooks below it.
    g_passWith = g_third;
    g_discardKey = 'B';
    g_calls.clear();
    g_keysDown.clear();
    Press('B');
    EXPECT_EQ(g_calls, (std::vector<std::string>{"third 66 down", "second 66 down", "third 66 up", "second 66 up"}));
    EXPECT_TRUE(g_keysDown.empty());
    // Unhooked, the second is called no more; the others still are, once each.
    EXPECT_TRUE(UnhookWindowsHookEx(g_second));
    EXPECT_FALSE(UnhookWindowsHookEx(g_second));
    g_calls.clear();
    Press('B');
    EXPECT_EQ(g_calls, (std::vector<std::string>{"third 66 down", "first 66 down", "third 66 up", "first 66 up"}));
    EXPECT_EQ(g_keysDown, std::vector<WPARAM>{'B'});
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_TRUE(UnhookWindowsHookEx(g_third));
    DestroyWindow(window);
}

}  // namespace
