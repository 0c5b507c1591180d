#pragma once
// What the list library's test hosts share: a field of an output line (tabs, breaks and
// backslashes escaped), the top-level window's procedure (the loop ends with the window
// once g_quitOnClose is set) and the message loop helpers.

#include <string>

#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace gridview_host {

inline std::string Field(const std::wstring& text) {
    std::string out;
    for (char c : vemo::text::WideToUtf8(text)) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

inline bool g_quitOnClose = false;

inline LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY && g_quitOnClose) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

// Dispatches what is queued (at most 10,000 messages).
inline void Pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Serves messages until done() holds or the loop ends.
template <class Done>
void ServeUntil(Done done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace gridview_host
