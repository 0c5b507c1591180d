// The retrieval browser: a task posted from another thread to the host's thread (target 1 ms),
// the stand-in's CreateBrowser to its painted page (target 50 ms, headless), and, on a display
// (xvfb-run -a build/bench/bin/bench_webpane), host-webpane's CefInit + CreateBrowser to the first
// load of a loopback page ended (target 1.5 s, with the host's resident memory at most 250 MB).
// The displayed figure holds the host's own start, so it is an upper bound.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Code/WebPane/MainMessageLoop.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Browser/Browser.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchInRoot.h"
#include "tests/webservice/LoopbackHttpServer.h"
#include "bench/BuildFolders.h"

extern char** environ;

namespace {

vemo::test::LoopbackHttpServer* g_server = nullptr;

// Serves this thread's messages until done().
template <class Done>
void Pump(Done done) {
    while (!done()) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        else MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The engine once per process, headless, with one host window.
HWND Host() {
    static HWND top = [] {
        auto pane = webpane_dll::IWebPane::Instance();
        pane->CefInit(nullptr, SW_SHOW, nullptr);
        HWND h = CreateWindowExW(0, L"Static", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700, nullptr,
                                 nullptr, nullptr, nullptr);
        return h;
    }();
    return top;
}

// A task posted from a worker thread through the main message loop, run on this thread.
void BM_TaskFromAnotherThread(benchmark::State& state) {
    Host();
    client::MainMessageLoop* loop = client::MainMessageLoop::Get();
    if (!loop) {
        state.SkipWithError("no main message loop");
        return;
    }
    for (auto _ : state) {
        bool ran = false;
        std::thread([&] { loop->PostTask([&] { ran = true; }); }).join();
        Pump([&] { return ran; });
    }
}
BENCHMARK(BM_TaskFromAnotherThread)->Unit(benchmark::kMicrosecond);

// CreateBrowser to the stand-in's page drawn (headless).
void BM_StandInCreateBrowserToPaint(benchmark::State& state) {
    HWND top = Host();
    auto pane = webpane_dll::IWebPane::Instance();
    const std::string url = g_server->Url("/a.html");
    for (auto _ : state) {
        HWND root = pane->CreateBrowser(top, RECT{0, 0, 1000, 700}, url);
        std::shared_ptr<vemo::platform::browser::View> view;
        for (auto& v : vemo::platform::browser::Views())
            if (GetParent(v->Window()) == root) view = v;
        if (!view) {
            state.SkipWithError("no browser");
            return;
        }
        Pump([&] { return !view->Loading(); });
        UpdateWindow(view->Window());
        state.PauseTiming();
        SendMessageW(root, WM_CLOSE, 0, 0);
        Pump([&] { return !IsWindow(root); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StandInCreateBrowserToPaint)->Unit(benchmark::kMillisecond);

// host-webpane on the display: its start to the first load's end (its "root" line), and its
// peak resident memory.
void BM_DisplayedStartToFirstLoad(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    const std::string host = (vemo::bench::TestHostBin() / "host-webpane").string();
    const std::string url = g_server->Url("/a.html");
    long peakKb = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) break;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{host, "--url", url, "--dump", "--quit-after-load"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "VEMO_HEADLESS=", 14) != 0) env.push_back(*e);
        env.push_back(nullptr);
        pid_t pid = 0;
        const auto start = std::chrono::steady_clock::now();
        const int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            state.SkipWithError("host-webpane does not start");
            return;
        }
        std::string text;
        char buf[512];
        for (ssize_t n; text.find("\nroot ") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<size_t>(n));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        while (read(out[0], buf, sizeof buf) > 0) {
        }
        close(out[0]);
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        peakKb = std::max(peakKb, usage.ru_maxrss);
        if (text.find("\nroot ") == std::string::npos) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
    state.counters["host_peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_DisplayedStartToFirstLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // This process's own browser is the stand-in; the displayed one is host-webpane's.
    setenv("VEMO_HEADLESS", "1", 1);
    return RunBenchmarksInRoot(argc, argv, [](const std::string&) {
        static vemo::test::LoopbackHttpServer server;
        server.Route("/a.html", vemo::test::HttpResponse::Answer(
                                    200, "<html><head><title>甲页</title></head><body><p>正文</p></body></html>",
                                    "text/html; charset=utf-8"));
        g_server = &server;
        return true;
    });
}
