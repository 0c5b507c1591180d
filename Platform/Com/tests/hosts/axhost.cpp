// host-axhost PROGID [WIDTH HEIGHT]: a frameless window "axhost" (300x120 by default)
// at 100,100 filled by the ActiveX host of the layer hosting the class PROGID (made through the
// registry), run until WM_CLOSE or the end of its UI script. Prints "hosted on BACKEND" or "empty
// on BACKEND" (the display back end) on standard error once the host exists. Exit 0, 1 when the
// window cannot be made.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Controls/AxHost.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {
LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, msg, wp, lp);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int width = argc >= 4 ? std::atoi(argv[2]) : 300, height = argc >= 4 ? std::atoi(argv[3]) : 120;
    AtlAxWinInit();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"VemoAxHostFrame";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"VemoAxHostFrame", L"axhost", WS_POPUP | WS_CLIPCHILDREN, 100, 100, width, height,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!frame) return 1;
    vemo::platform::window::SetUiScriptEndHandler([frame](bool) { PostMessageW(frame, WM_CLOSE, 0, 0); });
    HWND host = CreateWindowExW(0, L"AtlAxWin140", vemo::text::Utf8ToWide(argv[1]).c_str(), WS_CHILD | WS_VISIBLE, 0,
                                0, width, height, frame, nullptr, nullptr, nullptr);
    IUnknown* control = nullptr;
    std::fprintf(stderr, "%s on %s\n", host && SUCCEEDED(AtlAxGetControl(host, &control)) ? "hosted" : "empty",
                 vemo::platform::window::DisplayBackend());
    if (control) control->Release();
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
