#pragma once
// What the program's test hosts share.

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

}  // namespace demohost
