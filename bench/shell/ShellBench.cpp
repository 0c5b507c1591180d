// The shell services: a clipboard round trip of 1 MB of text in process (target: under
// 5 ms), and, when a display and xvfb-run are there, between two processes of host-shellprobe
// on one display (reported).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Controls/Clipboard.h"
#include "bench/BuildFolders.h"

namespace {

void BM_ClipboardRoundTrip1MB(benchmark::State& state) {
    const std::wstring text(1 << 20, L'文');
    for (auto _ : state) {
        vemo::platform::controls::SetClipboardText(text);
        benchmark::DoNotOptimize(vemo::platform::controls::ClipboardText().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * sizeof(wchar_t)));
}
BENCHMARK(BM_ClipboardRoundTrip1MB)->Unit(benchmark::kMillisecond);

// One set and one get by two processes under one Xvfb, end to end (the server's and both
// programs' start-up included): the time of the whole run, one iteration.
void BM_DisplayedClipboardBetweenProcesses(benchmark::State& state) {
    const std::string probe = (vemo::bench::TestHostBin() / "host-shellprobe").string();
    if (std::system("command -v xvfb-run >/dev/null") != 0) {
        state.SkipWithError("no xvfb-run");
        return;
    }
    const std::string script =
        "P='" + probe + "'; \"$P\" clip-set-text bench > /tmp/vemo-shellbench.set & A=$!; "
        "for i in $(seq 1 300); do grep -q owner /tmp/vemo-shellbench.set && break; sleep 0.01; done; "
        "\"$P\" clip-get-text > /dev/null; kill $A; wait $A 2>/dev/null; exit 0";
    if (FILE* f = std::fopen("/tmp/vemo-shellbench.sh", "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        const std::string command = "xvfb-run -a sh /tmp/vemo-shellbench.sh > /dev/null 2>&1";
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("the displayed run failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_DisplayedClipboardBetweenProcesses)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
