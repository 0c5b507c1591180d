/*
 * Builds, repairs or upgrades the database when the server starts. Repair and upgrade share one
 * path: the old data folder is moved aside, CMysqlDbCreate builds a new one, the old schema
 * version is read from the imported db_version table, and the other tables' .ibd files are copied
 * in and attached. Marks in the ini file record how far a run has come, so the order of mark
 * writes and folder moves decides what the next start does. Upgrade does this in one start, while
 * repair needs two. Database calls run through RunOnDbThread, each with its own Conn, and need the
 * pool to be open.
 */
#include "Code/RecordVault/Server/DbStartSettle.h"

#include <mysql.h>
#include <strings.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "Code/RecordVault/Server/DbStartFiles.h"
#include "Common/Log/DetailLog.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StoragePaths.h"

using namespace dbstart;

namespace {

// One pooled connection for the scope of an operation, with the thread registered.
class Conn {
public:
    Conn() {
        // The client library wants each thread registered before it uses a connection, and the
        // destructor undoes both in reverse order: the connection goes back to the pool before the
        // thread signs off.
        MysqlThreadInit();
        m_conn = DBClient::Instance()->GetConnect();
        // The object exists even when no connection was had, so users test get() before the first
        // statement.
        if (!m_conn) CXLOG_MSG(L"获取mysql连接失败！");
    }
    ~Conn() {
        if (m_conn) DBClient::Instance()->ReleaseConnect(m_conn);
        MysqlThreadEnd();
    }
    MYSQL* get() const { return m_conn; }

private:
    MYSQL* m_conn = nullptr;
};

std::string Scalar(MYSQL* conn, const char* sql, int column = 0) {
    // A failed query, no row, a NULL and a column out of range all come back as an empty string,
    // the same as an empty value. Callers that need a definite answer compare with an expected
    // text.
    if (mysql_query(conn, sql) != 0) return std::string();
    MYSQL_RES* r = mysql_store_result(conn);
    if (!r) return std::string();
    std::string value;
    MYSQL_ROW row = mysql_fetch_row(r);
    if (row && static_cast<int>(mysql_num_fields(r)) > column && row[column]) value = row[column];
    mysql_free_result(r);
    return value;
}

// Saved definitions are read whole (a cut text would create a different table).
constexpr size_t kSavedTextChars = 65536;

std::wstring WithBackslash(std::wstring s) {
    if (s.empty() || (s.back() != L'\\' && s.back() != L'/')) s += L'\\';
    return s;
}

// Line breaks become tabs so that the text is one ini line.
void FlattenLines(std::wstring& text) {
    // The pairs go first so that "\r\n" becomes one tab and leaves no stray '\r': "a\r\nb\nc"
    // turns into "a\tb\tc". SQL reads a tab as white space, so the flattened definition can still
    // be executed.
    for (size_t p; (p = text.find(L"\r\n")) != std::wstring::npos;) text.replace(p, 2, L"\t");
    for (wchar_t& c : text)
        if (c == L'\n') c = L'\t';
}

// The data folder just holds the table files the server writes (a copied file keeps the
// server's own permissions).
bool CopyNewFile(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    // With copy_options::none an existing target is an error, so a tablespace file still in place
    // is never overwritten.
    return std::filesystem::copy_file(NativeFilePath(from), NativeFilePath(to),
                                      std::filesystem::copy_options::none, ec) &&
           !ec;
}

// The name also becomes part of a file path in ImportTablesIdb, so dots and separators are refused
// along with quotes and upper-case letters.
bool IsSafeTableName(const std::wstring& t) {
    if (t.empty()) return false;
    for (wchar_t c : t)
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_')) return false;
    return true;
}

std::wstring CreateText(MYSQL* conn, const std::wstring& table) {
    std::wstring text;
    const std::string sql = "show create table " + WideToUtf8(table);
    if (mysql_query(conn, sql.c_str()) != 0) return text;
    MYSQL_RES* r = mysql_store_result(conn);
    if (!r) {
        CXLOG_MSG(L"mysql_store_result() Error, %s\n", Utf8ToWide(mysql_error(conn)).c_str());
        return text;
    }
    // The column is found by its heading instead of its position. A table that cannot be read, or
    // a result without that column, leaves the text empty.
    if (MYSQL_ROW row = mysql_fetch_row(r)) {
        const unsigned n = mysql_num_fields(r);
        MYSQL_FIELD* f = mysql_fetch_fields(r);
        for (unsigned k = 0; k < n; ++k)
            if (strcasecmp(f[k].name, "Create Table") == 0 && row[k]) text = Utf8ToWide(row[k]);
    }
    mysql_free_result(r);
    return text;
}

// The secondary index clauses of a table's definition ("KEY `a` (`x`)", "UNIQUE KEY ...").
std::vector<std::wstring> SecondaryKeys(MYSQL* conn, const std::wstring& table) {
    std::vector<std::wstring> keys;
    const std::wstring text = CreateText(conn, table);
    size_t pos = 0;
    // Goes through the definition line by line, as the server puts each column and index on its
    // own line. The line "  KEY `a` (`x`)," gives "KEY `a` (`x`)"; a PRIMARY KEY line matches none
    // of the prefixes and stays out, so the primary key is never dropped.
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t b = line.find_first_not_of(L" \t");
        if (b == std::wstring::npos) continue;
        line = line.substr(b);
        while (!line.empty() && (line.back() == L',' || line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        for (const wchar_t* kind : {L"KEY `", L"UNIQUE KEY `", L"FULLTEXT KEY `"})
            if (line.rfind(kind, 0) == 0) keys.push_back(line);
    }
    return keys;
}

// "`name`" of an index clause.
std::wstring KeyName(const std::wstring& clause) {
    // Takes the text between the first two backquotes, with the quotes: "UNIQUE KEY `a` (`x`)"
    // gives "`a`". SecondaryKeys passes only clauses that have an opening backquote.
    size_t a = clause.find(L'`'), b = clause.find(L'`', a + 1);
    return clause.substr(a, b - a + 1);
}

// A table name in a statement. The callers took it through IsSafeTableName first: lower-case
// letters, digits and '_' only, so it cannot end the name or the statement.
Sql TableName(const std::wstring& table) { return Sql::Unchecked(table); }

// Index clauses of a table's definition as the server itself wrote it (SecondaryKeys), joined
// by ", " after `verb` ("drop index `a`, drop index `b`").
Sql KeyClauses(const std::vector<std::wstring>& clauses, const Sql& verb) {
    std::vector<Sql> pieces;
    for (const std::wstring& clause : clauses) pieces.push_back(verb + Sql::Unchecked(clause));
    return Sql::Join(pieces, L", ");
}

}  // namespace

// Runs `work` on a thread of its own and waits for it, so callers may capture their locals by
// reference, and the result needs no lock after the join. -1 means that no thread could be
// started. `work` must not let an exception out, since that would end the process.
int RunOnDbThread(const std::function<int()>& work) {
    int result = -1;
    try {
        std::thread worker([&] { result = work(); });
        worker.join();
    } catch (const std::system_error&) {
        CXLOG_ERR(L"no thread for the database start\r\n");
        return -1;
    }
    return result;
}

int OpenConnectPool() {
    // The settings are read here, before the thread starts, so the callers load them first. A
    // count of zero or less falls back to the default.
    int count = GetDbSettings().nConCount > 0 ? GetDbSettings().nConCount : kDefaultDbConCount;
    return RunOnDbThread([count] { return DBClient::Instance()->InitConnectPool(count); });
}

void WriteChangedPages() {
    using namespace std::chrono;
    // Only a local server's pages matter here, because the folder that is moved and copied is on
    // this machine.
    if (DBClient::Instance()->IsRemoteServer()) return;
    RunOnDbThread([] {
        Conn c;
        MYSQL* conn = c.get();
        if (!conn) return 0;
        const std::string pct = Scalar(conn, "select @@global.innodb_max_dirty_pages_pct");
        const std::string lwm = Scalar(conn, "select @@global.innodb_max_dirty_pages_pct_lwm");
        // The two limits tell InnoDB when to start writing changed pages, and lowering them makes
        // it write nearly everything now. The low-water mark is 0.001 and not 0, because 0
        // switches early writing off.
        mysql_query(conn, "set global innodb_max_dirty_pages_pct_lwm = 0.001");
        mysql_query(conn, "set global innodb_max_dirty_pages_pct = 0");
        const auto deadline = steady_clock::now() + seconds(60);
        bool clean = false;
        // A status row is a name and a value, hence column 1. The count is polled every 20 ms; an
        // unreadable status is not "0", so it waits for the deadline and ends in the warning.
        while (!(clean = Scalar(conn, "show global status like 'Innodb_buffer_pool_pages_dirty'", 1) == "0") &&
               steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(20));
        }
        if (!clean) CXLOG_WARN(L"the database's changed pages were not all written within 60 s\r\n");
        // The limits are global and would outlast this connection, so the old values are put back.
        // The maximum goes first because the server caps the low-water mark at it; in the other
        // order the mark would be cut to 0. A value that could not be read is left alone.
        if (!pct.empty()) mysql_query(conn, ("set global innodb_max_dirty_pages_pct = " + pct).c_str());
        if (!lwm.empty()) mysql_query(conn, ("set global innodb_max_dirty_pages_pct_lwm = " + lwm).c_str());
        return 0;
    });
}

// ---- shared operations ---------------------------------------------------------------------

int IDbStartSettle::ImportOneTableIdb(const std::wstring& src, const std::wstring& dst, const std::wstring& table) {
    return ImportTablesIdb(src, dst, {table});
}

int IDbStartSettle::ImportTablesIdb(const std::wstring& src, const std::wstring& dst,
                                    const std::vector<std::wstring>& tables) {
    // All names are checked before the first statement, so a refused name leaves every table
    // untouched.
    for (const std::wstring& t : tables)
        if (!IsSafeTableName(t)) return 0;
    // Each stage runs for all tables before the next begins: drop indexes, discard, copy, import,
    // rebuild indexes. A failure stops at once and undoes nothing in the new folder. The source
    // files are only read, so the moved-aside folder can serve another attempt.
    return RunOnDbThread([&]() -> int {
        DBClient* db = DBClient::Instance();
        Conn c;
        if (!c.get()) return 0;
        // Without the exporting server's .cfg file the server imports a tablespace only into a
        // table without secondary indexes: they are dropped first and built again afterwards.
        std::vector<std::vector<std::wstring>> keys(tables.size());
        for (size_t k = 0; k < tables.size(); ++k) {
            // The whole clause is kept for the rebuild and only its name is used for the drop:
            // "KEY `a` (`x`)" is dropped as "drop index `a`" and returns as "add KEY `a` (`x`)".
            keys[k] = SecondaryKeys(c.get(), tables[k]);
            std::vector<std::wstring> names;
            for (const std::wstring& key : keys[k]) names.push_back(KeyName(key));
            const Sql drop = KeyClauses(names, L"drop index ");
            if (!drop.empty() && db->ExecuteAll(c.get(), Sql(L"alter table ") + TableName(tables[k]) + L" " + drop) != 0)
                return 0;
        }
        Sql discard;
        for (const std::wstring& t : tables) discard += Sql(L"alter table ") + TableName(t) + L" discard tablespace;\r\n";
        // Discarding deletes the empty tablespace file that came with each new table. It has to
        // come before the copy, which refuses a target that exists.
        if (db->ExecuteAll(c.get(), discard) != 0) {
            CXLOG_MSG(L"discard tablespace failed: %s\r\n", Utf8ToWide(mysql_error(c.get())).c_str());
            return 0;
        }
        CXLOG_MSG(L"discard tablespace success!");
        const std::wstring s = WithBackslash(src), d = WithBackslash(dst);
        for (const std::wstring& t : tables) {
            const std::wstring from = s + t + L".ibd", to = d + t + L".ibd";
            if (!PathExists(from)) {
                CXLOG_MSG(L"The file %s does not exists", from.c_str());
                return 0;
            }
            if (!CopyNewFile(from, to)) return 0;
        }
        CXLOG_MSG(L"copy ibd files success!");
        // One statement per table, so that the log names the table whose file did not fit.
        for (const std::wstring& t : tables) {
            if (db->ExecuteAll(c.get(), Sql(L"alter table ") + TableName(t) + L" import tablespace;\r\n") != 0) {
                CXLOG_MSG(L"import tablespace of %s failed: %s\r\n", t.c_str(),
                          Utf8ToWide(mysql_error(c.get())).c_str());
                return 0;
            }
            CXLOG_MSG(L"import table \t%s success!", t.c_str());
        }
        for (size_t k = 0; k < tables.size(); ++k) {
            // The indexes are built from the imported rows, in a single ALTER TABLE per table.
            // Tables that had no secondary index are passed over.
            const Sql add = KeyClauses(keys[k], L"add ");
            if (!add.empty() && db->ExecuteAll(c.get(), Sql(L"alter table ") + TableName(tables[k]) + L" " + add) != 0) {
                CXLOG_MSG(L"the indexes of %s could not be built again: %s\r\n", tables[k].c_str(),
                          Utf8ToWide(mysql_error(c.get())).c_str());
                return 0;
            }
        }
        return 1;
    });
}

// The callers read the version out of the imported table before this, as it is gone afterwards. A
// table that is not there counts as success.
int IDbStartSettle::DropDbVersionTable() {
    return RunOnDbThread([] {
        Conn c;
        if (!c.get()) return 0;
        return DBClient::Instance()->ExecuteAll(c.get(), Sql(L"drop table IF EXISTS db_version;")) == 0 ? 1 : 0;
    });
}

// An empty text stands for a refused name, no connection or an unreadable table. The line breaks
// are still the server's, so callers flatten the text before they store or compare it.
std::wstring IDbStartSettle::GetCreateTableSql(const std::wstring& table) {
    std::wstring text;
    if (!IsSafeTableName(table)) return text;
    RunOnDbThread([&] {
        Conn c;
        if (!c.get()) return 0;
        text = CreateText(c.get(), table);
        return 1;
    });
    return text;
}

int IDbStartSettle::SaveCreateTableSql(std::wstring& literaInfo, std::wstring& readerInfo) {
    // The caller's strings are changed in place. Both marks are then written even if the first
    // write fails, and two empty strings clear the saved definitions.
    FlattenLines(literaInfo);
    FlattenLines(readerInfo);
    bool a = WriteMark(L"create_table_sql", L"litera_info", literaInfo);
    bool b = WriteMark(L"create_table_sql", L"litera_reader_info", readerInfo);
    return a && b ? 1 : 0;
}

void IDbStartSettle::LoadCreateTableSql(std::wstring& literaInfo, std::wstring& readerInfo) {
    literaInfo = ReadMark(L"create_table_sql", L"litera_info", kSavedTextChars);
    readerInfo = ReadMark(L"create_table_sql", L"litera_reader_info", kSavedTextChars);
}

// "1" records that the first repair phase is complete and sends the next CMysqlDbRecover::Settle
// into the second; "0" sends it back to the first.
int IDbStartSettle::MarkImportEquivocalTable() { return WriteMark(L"recover_db", L"import_equivocal_table", L"1"); }
int IDbStartSettle::UnmarkImportEquivocalTable() { return WriteMark(L"recover_db", L"import_equivocal_table", L"0"); }

// ---- creation ------------------------------------------------------------------------------

int CMysqlDbCreate::MarkStart() { return WriteMark(L"create_db", L"start_create_db", L"1") ? 1 : 0; }
int CMysqlDbCreate::UnmarkStart() { return WriteMark(L"create_db", L"start_create_db", L"0") ? 1 : 0; }

// Returns 0 when the schema stands, 1 when an earlier step fails, and otherwise the schema
// update's own code. A version of -1 selects UpdateDBVersion; any other value is passed to
// UpdateDBToVersion. The pool stays open afterwards, and the import steps of repair and upgrade
// depend on that. The marks are left to the caller.
int CMysqlDbCreate::Settle() {
    DBClient* db = DBClient::Instance();
    if (!EnsureFolder(DataDir() + L"\\")) {
        CXLOG_ERR(L"从资源中导出mysql data文件夹失败");
        return 1;
    }
    db->LoadDbSettings();
    if (db->DBInit() != 0) {
        CXLOG_MSG(L"DBInit() failed");
        return 1;
    }
    int rc = OpenConnectPool();
    if (rc != 0) {
        CXLOG_MSG(L"InitConnectPool() Error, ret=%d\n", rc);
        return 1;
    }
    const int target = m_nVersion;
    rc = RunOnDbThread([db, target] { return target == -1 ? db->UpdateDBVersion() : db->UpdateDBToVersion(target); });
    if (rc != 0) return rc;
    if (target == -1)
        CXLOG_MSG(L"UpdateDBVersion success");
    else
        CXLOG_MSG(L"UpdateDBToVersion %d success", target);
    WriteChangedPages();
    return 0;
}

// ---- repair --------------------------------------------------------------------------------

int CMysqlDbRecover::MarkStart() {
    // The window hears of the repair only once the mark is confirmed in the file.
    if (!WriteMark(L"recover_db", L"start_recover_db", L"1")) return 0;
    NotifyInitWindow(3, 0);
    return 1;
}

int CMysqlDbRecover::UnmarkStart() {
    // The start mark is cleared last, after everything that belongs to the repair, and the return
    // value speaks for that mark alone.
    WriteMark(L"create_db", L"start_create_db", L"0");
    WriteMark(L"recover_db", L"old_db_path", L"");
    std::wstring a, b;
    SaveCreateTableSql(a, b);
    return WriteMark(L"recover_db", L"start_recover_db", L"0") ? 1 : 0;
}

bool CMysqlDbRecover::SaveRenamePath(const std::wstring& path) { return WriteMark(L"recover_db", L"old_db_path", path); }

int CMysqlDbRecover::CheckOrReimportEquivocalTables(const std::wstring&, const std::wstring&) {
    // Both tables were made by this same schema, so the imported tablespaces fit them; a table
    // that cannot be read fails the repair and leaves the marks for another attempt.
    return RunOnDbThread([] {
        Conn c;
        if (!c.get()) return 0;
        // Reading a row makes the server open the imported tablespace. An empty table still yields
        // a result set and passes; a null result is a failure.
        if (mysql_query(c.get(), "select * from litera_info limit 0, 1") != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d, %s\n", 1, Utf8ToWide(mysql_error(c.get())).c_str());
            return 0;
        }
        MYSQL_RES* r = mysql_store_result(c.get());
        if (!r) {
            CXLOG_MSG(L"mysql_store_result() Error, %s\n", Utf8ToWide(mysql_error(c.get())).c_str());
            return 0;
        }
        mysql_free_result(r);
        return 1;
    });
}

// Finishes over two starts. The first moves D to "D_recover", builds a new D at the old version,
// imports the two litera tables, sets import_equivocal_table and returns 1 although all went well.
// The second finds that mark, imports the remaining tables, updates the schema and returns the
// update's code, 0 on success. An empty m_strOldDbPath means a fresh run.
int CMysqlDbRecover::Settle() {
    DBClient* db = DBClient::Instance();
    const std::wstring d = DataDir();
    std::wstring o = m_strOldDbPath;
    // A fresh run starts with the first phase whatever an earlier repair left in the mark.
    if (o.empty() && MarkIsSet(L"recover_db", L"import_equivocal_table") && !UnmarkImportEquivocalTable()) return 1;
    // Read after the clearing above, so a fresh run always gets false here.
    const bool secondPhase = MarkIsSet(L"recover_db", L"import_equivocal_table");
    if (!o.empty()) {
        if (!FolderExists(o)) {
            CXLOG_MSG(L"待恢复数据目录已不存在，取消恢复数据, %s", o.c_str());
            // Without the moved folder there is nothing to restore from, so the marks are cleared
            // and the next start does not try again.
            UnmarkStart();
            return 1;
        }
        if (m_bMarked && !secondPhase) {
            // An interrupted first phase: its half-made folder is moved aside as well, never
            // deleted.
            CXLOG_MSG(L"CMysqlDbRecover::Settle(), start_recover_db=1 and import_equivocal_table!=1, to DeleteDbFiles");
            // When D does not exist there is nothing to move and the creation below makes it.
            // Repeated interruptions give "D_unfinished", "D_unfinished(1)" and so on.
            if (FolderExists(d) && !RenameFolder(d, FreeMovedName(d, L"_unfinished"))) return 1;
        }
    } else {
        // Named before the move, so that a stop between the two finds the moved folder.
        o = FreeMovedName(d, L"_recover");
        if (!SaveRenamePath(o)) return 1;
        KillAtStep("repair.named");
        if (!RenameFolder(d, o)) {
            // The move failed and D is still in place, so the name is withdrawn; otherwise the
            // next start would look for a folder that was never made.
            WriteMark(L"recover_db", L"old_db_path", L"");
            return 1;
        }
        KillAtStep("repair.moved");
        if (!MarkStart()) return 1;
    }
    // `s` is the database folder inside the moved-aside data and `t` its counterpart in the new
    // data folder. Files go from `s` to `t` only.
    const std::wstring s = DbFolderOf(o), t = DbFolderOf(d);

    if (!secondPhase) {
        CMysqlDbCreate create(0, m_nVersion);
        if (create.Settle() != 0) return 1;
        create.UnmarkStart();
        // The old files' schema version is known only from their own db_version table, so this
        // table is imported ahead of the others. Its number is read, the table is dropped, and the
        // schema is then brought to that version so that the tables match the files that follow.
        if (!ImportOneTableIdb(s, t, L"db_version")) return 1;
        CXLOG_MSG(L"create db, and Import table db_version");
        const int v = RunOnDbThread([db] { return db->GetDBVersion(); });
        if (!DropDbVersionTable()) return 1;
        if (RunOnDbThread([db, v] { return db->UpdateDBToVersion(v); }) != 0) return 1;
        CXLOG_MSG(L"UpdateDBToVersion %d", v);
        // Read before the import, while the tables are still exactly as the schema made them.
        std::wstring literaInfo = GetCreateTableSql(L"litera_info");
        std::wstring readerInfo = GetCreateTableSql(L"litera_reader_info");
        if (ImportTablesIdb(s, t, {L"litera_info", L"litera_reader_info"})) {
            // The pages are written before the mark is set, because the next start relies on what
            // the files hold. If the definitions cannot be saved the mark stays off and the next
            // start repeats the first phase.
            WriteChangedPages();
            KillAtStep("repair.first_phase");
            if (SaveCreateTableSql(literaInfo, readerInfo)) MarkImportEquivocalTable();
            CXLOG_MSG(L"MarkImportEquivocalTable and  SaveCreateTableSql, then return");
        }
        // The start ends here; the next one finishes the repair on a newly started server.
        return 1;
    }

    // The new folder exists from the first phase, so the database is only opened here and nothing
    // is created.
    db->LoadDbSettings();
    if (db->DBInit() != 0) return 1;
    CXLOG_MSG(L"DBInit success");
    if (OpenConnectPool() != 0) return 1;
    if (!CheckOrReimportEquivocalTables(s, t)) return 1;
    CXLOG_MSG(L"CheckOrReimportEquivocalTables success");
    // The tables to carry are those of the version the rebuilt database holds (the old one's).
    const int w = RunOnDbThread([db] { return db->GetDBVersion(); });
    std::vector<std::wstring> tables, others;
    GetTableNamesByVersion(w, tables);
    // The two litera tables already hold their rows from the first phase and are left out of this
    // import.
    for (const std::wstring& name : tables)
        if (name != L"litera_info" && name != L"litera_reader_info") others.push_back(name);
    // Cleared before the import changes the folder: a start that stops from here on finds the
    // first phase unfinished and builds the folder again from the moved one.
    std::wstring a, b;
    if (!SaveCreateTableSql(a, b) || !UnmarkImportEquivocalTable()) return 1;
    CXLOG_MSG(L"Clear CreateTableSql and  UnmarkImportEquivocalTable");
    if (!ImportTablesIdb(s, t, others)) return 1;
    CXLOG_MSG(L"ImportTablesIdb other tables success");
    KillAtStep("repair.second_phase");
    // The rows now sit in tables of the old version, and this update brings them forward. A
    // failure code goes to the caller as it is.
    int r = RunOnDbThread([db] { return db->UpdateDBVersion(); });
    if (r == 0) {
        WriteChangedPages();
        CXLOG_MSG(L"recover db Success！");
    }
    // Even after success the start mark stays set and the moved-aside folder stays on disk; this
    // method clears neither.
    return r;
}

// ---- upgrade -------------------------------------------------------------------------------

int CMysqlDbUpdate::MarkStart() {
    // The definitions of the running database's tables are kept: the new folder gets tables of
    // exactly these shapes, which their tablespace files fit (a table created at an old version
    // and altered since need not match one the schema creates today).
    std::wstring literaInfo = GetCreateTableSql(L"litera_info");
    std::wstring readerInfo = GetCreateTableSql(L"litera_reader_info");
    // The definitions can be read only while the old database is running, so this must be called
    // before Settle moves its folder.
    if (literaInfo.empty() || readerInfo.empty() || !SaveCreateTableSql(literaInfo, readerInfo)) return 0;
    std::vector<std::wstring> tables;
    GetTableNamesByVersion(m_nVersion, tables);
    for (const std::wstring& t : tables) {
        // These two were saved above. For the others, a single unreadable definition ends the
        // marking before the start mark is set, so no upgrade begins with an incomplete set.
        if (t == L"litera_info" || t == L"litera_reader_info") continue;
        std::wstring text = GetCreateTableSql(t);
        FlattenLines(text);
        if (text.empty() || !WriteMark(L"create_table_sql", t.c_str(), text)) return 0;
    }
    // Emptied before the start mark is set, so that Settle picks a new folder name instead of
    // following one from an earlier upgrade.
    if (!WriteMark(L"update_db", L"old_db_path", L"")) return 0;
    if (!WriteMark(L"update_db", L"start_update_db", L"1")) return 0;
    NotifyInitWindow(2, 0);
    return 1;
}

int CMysqlDbUpdate::UnmarkStart() {
    WriteMark(L"create_db", L"start_create_db", L"0");
    WriteMark(L"update_db", L"old_db_path", L"");
    std::wstring a, b;
    SaveCreateTableSql(a, b);
    std::vector<std::wstring> tables;
    // Each version's list contains those of the versions before it, so the newest list reaches
    // every definition that MarkStart saved.
    GetTableNamesByVersion(kNewestDbVersion, tables);
    // The default buffer may cut a long definition, which does not matter for a test of emptiness.
    for (const std::wstring& t : tables)
        if (!ReadMark(L"create_table_sql", t.c_str()).empty()) WriteMark(L"create_table_sql", t.c_str(), L"");
    return WriteMark(L"update_db", L"start_update_db", L"0") ? 1 : 0;
}

bool CMysqlDbUpdate::SaveRenamePath(const std::wstring& path) { return WriteMark(L"update_db", L"old_db_path", path); }

// Gives the new, still unfilled tables the shapes the old database had, so it must run before the
// import: the DROP would take imported rows with it. A table without a saved definition keeps the
// shape the schema gave it.
int CMysqlDbUpdate::ReCreateEquivocalTable(const std::vector<std::wstring>& tables) {
    for (const std::wstring& name : tables) {
        if (!IsSafeTableName(name)) return 0;
        std::wstring fresh = GetCreateTableSql(name);
        FlattenLines(fresh);
        const std::wstring saved = ReadMark(L"create_table_sql", name.c_str(), kSavedTextChars);
        // Both texts are flattened, so they compare like with like. Any difference counts, even an
        // AUTO_INCREMENT=42 that a newly made table lacks, so a table may be remade with the same
        // columns.
        if (saved.empty() || fresh == saved) continue;
        // The saved text is the definition the old database's server wrote for this table
        // (MarkStart kept it in the marks file): it runs as the server gave it.
        const Sql sql = Sql(L"DROP TABLE IF EXISTS `") + TableName(name) + L"`;\r\n" + Sql::Unchecked(saved);
        const int rc = RunOnDbThread([&] {
            Conn c;
            if (!c.get()) return 1;
            return DBClient::Instance()->ExecuteAll(c.get(), sql);
        });
        if (rc != 0) {
            CXLOG_MSG(L"the table %s could not be made as the old database had it\r\n", name.c_str());
            return 0;
        }
        // These flags make Settle call AdjustTableStruct after the import; remaking other tables
        // does not.
        if (name == L"litera_info") m_bLiteraInfoRecreated = 1;
        if (name == L"litera_reader_info") m_bReaderInfoRecreated = 1;
    }
    return 1;
}

// Brings tables remade from old definitions to the column order and indexes wanted here. Each step
// first looks at what exists, so a repeated call adds no second index.
int CMysqlDbUpdate::AdjustTableStruct() {
    return RunOnDbThread([] {
        DBClient* db = DBClient::Instance();
        Conn c;
        if (!c.get()) return 0;
        // Both columns have to exist, since the statement changes one and names the other in its
        // AFTER clause.
        if (db->IsTableFieldExists(c.get(), L"litera_reader_info", L"max_read_process") == 1 &&
            db->IsTableFieldExists(c.get(), L"litera_reader_info", L"reading_progress") == 1 &&
            db->ExecuteAll(c.get(), Sql(L"alter table `litera_reader_info` modify `max_read_process` int(10) DEFAULT 0 "
                                        L"AFTER `reading_progress`")) != 0)
            return 0;
        // Column 2 of SHOW INDEX is the key name, so an empty answer means that no index covers
        // the column.
        if (Scalar(c.get(), "show index from litera_info where Column_name = 'doi'", 2).empty() &&
            db->ExecuteAll(c.get(), Sql(L"create index DOIIndex on litera_info(doi)")) != 0)
            return 0;
        if (Scalar(c.get(), "show index from category_litera where Column_name = 'category_id'", 2).empty() &&
            db->ExecuteAll(c.get(), Sql(L"create index CategoryIndex on category_litera(category_id)")) != 0)
            return 0;
        // Only an index that starts with note_id counts. One that has it in second place, such as
        // (x, note_id), does not help a search by note_id alone.
        if (Scalar(c.get(), "show index from label_note where Column_name = 'note_id' and Seq_in_index = 1", 2).empty() &&
            db->ExecuteAll(c.get(), Sql(L"create index NoteIndex on label_note(note_id)")) != 0)
            return 0;
        return 1;
    });
}

// Runs to the end in one start: name and move the old folder, create the new one, read the old
// version, reshape the tables, import them all and update the schema. A return other than 0 leaves
// the marks in place, except where the old data is gone and the upgrade is cancelled.
int CMysqlDbUpdate::Settle() {
    DBClient* db = DBClient::Instance();
    const std::wstring d = DataDir();
    std::wstring o = m_strOldDbPath;
    // The folder is named before it is moved, so that a stop between the two finds it; a named
    // folder that does not exist while the data folder was never replaced by a new one (the
    // creation mark) is a move still to be made.
    bool move = false;
    if (!o.empty()) {
        if (!FolderExists(o)) {
            // For example, with "D_upgrade" named but absent, D present and no creation mark, D is
            // still the old data and is moved now. With the creation mark set, D is the new folder
            // and must not be taken for the old one.
            if (!FolderExists(d) || HasCreateDbMark()) {
                CXLOG_MSG(L"待升级数据目录已不存在，取消升级数据, %s", o.c_str());
                UnmarkStart();
                return 1;
            }
            move = true;
        }
    } else {
        o = FreeMovedName(d, L"_upgrade");
        if (!SaveRenamePath(o)) return 1;
        CXLOG_MSG(L"SaveRenamePath success");
        KillAtStep("upgrade.named");
        move = true;
    }
    if (move && !RenameFolder(d, o)) {
        CXLOG_MSG(L"RenameFile failed then return");
        return 1;
    }
    KillAtStep("upgrade.moved");
    // The creation mark tells the new folder from the old one until the upgrade has ended.
    CMysqlDbCreate create(0, m_nVersion);
    // The mark is written before the folder is made, so a new D never exists without it.
    if (!create.MarkStart() || create.Settle() != 0) return 1;
    const std::wstring s = DbFolderOf(o), t = DbFolderOf(d);
    if (!ImportOneTableIdb(s, t, L"db_version")) return 1;
    CXLOG_MSG(L"create db, and Import table db_version");
    const int v = RunOnDbThread([db] { return db->GetDBVersion(); });
    if (!DropDbVersionTable()) return 1;
    if (RunOnDbThread([db, v] { return db->UpdateDBToVersion(v); }) != 0) return 1;
    CXLOG_MSG(L"UpdateDBToVersion %d", v);
    std::vector<std::wstring> tables;
    GetTableNamesByVersion(v, tables);
    // Comes after the schema has reached version `v`, which makes the tables, and before the
    // import, which needs their shapes to fit the files.
    if (!ReCreateEquivocalTable(tables)) {
        CXLOG_MSG(L"ReCreateEquivocalTable Failed!");
        return 1;
    }
    CXLOG_MSG(L"ReCreateEquivocalTable success!");
    if (!ImportTablesIdb(s, t, tables)) {
        CXLOG_MSG(L"ImportTablesIdb failed!");
        return 1;
    }
    CXLOG_MSG(L"Import all Tables success");
    KillAtStep("upgrade.imported");
    // Tables that kept the schema's own shape need no adjusting. The adjustment follows the import
    // because the indexes are built over the imported rows.
    if (m_bLiteraInfoRecreated || m_bReaderInfoRecreated) {
        if (!AdjustTableStruct()) {
            CXLOG_MSG(L"AdjustTableStruct Failed!");
            return 1;
        }
        CXLOG_MSG(L"AdjustTableStruct success!");
    }
    const int r = RunOnDbThread([db] { return db->UpdateDBVersion(); });
    CXLOG_MSG(r == 0 ? L"Update DB success!" : L"Update DB failed");
    // The changed pages are written only for a finished upgrade. Clearing the marks is left to the
    // caller, as in the repair.
    if (r == 0) WriteChangedPages();
    if (r == 0) KillAtStep("upgrade.upgraded");
    return r;
}
