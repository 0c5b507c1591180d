// The merge of one downloaded page of 400 literature records, half of them new and half newer
// copies of stored rows (target: 150 ms a page), and a page of 400 notes with the pause after
// each note set to 0. The server runs in a fresh temporary root; the merges run on a worker
// thread, as the download pool's do.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"
#include "Header/Records/SharedRecords.h"
#include "bench/StartupToStderr.h"

namespace {

// Both benchmarks merge for this one user, into the same database.
const std::wstring kUser = L"bench-merge";

// Also guards the merges inside the timed loops: a failed merge ends the process with status 1
// instead of giving a figure.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", what);
        std::exit(1);
    }
}

// Months advance every 2419200 s (28 days) and days stay within 1 to 28, so each date exists in
// its month. 1000 gives 2026-01-01 00:16:40, and a larger count gives a later time until the
// months wrap after 336 days.
std::wstring Time(int second) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"2026-%02d-%02d %02d:%02d:%02d", 1 + second / 2419200 % 12, 1 + second / 86400 % 28,
                  second / 3600 % 24, second / 60 % 60, second % 60);
    return buf;
}

// The id decides which row is meant: the same id with a larger `second` makes a newer copy. `n`
// only varies the DOI and title, so an update and a new record of one page may share it.
std::shared_ptr<SLiteratureInfo> Record(const std::wstring& id, int n, int second) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sLiterGuid = id;
    r->sDOI = L"10.1000/" + std::to_wstring(n);
    r->sTitle = L"文献标题 Title of paper " + std::to_wstring(n);
    r->sAuthors = L"作者甲; Author B;";
    r->sSource = L"Journal of Examples";
    r->sSummary = std::wstring(400, L'摘');
    r->sYear = L"2020";
    r->sServerModifyTime = Time(second);
    r->sLocalModifyTime = Time(second);
    return r;
}

void BM_MergeLiteraturePage400(benchmark::State& state) {
    DBClient* db = DBClient::Instance();
    // Static because the library may call this function several times while it settles the
    // iteration count; restarted numbers would repeat ids already stored. `stored` starts empty on
    // each call.
    static int page = 0, second = 1000;
    std::vector<std::shared_ptr<SLiteratureInfo>> stored;
    for (auto _ : state) {
        state.PauseTiming();
        // Half the page updates the records the last page added, half is new.
        std::vector<std::shared_ptr<SLiteratureInfo>> records;
        // One second later than the last page, so the updates carry a newer time than the rows
        // they replace.
        ++second;
        for (int i = 0; i < 200; ++i) {
            if (!stored.empty()) records.push_back(Record(stored[i]->sLiterGuid, i, second));
        }
        std::vector<std::shared_ptr<SLiteratureInfo>> fresh;
        // Fills up to 400 whatever came before: the first page of a call has 400 new records,
        // later ones 200 updates and 200 new. So `stored` holds at least 200 entries whenever it
        // is not empty.
        for (int i = 0; records.size() < 400; ++i) {
            fresh.push_back(Record(L"P" + std::to_wstring(page) + L"-" + std::to_wstring(i), i, second));
            records.push_back(fresh.back());
        }
        ++page;
        SWebChangeMap changes;
        state.ResumeTiming();
        Check(db->UpdateLiteraWebData(records, changes, kUser) == 0, "merge");
        state.PauseTiming();
        stored = fresh;
        // The timer has to run again when the loop comes round, since the library stops it itself
        // at the end.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeLiteraturePage400)->Unit(benchmark::kMillisecond);

void BM_MergeNotePage400(benchmark::State& state) {
    DBClient* db = DBClient::Instance();
    DBClient::SetNoteMergePause(0);
    // Kept across calls so that each page brings 400 ids not merged before.
    static int page = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::shared_ptr<SNoteInfo>> notes;
        for (int i = 0; i < 400; ++i) {
            auto n = std::make_shared<SNoteInfo>();
            n->sNoteGuid = L"N" + std::to_wstring(page) + L"-" + std::to_wstring(i);
            n->sVunGuid = L"V";
            n->sTitle = L"笔记 " + std::to_wstring(i);
            n->sHtmlContent = L"<p>" + std::wstring(500, L'记') + L"</p>";
            n->sServerModifyTime = Time(5000 + page);
            notes.push_back(n);
        }
        ++page;
        SWebChangeMap changes;
        std::vector<std::shared_ptr<SNoteInfo>> conflicts;
        state.ResumeTiming();
        Check(db->UpdateNoteWebData(notes, changes, kUser, conflicts) == 0, "note merge");
    }
}
BENCHMARK(BM_MergeNotePage400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/vemo-bench-merge-XXXXXX";
    Check(mkdtemp(root) != nullptr, "temporary root");
    // Has to precede the ini file and the server start, which are to land under the temporary
    // root.
    setenv("VEMO_ROOT", root, 1);
    StartupToStderr startup;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // DBInit.
    std::ofstream(NativeFilePath(GetMyIniPath()), std::ios::binary | std::ios::trunc) << storage_test::TestMyIni();
    SDbSettings& s = GetDbSettings();
    LoadDbSettingsFile(std::string(root) + "/none.ini", s);
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    Check(db->DBInit() == 0, "DBInit");
    std::thread worker([&] {
        // The pool comes first, then the schema, and only then the benchmarks, all on this thread.
        Check(db->InitConnectPool(4) == 0, "pool");
        Check(db->UpdateDBVersion() == 0, "schema");
        startup.End();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
    worker.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    // _exit runs no destructors or exit handlers and flushes nothing, so the stdio buffers are
    // written out first.
    std::fflush(nullptr);
    _exit(0);
}
