// The download task list over a data server of its own, with 10,000 stored entries: loading
// them with the pause at 0 (target: at most 20 s), a lookup by unit and literature among the
// 10,000 tasks (at most 2 µs), the tasks grouped by unit (GetTaskMap, at most 20 ms), and a
// request of 1,000 new GUIDs (the list's own share at most 100 ms: the time inside the
// data-server calls, which the list counts, is taken off and reported as "server_ms").
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/SimpleFrame.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"

namespace {

// Fills a data server with stored download entries and with units of fresh records, then measures
// the task list on top of it. Prepare runs before the benchmarks and leaves the unit and record
// GUIDs in globals that they read. The loading benchmark builds and drops a list of its own, while
// the later ones share a list that LoadedList makes on first use. The request benchmark adds tasks
// to that shared list, so it is registered last and takes a new unit for each run.
const wchar_t kUser[] = L"bencher";
constexpr int kStored = 10000;
constexpr int kRequested = 1000;
// Sets both how many units Prepare fills and how many iterations the request benchmark makes; the
// two must agree, since the iteration number indexes the prepared vectors unchecked.
constexpr int kRequestRuns = 3;
// Borrowed from the vault that Prepare is given, and usable only as long as that vault lives.
ISwitchboard* g_sb = nullptr;
std::wstring g_unit;
std::vector<std::wstring> g_requestUnits;
// Runs parallel to g_requestUnits: the GUIDs at index k belong to the unit at index k.
std::vector<std::vector<std::wstring>> g_requestGuids;

// Stored(42) gives {B0000042-0000-4000-8000-000000000000}. Prepare and the lookup benchmark both
// build their keys here, so each key looked up with an index below kStored has an entry.
std::wstring Stored(int i) { return vemo::text::FormatW(L"{B%07d-0000-4000-8000-000000000000}", i); }

// Adds a unit with one folder directly beneath it. Any non-zero answer from the server ends in an
// empty string, and the folder argument is set only when both calls succeed.
std::wstring AddUnit(const std::wstring& name, std::wstring& folder) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = name;
    if (g_sb->AddVun(unit, kUser, 0, 0) != 0) return {};
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = L"夹";
    f->sVunGuid = f->sParentGuid = unit->sVunGuid;
    if (g_sb->AddCategory(f, unit->sVunGuid, kUser, 0) != 0) return {};
    // Both GUIDs are read after the calls, because nothing here sets them: the server's calls fill
    // them into the records.
    folder = f->sCategoryGuid;
    return unit->sVunGuid;
}

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    g_sb = &vault.sb();
    setenv("VEMO_FETCHHUB_PACE_MS", "0", 1);
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    std::wstring folder;
    g_unit = AddUnit(L"存储", folder);
    if (g_unit.empty()) return false;
    // Ten batches of 1,000; batch 3 covers entries 3000 to 3999. A kStored that is no multiple of
    // 1,000 would lose its remainder.
    for (int batch = 0; batch < kStored / 1000; ++batch) {
        RecordList<SDownloadInfo> entries;
        for (int i = batch * 1000; i < (batch + 1) * 1000; ++i) {
            auto e = fetchhub::MakeEntry(g_unit, Stored(i), fetchhub::kStopped, fetchhub::EntryTimeNow());
            entries.push_back(e);
        }
        if (g_sb->AddDownloadInfo(entries, g_unit, kUser) != 0) return false;
    }
    for (int run = 0; run < kRequestRuns; ++run) {
        // Overwrites the folder GUID of the unit before, so the records below go into the folder
        // of this run's unit.
        const std::wstring unit = AddUnit(L"请求" + std::to_wstring(run), folder);
        RecordList<SLiteratureInfo> records;
        for (int i = 0; i < kRequested; ++i) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = L"记录" + std::to_wstring(i);
            records.push_back(r);
        }
        if (unit.empty() || g_sb->AddMultiLiterature(records, unit, kUser, folder, 0) != 0) return false;
        g_requestUnits.push_back(unit);
        g_requestGuids.emplace_back();
        // Possible only after AddMultiLiterature, which gives the records their GUIDs.
        for (const auto& r : records) g_requestGuids.back().push_back(r->sLiterGuid);
    }
    return true;
}

// Loading advances through messages of this thread, so without this loop it would not finish.
// GetMessageW sleeps while the queue is empty, and the state is asked again after each message.
void Pump(fetchhub::DownloadWnd& list) {
    MSG m;
    while (!list.InitFinished() && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
}

std::unique_ptr<fetchhub::DownloadWnd> NewLoadedList() {
    auto list = std::make_unique<fetchhub::DownloadWnd>(false);
    RECT r{0, 0, 300, 200};
    list->Create(nullptr, r, L"", WS_POPUP);
    list->InitTask();
    Pump(*list);
    return list;
}

// The list is built once, on the first call, and kept until the process ends. Callers fetch it
// before their timed loop, so the load is not in their figures.
fetchhub::DownloadWnd& LoadedList() {
    static std::unique_ptr<fetchhub::DownloadWnd> list = [] {
        StartupToStderr quiet;  // what the middle layer prints at its start is no result
        return NewLoadedList();
    }();
    return *list;
}

void BM_LoadTenThousandStoredEntries(benchmark::State& state) {
    StartupToStderr quiet;
    for (auto _ : state) {
        auto list = NewLoadedList();
        if (list->TaskIds().size() != static_cast<size_t>(kStored)) state.SkipWithError("not every entry was listed");
        state.PauseTiming();
        // The list is torn down while the clock stands, so only creating and loading it are
        // measured.
        list.reset();
        state.ResumeTiming();
    }
    quiet.End();
    state.SetItemsProcessed(state.iterations() * kStored);
}
BENCHMARK(BM_LoadTenThousandStoredEntries)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_GetTaskPtrAmongTenThousand(benchmark::State& state) {
    auto& list = LoadedList();
    // A fixed seed, so that each run looks up the same 1,024 keys in the same order.
    std::mt19937 random(7);
    std::vector<std::wstring> keys;
    for (int i = 0; i < 1024; ++i) keys.push_back(Stored(static_cast<int>(random() % kStored)));
    size_t i = 0, found = 0;
    // The mask wraps the index because 1,024 is a power of two: lookup 1,024 takes key 0 again.
    // Afterwards i is the number of lookups, which the number found must equal.
    for (auto _ : state) found += list.GetTaskPtr(g_unit, keys[i++ & 1023]) != nullptr;
    if (found != i) state.SkipWithError("a listed task was not found");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTaskPtrAmongTenThousand)->Unit(benchmark::kMicrosecond);

void BM_GetTaskMapOfTenThousand(benchmark::State& state) {
    auto& list = LoadedList();
    for (auto _ : state) {
        fetchhub::DownloadWnd::TaskMap map;
        list.GetTaskMap(map, fetchhub::kAllTasks);
        // A missing unit is inserted by operator[] as an empty group, so it shows up here as size
        // 0.
        if (map[g_unit].size() != static_cast<size_t>(kStored)) state.SkipWithError("tasks missing");
    }
}
BENCHMARK(BM_GetTaskMapOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_RequestOfAThousandNewGuids(benchmark::State& state) {
    auto& list = LoadedList();
    int run = 0;
    double totalMs = 0, serverMs = 0;
    for (auto _ : state) {
        const std::wstring& unit = g_requestUnits[run];
        const std::set<std::wstring> guids(g_requestGuids[run].begin(), g_requestGuids[run].end());
        // The list's counter keeps growing, so the share of one request is the difference around
        // the call.
        const int64_t serverBefore = list.RequestNanoseconds();
        const auto start = std::chrono::steady_clock::now();
        list.AddDownloadTask(guids, unit, kUser);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double server = static_cast<double>(list.RequestNanoseconds() - serverBefore) / 1e6;
        // Looks up the last GUID in the set's order, as a sample that the request reached the
        // list.
        if (!list.GetTaskPtr(unit, *guids.rbegin())) state.SkipWithError("the request listed nothing");
        totalMs += took;
        serverMs += server;
        // With 180 ms in all and 110 ms in the server, 70 ms are left and 0.07 is reported, since
        // the library expects seconds. The lower bound keeps a small clock difference from giving
        // a negative time.
        state.SetIterationTime(std::max(0.0, took - server) / 1000.0);
        ++run;
    }
    state.counters["total_ms"] = totalMs / run;
    state.counters["server_ms"] = serverMs / run;
}
BENCHMARK(BM_RequestOfAThousandNewGuids)->Unit(benchmark::kMillisecond)->Iterations(kRequestRuns)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("fetchhub-tasks", argc, argv, Prepare); }
