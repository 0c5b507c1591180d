// The stand-in task bar: a hidden top-level window of the class "Shell_TrayWnd" lying on the
// task-bar strip of the primary monitor (the part of the screen below its work area), made
// on a thread of its own the first time a program looks for it, so that FindWindowW finds it
// and its rectangle tells where the task bar is.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

HWND TaskBarStandIn() {
    static std::mutex lock;
    static HWND made = nullptr;
    std::unique_lock<std::mutex> g(lock);
    if (made && IsWindow(made)) return made;
    std::condition_variable ready;
    bool done = false;
    HWND result = nullptr;
    // The strip from the calling thread: asking for the screen chooses the display, whose
    // thread must be a program's own.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::thread([&, work, width, height] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"Shell_TrayWnd";
        RegisterClassExW(&wc);
        HWND h = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Shell_TrayWnd", L"", WS_POPUP, 0, work.bottom, width,
                                 height - work.bottom, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> r(lock);
            result = h;
            done = true;
        }
        ready.notify_one();
        if (!h) return;
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    }).detach();
    ready.wait(g, [&] { return done; });
    made = result;
    return made;
}

}  // namespace vemo::platform::window::detail
