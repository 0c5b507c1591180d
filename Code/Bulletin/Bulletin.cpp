// Bulletin: the push pop-up program, one instance a user (the mutex "Bulletin"). It waits ten
// minutes after its start, then keeps its hidden pop-up window (WebWnd.h), which checks the
// push description and shows its entries, until that window is destroyed or it is ended.
// Its command line (the main program's path) is not read.
#include <algorithm>

#include "Code/Bulletin/WebWnd.h"
#include "Platform/Browser/Browser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Time.h"
#include "Platform/Window/WindowFunctions.h"

int main() {
    HANDLE single = CreateMutexW(nullptr, FALSE, L"Bulletin");
    if (!single || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (single) CloseHandle(single);
        return 0;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // Ten minutes in steps of 10 ms (60,000 of them, scaled) before anything else.
    const UINT wait = vemo::bulletin::Scaled(600000), step = std::min<UINT>(wait, vemo::bulletin::Scaled(10));
    for (UINT slept = 0; slept < wait; slept += step) Sleep(step);
    vemo::platform::browser::StartEngine(vemo::platform::browser::EngineSettings{});
    CWebWnd window;
    RECT place{0, 0, 270, 191};
    if (!window.Create(nullptr, place, L"about:blank")) {
        CloseHandle(single);
        return 1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (window.m_hWnd) window.DestroyWindow();
    vemo::platform::browser::StopEngine();
    CloseHandle(single);
    return 0;
}
