// A fake operation of 10,000 items (each a few microseconds of work, as a quick data-layer
// step) run through the progress window, which the worker reports to after every item,
// against the same loop without the window on a thread of the same kind. Target: through the
// window at most 5 % slower than the floor measured in the same run (the window repaints at
// most 60 times a second; the worker never waits for it). Counters: floor_ms and window_ms
// (the fastest run of each), overhead_pct and the repaints of the last run. Run it on two
// cores (the worker and the window's thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Platform/Windows.h"
#include "bench/BenchInRoot.h"

namespace {

constexpr int kItems = 10000;

// One item's work: a few microseconds of arithmetic the compiler cannot drop.
uint64_t Item(uint64_t seed) {
    uint64_t h = seed * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i) h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull + static_cast<uint64_t>(i);
    return h;
}

class CFakeOperation : public CProgressDlg {
public:
    uint64_t sink = 0;
    double RunThroughWindow() {
        SetCode(eProgressDeleteFromRecycleBin);
        double seconds = 0;
        SetBody([this, &seconds] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kItems; ++i) {
                sink += Item(static_cast<uint64_t>(i));
                OnProgress((i + 1) * 99 / kItems, i + 1);
            }
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        Run(nullptr);
        return seconds;
    }
};

// The same loop on a thread of the same kind, without a window.
double RunBare(uint64_t& sink) {
    struct SBare {
        uint64_t* sink;
        double seconds = 0;
    } bare{&sink};
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* b = static_cast<SBare*>(p);
            const auto start = std::chrono::steady_clock::now();
            int shown = 0;
            for (int i = 0; i < kItems; ++i) {
                *b->sink += Item(static_cast<uint64_t>(i));
                shown = (i + 1) * 99 / kItems;
            }
            benchmark::DoNotOptimize(shown);
            b->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return 0;
        },
        &bare, 0, nullptr);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    return bare.seconds;
}

// Each iteration runs both, in turns first; the fastest of each is compared (the machine's
// noise only ever adds time).
void BM_TenThousandItems(benchmark::State& state) {
    double floor = 1e9, window = 1e9;
    int repaints = 0;
    uint64_t sink = 0;
    bool windowFirst = false;
    for (auto _ : state) {
        auto throughWindow = [&] {
            CFakeOperation op;
            window = std::min(window, op.RunThroughWindow());
            repaints = op.Repaints();
            sink += op.sink;
        };
        if (windowFirst) throughWindow();
        floor = std::min(floor, RunBare(sink));
        if (!windowFirst) throughWindow();
        windowFirst = !windowFirst;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["floor_ms"] = floor * 1000;
    state.counters["window_ms"] = window * 1000;
    state.counters["overhead_pct"] = (window - floor) / floor * 100;
    state.counters["repaints"] = repaints;
}
BENCHMARK(BM_TenThousandItems)->Unit(benchmark::kMillisecond)->Iterations(10);

// One report without a window: what the worker pays per item.
void BM_OneReport(benchmark::State& state) {
    CFakeOperation op;
    int i = 0;
    for (auto _ : state) {
        ++i;
        op.OnProgress(i % 100, i);
    }
}
BENCHMARK(BM_OneReport);

}  // namespace

int main(int argc, char** argv) {
    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    // The closing message is answered at once.
    vemo::platform::window::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
    const int rc = RunBenchmarksInRoot(argc, argv);
    _Module.RemoveMessageLoop();
    return rc;
}
