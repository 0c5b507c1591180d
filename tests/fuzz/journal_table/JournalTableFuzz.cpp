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
#include "tests/fuzz/SqlScript.h"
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


std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FreshFile(const std::string& name) {
    const std::string path = vemo::fuzz::InputFile(nullptr, 0, name);
    std::error_code ec;
    fs::remove(path, ec);
    vemo::fuzz::RunSqlScript(path, kCreate, "", true);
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
        vemo::fuzz::RunSqlScript(path, change);
        const std::string bytes = ReadAll(path);
        add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string path;
    if (input.rfind(kScript, 0) == 0) {
        path = FreshFile("table.db");
        vemo::fuzz::RunSqlScript(path, input.substr(sizeof kScript - 1));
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
