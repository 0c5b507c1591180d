// The reference import end to end: a RIS file of 10,000 records of their own is read and its
// records are stored one by one into a new folder of the running data server through the
// data middle layer, by the import worker with no pause between records.
// Target: at least 2,000 records/s (items_per_second).
//
// ImportIntoOneFolder fills one folder with 10,000 records, half of them without a DOI (the
// data server then looks for an equal record by its bibliographic fields), in three imports
// of 1,000, 8,000 and 1,000 records: the rate of the first thousand (rate_at_1000) and of the
// thousand that brings the folder to 10,000 (rate_at_10000), in records/s, stay within 1.3x
// of each other, as the cost of a record does not grow with the folder (cpu_us_at_1000 and
// cpu_us_at_10000: the data server's processor time per record of the two); items_per_second
// over all 10,000 at least 2,000.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own, on the database
// options it ships with (the option file it unpacks at its first start).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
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

// A file of `count` records no earlier batch holds; with `everyOtherWithoutDoi` the records of
// odd number carry no DOI.
std::wstring WriteBatch(int batch, int count = kRecords, bool everyOtherWithoutDoi = false) {
    const std::string path = g_root + "/batch" + std::to_string(batch) + ".ris";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(batch) + "-" + std::to_string(i);
        out << "TY  - JOUR\r\nTI  - Imported record " << n << "\r\nAU  - Author, A" << i % 97 << "\r\nAU  - Writer, B"
            << i % 13 << "\r\nPY  - " << 1950 + i % 70 << "\r\nJO  - Journal " << i % 50 << "\r\nVL  - " << i % 30
            << "\r\nSP  - " << i % 200 << "\r\nEP  - " << i % 200 + 9;
        if (!everyOtherWithoutDoi || i % 2 == 0) out << "\r\nDO  - 10.7000/" << n;
        out << "\r\nKW  - import\r\nKW  - benchmark\r\nER  - \r\n";
    }
    return std::filesystem::path(path).wstring();
}

std::shared_ptr<SLiteratureFolder> NewFolder(ISwitchboard& sb, int batch) {
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"批次" + std::to_wstring(batch);
    folder->sParentGuid = g_unit;
    folder->sVunGuid = g_unit;
    if (sb.AddCategory(folder, g_unit, kUser, 1) != 0) return nullptr;
    return folder;
}

// Reads the file and imports its records into the folder; the number stored.
int32_t Import(ISwitchboard& sb, const std::wstring& file, const std::wstring& folderGuid) {
    SReferenceReadResult read;
    ReadReferenceFile(file, DetectFileCodePage(file), DetectReferenceFormat(file), read);
    citeforge::CProgressTask task(sb, kUser);
    task.SetTask(g_unit, folderGuid, citeforge::eProgressImport, L"", L"", L"导入题录", read.vecLiterature);
    task.SetPace(std::chrono::milliseconds(0));
    CIgnoreResults sink;
    task.WordProc(sink);
    return task.Succeeded();
}

void ImportRis(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    static int batch = 0;
    double serverMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring file = WriteBatch(batch);
        auto folder = NewFolder(sb, batch++);
        if (!folder) return state.SkipWithError("no folder");
        state.ResumeTiming();

        const double cpu0 = ProcessCpuMs(g_server);
        const int32_t stored = Import(sb, file, folder->sCategoryGuid);
        serverMs += ProcessCpuMs(g_server) - cpu0;
        if (stored != kRecords) return state.SkipWithError("records were not stored");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The data server's processor time per record.
    if (state.iterations() > 0)
        state.counters["server_cpu_us"] = serverMs * 1000.0 / static_cast<double>(state.iterations() * kRecords);
}

BENCHMARK(ImportRis)->Name("ImportRis/10000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ImportIntoOneFolder(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    static int batch = 1000;
    double firstRate = 0, lastRate = 0, firstCpuUs = 0, lastCpuUs = 0, serverMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int parts[] = {1000, kRecords - 2000, 1000};
        std::wstring files[3];
        for (int p = 0; p < 3; ++p) files[p] = WriteBatch(batch + p, parts[p], true);
        auto folder = NewFolder(sb, batch);
        batch += 3;
        if (!folder) return state.SkipWithError("no folder");
        state.ResumeTiming();

        for (int p = 0; p < 3; ++p) {
            const double cpu0 = ProcessCpuMs(g_server);
            const auto t0 = std::chrono::steady_clock::now();
            if (Import(sb, files[p], folder->sCategoryGuid) != parts[p]) return state.SkipWithError("records were not stored");
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double ms = ProcessCpuMs(g_server) - cpu0;
            serverMs += ms;
            if (p == 0) firstRate = parts[p] / s, firstCpuUs = ms * 1000.0 / parts[p];
            if (p == 2) lastRate = parts[p] / s, lastCpuUs = ms * 1000.0 / parts[p];
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["rate_at_1000"] = firstRate;
    state.counters["rate_at_10000"] = lastRate;
    // The data server's processor time per record of the same two thousands: what a lookup
    // that reads the folder or the table would make grow, whatever the disk's waits.
    state.counters["cpu_us_at_1000"] = firstCpuUs;
    state.counters["cpu_us_at_10000"] = lastCpuUs;
    if (state.iterations() > 0)
        state.counters["server_cpu_us"] = serverMs * 1000.0 / static_cast<double>(state.iterations() * kRecords);
}

BENCHMARK(ImportIntoOneFolder)
    ->Name("ImportIntoOneFolder/10000")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    }, {}, VaultDbOptions::kShipped);
}
