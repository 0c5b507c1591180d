// Thread keyboard hooks: a chain per thread, called as key messages leave the thread's queue.
#include <algorithm>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/WindowFunctions.h"

#ifndef ERROR_INVALID_HOOK_HANDLE
#define ERROR_INVALID_HOOK_HANDLE 1404
#endif

namespace {

struct Hook {
    HOOKPROC proc;
    DWORD thread;
};

// The hooks of this thread, the latest last (called from the back).
thread_local std::vector<Hook*> t_hooks;
// The hook being called on this thread (for CallNextHookEx to find the next one), and how
// many hook calls are under way on it.
thread_local size_t t_calling = 0;
thread_local int t_depth = 0;

bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

LRESULT CallFrom(size_t below, int code, WPARAM wp, LPARAM lp) {
    // Hooks [0, below) are still to be asked, the latest first.
    if (below == 0 || below > t_hooks.size()) return 0;
    const size_t saved = t_calling;
    t_calling = below - 1;
    ++t_depth;
    Hook* h = t_hooks[below - 1];
    const LRESULT r = h->proc(code, wp, lp);
    --t_depth;
    t_calling = saved;
    return r;
}

}  // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
    if (idHook != WH_KEYBOARD || !lpfn || dwThreadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Hook* h = new Hook{lpfn, dwThreadId};
    t_hooks.push_back(h);
    return reinterpret_cast<HHOOK>(h);
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    Hook* h = reinterpret_cast<Hook*>(hhk);
    auto it = std::find(t_hooks.begin(), t_hooks.end(), h);
    if (!h || it == t_hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    t_hooks.erase(it);
    delete h;
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    // Inside a hook the chain goes on below the hook being called, whatever handle is given
    // (as the system ignores it): a hook passing another hook's handle would otherwise be
    // called again by the one below it, for ever. Outside a hook call, below the given hook.
    if (t_depth > 0) return CallFrom(t_calling, nCode, wParam, lParam);
    Hook* h = reinterpret_cast<Hook*>(hhk);
    auto it = std::find(t_hooks.begin(), t_hooks.end(), h);
    if (it == t_hooks.end()) return 0;
    return CallFrom(static_cast<size_t>(it - t_hooks.begin()), nCode, wParam, lParam);
}

namespace vemo::platform::window {

bool KeyboardHooksDiscard(const MSG& msg) {
    if (t_hooks.empty() || !IsKeyMessage(msg.message)) return false;
    LPARAM data = msg.lParam;
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) data |= static_cast<LPARAM>(0x80000000u);
    return CallFrom(t_hooks.size(), HC_ACTION, msg.wParam, data) != 0;
}

}  // namespace vemo::platform::window
