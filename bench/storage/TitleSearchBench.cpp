// The title search of a growing library (1,000, 10,000 and 100,000 records of one user in
// folders of 1,000, one unit) on the embedded server: a page of 20 and the total, as a client
// asks for them, for a word in a fifth of the titles ("量子"), a phrase in about one title in a
// hundred ("量子计算") and a Latin phrase of mixed case across a word break ("neural NETWORK").
// Each is timed four ways ("path"): 0 answered from the titles and links the data server keeps
// in memory, 1 the same each time after a title was written (so that they are read again),
// 2 by the statements the search runs for conditions that are not on the title alone, and
// 3 the reference scan: the page and total statements as they read every link of the scope
// and its record's title (links first, each record by its key).
// Target: a page and its total under 50 ms together at 100,000 records.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"
#include "Header/Records/SharedRecords.h"
#include "bench/StartupToStderr.h"

namespace {

const std::wstring kUser = L"bench-titles";
std::wstring g_vun;
int g_records = 0;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", what);
        std::exit(1);
    }
}

const wchar_t* const kChinese[] = {L"量子", L"计算", L"网络", L"学习", L"深度", L"模型", L"研究", L"分析", L"系统", L"方法",
                                   L"数据", L"图像", L"语言", L"优化", L"控制", L"材料", L"结构", L"性能", L"理论", L"应用"};
const wchar_t* const kLatin[] = {L"Quantum",  L"Neural",  L"Network", L"Learning", L"Deep",    L"Model",   L"Analysis",
                                 L"System",   L"Method",  L"Data",    L"Image",    L"Language", L"Control", L"Materials",
                                 L"Structure", L"Theory", L"Graph",   L"Signal",   L"Energy",  L"Protein"};

// A title of four Chinese words and four Latin ones, drawn by a fixed sequence.
std::wstring Title(int i) {
    unsigned x = static_cast<unsigned>(i) * 2654435761u + 12345u;
    auto next = [&x] {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return x % 20;
    };
    std::wstring t;
    for (int w = 0; w < 4; ++w) t += kChinese[next()];
    for (int w = 0; w < 4; ++w) t += std::wstring(L" ") + kLatin[next()];
    return t + L" " + std::to_wstring(i);
}

// Adds records up to `n`, 1,000 to a folder, each with its reading row and its folder link.
void GrowTo(int n) {
    DBClient* db = DBClient::Instance();
    storage_detail::OperationScope op;
    MYSQL* conn = op.conn();
    while (g_records < n) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"Folder " + std::to_wstring(g_records / 1000);
        folder->sParentGuid = g_vun;
        Check(db->AddCategory(folder, g_vun, kUser) == 0, "folder");
        MysqlTransaction t(conn);
        for (int i = 0; i < 1000; ++i, ++g_records) {
            const Sql id = Sql::Text(conn, CreateGuidString()), num = Sql::Number(g_records);
            t.ExecuteSql(Sql(L"insert into litera_info (literature_id, user_id, vun_id, doi, title, author, source, "
                             L"summary, pub_year, file_path, data_type) values (") +
                         id + L", " + Sql::Text(conn, kUser) + L", " + Sql::Text(conn, g_vun) + L", '10.3000/" + num +
                         L"', " + Sql::Text(conn, Title(g_records)) + L", '作者甲; Author B', 'Journal of Examples', " +
                         Sql::Text(conn, std::wstring(300, L'摘')) + L", '2020', 'paper" + num + L".pdf', '1')");
            t.ExecuteSql(Sql(L"insert into litera_reader_info (literature_id, user_id, locked, is_read, create_time) "
                             L"values (") +
                         id + L", " + Sql::Text(conn, kUser) + L", 0, 0, now())");
            t.ExecuteSql(Sql(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, "
                             L"literature_id, is_recycled, is_removed) values (") +
                         Sql::Text(conn, CreateGuidString()) + L", " + Sql::Text(conn, folder->sCategoryGuid) + L", " +
                         Sql::Text(conn, g_vun) + L", " + Sql::Text(conn, kUser) + L", " + id + L", 0, 0)");
        }
        Check(t.Finish() == 0, "records");
    }
    db->ExecuteAll(conn, L"analyze table litera_info, litera_reader_info, category_litera, category, vun_info");
}

std::vector<std::wstring> Query(int which) {
    static const wchar_t* const kValues[] = {L"量子", L"量子计算", L"neural NETWORK"};
    return {L"sTitle", kValues[which], L"AND"};
}

const char* QueryName(int which) {
    static const char* const kNames[] = {"common", "chinese_phrase", "latin_phrase"};
    return kNames[which];
}

enum Path { kKept, kAfterChange, kStatements, kScan };

// The page of 20 at 100 and the total, through the search: answered from what the data server
// keeps (read by an untimed search first), each time after a title was written, or by the
// statements (a type condition of 0 adds nothing to them but keeps the search off memory).
void Indexed(benchmark::State& state, Path path) {
    GrowTo(static_cast<int>(state.range(0)));
    DBClient* db = DBClient::Instance();
    std::vector<std::wstring> query = Query(static_cast<int>(state.range(1)));
    if (path == kStatements) query.insert(query.end(), {L"sStyle", L"0", L"AND"});
    int total = 0;
    {
        std::vector<std::shared_ptr<SLiteratureInfoEx>> page;
        db->ResearchLiterature(page, kUser, L"ALL", query, 0, L"100", L"20");
    }
    for (auto _ : state) {
        if (path == kAfterChange) {
            state.PauseTiming();
            storage_detail::OperationScope op;
            if (db->ExecuteAll(op.conn(), L"update litera_info set title = concat(title, '') limit 1") != 0)
                return state.SkipWithError("the change failed");
            state.ResumeTiming();
        }
        std::vector<std::shared_ptr<SLiteratureInfoEx>> page;
        if (db->ResearchLiteratureTotalCount(total, kUser, L"ALL", query, 0) != 0 ||
            db->ResearchLiterature(page, kUser, L"ALL", query, 0, L"100", L"20") != 0)
            return state.SkipWithError("the search failed");
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["total"] = total;
    state.SetLabel(QueryName(static_cast<int>(state.range(1))));
}

// The same page and total as the reference statements make them: the title condition alone.
void Scan(benchmark::State& state) {
    GrowTo(static_cast<int>(state.range(0)));
    DBClient* db = DBClient::Instance();
    storage_detail::OperationScope op;
    MYSQL* conn = op.conn();
    std::vector<std::wstring> q = Query(static_cast<int>(state.range(1)));
    const Sql where = L" Where ( l.title LIKE '%" + Sql::Escaped(conn, q[1]) + L"%' )";
    Sql scope = where;
    int recycle = 0;
    db->BuildResearchScope(L"ALL", L"ALL", scope, kUser, &recycle, conn);
    const Sql joins = L" from category_litera as c_l left join vun_info as c on c_l.vun_id = c.vun_id left join "
                      L"litera_info as l on c_l.literature_id = l.literature_id";
    const Sql tail = scope + L" AND l.literature_id IS NOT NULL";
    int total = 0;
    for (auto _ : state) {
        auto count = storage_detail::Select(conn, Sql(L"select count(l.literature_id)") + joins + tail);
        if (!count || !count->Next()) return state.SkipWithError("the total failed");
        count->Int(0, total);
        auto page = storage_detail::Select(
            conn, Sql(L"select c.vun_id, c.vun_name, c_l.category_id, r.reading_progress, r.last_read_time, l.*") +
                      joins + L" left join litera_reader_info as r on c_l.literature_id = r.literature_id" + tail +
                      L" order by c_l.category_litera_id LIMIT 100, 20");
        if (!page) return state.SkipWithError("the page failed");
        benchmark::DoNotOptimize(page->Rows());
    }
    state.counters["total"] = total;
    state.SetLabel(QueryName(static_cast<int>(state.range(1))));
}

// Each size runs every path in turn, so that all see the same library.
void IndexedThenScan(benchmark::State& state) {
    const Path path = static_cast<Path>(state.range(2));
    if (path == kScan)
        Scan(state);
    else
        Indexed(state, path);
}

void Registered(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000})
        for (int q = 0; q < 3; ++q)
            for (int path = kKept; path <= kScan; ++path) b->Args({n, q, path});
    b->ArgNames({"records", "query", "path"});
}
BENCHMARK(IndexedThenScan)->Name("TitleSearchPageAndTotal")->Apply(Registered)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/vemo-bench-title-search-XXXXXX";
    Check(mkdtemp(root) != nullptr, "temporary root");
    setenv("VEMO_ROOT", root, 1);
    StartupToStderr startup;
    {
        // The tests' options with a buffer pool that holds the library.
        std::string ini = storage_test::TestMyIni();
        const std::string small = "innodb_buffer_pool_size=32M";
        size_t at = ini.find(small);
        if (at != std::string::npos) ini.replace(at, small.size(), "innodb_buffer_pool_size=512M");
        std::ofstream(NativeFilePath(GetMyIniPath()), std::ios::binary | std::ios::trunc) << ini;
    }
    SDbSettings& s = GetDbSettings();
    LoadDbSettingsFile(std::string(root) + "/none.ini", s);
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    Check(db->DBInit() == 0, "DBInit");
    std::thread worker([&] {
        Check(db->InitConnectPool(2) == 0, "pool");
        Check(db->UpdateDBVersion() == 0, "schema");
        auto vun = std::make_shared<SVunInfo>();
        vun->sVunName = L"Titles";
        Check(db->AddVun(vun, kUser, g_vun) == 0, "unit");
        startup.End();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
    worker.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::fflush(nullptr);
    _exit(0);
}
