// The reference import end to end: a RIS file of its own records is read and its records are
// stored into a new folder of the running data server through the data middle layer, by the
// import worker unpaced (ImportRis, 10,000 records), and the same by citeforge-exchange import
// --pace-ms 0 as a whole process (ProcessImportRis, 10,000 records; 100,000 as well when
// VEMO_BENCH_FOLDER_RECORDS asks for 100,000 or more). Targets: at least 3,000 records/s each
// (items_per_second), the data server's processor time at most 250 us a record
// (server_cpu_us).
//
// ImportIntoOneFolder fills one folder with VEMO_BENCH_FOLDER_RECORDS records (20,000 unless
// set; 200,000 for the whole measure), half of them without a DOI (the data server then looks
// for an equal record by its bibliographic fields), in four imports of a quarter each: the
// rate and the data server's processor time a record of each are printed as the folder
// reaches each quarter (50,000, 100,000, 150,000 and 200,000), and those of the last quarter
// stay within 1.2x of the first (last_to_first_x, wall time; cpu_last_to_first_x, processor
// time), as the cost of a record does not grow with the folder; the folder then lists all of
// them (listed).
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own, on the database
// options it ships with (the option file it unpacks at its first start).
//
// At the end the run prints, for each import it measured, the data server's processor time a
// record against its target and the records a second against the 3,000 of the target
// (server_cpu_to_target_x and rate_to_target_x: at most 1 and at least 1 meet them).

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
#include "bench/BuildFolders.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
constexpr int kRecords = 10000;
constexpr double kServerCpuTargetUs = 250;
constexpr double kRateTarget = 3000;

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
    std::printf("\n%-34s %22s %24s\n", "import", "server cpu us/record", "records/s");
    for (const Figures& f : g_figures)
        std::printf("%-34s %10.0f (<= %4.0f) %s %12.0f (>= %4.0f) %s\n", f.name.c_str(), f.serverCpuUs,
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
    const std::string tool = (vemo::bench::ProductBin() / "citeforge-exchange").string();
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
    const int records = static_cast<int>(state.range(0));
    double serverMs = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring file = WriteBatch(batch, records);
        const std::string name = "process" + std::to_string(batch++);
        state.ResumeTiming();
        const double cpu0 = ProcessCpuMs(g_server);
        const auto t0 = std::chrono::steady_clock::now();
        if (!ProcessImport(file, name)) return state.SkipWithError("citeforge-exchange import failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        serverMs += ProcessCpuMs(g_server) - cpu0;
        std::filesystem::remove(std::filesystem::path(file));
    }
    state.SetItemsProcessed(state.iterations() * records);
    Report(state, "citeforge-exchange import/" + std::to_string(records), serverMs, seconds,
           static_cast<int>(state.iterations()) * records);
}


// The records ImportIntoOneFolder puts into its folder: VEMO_BENCH_FOLDER_RECORDS, 20,000
// unless set (200,000 for the whole measure), in four imports.
int FolderRecords() {
    const char* given = getenv("VEMO_BENCH_FOLDER_RECORDS");
    const int n = given ? atoi(given) : 0;
    return n >= 4 ? n : 20000;
}

void ImportIntoOneFolder(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    static int batch = 1000;
    constexpr int kParts = 4;
    const int part = FolderRecords() / kParts, total = part * kParts;
    double us[kParts] = {}, cpuUs[kParts] = {}, serverMs = 0;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = NewFolder(sb, batch);
        if (!folder) return state.SkipWithError("no folder");
        state.ResumeTiming();

        for (int p = 0; p < kParts; ++p) {
            state.PauseTiming();
            const std::wstring file = WriteBatch(batch + p, part, true);
            state.ResumeTiming();
            const double cpu0 = ProcessCpuMs(g_server);
            const auto t0 = std::chrono::steady_clock::now();
            if (Import(sb, file, folder->sCategoryGuid) != part) return state.SkipWithError("records were not stored");
            const double partUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            const double ms = ProcessCpuMs(g_server) - cpu0;
            serverMs += ms;
            us[p] = partUs / part;
            cpuUs[p] = ms * 1000.0 / part;
            std::printf("ImportIntoOneFolder: %d records in the folder, %.0f records/s, server %.0f us a record\n",
                        (p + 1) * part, 1e6 / us[p], cpuUs[p]);
            std::fflush(stdout);
            state.PauseTiming();
            std::filesystem::remove(std::filesystem::path(file));
            state.ResumeTiming();
        }
        batch += kParts;
        state.PauseTiming();
        // Their keys alone: 200,000 whole records pass the largest frame a reply may take.
        RecordList<SLiteratureInfo> records;
        if (sb.GetLiteratureOfCategory(records, g_unit, kUser, folder->sCategoryGuid, 0, 0x10000) != 0)
            return state.SkipWithError("the folder could not be listed");
        listed = records.size();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["listed"] = static_cast<double>(listed);
    const double last = us[kParts - 1], first = us[0], lastCpu = cpuUs[kParts - 1], firstCpu = cpuUs[0];
    state.counters["us_first_quarter"] = first;
    state.counters["us_last_quarter"] = last;
    state.counters["last_to_first_x"] = first > 0 ? last / first : 0;
    // The data server's processor time per record of the same two parts: what a lookup that
    // reads the folder or the table would make grow, whatever the disk's waits.
    state.counters["cpu_us_first_quarter"] = firstCpu;
    state.counters["cpu_us_last_quarter"] = lastCpu;
    state.counters["cpu_last_to_first_x"] = firstCpu > 0 ? lastCpu / firstCpu : 0;
    if (state.iterations() > 0)
        state.counters["server_cpu_us"] = serverMs * 1000.0 / static_cast<double>(state.iterations() * total);
    if (listed != static_cast<size_t>(total)) state.SkipWithError("the folder does not list every record");
    std::printf("ImportIntoOneFolder: %zu of %d listed; a record of the last %d took %.2fx the wall time of one of "
                "the first (<= 1.2), %.2fx its server processor time\n",
                listed, total, part, first > 0 ? last / first : 0, firstCpu > 0 ? lastCpu / firstCpu : 0);
}

}  // namespace

int main(int argc, char** argv) {
    // 100,000 records by a whole process too when the folder is to hold that many.
    auto* process = benchmark::RegisterBenchmark("ProcessImportRis", ProcessImportRis)->Arg(kRecords);
    if (FolderRecords() >= 100000) process->Arg(100000);
    process->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("ImportIntoOneFolder/" + std::to_string(FolderRecords() / 4 * 4)).c_str(),
                                 ImportIntoOneFolder)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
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
