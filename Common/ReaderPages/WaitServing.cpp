#include "Common/ReaderPages/WaitServing.h"

#include "Platform/Com/Remoting.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/WindowFunctions.h"

namespace docreader {

namespace {

BOOL CALLBACK AnyWindow(HWND, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

}  // namespace

void WaitServingWindows(HANDLE answered) {
    bool windows = false;
    EnumThreadWindows(GetCurrentThreadId(), &AnyWindow, reinterpret_cast<LPARAM>(&windows));
    if (!windows) {
        WaitForSingleObject(answered, INFINITE);
        return;
    }
    vemo::platform::window::BeginPendingPaint();
    DWORD index = 0;
    CoWaitForMultipleHandles(COWAIT_DISPATCH_WINDOW_MESSAGES | COWAIT_DISPATCH_CALLS, INFINITE, 1, &answered, &index);
    vemo::platform::window::EndPendingPaint();
}

}  // namespace docreader
