#pragma once
// What the program's test hosts share.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

namespace demohost {

// The current user as the main program leaves it after a login: its own ZySysUser and the
// remembered name that every other process, this one included, reads as the current user.
inline void SignIn(const std::wstring& user) {
    ZySysUser::Instance().SetUser(user);
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
}

// A text on one line of a host's output: UTF-8, a line feed as "\n" and a carriage return as
// "\r" (two characters each); with `tabs` also a tab as "\t", for tab-separated lines.
inline std::string OneLine(const std::wstring& text, bool tabs = false) {
    std::string out;
    for (char c : vemo::text::WideToUtf8(text)) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (tabs && c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Handles what is queued (at most 1000 messages), then paints the window and its children
// now and hands the picture to the display.
inline void PumpAndPaint(HWND top) {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // What the windows still draw elsewhere (a reader's pages in its worker) comes in first.
    vemo::platform::window::WaitForPendingPaints(60000);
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

// Prints a menu one line per entry: the id (or "popup" for a submenu, whose entries follow
// indented by two spaces) and the text, then "disabled" or "checked" when they apply (tab
// separated); a separator as "-".
inline void DumpMenu(FILE* out, HMENU menu, const std::string& indent = "") {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            std::fprintf(out, "%s-\n", indent.c_str());
            continue;
        }
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, i);
        std::string line = indent + (sub ? std::string("popup") : std::to_string(GetMenuItemID(menu, i))) + "\t" +
                           vemo::text::WideToUtf8(text);
        if (state & (MF_DISABLED | MF_GRAYED)) line += "\tdisabled";
        if (state & MF_CHECKED) line += "\tchecked";
        std::fprintf(out, "%s\n", line.c_str());
        if (sub) DumpMenu(out, sub, indent + "  ");
    }
}

}  // namespace demohost
