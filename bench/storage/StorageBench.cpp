// DBClient on the embedded server: listing a folder of 5,000 literature records, the ordered
// unit list of 500 units, and 1,000 inserts in one transaction. The server runs in a fresh
// temporary root; the benchmarks run on a worker thread, as the data server's requests do.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/tests/support/StorageTestConfig.h"
#include "Header/Records/SharedRecords.h"

namespace {

const std::wstring kUser = L"bench-user";
const std::wstring kUnitsUser = L"bench-units";
std::wstring g_vun, g_folder;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", what);
        std::exit(1);
    }
}

void Populate() {
    DBClient* db = DBClient::Instance();
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunName = L"Bench";
    Check(db->AddVun(vun, kUser, g_vun) == 0, "AddVun");
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"Folder";
    folder->sParentGuid = g_vun;
    Check(db->AddCategory(folder, g_vun, kUser) == 0, "AddCategory");
    g_folder = folder->sCategoryGuid;
    storage_detail::OperationScope op;
    Check(static_cast<bool>(op), "connection");
    MysqlTransaction t(op.conn());
    for (int i = 0; i < 5000; ++i) {
        std::wstring id = CreateGuidString();
        std::wstring n = std::to_wstring(i);
        t.ExecuteSql(L"insert into litera_info (literature_id, user_id, vun_id, doi, title, author, source, summary, "
                     L"pub_year, file_path, data_type) values ('" + id + L"', '" + kUser + L"', '" + g_vun +
                     L"', '10.1000/" + n + L"', '文献标题 Title of paper " + n + L"', '作者甲; Author B', "
                     L"'Journal of Examples', '" + std::wstring(400, L'摘') + L"', '2020', 'paper" + n +
                     L".pdf', '1')");
        t.ExecuteSql(L"insert into litera_reader_info (literature_id, user_id, locked, is_read, create_time) values ('" +
                     id + L"', '" + kUser + L"', 0, 0, now())");
        t.ExecuteSql(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, "
                     L"is_recycled, is_removed) values ('" + CreateGuidString() + L"', '" + g_folder + L"', '" + g_vun +
                     L"', '" + kUser + L"', '" + id + L"', 0, 0)");
    }
    Check(t.Finish() == 0, "literature rows");
    for (int i = 0; i < 500; ++i) {
        auto u = std::make_shared<SVunInfo>();
        u->sVunName = L"Unit " + std::to_wstring(i);
        std::wstring id;
        Check(db->AddVun(u, kUnitsUser, id) == 0, "units");
    }
}

void BM_ListFolderOf5000(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::shared_ptr<SLiteratureInfo>> out;
        DBClient::Instance()->GetLiteratureOfCategory(out, g_vun, kUser, g_folder, -1, -1);
        if (out.size() != 5000) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ListFolderOf5000)->Unit(benchmark::kMillisecond);

void BM_GetAllVun500(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::shared_ptr<SVunInfo>> out;
        DBClient::Instance()->GetAllVun(out, kUnitsUser, -1, 1);
        if (out.size() != 500) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GetAllVun500)->Unit(benchmark::kMillisecond);

void BM_Insert1000InOneTransaction(benchmark::State& state) {
    DBClient* db = DBClient::Instance();
    for (auto _ : state) {
        storage_detail::OperationScope op;
        MysqlTransaction t(op.conn());
        for (int i = 0; i < 1000; ++i)
            t.ExecuteSql(L"insert into task (user_id, table_name, operation_type, guid, vunguid) values (" +
                         storage_detail::Quote(op.conn(), kUser) + L", 'litera_info', '0', '" + CreateGuidString() +
                         L"', " + storage_detail::Quote(op.conn(), g_vun) + L")");
        if (t.Finish() != 0) state.SkipWithError("insert failed");
    }
    (void)db;
}
BENCHMARK(BM_Insert1000InOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/vemo-bench-storage-XXXXXX";
    Check(mkdtemp(root) != nullptr, "temporary root");
    setenv("VEMO_ROOT", root, 1);
    storage_test::WriteTestMyIni();
    SDbSettings& s = GetDbSettings();
    LoadDbSettingsFile(std::string(root) + "/none.ini", s);
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    Check(db->DBInit() == 0, "DBInit");
    int rc = 0;
    std::thread worker([&] {
        Check(db->InitConnectPool(4) == 0, "pool");
        Check(db->UpdateDBVersion() == 0, "schema");
        Populate();
        {
            // Statistics as a database in use has them (fresh rows leave the optimizer blind).
            storage_detail::OperationScope op;
            DBClient::Instance()->ExecuteAll(
                op.conn(), L"analyze table litera_info, litera_reader_info, category_litera, category, vun_info");
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
    worker.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::fflush(nullptr);
    _exit(rc);
}
