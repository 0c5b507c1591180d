// Importing 1,000 small files into a unit through host-vemolumio-import (one process run per
// iteration, into a folder of its own), and scanning 100,000 directory entries into a tree.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Code/VemoLumio/Workspace/LiteratureImport.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/RecordVaultProcess.h"

namespace fs = std::filesystem;

namespace {

std::string g_root, g_unit;
const std::wstring kUser = L"bench";

void MakeFiles(const fs::path& dir, int dirs, int perDir, const std::string& prefix) {
    for (int d = 0; d < dirs; ++d) {
        const fs::path sub = dirs == 1 ? dir : dir / ("d" + std::to_string(d));
        fs::create_directories(sub);
        for (int f = 0; f < perDir; ++f)
            std::ofstream(sub / (prefix + std::to_string(d) + "_" + std::to_string(f) + ".pdf")) << "%PDF-" << d << f;
    }
}

void BM_ImportThousandFiles(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = fs::path(g_root) / ("files" + std::to_string(run++));
        MakeFiles(dir, 1, 1000, "f" + std::to_string(run) + "_");
        state.ResumeTiming();
        recordvault_test::ChildProcess import;
        if (!import.Start(recordvault_test::Program("host-vemolumio-import"),
                          {"--user", vemo::text::WideToUtf8(kUser), "--unit", g_unit, dir.string()},
                          g_root + "/import-output.txt") ||
            import.Wait(std::chrono::milliseconds(120000)) != 0) {
            state.SkipWithError("the import failed (see import-output.txt)");
            return;
        }
    }
    state.counters["files"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ScanHundredThousandEntries(benchmark::State& state) {
    const fs::path dir = fs::path(g_root) / "scan";
    if (!fs::exists(dir)) MakeFiles(dir, 100, 999, "s");  // 100 folders and 99,900 files
    const std::wstring wide = vemo::platform::WidePath(dir.string());
    for (auto _ : state) {
        int count = 0;
        auto root = literature_import::CLiteratureImport::Scan(wide, count);
        benchmark::DoNotOptimize(root);
        if (count != 99900) state.SkipWithError("the scan missed files");
    }
}
BENCHMARK(BM_ScanHundredThousandEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("host-vemolumio-import", argc, argv, [](recordvault_test::VaultWithSwitchboard& vault) {
        g_root = getenv("VEMO_ROOT");
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"基准单元";
        if (vault.sb().AddVun(v, kUser, 0, 1) != 0) {
            std::fprintf(stderr, "the unit could not be made\n");
            return false;
        }
        g_unit = vemo::text::WideToUtf8(v->sVunGuid);
        return true;
    });
}
