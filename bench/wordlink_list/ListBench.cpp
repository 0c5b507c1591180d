// The add-in's whole reference-list build in the word processor: UpdateRef over a .docx of 200
// and of 1,000 citation fields (each citing its own records of a library of 1,000 held by the
// data server: the records fetched and matched, every field rewritten, the list made anew), as
// a whole run of wordhost against the run that only loads the document and ends (the floor,
// measured in the same benchmark). Targets beyond loading: 200 citations <= 300 ms, 1,000
// citations <= 1.5 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchOverVault.h"
#include "bench/WordLinkDocument.h"
#include "bench/BuildFolders.h"

namespace {

namespace fs = std::filesystem;
namespace rv = recordvault_test;

const std::wstring kUser = L"基准用户";
constexpr int kLibrary = 1000;

struct State {
    fs::path root, bin;
    std::map<int, fs::path> docs;  // by citation count
};
State g;

bool Prepare(rv::VaultWithSwitchboard& vault) {
    g.root = getenv("VEMO_ROOT");
    g.bin = vemo::bench::ProductBin();
    std::wstring unit;
    std::vector<std::wstring> guids;
    if (!wordlink_bench::PlaceAddIn(g.root, g.bin) || !wordlink_bench::SeedLibrary(*vault.get(), kUser, kLibrary, &unit, &guids))
        return false;
    for (int citations : {200, 1000}) {
        const fs::path doc = g.root / ("list-" + std::to_string(citations) + ".docx");
        if (!wordlink_bench::MakeDocument(doc, unit, guids, citations, citations, nullptr)) {
            std::fprintf(stderr, "the document of %d citations cannot be made\n", citations);
            return false;
        }
        g.docs[citations] = doc;
    }
    return true;
}

void BM_ReferenceListBuild(benchmark::State& state) {
    const int citations = static_cast<int>(state.range(0));
    const fs::path& doc = g.docs[citations];
    double open = 1e9, update = 1e9;
    for (int i = 0; i < 2; ++i) open = std::min(open, wordlink_bench::HostSeconds(g.bin, g.root, doc, ""));
    for (auto _ : state) {
        const double seconds = wordlink_bench::HostSeconds(g.bin, g.root, doc, "--press UpdateRef");
        update = std::min(update, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["open_only_ms"] = open * 1000;
    state.counters["beyond_loading_ms"] = (update - open) * 1000;
    state.counters["target_beyond_ms"] = citations <= 200 ? 300 : 1500;
}
BENCHMARK(BM_ReferenceListBuild)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("wordlink_list", argc, argv, Prepare); }
