// The download-task sender handing 3,000 GUIDs to a running service (its mutex, its window and
// a listener on its port that reads each connection to its end, as the service's port does):
// 100 texts of 30 (target: at most 1 s).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Common/Notify/DownloadTask.h"
#include "Platform/Text/Format.h"
#include "bench/BenchInRoot.h"
#include "tests/support/DownloadServiceStandIn.h"

namespace {

void BM_AddDownloadTaskOfThreeThousandGuids(benchmark::State& state) {
    CDownloadServiceStandIn service;
    if (!service.ok()) {
        state.SkipWithError("the stand-in service did not start");
        return;
    }
    std::set<std::wstring> guids;
    for (int i = 0; i < 3000; ++i) guids.insert(vemo::text::FormatW(L"{00000000-0000-4000-8000-%012d}", i));
    size_t expected = 0;
    for (auto _ : state) {
        DownloadLiterature::AddDownloadTask(L"{6F3C0A52-1111-4222-8333-944455556666}", L"bencher", guids);
        expected += 100;
    }
    if (service.WaitTexts(expected).size() != expected) state.SkipWithError("texts were lost");
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_AddDownloadTaskOfThreeThousandGuids)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A port offset of its own, so that no service of this machine takes part.
    setenv("VEMO_PORT_OFFSET", "5300", 0);
    return RunBenchmarksInRoot(argc, argv);
}
