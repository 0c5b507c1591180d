// The main program's typed settings readers (RegReadAppString and the "%d" rule) over the
// registry of a fresh VEMO_ROOT. Target: a typed read at most 5 µs while the hive is unchanged
// (the registry keeps a parsed copy), and the read after a write, which drops that copy as a
// write of another process of the root does (the hive's change counter), measured apart.
#include <benchmark/benchmark.h>

#include <string>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "bench/BenchInRoot.h"

namespace {

void BM_TypedReadUnchanged(benchmark::State& state) {
    RegWriteAppString(L"MainSetting", L"UIFrameSet", L"0");
    const STypedSetting* setting = FindTypedSetting(L"UIFrameSet");
    for (auto _ : state) benchmark::DoNotOptimize(ReadTypedSetting(*setting, 1));
}
BENCHMARK(BM_TypedReadUnchanged);

void BM_TypedReadMissingValue(benchmark::State& state) {
    const STypedSetting* setting = FindTypedSetting(L"HighlightNoteSet");
    for (auto _ : state) benchmark::DoNotOptimize(ReadTypedSetting(*setting, 3));
}
BENCHMARK(BM_TypedReadMissingValue);

// The first read after the hive changed: the copy is parsed again.
void BM_TypedReadAfterAWrite(benchmark::State& state) {
    const STypedSetting* setting = FindTypedSetting(L"ExitProgramSet");
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RegWriteAppString(L"MainSetting", L"ExitProgramSet", std::to_wstring(++i % 3));
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReadTypedSetting(*setting, 0));
    }
}
BENCHMARK(BM_TypedReadAfterAWrite);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInRoot(argc, argv, [](const std::string&) {
        // The registry as a used program leaves it: the main sections with their values.
        for (const STypedSetting& s : TypedSettings()) RegWriteAppString(s.section, s.name, L"1");
        for (int i = 0; i < 40; ++i)
            RegWriteAppString(L"MainSetting", L"Other" + std::to_wstring(i), L"value" + std::to_wstring(i));
        RegWriteAppString(L"MainSetting", static_cast<const wchar_t*>(L"HighlightNoteSet"), nullptr);
        return true;
    });
}
