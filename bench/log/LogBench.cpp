// CxLog: what a caller pays per entry, and how fast the writer empties the queue.
// Targets: a call costs at most 1 us; the writer writes at least 300,000 lines per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Log/CxLog.h"

static void BM_WriteFormat(benchmark::State& state) {
    auto& log = CxLog::Instance();
    int i = 0;
    for (auto _ : state) {
        CXLOG_MSG(L"request %d of %s done in %d ms", ++i, L"GetLiteratureList", 12);
        if ((i & 0xFFFF) == 0) {
            state.PauseTiming();
            log.Flush();
            state.ResumeTiming();
        }
    }
    log.Flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteFormat)->ThreadRange(1, 8)->UseRealTime();

static void BM_WriterThroughput(benchmark::State& state) {
    auto& log = CxLog::Instance();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) CXLOG_MSG(L"entry %d with a text of ordinary length for a log line", i);
        state.ResumeTiming();
        log.Flush();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WriterThroughput)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Logs go to a temporary root, removed at the end.
    char templ[] = "/tmp/vemo-bench-log-XXXXXX";
    std::string root = mkdtemp(templ);
    setenv("VEMO_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/Documents/Ostar/Vemo Lumio");
    std::ofstream(root + "/Documents/Ostar/Vemo Lumio/log.cfg") << "path|" << root << "/logs/\r\n";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CxLog::Instance().Flush();
    std::filesystem::remove_all(root);
    return 0;
}
