// The reference import end to end: a RIS file of 10,000 records of their own is read and its
// records are stored one by one into a new folder of the running data server through the
// data middle layer, by the import worker with no pause between records (ImportRis), and the
// same by citeforge-exchange import --pace-ms 0 as a whole process (ProcessImportRis).
// Targets: at least 2,000 records/s each (items_per_second), the data server's processor time
// at most 400 us a record (server_cpu_us).
//
// ImportIntoOneFolder fills one folder with 50,000 records, half of them without a DOI (the
// data server then looks for an equal record by its bibliographic fields), in three imports
// of 1,000, 39,000 and 10,000 records: the cost of a record of the last 10,000 stays within
// 1.2x of the first 1,000 (last_to_first_x, wall time; cpu_us_at_1000 and cpu_us_at_50000: the
// data server's processor time per record of the two, cpu_last_to_first_x their ratio), as the
// cost of a record does not grow with the folder, and the folder then lists all 50,000
// (listed).
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own, on the database
// options it ships with (the option file it unpacks at its first start).
//
// At the end the run prints, for each import it measured, the data server's processor time a
// record against its target of 400 us and the records a second against the 2,000 of the
// target (server_cpu_to_target_x and rate_to_target_x: at most 1 and at least 1 meet them).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
constexpr double kServerCpuTargetUs = 400;
constexpr double kRateTarget = 2000;

// The figures of each import, printed together at the end of the run.
struct Figures {
    std::string name;
    double serverCpuUs;
    double recordsPerSecond;
};
std::vector<Figures> g_figures;

// The counters of an import's server time and rate against their targets, and its line of the
// summary.
void Report(benchmark::State& state, const std::string& name, double serverMs, double seconds, int records) {
    if (records <= 0 || seconds <= 0) return;
    const double cpuUs = serverMs * 1000.0 / records, rate = records / seconds;
    state.counters["server_cpu_us"] = cpuUs;
    state.counters["server_cpu_to_target_x"] = cpuUs / kServerCpuTargetUs;
    state.counters["rate_to_target_x"] = rate / kRateTarget;
    g_figures.push_back({name, cpuUs, rate});
}

void PrintFigures() {
    std::printf("\n%-28s %22s %24s\n", "import", "server cpu us/record", "records/s");
    for (const Figures& f : g_figures)
        std::printf("%-28s %10.0f (<= %4.0f) %s %12.0f (>= %4.0f) %s\n", f.name.c_str(), f.serverCpuUs,
                    kServerCpuTargetUs, f.serverCpuUs <= kServerCpuTargetUs ? "met " : "over",
                    f.recordsPerSecond, kRateTarget, f.recordsPerSecond >= kRateTarget ? "met" : "under");
    std::fflush(stdout);
}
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
    double serverMs = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring file = WriteBatch(batch);
        auto folder = NewFolder(sb, batch++);
        if (!folder) return state.SkipWithError("no folder");
        state.ResumeTiming();

        const double cpu0 = ProcessCpuMs(g_server);
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t stored = Import(sb, file, folder->sCategoryGuid);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        serverMs += ProcessCpuMs(g_server) - cpu0;
        if (stored != kRecords) return state.SkipWithError("records were not stored");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The data server's processor time per record.
    Report(state, "ImportRis (in process)", serverMs, seconds, static_cast<int>(state.iterations()) * kRecords);
}

BENCHMARK(ImportRis)->Name("ImportRis/10000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// citeforge-exchange import of the file into a new folder of the unit, unpaced, its standard
// output dropped; false when it did not end with 0.
bool ProcessImport(const std::wstring& file, const std::string& folderName) {
    const std::string tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "citeforge-exchange").string();
    const std::string path = std::filesystem::path(file).string(), user(kUser.begin(), kUser.end());
    const std::string unit = std::filesystem::path(g_unit).string();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(tool.c_str(), tool.c_str(), "import", path.c_str(), "--user", user.c_str(), "--unit", unit.c_str(),
              "--new-folder", folderName.c_str(), "--pace-ms", "0", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ProcessImportRis(benchmark::State& state) {
    static int batch = 500;
    double serverMs = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring file = WriteBatch(batch);
        const std::string name = "process" + std::to_string(batch++);
        state.ResumeTiming();
        const double cpu0 = ProcessCpuMs(g_server);
        const auto t0 = std::chrono::steady_clock::now();
        if (!ProcessImport(file, name)) return state.SkipWithError("citeforge-exchange import failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        serverMs += ProcessCpuMs(g_server) - cpu0;
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    Report(state, "citeforge-exchange import", serverMs, seconds, static_cast<int>(state.iterations()) * kRecords);
}

BENCHMARK(ProcessImportRis)->Name("ProcessImportRis/10000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void ImportIntoOneFolder(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    static int batch = 1000;
    constexpr int kParts[] = {1000, 39000, 10000};
    constexpr int kTotal = kParts[0] + kParts[1] + kParts[2];
    double firstUs = 0, lastUs = 0, firstCpuUs = 0, lastCpuUs = 0, serverMs = 0;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::wstring files[3];
        for (int p = 0; p < 3; ++p) files[p] = WriteBatch(batch + p, kParts[p], true);
        auto folder = NewFolder(sb, batch);
        batch += 3;
        if (!folder) return state.SkipWithError("no folder");
        state.ResumeTiming();

        for (int p = 0; p < 3; ++p) {
            const double cpu0 = ProcessCpuMs(g_server);
            const auto t0 = std::chrono::steady_clock::now();
            if (Import(sb, files[p], folder->sCategoryGuid) != kParts[p]) return state.SkipWithError("records were not stored");
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            const double ms = ProcessCpuMs(g_server) - cpu0;
            serverMs += ms;
            if (p == 0) firstUs = us / kParts[p], firstCpuUs = ms * 1000.0 / kParts[p];
            if (p == 2) lastUs = us / kParts[p], lastCpuUs = ms * 1000.0 / kParts[p];
        }
        state.PauseTiming();
        RecordList<SLiteratureInfo> records;
        if (sb.GetLiteratureOfCategory(records, g_unit, kUser, folder->sCategoryGuid, -1, -1) != 0)
            return state.SkipWithError("the folder cannot be listed");
        listed = records.size();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["us_at_1000"] = firstUs;
    state.counters["us_at_50000"] = lastUs;
    state.counters["last_to_first_x"] = firstUs > 0 ? lastUs / firstUs : 0;
    // The data server's processor time per record of the same two parts: what a lookup that
    // reads the folder or the table would make grow, whatever the disk's waits.
    state.counters["cpu_us_at_1000"] = firstCpuUs;
    state.counters["cpu_us_at_50000"] = lastCpuUs;
    state.counters["cpu_last_to_first_x"] = firstCpuUs > 0 ? lastCpuUs / firstCpuUs : 0;
    if (state.iterations() > 0)
        state.counters["server_cpu_us"] = serverMs * 1000.0 / static_cast<double>(state.iterations() * kTotal);
    if (listed != static_cast<size_t>(kTotal)) state.SkipWithError("the folder does not list every record");
    std::printf("ImportIntoOneFolder: %zu of %d listed; a record of the last 10,000 took %.2fx the wall time of one of "
                "the first 1,000 (<= 1.2), %.2fx its server processor time\n",
                listed, kTotal, firstUs > 0 ? lastUs / firstUs : 0, firstCpuUs > 0 ? lastCpuUs / firstCpuUs : 0);
}

BENCHMARK(ImportIntoOneFolder)
    ->Name("ImportIntoOneFolder/50000")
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
    }, PrintFigures, VaultDbOptions::kShipped);
}
