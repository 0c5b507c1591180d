// The reference import end to end: a RIS file of 10,000 records of their own is read and its
// records are stored one by one into a new folder of the running data server through the
// data middle layer, by the import worker with no pause between records.
// Target: at least 2,000 records/s (items_per_second).
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ProcessCpu.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Transfer/ProgressTask.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
constexpr int kRecords = 10000;
std::string g_root;
std::wstring g_unit;
pid_t g_server = 0;

class CIgnoreResults : public citeforge::IProgressSink {
public:
    void PostProgressResult(uintptr_t, intptr_t) override {}
};

// A file of records no earlier batch holds.
std::wstring WriteBatch(int batch) {
    const std::string path = g_root + "/batch" + std::to_string(batch) + ".ris";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
        const std::string n = std::to_string(batch) + "-" + std::to_string(i);
        out << "TY  - JOUR\r\nTI  - Imported record " << n << "\r\nAU  - Author, A" << i % 97 << "\r\nAU  - Writer, B"
            << i % 13 << "\r\nPY  - " << 1950 + i % 70 << "\r\nJO  - Journal " << i % 50 << "\r\nVL  - " << i % 30
            << "\r\nSP  - " << i % 200 << "\r\nEP  - " << i % 200 + 9 << "\r\nDO  - 10.7000/" << n
            << "\r\nKW  - import\r\nKW  - benchmark\r\nER  - \r\n";
    }
    return std::filesystem::path(path).wstring();
}

void ImportRis(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    static int batch = 0;
    double serverMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring file = WriteBatch(batch);
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"批次" + std::to_wstring(batch++);
        folder->sParentGuid = g_unit;
        folder->sVunGuid = g_unit;
        if (sb.AddCategory(folder, g_unit, kUser, 1) != 0) return state.SkipWithError("no folder");
        state.ResumeTiming();

        SReferenceReadResult read;
        ReadReferenceFile(file, DetectFileCodePage(file), DetectReferenceFormat(file), read);
        citeforge::CProgressTask task(sb, kUser);
        task.SetTask(g_unit, folder->sCategoryGuid, citeforge::eProgressImport, L"", L"", L"导入题录", read.vecLiterature);
        task.SetPace(std::chrono::milliseconds(0));
        CIgnoreResults sink;
        const double cpu0 = ProcessCpuMs(g_server);
        task.WordProc(sink);
        serverMs += ProcessCpuMs(g_server) - cpu0;
        if (task.Succeeded() != kRecords) return state.SkipWithError("records were not stored");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The data server's processor time per record.
    if (state.iterations() > 0)
        state.counters["server_cpu_us"] = serverMs * 1000.0 / static_cast<double>(state.iterations() * kRecords);
}

BENCHMARK(ImportRis)->Name("ImportRis/10000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("exchange-import", argc, argv, [](VaultWithSwitchboard& vault) {
        auto unit = std::make_shared<SVunInfo>();
        unit->sVunName = L"导入";
        if (vault.sb().AddVun(unit, kUser, 0, 1) != 0) {
            std::fprintf(stderr, "no learning unit\n");
            return false;
        }
        g_root = getenv("VEMO_ROOT");
        g_unit = unit->sVunGuid;
        g_server = vault.server().Pid();
        return true;
    });
}
