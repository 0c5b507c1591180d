// host-wordlink-taskpane: a window "Taskpane" (300 x 120 at 100,100, client area) whose whole
// client area is an "AtlAxWin140" host of the task-pane control, made by its ProgID
// "WqTaskpaneControlX64" through the registry, run until WM_CLOSE or the end of its UI script.
// Exit 0; 1 when the control cannot be hosted.

#include <cstdio>

#include "Platform/Controls/AxHost.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int main() {
    AtlAxWinInit();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"VemoTaskpaneHost";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"VemoTaskpaneHost", L"Taskpane", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 300, 120,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!frame) return 1;
    vemo::platform::window::SetUiScriptEndHandler([frame](bool) { PostMessageW(frame, WM_CLOSE, 0, 0); });
    HWND host = CreateWindowExW(0, L"AtlAxWin140", L"WqTaskpaneControlX64", WS_CHILD | WS_VISIBLE, 0, 0, 300, 120, frame,
                                nullptr, nullptr, nullptr);
    IUnknown* control = nullptr;
    if (!host || FAILED(AtlAxGetControl(host, &control)) || !control) {
        std::fprintf(stderr, "host-wordlink-taskpane: the control cannot be hosted\n");
        return 1;
    }
    control->Release();
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
