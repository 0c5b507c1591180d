#pragma once
// CDBTableData: one journal table held whole in memory and kept in step with its SQLite file.
//
// Contract:
//  - Rows are keyed by the key column (0, "p_id"); the three maps and the row vector describe
//    the same rows, no two rows share a key, and every row the table builds has one cell per
//    column. Cells are shared texts (UTF-8, as SQLite holds them).
//  - Every value reaches the file as a bound parameter; table and column names are quoted, and
//    only columns the file's table has (PRAGMA table_info) are written.
//  - A change is its own transaction unless the caller holds a level open; the file sees a
//    run of changes at the caller's EndTransaction. A commit that fails is rolled back, logged
//    and reported (false; a change that was its own transaction then fails too), and the
//    memory image is read again from the file.
//  - Update merges the given columns into the stored row and finds the stored row by its old
//    key, so a key change (rekey) moves the row in memory and in the file.
//  - Signals run at once on the emitting thread, inside the open level; SigCommitted after
//    the commit. Insert and Delete hold the table's lock throughout.
//  - The file is opened without a key; busy time-out 60 s (VEMO_JOURNAL_BUSY_MS shortens it).
//    It is a file from elsewhere: opened with SQLite's defensive settings, its triggers and
//    views never run (ForeignObjects names them, and the log), schema code not trusted, and
//    it is used only once it passed the integrity check.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "Common/CipherDb/CipherDb.h"
#include "Platform/Base/WinTypes.h"

using DBCell = std::shared_ptr<std::string>;
using DBRow = std::vector<DBCell>;
using DBRowPtr = std::shared_ptr<DBRow>;

class CDBTableData {
public:
    // dbPath: UTF-8 file path (a Linux path or a platform path).
    CDBTableData(const std::string& dbPath, const std::string& tableName, int keyColumn = 0);
    ~CDBTableData();
    CDBTableData(const CDBTableData&) = delete;
    CDBTableData& operator=(const CDBTableData&) = delete;

    void SetCreateSql(const std::string& sql) { m_createSql = sql; }
    void SetSelectSql(const std::string& sql) { m_selectSql = sql; }
    void SetTableId(const std::string& id) { m_tableId = id; }
    const std::string& TableId() const { return m_tableId; }
    const std::string& TableName() const { return m_tableName; }
    const std::string& LastError() const { return m_lastError; }
    const std::string& DbPath() const { return m_dbPath; }
    // What the file holds that is not run ("trigger NAME", "view NAME"), once loaded.
    const std::vector<std::string>& ForeignObjects() const { return m_foreign; }

    bool Load();
    int Insert(DBRowPtr row);
    int Update(const std::map<std::string, DBCell>& values, const std::string& key);
    bool Delete(int rowIndex);
    bool DeleteByKey(const std::string& key);
    bool BeginTransaction();
    // false when the commit failed (rolled back, memory read again from the file).
    bool EndTransaction();
    // Ends every open level without committing: the file keeps what it had, the memory image
    // is read again from it and SigCommitted(0) tells the views.
    void AbandonTransaction();
    int TransactionLevel() const { return m_level; }

    DBCell& Data(const std::string& key, const std::string& column);
    DBCell& Data(int row, int column);
    DBCell& DataByColumnName(int row, const std::string& column);
    DBCell& DataByKeyAndIndex(const std::string& key, int column);
    int GetColumnIndex(const std::string& name) const;
    DBCell GetColumnName(int index) const;
    int GetRowIndex(const std::string& key) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    // The declared type of a column in the file ("integer", "text", "real"...; "" when unknown).
    std::string GetColumnType(int index) const;
    DBRowPtr GetRow(int index) const;
    DBRowPtr NewRow() const;

    BOOL WriteRow(HANDLE file, const std::string& key);
    BOOL ReadRow(HANDLE file, DBRowPtr& row);

    static DBCell EmptyValue();
    static DBCell EmptyCell;

    boost::signals2::signal<void(const std::string&)> SigInserted;
    boost::signals2::signal<void(const std::string&)> SigDeleted;
    boost::signals2::signal<void(const std::string& newKey, const std::string& oldKey)> SigUpdated;
    boost::signals2::signal<void(int)> SigCommitted;

    int m_nMaxKey = 0;

private:
    void Clear();
    bool Fill();
    bool Exec(const std::string& sql);
    bool CloseLevel();
    void RaiseMaxKey(const std::string& key);
    bool IsFileColumn(const std::string& name) const;

    std::string m_dbPath;
    std::string m_tableName;
    std::string m_tableId;
    std::string m_createSql;
    std::string m_selectSql;
    std::string m_lastError;
    std::vector<std::string> m_foreign;
    int m_level = 0;
    std::recursive_mutex m_lock;
    std::vector<DBCell> m_columns;
    std::vector<std::string> m_columnTypes;
    std::set<std::string> m_fileColumns;
    std::vector<DBRowPtr> m_rows;
    std::map<std::string, int> m_columnIndex;
    // Row places: each row keeps the number it got when it came (key -> number); a Fenwick
    // tree counts the rows still there before a number, so a delete moves no index.
    std::unordered_map<std::string, int> m_rowIndex;  // key -> row number
    std::vector<int> m_tree;                           // 1-based counts of present numbers
    int m_nextNumber = 0;
    void AddNumber(int number, int delta);
    int PlaceOf(int number) const;
    int NewNumber();
    std::unordered_map<std::string, DBRowPtr> m_rowByKey;
    vemo::db::CipherDb m_db;
    int m_keyColumn = 0;
    int m_rowCount = 0;
};

// Records of export files: a u32 count, then u32-length-prefixed texts (little-endian).
// Lengths beyond 64 MB are refused.
// The (name, value) pairs of one row record in record order; FALSE when it is truncated (what
// was read stays in pairs).
BOOL ReadRowPairs(HANDLE file, std::vector<std::pair<DBCell, DBCell>>& pairs);
BOOL ReadStringMap(HANDLE file, std::map<std::string, DBCell>& out);
BOOL ReadSharedString(HANDLE file, DBCell& out);
BOOL WriteSharedString(HANDLE file, const std::string& text);
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
