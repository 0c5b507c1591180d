/*
 * Plays one picture file through a CPictureEx control in a small window, logging the drawn frames
 * and saving a last snapshot on request. The control reports a drawn frame to an observer, which
 * posts it to the window, where SceneProc logs and counts it. Finish ends the scene after the
 * wanted number of frames, at the end of the UI script, or at once for a still picture. With
 * VEMO_FAKE_CLOCK set to 1, time is the sum of the requested delays, and the player waits until
 * the window has taken a frame. The wait and the observer must be set before Draw starts the
 * picture.
 */
#include "Code/LinkAide/PictureScene.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Code/LinkAide/PictureEx.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

constexpr UINT kFrameDrawn = WM_APP + 1;  // wParam the frame, lParam its time in ms

struct Scene {
    PictureSceneOptions options;
    CPictureEx picture;
    HWND window = nullptr;
    std::FILE* log = nullptr;
    long framesSeen = 0;
    bool fake = false;
    // Raised by the wait callback and read by the frame observer.
    std::atomic<long long> fakeNow{0};
    ULONGLONG start = 0;
    HANDLE taken = nullptr;  // auto reset: the window took the last frame (fake clock)
};

Scene* g_scene = nullptr;

// Playback stops before the snapshot, and the snapshot comes before DestroyWindow, whose
// WM_DESTROY ends the message loop.
void Finish(Scene& s) {
    s.picture.Stop();
    if (!s.options.snap.empty()) {
        RedrawWindow(s.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RedrawWindow(s.picture.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        vemo::platform::gdi::SaveWindowSurfacePng(s.window, vemo::text::Utf8ToWide(s.options.snap));
    }
    DestroyWindow(s.window);
}

LRESULT CALLBACK SceneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Scene& s = *g_scene;
    switch (m) {
    case kFrameDrawn:
        if (s.log) {
            std::fprintf(s.log, "%u %lld\n", static_cast<unsigned>(w), static_cast<long long>(l));
            // Flushed per line, so the log can be followed while the scene runs.
            std::fflush(s.log);
        }
        // The count is 1 at the first frame, so a limit of 0 is never met and the picture plays
        // until WM_CLOSE.
        if (++s.framesSeen == s.options.frames) {
            Finish(s);
        } else if (s.taken) {
            SetEvent(s.taken);
        }
        return 0;
    case WM_CLOSE:
        Finish(s);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, m, w, l);
    }
}

}  // namespace

int RunPictureScene(const PictureSceneOptions& options) {
    std::ifstream in(options.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return 1;
    if (bytes.empty()) {
        std::fprintf(stderr, "host-linkaide-select: %s cannot be read\n", options.file.c_str());
        return 1;
    }
    Scene s;
    s.options = options;
    // SceneProc follows this pointer without a check, and CreateWindowExW already sends it
    // messages.
    g_scene = &s;
    const char* fake = std::getenv("VEMO_FAKE_CLOCK");
    s.fake = fake && !std::strcmp(fake, "1");

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SceneProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"VemoPictureScene";
    RegisterClassExW(&wc);
    // This is the client area; AdjustWindowRectEx adds the frame around it. The 32 x 32 child sits
    // in the middle: (96 - 32) / 2 = 32 and (64 - 32) / 2 = 16.
    RECT r{0, 0, 96, 64};
    AdjustWindowRectEx(&r, WS_OVERLAPPED | WS_CAPTION, FALSE, 0);
    s.window = CreateWindowExW(0, L"VemoPictureScene", L"CPictureEx", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 100,
                               100, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 32, 16, 32, 32, s.window, nullptr, nullptr,
                                 nullptr);
    if (!s.window || !child || !s.picture.SubclassWindow(child)) return 1;

    HGLOBAL block = vemo::platform::GlobalBlockOf(bytes.data(), bytes.size());
    const BOOL loaded = s.picture.Load(block, static_cast<DWORD>(bytes.size()));
    // The block is freed whether or not Load took the picture, so the control must not rely on it
    // afterwards.
    GlobalFree(block);
    if (!loaded) {
        std::fprintf(stderr, "host-linkaide-select: %s is no picture\n", options.file.c_str());
        DestroyWindow(s.window);
        return 1;
    }
    if (!options.framesLog.empty()) s.log = std::fopen(options.framesLog.c_str(), "w");
    if (s.fake) {
        s.taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        // Stands in for the delay between frames. Delays of 100 and 50 ms move the clock to 100
        // and then 150, however long the window really took. The exit handle comes first in the
        // array, so it wins when both are signalled.
        s.picture.SetWaitForTests([&s](HANDLE exit, DWORD ms) -> DWORD {
            const HANDLE handles[2] = {exit, s.taken};
            if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) return WAIT_OBJECT_0;
            s.fakeNow += ms;
            return WAIT_TIMEOUT;
        });
    }
    s.start = GetTickCount64();
    s.picture.SetFrameObserver([&s](size_t frame) {
        const long long at = s.fake ? s.fakeNow.load() : static_cast<long long>(GetTickCount64() - s.start);
        PostMessageW(s.window, kFrameDrawn, frame, static_cast<LPARAM>(at));
    });
    vemo::platform::window::SetUiScriptEndHandler([&s](bool) { PostMessageW(s.window, WM_CLOSE, 0, 0); });
    ShowWindow(s.window, SW_SHOW);
    UpdateWindow(s.window);
    s.picture.Draw();
    // A still picture: the scene ends when asked for no frames.
    if (!s.picture.IsAnimatedGIF() && options.frames >= 0) PostMessageW(s.window, WM_CLOSE, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Unloaded before the event is closed, because the wait callback uses that handle.
    s.picture.Unload();
    if (s.log) std::fclose(s.log);
    if (s.taken) CloseHandle(s.taken);
    g_scene = nullptr;
    return 0;
}
