#pragma once
// What the program's test hosts share.

#include <chrono>
#include <functional>

#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

namespace demohost {

// Handles what is queued (at most 1000 messages), then paints the window and its children
// now and hands the picture to the display.
inline void PumpAndPaint(HWND top) {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vemo::platform::window::FlushDisplay();
}

// Serves the thread's messages and the loop's idle handlers until `done` holds (true) or
// `timeoutMs` has passed (false); a 10 ms timer keeps the waits short.
inline bool ServeUntil(CMessageLoop& loop, const std::function<bool()>& done, DWORD timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = false;
    while (std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        loop.OnIdle(0);
        if ((ok = done())) break;
        WaitMessage();
    }
    KillTimer(nullptr, timer);
    return ok;
}

}  // namespace demohost
