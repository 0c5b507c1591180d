#pragma once
// Timing a modal dialog from a benchmark: WithModal(show, inside) posts a message before `show`
// makes the dialog, so that the dialog's own loop serves it first; `inside` then runs with the
// dialog's window (the active one), after which the dialog is cancelled (IDCANCEL). Header only;
// its users link the window layer.

#include <cstdlib>
#include <functional>

#include "Platform/Windows.h"

namespace bench_modal {

inline std::function<void(HWND)>& Inside() {
    static std::function<void(HWND)> inside;
    return inside;
}

inline HWND Messenger() {
    static HWND h = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m != WM_APP) return DefWindowProcW(w, m, wp, lp);
            HWND dialog = GetActiveWindow();
            Inside()(dialog);
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return 0;
        };
        wc.lpszClassName = L"BenchModalMessenger";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    return h;
}

template <class Show>
void WithModal(Show show, std::function<void(HWND)> inside) {
    Inside() = std::move(inside);
    PostMessageW(Messenger(), WM_APP, 0, 0);
    show();
}

// A headless owner window for the dialogs of a benchmark (made once).
inline HWND HeadlessOwner() {
    static HWND owner = [] {
        setenv("VEMO_HEADLESS", "1", 1);
        return CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    }();
    return owner;
}

// The dialog made by `show` until it has painted, then cancelled.
template <class Show>
void OpenUntilPainted(Show show) {
    WithModal(show, [](HWND d) { RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); });
}

}  // namespace bench_modal
