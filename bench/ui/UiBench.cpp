// The window layer's input and presentation paths, in the display back end this process gets:
// headless by default, GTK under a display (xvfb-run -a build/bench/bin/bench_ui). Run both to
// compare the back ends.
// Targets: an injected click reaches the window procedure in under 50 us headless; a played
// click through the X server (XTest, GDK, translation) in under 1 ms displayed; presenting one
// changed 1280x800 back buffer in under 4 ms; GetMessageW with an idle GLib context adds under
// 2 us per message to the headless posted-message cost; 1,000 messages a worker sends to a
// window of the thread waiting in GetMessageW are answered in well under 2 s on either back end
// (here about 15 ms under GTK, 5 ms headless). Under GTK a presented buffer reaches
// the screen with the next frame of GDK's frame clock: the real time of
// BM_PresentFullBackBuffer is bounded below by the frame interval, its CPU time is the copy.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Window.h"

namespace {

long g_downs = 0;
long g_apps = 0;

LRESULT CALLBACK BenchProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_LBUTTONDOWN: ++g_downs; return 0;
        case WM_APP: ++g_apps; return 0;
        case WM_APP + 1: return l + 1;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcW(h, m, w, l);
    }
}

// One shown 1280x800 frameless window at the screen's origin, for the whole run.
HWND Window() {
    static HWND h = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = BenchProc;
        wc.lpszClassName = L"UiBench";
        RegisterClassExW(&wc);
        HWND w = CreateWindowExW(0, L"UiBench", L"bench_ui", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr,
                                 nullptr, nullptr);
        SetForegroundWindow(w);
        vemo::platform::window::FlushDisplay();
        std::fprintf(stderr, "bench_ui: display %s\n", vemo::platform::window::DisplayBackend());
        return w;
    }();
    return h;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

namespace vw = vemo::platform::window;

// Presses and releases at the window's middle, by `button`, each round until the procedure
// has the press.
template <typename Button>
void ClickRounds(benchmark::State& state, Button button) {
    Window();
    vw::PlayMouseMove(POINT{640, 400});
    Pump();
    for (auto _ : state) {
        const long before = g_downs;
        button(POINT{640, 400}, vw::MouseButton::Left, true);
        button(POINT{640, 400}, vw::MouseButton::Left, false);
        MSG msg;
        while (g_downs == before && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        Pump();
    }
}

// Injected into the model.
void BM_InjectedClickToProcedure(benchmark::State& state) { ClickRounds(state, vw::InjectMouseButton); }
BENCHMARK(BM_InjectedClickToProcedure)->Unit(benchmark::kMicrosecond);

// As the script player gives them: under GTK through the X server (XTest), GDK's events and
// their translation; headless the same injection as above.
void BM_PlayedClickToProcedure(benchmark::State& state) { ClickRounds(state, vw::PlayMouseButton); }
BENCHMARK(BM_PlayedClickToProcedure)->Unit(benchmark::kMicrosecond);

// The whole back buffer changed and shown: filled, released, and on the screen.
void BM_PresentFullBackBuffer(benchmark::State& state) {
    HWND h = Window();
    HBRUSH brushes[2] = {CreateSolidBrush(RGB(240, 240, 240)), CreateSolidBrush(RGB(30, 60, 90))};
    RECT all{0, 0, 1280, 800};
    int i = 0;
    for (auto _ : state) {
        HDC dc = GetDC(h);
        FillRect(dc, &all, brushes[i++ & 1]);
        ReleaseDC(h, dc);
        vemo::platform::window::FlushDisplay();
    }
    DeleteObject(brushes[0]);
    DeleteObject(brushes[1]);
}
BENCHMARK(BM_PresentFullBackBuffer)->Unit(benchmark::kMillisecond);

// Messages posted to the thread's own window and taken by GetMessageW, 1,000 a round; under
// GTK each GetMessageW also serves GLib's (idle) main context.
void BM_PostedMessagesThroughGetMessage(benchmark::State& state) {
    HWND h = Window();
    Pump();
    for (auto _ : state) {
        for (int n = 0; n < 1000; ++n) PostMessageW(h, WM_APP, 0, 0);
        MSG msg;
        for (int n = 0; n < 1000 && GetMessageW(&msg, nullptr, 0, 0) > 0; ++n) DispatchMessageW(&msg);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostedMessagesThroughGetMessage)->Unit(benchmark::kMicrosecond);

// A worker thread sends 1,000 messages a round to the window while this thread waits in
// GetMessageW (the way a refresh worker fills a tree); each is answered before the next.
void BM_WorkerSendsToTheWaitingThread(benchmark::State& state) {
    HWND h = Window();
    Pump();
    long timedOut = 0;
    for (auto _ : state) {
        bool done = false;
        std::thread worker([h, &timedOut] {
            for (int n = 0; n < 1000; ++n) {
                DWORD_PTR r = 0;
                if (!SendMessageTimeoutW(h, WM_APP + 1, 0, n, SMTO_NORMAL, 10000, &r) || r != static_cast<DWORD_PTR>(n) + 1)
                    ++timedOut;
            }
            PostMessageW(h, WM_APP + 2, 0, 0);
        });
        MSG msg;
        while (!done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_APP + 2) done = true;
            else DispatchMessageW(&msg);
        }
        worker.join();
    }
    if (timedOut) state.SkipWithError("a send was not answered");
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WorkerSendsToTheWaitingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
