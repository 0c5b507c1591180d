// Under a display (GTK): GLib's main context is served inside the window layer's waits. Each
// check arms a GLib source and waits in one of the layer's waits that only that source can end.
// Exit code 0 when every check passed, else the number of the first that failed.

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Window/Window.h"

namespace {

HWND g_window = nullptr;
int g_fired = 0;

gboolean PostUser(gpointer message) {
    ++g_fired;
    PostMessageW(g_window, static_cast<UINT>(reinterpret_cast<uintptr_t>(message)), 0, 0);
    return G_SOURCE_REMOVE;
}

gpointer Msg(UINT m) { return reinterpret_cast<gpointer>(static_cast<uintptr_t>(m)); }

// The message GetMessageW gives next (posted and paint messages of the window are served).
UINT Next() {
    MSG msg;
    for (;;) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return 0;
        if (msg.message == WM_PAINT || msg.message == WM_TIMER || msg.hwnd != g_window || msg.message < WM_USER) {
            DispatchMessageW(&msg);
            continue;
        }
        return msg.message;
    }
}

}  // namespace

int main() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"GlibLoops";
    RegisterClassExW(&wc);
    g_window = CreateWindowExW(0, L"GlibLoops", L"glib", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(g_window, SW_SHOW);
    if (std::strcmp(vemo::platform::window::DisplayBackend(), "gtk") != 0) {
        std::fprintf(stderr, "glib_loops: display %s\n", vemo::platform::window::DisplayBackend());
        return 9;
    }
    // A guard against a wait that never ends.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> l(m);
        if (!cv.wait_for(l, std::chrono::seconds(20), [&] { return done; })) {
            std::fprintf(stderr, "glib_loops: a wait did not end\n");
            std::_Exit(8);
        }
    });
    int failed = 0;

    // 1. A timeout source fires inside GetMessageW.
    g_timeout_add(10, PostUser, Msg(WM_USER + 1));
    if (Next() != WM_USER + 1) failed = failed ? failed : 1;

    // 2. Inside a modal loop of PeekMessageW and WaitMessage.
    g_timeout_add(10, PostUser, Msg(WM_USER + 2));
    for (bool out = false; !out;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_USER + 2) out = true;
            else DispatchMessageW(&msg);
        }
        if (!out) WaitMessage();
    }

    // 3. Inside MsgWaitForMultipleObjects: only the source's message ends the wait.
    g_timeout_add(10, PostUser, Msg(WM_USER + 3));
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT) != WAIT_OBJECT_0) failed = failed ? failed : 3;
    if (Next() != WM_USER + 3) failed = failed ? failed : 3;

    // 4. A message posted by another thread wakes the thread idle in GLib's poll.
    std::thread poster([] { PostMessageW(g_window, WM_USER + 4, 0, 0); });
    if (Next() != WM_USER + 4) failed = failed ? failed : 4;
    poster.join();

    {
        std::lock_guard<std::mutex> l(m);
        done = true;
    }
    cv.notify_all();
    guard.join();
    DestroyWindow(g_window);
    return failed;
}
