// The main program's small logic at start and in the workspace: the command-line options of
// 1,000 arguments and 10,000 history visits (targets: under 1 ms each), and a settings write
// and read round trip (target: under 100 µs). Runs under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/CmdLineOptions.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "bench/BenchInRoot.h"

namespace {

void BM_CmdLineOptions1000(benchmark::State& state) {
    std::wstring line = L"VemoLumio";
    for (int i = 0; i < 1000; ++i) line += i % 4 == 0 ? L" -o" + std::to_wstring(i) : L" \"C:\\文献 " + std::to_wstring(i) + L".pdf\"";
    for (auto _ : state) {
        CmdLineOptions options;
        options.ParseCommandLine(line.c_str());
        benchmark::DoNotOptimize(options.Count(L"-o0"));
    }
}
BENCHMARK(BM_CmdLineOptions1000)->Unit(benchmark::kMicrosecond);

void BM_History10000Visits(benchmark::State& state) {
    for (auto _ : state) {
        CUndoSupport<SUndoItem> history;
        history.m_onBack = [](SUndoItem*) { return 1; };
        for (int i = 0; i < 10000; ++i) {
            history.Record(SUndoItem{nullptr, i});
            if (i % 7 == 0) history.GoBack();
        }
        benchmark::DoNotOptimize(history.BackCount());
    }
}
BENCHMARK(BM_History10000Visits)->Unit(benchmark::kMicrosecond);

void BM_SettingsRoundTrip(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        std::wstring value = std::to_wstring(i++ % 3);
        RegWriteAppString(L"MainSetting", L"ExitProgramSet", value.c_str());
        benchmark::DoNotOptimize(RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0"));
    }
}
BENCHMARK(BM_SettingsRoundTrip)->Unit(benchmark::kMicrosecond);

// The read alone: the rest of the round trip is the write (the hive file not in use written in
// place, then the change counter).
void BM_SettingsRead(benchmark::State& state) {
    RegWriteAppString(L"MainSetting", L"UIFrameSet", L"1");
    for (auto _ : state) benchmark::DoNotOptimize(RegReadAppString(L"MainSetting", L"UIFrameSet", L"1"));
}
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
