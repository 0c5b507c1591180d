// Journal table files as the submission service opens them (CDBTableData::Load), then one row
// inserted, updated and deleted. Two kinds of input:
//  - "--sql" and a line end, then statements run on a fresh table file first (triggers, views,
//    virtual tables, an edited schema, long texts);
//  - otherwise the bytes of the file itself.
// Whatever the file holds, an insert reported done is in the file afterwards.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

const char kScript[] = "--sql\n";
const char kCreate[] = "create table journal(p_id text, p_cname text, p_ename text); create index journal_key on journal(p_id);";

const char* const kChanges[] = {
    "insert into journal values('1', 'Acta', 'A'), ('2', 'Beta', 'B');",
    "create trigger wipe after insert on journal begin delete from journal; end;",
    "create trigger loop after update on journal begin update journal set p_cname = p_cname || 'x'; end;",
    "drop table journal; create view journal as with recursive r(x) as (select 1 union all select x+1 from r) "
    "select x as p_id, x as p_cname, x as p_ename from r;",
    "drop table journal; create virtual table journal using fts4(p_id, p_cname, p_ename);",
    "insert into journal values('3', hex(zeroblob(20000)), zeroblob(5000));",
    "pragma writable_schema = 1; update sqlite_master set sql = replace(sql, 'p_ename', 'p_x') where name = 'journal';",
};

// The statements of `script` on a plain file; a statement that fails is passed over, and the
// run itself is bounded so that only the reader is tried.
void RunScript(const std::string& path, const std::string& script) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 4 << 20);
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;", nullptr, nullptr, nullptr);
    static int work;
    work = 0;
    sqlite3_progress_handler(db, 1000, [](void*) { return ++work > 2000 ? 1 : 0; }, nullptr);
    const char* at = script.c_str();
    const char* end = at + script.size();
    while (at < end && *at) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, at, static_cast<int>(end - at), &stmt, &tail) != SQLITE_OK || !tail) {
            sqlite3_finalize(stmt);
            const char* semi = static_cast<const char*>(memchr(at, ';', static_cast<size_t>(end - at)));
            if (!semi) break;
            at = semi + 1;
            continue;
        }
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (tail <= at) break;
        at = tail;
    }
    sqlite3_close(db);
}

std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FreshFile(const std::string& name) {
    const std::string path = vemo::fuzz::InputFile(nullptr, 0, name);
    std::error_code ec;
    fs::remove(path, ec);
    RunScript(path, kCreate);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VEMO_JOURNAL_BUSY_MS", "100", 1);
    return 0;
}

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    for (const char* change : kChanges) {
        const std::string script = kScript + std::string(change);
        add(reinterpret_cast<const uint8_t*>(script.data()), script.size());
        const std::string path = FreshFile("seed.db");
        RunScript(path, change);
        const std::string bytes = ReadAll(path);
        add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (input.rfind(kScript, 0) == 0) {
        path = FreshFile("table.db");
        RunScript(path, input.substr(sizeof kScript - 1));
    } else {
        path = vemo::fuzz::InputFile(data, size, "table.db");
    }
    {
        CDBTableData table(path, "journal");
        table.SetCreateSql(kCreate);
        if (!table.Load()) return 0;
        DBRowPtr row = table.NewRow();
        if (row->empty()) return 0;
        (*row)[0] = std::make_shared<std::string>("fuzz-key");
        if (table.Insert(row) < 0) return 0;
        // Done means stored: nothing the file holds may take it away again.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_progress_handler(db, 100000, [](void*) { return 1; }, nullptr);
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, "select count(*) from journal where p_id = 'fuzz-key';", -1, &q, nullptr) == SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW && sqlite3_column_int(q, 0) < 1) {
                std::abort();
            }
            sqlite3_finalize(q);
        }
        sqlite3_close(db);
        table.Update({{*table.GetColumnName(table.GetColumnCount() > 1 ? 1 : 0), std::make_shared<std::string>("x")}},
                     "fuzz-key");
        table.DeleteByKey("fuzz-key");
    }
    return 0;
}
