// The task list's window over a data server of its own with 10,000 stored entries and their
// records: a filter change over the 10,000 rows, the window's relayout included (target: at
// most 200 ms), one row shown again with the records' titles and paths kept (at most 0.2 ms),
// and 1,000 progress messages of a running download handled on the window's thread (at most
// 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/FileDownload.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"

namespace {

// Measures what the task list's window does on its own thread. Prepare stores records and a
// download entry for each, and List creates one visible window, loads it and hands the same list
// to all three benchmarks. Two of them drain the message queue inside the timed loop, so that work
// the list posts to itself is counted as well. Because the list is shared, filter and task changes
// carry over from one benchmark to the next, and the progress benchmark therefore sets its own
// filter first.
const wchar_t kUser[] = L"bencher";
constexpr int kRows = 10000;
ISwitchboard* g_sb = nullptr;
std::wstring g_unit;

bool Prepare(recordvault_test::VaultWithSwitchboard& vault) {
    g_sb = &vault.sb();
    setenv("VEMO_FETCHHUB_PACE_MS", "0", 1);
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"单元";
    if (g_sb->AddVun(unit, kUser, 0, 0) != 0) return false;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"夹";
    folder->sVunGuid = folder->sParentGuid = unit->sVunGuid;
    if (g_sb->AddCategory(folder, unit->sVunGuid, kUser, 0) != 0) return false;
    g_unit = unit->sVunGuid;
    for (int batch = 0; batch < kRows / 1000; ++batch) {
        RecordList<SLiteratureInfo> records;
        for (int i = 0; i < 1000; ++i) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = L"文献标题 " + std::to_wstring(batch * 1000 + i);
            records.push_back(r);
        }
        // The records must be added before the entries are made: this call gives them the GUIDs
        // that the entries below refer to.
        if (g_sb->AddMultiLiterature(records, g_unit, kUser, folder->sCategoryGuid, 0) != 0) return false;
        RecordList<SDownloadInfo> entries;
        for (size_t i = 0; i < records.size(); ++i) {
            // A third succeeded, the others stopped or failed.
            const int status = i % 3 == 0 ? fetchhub::kSucceeded : i % 3 == 1 ? fetchhub::kStopped : fetchhub::kFailed;
            // The index restarts with each batch: 0, 3, 6 succeed, 1, 4, 7 are stopped, 2, 5, 8
            // failed. That is 334, 333 and 333 per batch, or 3,340, 3,330 and 3,330 rows in all.
            auto e = fetchhub::MakeEntry(g_unit, records[i]->sLiterGuid, status, fetchhub::EntryTimeNow());
            e->nExpand = status == fetchhub::kFailed ? 4 : 0;
            // Filled in after nExpand, since GetDownloadErrString is handed the entry itself to
            // make the text.
            e->sShowText = status == fetchhub::kSucceeded ? L"1.00KB" : fetchhub::GetDownloadErrString(e);
            entries.push_back(e);
        }
        if (g_sb->AddDownloadInfo(entries, g_unit, kUser) != 0) return false;
    }
    return true;
}

// Handles what is queued and also what the handlers post meanwhile, then returns. PeekMessageW
// does not wait, unlike the GetMessageW loop used for loading.
void PumpAll() {
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
}

// Built on the first call and kept to the end of the process; the service output is kept quiet
// only while it is being built.
fetchhub::DownloadWnd& List() {
    static std::unique_ptr<fetchhub::DownloadWnd> list = [] {
        StartupToStderr quiet;
        auto l = std::make_unique<fetchhub::DownloadWnd>(false, false);
        RECT r{0, 0, 588, 448};
        l->Create(nullptr, r, L"", WS_POPUP | WS_VISIBLE);
        l->InitTask();
        MSG m;
        while (!l->InitFinished() && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        // Clears what loading has left in the queue, so that the first benchmark does not pay for
        // it.
        PumpAll();
        return l;
    }();
    return *list;
}

void BM_ListTypeChangedOverTenThousandRows(benchmark::State& state) {
    auto& list = List();
    if (list.RowCount() != kRows) state.SkipWithError("not every entry was listed");
    int kind = 0;
    double callMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.ListTypeChanged(kind);
        // Times the call alone. The benchmark's own time also holds the pump below, so the
        // difference between the two is the cost of the work that was put off.
        callMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        PumpAll();  // the relayout it asks for
        // Goes round 0, 1, 2, so that from the second iteration on each call asks for another kind
        // than the one before.
        kind = (kind + 1) % 3;
    }
    state.counters["call_ms"] = callMs / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListTypeChangedOverTenThousandRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResetItemWithTheRecordsKept(benchmark::State& state) {
    auto& list = List();
    const std::vector<int> ids = list.TaskIds();
    // Compared again after the loop: if resetting a row read its record anew, the benchmark would
    // measure the data server rather than the row.
    const int readsBefore = list.RecordReads();
    size_t i = 0;
    // One entry serves every row, its literature GUID left empty, because ResetItem is told the
    // row by its id.
    auto entry = fetchhub::MakeEntry(g_unit, L"", fetchhub::kStopped);
    for (auto _ : state) {
        // Walks the rows in turn and starts over after the last, so that no single row is reset
        // again and again.
        const int id = ids[i++ % ids.size()];
        if (list.ResetItem(id, entry) != 1) state.SkipWithError("no row");
    }
    if (list.RecordReads() != readsBefore) state.SkipWithError("records were read again");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResetItemWithTheRecordsKept)->Unit(benchmark::kMicrosecond);

void BM_AThousandProgressMessages(benchmark::State& state) {
    auto& list = List();
    list.ListTypeChanged(fetchhub::kDownloadingTasks);
    PumpAll();
    // A row of the downloading kind, running.
    std::shared_ptr<fetchhub::DownloadTask> task;
    // Takes the first task whose percentage is below 100. TaskById may yield null, which the
    // condition tests before it reads the task.
    for (int id : list.TaskIds())
        if (auto t = list.TaskById(id); t && t->iPersent < 100) {
            // The copied shared_ptr keeps the task alive for the rest of the benchmark.
            task = t;
            break;
        }
    if (!task) {
        state.SkipWithError("no downloading row");
        return;
    }
    task->isRunning = 1;
    task->nStatus = fetchhub::kDownloading;
    // Above the largest second value posted below, 4.0 * 999 = 3996.
    task->dTotalKB = 4096;
    list.ResetItem(task->iUItemID, fetchhub::MakeEntry(g_unit, task->sLiterGuid, fetchhub::kDownloading));
    PumpAll();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Travels as a bare pointer in the message, so it needs the heap: the handler runs
            // only later, in PumpAll. Nothing here uses it after the post.
            auto* p = new fetchhub::DownloadProgress{100.0 + i, 4.0 * i};
            // Rises by one every ten messages, from 0 to 99, so the task does not reach 100 while
            // it is meant to be running.
            task->iPersent = i / 10;
            PostMessageW(list.m_hWnd, fetchhub::WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(task->iUItemID),
                         reinterpret_cast<LPARAM>(p));
        }
        PumpAll();
    }
    // The list outlives this benchmark, so the task must not stay marked as running.
    task->isRunning = 0;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AThousandProgressMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("fetchhub-window", argc, argv, Prepare); }
