// How the threads of this process wait in COM calls across processes and are asked to serve
// the calls into their objects: the hooks the COM layer calls (Com/Remoting.h), installed as
// the library loads.

#include <chrono>

#include "Platform/Com/Remoting.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::platform::window::detail {

namespace {

UINT ComCallsMessage() {
    static const UINT message = RegisterWindowMessageW(L"VemoComThreadCalls");
    return message;
}

bool HasQueue() { return FindQueue(CurrentThreadId()) != nullptr; }

// The messages a waiting call serves: all but keyboard and mouse input, which stays queued
// until the call has its answer (a click cannot start another command meanwhile).
constexpr struct {
    UINT first, last;
} kServed[] = {{0, 0x009F}, {0x00AE, WM_KEYFIRST - 1}, {WM_KEYLAST + 1, WM_MOUSEFIRST - 1}, {0x020F, 0xFFFFFFFF}};

// Dispatches what waits; false once WM_QUIT came (posted again for the loop it ends).
bool Pump() {
    MSG msg;
    for (bool any = true; any;) {
        any = false;
        for (const auto& range : kServed)
            while (PeekMessageW(&msg, nullptr, range.first, range.last, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return false;
                }
                any = true;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
    }
    return true;
}

DWORD Wait(DWORD count, const HANDLE* handles, DWORD ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
    // After WM_QUIT only sent messages are served (the quit stays for the loop it ends).
    bool posted = true;
    for (;;) {
        if (posted) posted = Pump();
        else {
            MSG none;
            PeekMessageW(&none, nullptr, 0xFFFF0000u, 0xFFFF0000u, PM_NOREMOVE);  // sent ones only
        }
        DWORD left = INFINITE;
        if (ms != INFINITE) {
            const auto now = std::chrono::steady_clock::now();
            left = now >= until ? 0 : static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
        }
        const DWORD mask = posted ? (QS_SENDMESSAGE | QS_POSTMESSAGE | QS_PAINT | QS_TIMER) : QS_SENDMESSAGE;
        const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, left, mask);
        if (r != WAIT_OBJECT_0 + count) return r;
    }
}

bool Wake(DWORD thread) { return PostThreadMessageW(thread, ComCallsMessage(), 0, 0) != FALSE; }

const bool g_installed = [] {
    vemo::platform::com::CallWaitHooks hooks;
    hooks.hasQueue = &HasQueue;
    hooks.wait = &Wait;
    hooks.wake = &Wake;
    vemo::platform::com::SetCallWaitHooks(hooks);
    return true;
}();

}  // namespace

bool IsComCallsMessage(const MSG& msg) { return !msg.hwnd && msg.message == ComCallsMessage(); }

}  // namespace vemo::platform::window::detail
