// Shows one top-level window on the display the process gets (GTK when DISPLAY is set and
// VEMO_HEADLESS is not 1, else headless), puts a text on the clipboard (the controls' clipboard,
// the display's on a display), serves the window's messages and prints "display NAME" (the back
// end) and one line "maps NAME" for each library of GTK's display stack mapped into the process
// (libgtk-3, libgdk-3, libepoxy, in that order). Exit code 0; 1 when the window cannot be made or
// the clipboard refuses the text.

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <set>
#include <string>

#include "Platform/Base/WinTypes.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/Window.h"

namespace {

// The libraries a program on the display loads with GTK, by the start of their file names.
const char* const kDisplayStack[] = {"libgtk-3", "libgdk-3", "libepoxy"};

std::set<std::string> MappedFiles() {
    std::set<std::string> names;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos) names.insert(line.substr(slash + 1));
    }
    return names;
}

bool CopyText(HWND owner, const wchar_t* text) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    return put;
}

}  // namespace

int main() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"vemo-display-libraries";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"display libraries", WS_OVERLAPPEDWINDOW, 10, 10, 200, 120,
                               nullptr, nullptr, nullptr, nullptr);
    if (!top) return 1;
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    if (!CopyText(top, L"shown")) return 1;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::printf("display %s\n", vemo::platform::window::DisplayBackend());
    const std::set<std::string> mapped = MappedFiles();
    for (const char* library : kDisplayStack) {
        for (const std::string& name : mapped) {
            if (name.rfind(std::string(library) + ".so", 0) == 0) {
                std::printf("maps %s\n", library);
                break;
            }
        }
    }
    DestroyWindow(top);
    return 0;
}
