// host-citeforge-dialog picture FILE|--skin-image ID [--bk RRGGBB] [--size WxH]
//
// Shows one animated picture window at (10, 10, 150, 50) in a host window of the given client
// size (160 x 60), loaded from the file or the skin's image, on the background colour (white),
// and prints "frames N delays D1,D2,..." as loaded (the delays in milliseconds as they are
// played; a still picture is one frame of delay 0), or "frames 0" when nothing loaded (exit
// status 3). The window plays until the UI script ends (or it is closed). With
// VEMO_FAKE_CLOCK=1 the animation runs on the script's clock: each "wait" plays the frames due
// by then, and the script goes on only when they are drawn.

#include "Code/CiteForge/tests/hosts/PictureTool.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/CiteForge/Dialogs/PictureExWnd.h"
#include "Common/Console/ResultOutput.h"
#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

constexpr UINT kCaughtUp = WM_APP + 1;  // the animation waits for a frame not due yet

struct Host {
    citeforge::CPictureExWnd picture;
    HWND window = nullptr;
    HANDLE moved = nullptr;                  // auto reset: look at the clock again
    std::atomic<ULONGLONG> waitingUntil{0};  // the frame time the thread waits for (0: drawing)
    ULONGLONG deadline = 0;                  // the thread's next frame time
};

Host* g_host = nullptr;

// The script's next step waits until the animation has drawn every frame due by the
// script's clock; a thread that is behind is woken.
bool AnimationCaughtUp() {
    Host* h = g_host;
    if (!h || !h->moved) return true;
    if (h->waitingUntil.load() > GetTickCount64()) return true;
    SetEvent(h->moved);
    return false;
}

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case kCaughtUp:
        return 0;  // wakes the thread: the script's gate is asked again at idle
    case WM_CLOSE:
        DestroyWindow(w);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(w, m, wp, lp);
    }
}

[[noreturn]] void PictureUsage() {
    std::fputs("usage: host-citeforge-dialog picture FILE|--skin-image ID [--bk RRGGBB] [--size WxH]\n", stderr);
    std::exit(1);
}

}  // namespace

int RunPicture(int argc, char** argv) {
    std::string file;
    int skinImage = 0;
    COLORREF background = RGB(255, 255, 255);
    int width = 160, height = 60;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) PictureUsage();
            return argv[++i];
        };
        if (arg == "--skin-image") {
            skinImage = std::atoi(value().c_str());
            if (skinImage <= 0) PictureUsage();
        } else if (arg == "--bk") {
            const std::string v = value();
            if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) PictureUsage();
            const unsigned long rgb = std::strtoul(v.c_str(), nullptr, 16);
            background = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        } else if (arg == "--size") {
            if (std::sscanf(value().c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
                width > 4096 || height > 4096)
                PictureUsage();
        } else if (arg.rfind("--", 0) == 0 || !file.empty()) {
            PictureUsage();
        } else {
            file = arg;
        }
    }
    if (file.empty() == (skinImage == 0)) PictureUsage();

    Host host;
    g_host = &host;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"VemoPictureHost";
    RegisterClassExW(&wc);
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    host.window = CreateWindowExW(0, L"VemoPictureHost", L"IPictureEx", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                  WS_CLIPCHILDREN, 100, 100, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!host.window || !host.picture.Create(host.window, RECT{10, 10, 150, 50})) return 2;

    BOOL loaded = FALSE;
    if (skinImage) {
        std::shared_ptr<Oru::IUIFactory> factory;
        if (CUIFactoryHolder::Instance().GetUIFactory(factory) && factory) {
            if (HGLOBAL image = factory->GetImageData(skinImage, 0)) {
                loaded = host.picture.Load(image, static_cast<DWORD>(GlobalSize(image)));
                GlobalFree(image);
            }
        }
    } else {
        loaded = host.picture.Load(vemo::text::Utf8ToWide(file).c_str());
    }
    std::FILE* out = vemo::console::ResultOutput();
    if (!loaded) {
        std::fputs("frames 0\n", out);
        std::fflush(out);
        DestroyWindow(host.window);
        g_host = nullptr;
        return 3;
    }
    std::string delays;
    const size_t frames = host.picture.FrameCount() ? host.picture.FrameCount() : 1;
    for (size_t n = 0; n < frames; ++n) delays += (n ? "," : "") + std::to_string(host.picture.FrameDelay(n));
    std::fprintf(out, "frames %zu delays %s\n", frames, delays.c_str());
    std::fflush(out);

    const char* fake = std::getenv("VEMO_FAKE_CLOCK");
    if (fake && std::strcmp(fake, "1") == 0 && host.picture.FrameCount() > 1) {
        // Frame times on the script's clock: each frame is due its delay after the one
        // before (the first when the window shows).
        host.moved = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        host.picture.SetWaitForTests([&host](HANDLE exitEvent, DWORD ms) -> DWORD {
            if (!host.deadline) host.deadline = GetTickCount64();
            host.deadline += ms;
            for (;;) {
                if (GetTickCount64() >= host.deadline) {
                    host.waitingUntil = 0;
                    return WAIT_TIMEOUT;
                }
                host.waitingUntil = host.deadline;
                PostMessageW(host.window, kCaughtUp, 0, 0);
                const HANDLE handles[2] = {exitEvent, host.moved};
                if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) return WAIT_OBJECT_0;
            }
        });
        vemo::platform::window::SetScriptStepGate(&AnimationCaughtUp);
    }
    vemo::platform::window::SetUiScriptEndHandler([&host](bool) { PostMessageW(host.window, WM_CLOSE, 0, 0); });
    host.picture.SetBkColor(background);
    ShowWindow(host.picture.Window(), SW_SHOW);
    ShowWindow(host.window, SW_SHOW);
    UpdateWindow(host.window);
    host.picture.Draw();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    host.picture.Stop();
    vemo::platform::window::SetScriptStepGate(nullptr);
    if (host.moved) CloseHandle(host.moved);
    g_host = nullptr;
    return 0;
}
