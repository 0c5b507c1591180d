// DBClient on the embedded server: listing a folder of 5,000 literature records, the ordered
// unit list of 500 units, 1,000 inserts in one transaction, 1,000 literature adds, the search
// over 10,000 records in 3 units and 200 folders (a page of 20 and the total), the note search
// over 20,000 notes and the plain text of a large note. The server runs in a fresh temporary
// root; the benchmarks run on a worker thread, as the data server's requests do.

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
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"
#include "Header/Records/SharedRecords.h"
#include "bench/OneTransactionFloor.h"
#include "bench/StartupToStderr.h"

namespace {

const std::wstring kUser = L"bench-user";
const std::wstring kUnitsUser = L"bench-units";
const std::wstring kSearchUser = L"bench-search";
const std::wstring kNotesUser = L"bench-notes";
std::wstring g_vun, g_folder, g_notesVun;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "setup failed: %s\n", what);
        std::exit(1);
    }
}

// The reader row and the folder link of the record `id` just inserted in `t`.
void InsertReaderRowAndLink(MysqlTransaction& t, MYSQL* conn, const Sql& id, const std::wstring& user,
                            const std::wstring& folder, const std::wstring& vun) {
    t.ExecuteSql(Sql(L"insert into litera_reader_info (literature_id, user_id, locked, is_read, create_time) "
                     L"values (") +
                 id + L", " + Sql::Text(conn, user) + L", 0, 0, now())");
    t.ExecuteSql(Sql(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, "
                     L"literature_id, is_recycled, is_removed) values (") +
                 Sql::Text(conn, CreateGuidString()) + L", " + Sql::Text(conn, folder) + L", " +
                 Sql::Text(conn, vun) + L", " + Sql::Text(conn, user) + L", " + id + L", 0, 0)");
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
    MYSQL* conn = op.conn();
    for (int i = 0; i < 5000; ++i) {
        const Sql id = Sql::Text(conn, CreateGuidString()), n = Sql::Number(i);
        t.ExecuteSql(Sql(L"insert into litera_info (literature_id, user_id, vun_id, doi, title, author, source, "
                         L"summary, pub_year, file_path, data_type) values (") +
                     id + L", " + Sql::Text(conn, kUser) + L", " + Sql::Text(conn, g_vun) + L", '10.1000/" + n +
                     L"', '文献标题 Title of paper " + n + L"', '作者甲; Author B', 'Journal of Examples', " +
                     Sql::Text(conn, std::wstring(400, L'摘')) + L", '2020', 'paper" + n + L".pdf', '1')");
        InsertReaderRowAndLink(t, conn, id, kUser, g_folder, g_vun);
    }
    Check(t.Finish() == 0, "literature rows");
    for (int i = 0; i < 500; ++i) {
        auto u = std::make_shared<SVunInfo>();
        u->sVunName = L"Unit " + std::to_wstring(i);
        std::wstring id;
        Check(db->AddVun(u, kUnitsUser, id) == 0, "units");
    }
}

// 3 units, 200 folders (two levels), 10,000 records spread over them.
void PopulateSearch() {
    DBClient* db = DBClient::Instance();
    std::vector<std::wstring> folders, units;
    for (int u = 0; u < 3; ++u) {
        auto vun = std::make_shared<SVunInfo>();
        vun->sVunName = L"Search " + std::to_wstring(u);
        std::wstring vunId;
        Check(db->AddVun(vun, kSearchUser, vunId) == 0, "search unit");
        for (int f = 0; f < 67 && folders.size() < 200; ++f) {
            auto folder = std::make_shared<SLiteratureFolder>();
            folder->sCategoryName = L"Folder " + std::to_wstring(f);
            folder->sParentGuid = f % 3 == 0 ? vunId : folders.back();
            Check(db->AddCategory(folder, vunId, kSearchUser) == 0, "search folder");
            folders.push_back(folder->sCategoryGuid);
            units.push_back(vunId);
        }
    }
    storage_detail::OperationScope op;
    MysqlTransaction t(op.conn());
    MYSQL* conn = op.conn();
    for (int i = 0; i < 10000; ++i) {
        const std::wstring& folder = folders[i % folders.size()];
        const std::wstring& vun = units[i % folders.size()];
        const Sql id = Sql::Text(conn, CreateGuidString()), n = Sql::Number(i), year = Sql::Number(2000 + i % 20);
        t.ExecuteSql(Sql(L"insert into litera_info (literature_id, user_id, vun_id, doi, title, author, source, "
                         L"summary, pub_year, pub_time, file_path, data_type) values (") +
                     id + L", " + Sql::Text(conn, kSearchUser) + L", '', '10.2000/" + n + L"', '检索 Search paper " +
                     n + L"', 'Author " + Sql::Number(i % 97) + L"', 'Journal', " +
                     Sql::Text(conn, std::wstring(200, L'摘')) + L", '" + year + L"', '" + year + L"-01-01', 'p" + n +
                     L".pdf', '1')");
        InsertReaderRowAndLink(t, conn, id, kSearchUser, folder, vun);
    }
    Check(t.Finish() == 0, "search rows");
}

// 20,000 notes of one unit, a third of them with a label.
void PopulateNotes() {
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunName = L"Notes";
    Check(DBClient::Instance()->AddVun(vun, kNotesUser, g_notesVun) == 0, "notes unit");
    storage_detail::OperationScope op;
    MysqlTransaction t(op.conn());
    MYSQL* conn = op.conn();
    for (int i = 0; i < 20000; ++i) {
        const Sql id = Sql::Text(conn, CreateGuidString()), n = Sql::Number(i), topic = Sql::Number(i % 50);
        t.ExecuteSql(Sql(L"insert into note_content (note_id, vun_id, user_id, type_id, create_time, "
                         L"local_modify_time, title, content, txt_content, is_public, is_compiled) values (") +
                     id + L", " + Sql::Text(conn, g_notesVun) + L", " + Sql::Text(conn, kNotesUser) +
                     L", 1, now(), now() - interval " + n + L" minute, 'Note " + n + L"', '<p>笔记 body of note " + n +
                     L" about topic " + topic + L"</p>', '笔记 body of note " + n + L" about topic " + topic +
                     L"', 0, 0)");
        if (i % 3 == 0)
            t.ExecuteSql(Sql(L"insert into label_note (label_text, note_id, vun_id, user_id, is_removed) values "
                             L"('label ") +
                         Sql::Number(i % 7) + L"', " + id + L", " + Sql::Text(conn, g_notesVun) + L", " +
                         Sql::Text(conn, kNotesUser) + L", 0)");
    }
    Check(t.Finish() == 0, "note rows");
}

void BM_AddLiterature1000(benchmark::State& state) {
    DBClient* db = DBClient::Instance();
    static std::wstring folder;
    if (folder.empty()) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = L"Added";
        f->sParentGuid = g_vun;
        Check(db->AddCategory(f, g_vun, kUser) == 0, "add folder");
        folder = f->sCategoryGuid;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 1000; ++i) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = L"Added paper " + std::to_wstring(round) + L"." + std::to_wstring(i);
            r->sAuthors = L"作者甲; Author B";
            r->sYear = L"2021";
            std::wstring link;
            if (db->AddLiterature(r, g_vun, kUser, folder, link, 1) != 0) state.SkipWithError("add failed");
        }
    }
}
BENCHMARK(BM_AddLiterature1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchPageOf20(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::shared_ptr<SLiteratureInfoEx>> out;
        DBClient::Instance()->ResearchLiterature(out, kSearchUser, L"ALL",
                                                 {L"sTitle", L"paper 1", L"AND", L"sAuthors", L"Author 3", L"OR",
                                                  L"sPubTime", L"2005-01-01\n2015-12-31", L"AND"},
                                                 0, L"20", L"20");
        if (out.size() != 20) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SearchPageOf20)->Unit(benchmark::kMillisecond);

void BM_SearchTotal(benchmark::State& state) {
    for (auto _ : state) {
        int total = 0;
        DBClient::Instance()->ResearchLiteratureTotalCount(total, kSearchUser, L"ALL",
                                                           {L"sTitle", L"paper 1", L"AND", L"sAuthors", L"Author 3",
                                                            L"OR", L"sPubTime", L"2005-01-01\n2015-12-31", L"AND"},
                                                           0);
        if (total < 20) state.SkipWithError("wrong total");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SearchTotal)->Unit(benchmark::kMillisecond);

void BM_NoteSearch20000(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::shared_ptr<SNoteInfoEx>> out;
        DBClient::Instance()->ResearchNote(out, kNotesUser, L"ALL",
                                           {L"sTxtContent", L"topic 7", L"AND", L"sTitle", L"Note 1", L"NOT"}, 0, L"0",
                                           L"20");
        if (out.size() != 20) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NoteSearch20000)->Unit(benchmark::kMillisecond);

void BM_NoteSearchTotal20000(benchmark::State& state) {
    for (auto _ : state) {
        int total = 0;
        DBClient::Instance()->ResearchNoteTotalCount(total, kNotesUser, L"ALL",
                                                     {L"sTxtContent", L"topic 7", L"AND", L"sTitle", L"Note 1", L"NOT"},
                                                     0);
        if (total < 20) state.SkipWithError("wrong total");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_NoteSearchTotal20000)->Unit(benchmark::kMillisecond);

// About 1 MB of HTML holding 50,000 tags.
void BM_HtmlToPlainText1MB(benchmark::State& state) {
    std::wstring html;
    for (int i = 0; i < 25000; ++i) html += L"<span class=\"c\">text &amp; more text " + std::to_wstring(i) + L"</span>";
    for (auto _ : state) {
        std::wstring text = HtmlToPlainText(html);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_HtmlToPlainText1MB)->Unit(benchmark::kMillisecond);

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
        if (bench::InsertThousandInOneTransaction(op.conn(), kUser, g_vun) != 0) state.SkipWithError("insert failed");
    }
    (void)db;
}
BENCHMARK(BM_Insert1000InOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/vemo-bench-storage-XXXXXX";
    Check(mkdtemp(root) != nullptr, "temporary root");
    setenv("VEMO_ROOT", root, 1);
    StartupToStderr startup;
    {
        // The tests' options, with the server's default buffer pool (128M): the tests keep theirs
        // small, the data here would not fit in it.
        std::string ini = storage_test::TestMyIni();
        const std::string small = "innodb_buffer_pool_size=32M";
        size_t at = ini.find(small);
        if (at != std::string::npos) ini.replace(at, small.size(), "innodb_buffer_pool_size=128M");
        std::ofstream(NativeFilePath(GetMyIniPath()), std::ios::binary | std::ios::trunc) << ini;
    }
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
        PopulateSearch();
        PopulateNotes();
        {
            // Statistics as a database in use has them (fresh rows leave the optimizer blind).
            storage_detail::OperationScope op;
            DBClient::Instance()->ExecuteAll(
                op.conn(), L"analyze table litera_info, litera_reader_info, category_litera, category, vun_info, note_content, "
                           L"label_note");
        }
        startup.End();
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
