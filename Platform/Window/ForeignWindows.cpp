// Placement calls on another process's top-level window (a program raising the window of the
// program it drives): SetWindowPos, BringWindowToTop, Get/SetWindowPlacement,
// SetForegroundWindow and GetLastActivePopup reach the window's process, which runs the call
// on the window's thread, so its messages (WM_WINDOWPOSCHANGING, WM_SHOWWINDOW, activation)
// and the display see it as a call of its own. Each changing call is one VEMO_UI_TRACE line of
// the calling process: `call`, #HWND, the function and its arguments (SetWindowPos: the
// insert-after window as TOP, BOTTOM, TOPMOST, NOTOPMOST or #HWND, and the flags in
// hexadecimal; SetWindowPlacement: the show command and the normal rectangle).

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "Platform/System/Handle.h"
#include "Platform/Window/SharedInternal.h"
#include "Platform/Window/Trace.h"

namespace vemo::platform::window::detail {

namespace {

// The calls the endpoint is serving: only these are run for kForeignCallMessage.
std::mutex& ServingLock() {
    static auto* m = new std::mutex();
    return *m;
}
std::set<const ForeignCall*>& Serving() {
    static auto* s = new std::set<const ForeignCall*>();
    return *s;
}

std::string InsertAfterText(HWND after) {
    if (after == HWND_TOP) return "TOP";
    if (after == HWND_BOTTOM) return "BOTTOM";
    if (after == HWND_TOPMOST) return "TOPMOST";
    if (after == HWND_NOTOPMOST) return "NOTOPMOST";
    return HwndText(after);
}

std::string Hex(int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04llX", static_cast<unsigned long long>(v));
    return buf;
}

void TraceCall(HWND h, std::vector<std::string> fields) {
    const char* path = std::getenv("VEMO_UI_TRACE");
    if (!path || !*path) return;
    fields.insert(fields.begin(), {"call", HwndText(h)});
    AppendTraceLine(path, fields);
}

}  // namespace

LRESULT RunForeignCall(HWND h, LPARAM lParam) {
    auto* call = reinterpret_cast<ForeignCall*>(lParam);
    {
        std::lock_guard<std::mutex> g(ServingLock());
        if (!Serving().count(call)) return 0;
    }
    switch (call->op) {
        case kCallSetWindowPos:
            call->result = SetWindowPos(h, ToHwnd(static_cast<uintptr_t>(call->insertAfter)), static_cast<int>(call->x),
                                        static_cast<int>(call->y), static_cast<int>(call->cx),
                                        static_cast<int>(call->cy), static_cast<UINT>(call->flags));
            break;
        case kCallSetPlacement: {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            wp.showCmd = static_cast<UINT>(call->showCmd);
            wp.ptMinPosition = POINT{-1, -1};
            wp.ptMaxPosition = POINT{-1, -1};
            wp.rcNormalPosition = RECT{static_cast<LONG>(call->left), static_cast<LONG>(call->top),
                                       static_cast<LONG>(call->right), static_cast<LONG>(call->bottom)};
            call->result = SetWindowPlacement(h, &wp);
            break;
        }
        case kCallGetPlacement: {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            call->result = GetWindowPlacement(h, &wp);
            call->showCmd = wp.showCmd;
            call->left = wp.rcNormalPosition.left;
            call->top = wp.rcNormalPosition.top;
            call->right = wp.rcNormalPosition.right;
            call->bottom = wp.rcNormalPosition.bottom;
            break;
        }
        case kCallSetForeground:
            call->result = SetForegroundWindow(h);
            break;
        case kCallLastActivePopup:
            call->result = static_cast<int64_t>(Key(GetLastActivePopup(h)));
            break;
        default:
            call->result = 0;
            break;
    }
    if (!call->result) call->error = static_cast<int64_t>(vemo::platform::LastErrorValue());
    return 1;
}

bool ServeForeignCall(HWND h, ForeignCall* call) {
    if (!FindWindowObject(h)) return false;
    {
        std::lock_guard<std::mutex> g(ServingLock());
        Serving().insert(call);
    }
    bool ok = false;
    SendInternal(h, kForeignCallMessage, 0, reinterpret_cast<LPARAM>(call), SMTO_NORMAL, true, kIoTimeoutSec * 1000,
                 &ok);
    {
        std::lock_guard<std::mutex> g(ServingLock());
        Serving().erase(call);
    }
    return ok;
}

namespace {

// A call on a window of another process: its result, the error set as the window's process
// set it.
bool Forward(HWND h, ForeignCall* call) {
    if (!RemoteWindowCall(h, call)) return false;
    if (!call->result && call->error) SetError(static_cast<DWORD>(call->error));
    return call->result != 0;
}

}  // namespace

bool ForeignWindow(HWND h) { return h && !FindWindowObject(h) && IsForeignHandle(h); }

BOOL ForeignSetWindowPos(const char* function, HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    TraceCall(h, {function, InsertAfterText(after), Hex(flags)});
    ForeignCall call;
    call.op = kCallSetWindowPos;
    call.insertAfter = static_cast<int64_t>(Key(after));
    call.x = x;
    call.y = y;
    call.cx = cx;
    call.cy = cy;
    call.flags = flags;
    return Forward(h, &call) ? TRUE : FALSE;
}

BOOL ForeignSetPlacement(HWND h, const WINDOWPLACEMENT& wp) {
    const RECT& r = wp.rcNormalPosition;
    char rect[64];
    std::snprintf(rect, sizeof rect, "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    TraceCall(h, {"SetWindowPlacement", std::to_string(wp.showCmd), rect});
    ForeignCall call;
    call.op = kCallSetPlacement;
    call.showCmd = wp.showCmd;
    call.left = r.left;
    call.top = r.top;
    call.right = r.right;
    call.bottom = r.bottom;
    return Forward(h, &call) ? TRUE : FALSE;
}

BOOL ForeignGetPlacement(HWND h, WINDOWPLACEMENT* wp) {
    ForeignCall call;
    call.op = kCallGetPlacement;
    if (!Forward(h, &call)) return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    wp->showCmd = static_cast<UINT>(call.showCmd);
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    wp->rcNormalPosition = RECT{static_cast<LONG>(call.left), static_cast<LONG>(call.top),
                                static_cast<LONG>(call.right), static_cast<LONG>(call.bottom)};
    return TRUE;
}

BOOL ForeignSetForeground(HWND h) {
    TraceCall(h, {"SetForegroundWindow"});
    ForeignCall call;
    call.op = kCallSetForeground;
    return Forward(h, &call) ? TRUE : FALSE;
}

HWND ForeignLastActivePopup(HWND h) {
    ForeignCall call;
    call.op = kCallLastActivePopup;
    return Forward(h, &call) ? ToHwnd(static_cast<uintptr_t>(call.result)) : nullptr;
}

}  // namespace vemo::platform::window::detail
