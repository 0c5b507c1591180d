/*
 * Holds one SQLite table in memory as rows of shared text cells, and writes inserts, updates and
 * deletes through to the file. Load opens the database and Fill reads the table. A change opens a
 * transaction level, runs its SQL, alters memory, sends its signal and closes the level; closing
 * the outermost level commits. m_rows, m_rowByKey, m_rowIndex and the counts in m_tree describe
 * the same rows and must change together. The functions at the end read and write length-prefixed
 * texts, the form in which rows pass through a file handle.
 */
#include "Code/ManuscriptPost/Data/DBTableData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/Text/Unicode.h"

namespace {

// The limit for one text when reading, checked before memory is taken, so a damaged length cannot
// ask for gigabytes.
constexpr uint32_t kMostTextBytes = 64u * 1024 * 1024;

std::wstring W(const std::string& utf8) { return vemo::text::Utf8ToWide(utf8); }

// A name as an SQL identifier: "name", inner quotes doubled.
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // The name a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Unset, empty or negative values give one minute. Text that is no number reads as 0, which counts
// as a value.
int BusyMilliseconds() {
    const char* v = std::getenv("VEMO_JOURNAL_BUSY_MS");
    if (v && *v) {
        int ms = std::atoi(v);
        if (ms >= 0) return ms;
    }
    return 60000;
}

void LogError(const std::string& tableId, const std::string& text) {
    ::CxLog::WriteTextNoThrow(L"DBData", L"CDBTableData", __LINE__, CXLOG_LEVEL_ERROR, W(tableId + ": " + text).c_str());
}

// ReadFile may return fewer bytes than asked for, hence the loop. The end of the file is no error
// here: the answer is true with got below bytes, so callers must check got.
bool ReadExact(HANDLE file, void* buffer, DWORD bytes, DWORD& got) {
    got = 0;
    auto* p = static_cast<char*>(buffer);
    while (got < bytes) {
        DWORD n = 0;
        if (!ReadFile(file, p + got, bytes - got, &n, nullptr)) return false;
        if (n == 0) break;
        got += n;
    }
    return true;
}

// Reads four bytes, lowest first: 05 01 00 00 is 261. With endIsZero a file that ends exactly here
// gives 0, but one to three leftover bytes are a failure in either mode.
BOOL ReadU32(HANDLE file, uint32_t& value, bool endIsZero) {
    unsigned char b[4];
    DWORD got = 0;
    if (!ReadExact(file, b, 4, got)) return FALSE;
    if (got == 0 && endIsZero) {
        value = 0;
        return TRUE;
    }
    if (got != 4) return FALSE;
    // The top byte is cast before the shift; as a plain int, a value from 128 up would run into
    // the sign bit.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return TRUE;
}

BOOL ReadText(HANDLE file, DBCell& out, bool endIsZero);

BOOL WriteAll(HANDLE file, const void* data, DWORD bytes) {
    DWORD done = 0;
    return WriteFile(file, data, bytes, &done, nullptr) && done == bytes;
}

BOOL WriteU32(HANDLE file, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return WriteAll(file, b, 4);
}

}  // namespace

// One shared empty text stands for empty and NULL cells alike, across tables. To change a cell,
// put a new pointer into it; altering the text behind this one would show in the other empty cells
// too.
DBCell CDBTableData::EmptyValue() {
    static const DBCell empty = std::make_shared<std::string>();
    return empty;
}

// What the Data lookups return when there is no such cell. It is shared by all tables, so treat it
// as read only.
DBCell CDBTableData::EmptyCell = CDBTableData::EmptyValue();

CDBTableData::CDBTableData(const std::string& dbPath, const std::string& tableName, int keyColumn)
    : m_dbPath(dbPath), m_tableName(tableName), m_keyColumn(keyColumn) {}

CDBTableData::~CDBTableData() { m_db.Close(); }

// Empties memory but leaves the file, the open database, the transaction level and the SQL texts
// as they are.
void CDBTableData::Clear() {
    m_columns.clear();
    m_columnTypes.clear();
    m_fileColumns.clear();
    m_rows.clear();
    m_columnIndex.clear();
    m_rowIndex.clear();
    m_tree.clear();
    m_nextNumber = 0;
    m_rowByKey.clear();
    m_rowCount = 0;
    m_nMaxKey = 0;
}

bool CDBTableData::Exec(const std::string& sql) {
    if (m_db.Exec(sql)) return true;
    m_lastError = m_db.Error();
    return false;
}

// The highest key goes up but does not come down when a row is deleted. Keys "7", "abc" and "12"
// leave 12, as atoi reads "abc" as 0.
void CDBTableData::RaiseMaxKey(const std::string& key) {
    int v = std::atoi(key.c_str());
    if (v >= m_nMaxKey) m_nMaxKey = v;
}

// If the table's column list could not be read, the set is empty and each name passes.
bool CDBTableData::IsFileColumn(const std::string& name) const {
    return m_fileColumns.empty() || m_fileColumns.count(name) != 0;
}

// Can be called again: an open database is kept and just the rows are read anew.
bool CDBTableData::Load() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_dbPath.empty()) {
        m_lastError = "no database file";
        LogError(m_tableId, m_lastError);
        return false;
    }
    if (!m_db.IsOpen()) {
        // The files come from the update service or another computer: what they hold besides
        // tables never runs here, and a damaged one is not used.
        if (!m_db.OpenForeign(W(m_dbPath), std::string_view(), BusyMilliseconds())) {
            m_lastError = m_db.Error();
            LogError(m_tableId, "open " + m_dbPath + ": " + m_lastError);
            return false;
        }
        m_foreign = m_db.ForeignObjects();
        for (const std::string& what : m_foreign) LogError(m_tableId, m_dbPath + " holds " + what + ": not run");
    }
    if (!Fill()) {
        LogError(m_tableId, "load " + m_tableName + ": " + m_lastError);
        return false;
    }
    return true;
}

// Rebuilds memory from the file. It clears first, so after a failure the table is empty or partly
// filled. Row pointers handed out earlier stay valid but no longer belong to the table.
bool CDBTableData::Fill() {
    Clear();
    auto exists = m_db.Prepare("select count(*) from sqlite_master where type = 'table' and name = ?;");
    if (!exists.Valid()) {
        m_lastError = m_db.Error();
        return false;
    }
    exists.BindUtf8(1, m_tableName);
    if (!exists.Step()) {
        m_lastError = m_db.Error();
        return false;
    }
    bool present = exists.Int(0) > 0;
    // The query is released here, so it has no hold on the file while the table is created.
    exists = vemo::db::Statement();
    if (!present && !m_createSql.empty() && !Exec(m_createSql)) return false;
    if (m_selectSql.empty()) m_selectSql = "select * from " + m_tableName + ";";

    // What the file's table has: the only columns a change may name.
    std::vector<std::pair<std::string, std::string>> info;
    {
        auto pragma = m_db.Prepare("PRAGMA  table_info (" + Quoted(m_tableName) + ")");
        if (pragma.Valid()) {
            while (pragma.Step()) info.emplace_back(pragma.TextUtf8(1), pragma.TextUtf8(2));
        }
    }
    for (const auto& [name, type] : info) m_fileColumns.insert(name);

    auto select = m_db.Prepare(m_selectSql);
    if (!select.Valid()) {
        m_lastError = m_db.Error();
        return false;
    }
    bool any = false;
    while (select.Step()) {
        if (!any) {
            any = true;
            // The names come from the select, not from the file's table, so m_selectSql may
            // reorder columns or add computed ones. m_fileColumns remembers which of them can be
            // written.
            for (int i = 0; i < select.Columns(); ++i) {
                std::string name = select.ColumnName(i);
                m_columns.push_back(std::make_shared<std::string>(name));
                m_columnIndex[name] = i;
            }
        }
        const int n = static_cast<int>(m_columns.size());
        // If the key column lies outside the result, the key is empty for each row and just the
        // first row is kept.
        std::string key = m_keyColumn < n ? select.TextUtf8(m_keyColumn) : std::string();
        if (m_rowByKey.count(key)) continue;  // the first row of a key wins
        RaiseMaxKey(key);
        auto row = std::make_shared<DBRow>(n);
        for (int i = 0; i < n; ++i) {
            bool isNull = false;
            std::string text = select.TextUtf8(i, &isNull);
            (*row)[i] = isNull || text.empty() ? EmptyValue() : std::make_shared<std::string>(std::move(text));
        }
        // The right side runs first, so a regrowth inside NewNumber, which walks m_rowIndex, does
        // not yet meet this key.
        m_rowIndex[key] = NewNumber();
        m_rowByKey[key] = row;
        m_rows.push_back(std::move(row));
    }
    // Step also returns false on an error; Done tells a complete read from a broken one.
    if (!select.Done()) {
        m_lastError = m_db.Error();
        return false;
    }
    // Without a row the loop above set no columns, so they come from the table's description, or
    // from the statement if that is empty too.
    if (!any) {
        for (size_t i = 0; i < info.size(); ++i) {
            m_columns.push_back(std::make_shared<std::string>(info[i].first));
            m_columnIndex[info[i].first] = static_cast<int>(i);
        }
        if (m_columns.empty()) {
            for (int i = 0; i < select.Columns(); ++i) {
                m_columns.push_back(std::make_shared<std::string>(select.ColumnName(i)));
                m_columnIndex[*m_columns.back()] = i;
            }
        }
        // For an empty table the highest key starts here instead of at 0; inserting key "5" leaves
        // it unchanged.
        m_nMaxKey = 1000000001;
    }
    // Types are matched by name, because the select's order may differ from the table's. A
    // computed column gets an empty type.
    for (const auto& c : m_columns) {
        std::string type;
        for (const auto& [name, declared] : info)
            if (name == *c) type = declared;
        m_columnTypes.push_back(type);
    }
    m_rowCount = static_cast<int>(m_rows.size());
    return true;
}

// Levels nest, and only the outermost one reaches SQLite. A caller's begin makes the level 1, an
// Insert inside it 2 and then 1 again, and the caller's end commits.
bool CDBTableData::BeginTransaction() {
    if (m_level == 0 && !Exec("begin transaction;")) return false;
    ++m_level;
    return true;
}

bool CDBTableData::CloseLevel() { return EndTransaction(); }

bool CDBTableData::EndTransaction() {
    if (m_level <= 0) {
        m_level = 0;
        return true;
    }
    if (--m_level > 0) return true;
    if (!Exec("commit transaction;")) {
        // Kept aside because Fill may overwrite m_lastError.
        std::string why = m_lastError;
        m_db.Rollback();
        LogError(m_tableId, "commit failed, rolled back: " + why);
        Fill();  // memory follows the file again
        m_lastError = why;
        return false;
    }
    SigCommitted(1);
    return true;
}

// Drops all levels at once and reloads the rows. An outer caller that still calls EndTransaction
// then finds level 0 and gets true, with nothing committed.
void CDBTableData::AbandonTransaction() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_level <= 0) return;
    m_level = 0;
    m_db.Rollback();
    Fill();
    SigCommitted(0);
}

// Returns the new row's index, or -1 if the row is null, its key is taken or the database refuses.
// The SQL names no columns, so the cells must match the file's table in number and order.
int CDBTableData::Insert(DBRowPtr row) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!row || !m_db.IsOpen() || m_columns.empty()) return -1;
    std::string key = m_keyColumn < static_cast<int>(row->size()) && (*row)[m_keyColumn] ? *(*row)[m_keyColumn] : "";
    if (m_rowByKey.count(key)) return -1;
    if (!BeginTransaction()) return -1;
    std::string sql = "insert into " + Quoted(m_tableName) + " values(";
    for (size_t i = 0; i < row->size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    auto st = m_db.Prepare(sql);
    bool ok = st.Valid();
    if (ok) {
        for (size_t i = 0; i < row->size(); ++i) st.BindUtf8(static_cast<int>(i) + 1, (*row)[i] ? *(*row)[i] : "");
        ok = st.Run();
    }
    if (!ok) {
        m_lastError = m_db.Error();
        // The statement is released before the level closes, since SQLite cannot commit while a
        // write is still in progress. The level is closed rather than rolled back, so what an
        // outer transaction did before stays.
        st = vemo::db::Statement();
        CloseLevel();
        return -1;
    }
    st = vemo::db::Statement();
    // The table's rows have one cell per column.
    row->resize(m_columns.size());
    for (auto& c : *row)
        if (!c) c = EmptyValue();
    // The caller's row object itself is stored, not a copy. Changes made through that pointer
    // later show in memory but do not reach the file.
    m_rows.push_back(row);
    m_rowByKey[key] = row;
    m_rowIndex[key] = NewNumber();
    ++m_rowCount;
    RaiseMaxKey(key);
    // Sent before the level closes, so changes a listener makes to this table join the same
    // transaction.
    SigInserted(key);
    int index = static_cast<int>(m_rows.size()) - 1;
    // A failed commit has reloaded the rows, so the index no longer holds.
    return CloseLevel() ? index : -1;
}

// Returns 1 on success and 0 if the key is unknown, the new key is taken or the database refuses.
// Names in values that the table lacks are skipped. The change is made on a copy, so a failure
// leaves the stored row untouched.
int CDBTableData::Update(const std::map<std::string, DBCell>& values, const std::string& key) {
    auto found = m_rowByKey.find(key);
    if (found == m_rowByKey.end() || !m_db.IsOpen() || m_columns.empty()) return 0;
    const int number = m_rowIndex[key];
    const int index = PlaceOf(number);
    // The stored row with the given columns put in: the others keep their values.
    auto row = std::make_shared<DBRow>(*found->second);
    row->resize(m_columns.size(), EmptyValue());
    for (const auto& [name, value] : values) {
        int column = GetColumnIndex(name);
        if (column >= 0) (*row)[column] = value ? value : EmptyValue();
    }
    const std::string newKey = m_keyColumn < static_cast<int>(row->size()) ? *(*row)[m_keyColumn] : key;
    if (newKey != key && m_rowByKey.count(newKey)) return 0;  // keys stay unique
    if (!BeginTransaction()) return 0;
    std::string sql = "update " + Quoted(m_tableName) + " set ";
    std::vector<int> bound;
    // The file's columns are written in full, not just the changed ones. For id and name the SQL
    // is update "t" set "id" = ?,"name" = ? where "id" = ?, with the old key as the third value.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!IsFileColumn(*m_columns[i])) continue;
        if (!bound.empty()) sql += ",";
        sql += Quoted(*m_columns[i]) + " = ?";
        bound.push_back(static_cast<int>(i));
    }
    sql += " where " + Quoted(*m_columns[m_keyColumn]) + " = ?";
    auto st = m_db.Prepare(sql);
    bool ok = st.Valid() && !bound.empty();
    if (ok) {
        int p = 1;
        for (int i : bound) st.BindUtf8(p++, *(*row)[i]);
        st.BindUtf8(p, key);  // the stored row, found by the key it has now
        ok = st.Run();
    }
    if (!ok) {
        m_lastError = m_db.Error();
        st = vemo::db::Statement();
        CloseLevel();
        return 0;
    }
    st = vemo::db::Statement();
    m_rows[index] = row;
    // The old key goes before the new one is put in; the other way round, an update that keeps its
    // key would lose the row. The number stays the same, so the row keeps its place under a new
    // key.
    m_rowByKey.erase(key);
    m_rowIndex.erase(key);
    m_rowByKey[newKey] = row;
    m_rowIndex[newKey] = number;
    RaiseMaxKey(newKey);
    SigUpdated(newKey, key);
    return CloseLevel() ? 1 : 0;
}

// The file's rows are found by key, so further rows with the same key, which Fill passed over, are
// deleted as well.
bool CDBTableData::Delete(int rowIndex) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (rowIndex < 0 || rowIndex >= static_cast<int>(m_rows.size()) || !m_db.IsOpen()) return false;
    // Held by its own pointer, so the row outlives its removal from m_rows.
    const DBRowPtr row = m_rows[rowIndex];
    const std::string key = m_keyColumn < static_cast<int>(row->size()) ? *(*row)[m_keyColumn] : "";
    if (!BeginTransaction()) return false;
    auto st = m_db.Prepare("delete from " + Quoted(m_tableName) + " where " + Quoted(*m_columns[m_keyColumn]) +
                           " = ?;");
    bool ok = st.Valid();
    if (ok) ok = st.BindUtf8(1, key).Run();
    if (!ok) {
        m_lastError = m_db.Error();
        st = vemo::db::Statement();
        CloseLevel();
        return false;
    }
    st = vemo::db::Statement();
    auto number = m_rowIndex.find(key);
    if (number != m_rowIndex.end()) {
        AddNumber(number->second, -1);  // the rows after it move down by one
        m_rowIndex.erase(number);
    }
    m_rowByKey.erase(key);
    // The order of m_rows and the counts in m_tree must agree; without the -1 above, GetRowIndex
    // would be one too high for the later rows.
    m_rows.erase(m_rows.begin() + rowIndex);
    m_rowCount = static_cast<int>(m_rows.size());
    SigDeleted(key);
    return CloseLevel();
}

// An unknown key gives the index -1, which Delete refuses.
bool CDBTableData::DeleteByKey(const std::string& key) { return Delete(GetRowIndex(key)); }

// Returns the live cell, so an assignment changes memory but not the file; Update does both. The
// reference lasts no longer than the row it points into.
DBCell& CDBTableData::Data(const std::string& key, const std::string& column) {
    auto row = m_rowByKey.find(key);
    int c = GetColumnIndex(column);
    if (row == m_rowByKey.end() || c < 0) {
        VEMO_LOG_AS(L"DBData", L"CDBTableData::Data", CXLOG_LEVEL_ERROR,
                                      L"访问错误的数据库(%s ||  %s)不存在的字段或数据(%s, %s)", W(m_tableId).c_str(),
                                      W(m_tableName).c_str(), W(key).c_str(), W(column).c_str());
        return EmptyCell;
    }
    if (c >= static_cast<int>(row->second->size())) return EmptyCell;
    DBCell& cell = (*row->second)[c];
    // A null cell is filled here, so the caller can dereference the result.
    if (!cell) cell = EmptyValue();
    return cell;
}

DBCell& CDBTableData::Data(int row, int column) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 ||
        column >= static_cast<int>(m_rows[row]->size())) {
        VEMO_LOG_AS(L"DBData", L"CDBTableData::Data", CXLOG_LEVEL_ERROR,
                                      L"访问错误的数据库(%s ||  %s)不存在的字段或数据(%d,%d)", W(m_tableId).c_str(),
                                      W(m_tableName).c_str(), row, column);
        return EmptyCell;
    }
    DBCell& cell = (*m_rows[row])[column];
    if (!cell) cell = EmptyValue();
    return cell;
}

// Does the same as Data but logs nothing when the cell does not exist.
DBCell& CDBTableData::DataByColumnName(int row, const std::string& column) {
    int c = GetColumnIndex(column);
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || c < 0 || c >= static_cast<int>(m_rows[row]->size()))
        return EmptyCell;
    DBCell& cell = (*m_rows[row])[c];
    if (!cell) cell = EmptyValue();
    return cell;
}

DBCell& CDBTableData::DataByKeyAndIndex(const std::string& key, int column) {
    auto row = m_rowByKey.find(key);
    if (row == m_rowByKey.end() || column < 0 || column >= static_cast<int>(row->second->size())) {
        VEMO_LOG_AS(L"DBData", L"CDBTableData::DataByKeyAndIndex", CXLOG_LEVEL_ERROR,
                                      L"访问错误的数据库(%s ||  %s)不存在的字段或数据(%s, %d)", W(m_tableId).c_str(),
                                      W(m_tableName).c_str(), W(key).c_str(), column);
        return EmptyCell;
    }
    DBCell& cell = (*row->second)[column];
    if (!cell) cell = EmptyValue();
    return cell;
}

int CDBTableData::GetColumnIndex(const std::string& name) const {
    auto it = m_columnIndex.find(name);
    return it == m_columnIndex.end() ? -1 : it->second;
}

DBCell CDBTableData::GetColumnName(int index) const {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) return EmptyValue();
    return m_columns[index];
}

std::string CDBTableData::GetColumnType(int index) const {
    if (index < 0 || index >= static_cast<int>(m_columnTypes.size())) return std::string();
    return m_columnTypes[index];
}

// The map holds a lasting number, not the index, so a delete need not renumber the later rows.
int CDBTableData::GetRowIndex(const std::string& key) const {
    auto it = m_rowIndex.find(key);
    return it == m_rowIndex.end() ? -1 : PlaceOf(it->second);
}

// m_tree is a Fenwick tree counted from 1, and i & (~i + 1) is the lowest set bit of i. Number 4
// touches the entries 5, 6, 8, 16 and so on.
void CDBTableData::AddNumber(int number, int delta) {
    for (size_t i = static_cast<size_t>(number) + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
}

// The present rows with a number up to this one, less one: the row's place.
int CDBTableData::PlaceOf(int number) const {
    // With the numbers 0 to 4 and 1 deleted, number 3 reads entry 4, which counts 0, 2 and 3, so
    // its place is 2. Deleted numbers must not be asked for.
    int count = 0;
    for (size_t i = static_cast<size_t>(number) + 1; i > 0; i -= i & (~i + 1)) count += m_tree[i];
    return count - 1;
}

// Numbers rise and are not reused until Clear, and rows are added at the end, so number order is
// row order.
int CDBTableData::NewNumber() {
    // Entry 0 is unused: 64 entries hold the numbers 0 to 62, and number 63 doubles the room.
    if (static_cast<size_t>(m_nextNumber) + 1 >= m_tree.size()) {
        // Twice the room, counted again from the rows present.
        std::vector<char> present(m_nextNumber, 0);
        for (const auto& [key, number] : m_rowIndex) present[number] = 1;
        m_tree.assign(std::max<size_t>(64, m_tree.size() * 2), 0);
        for (int n = 0; n < m_nextNumber; ++n)
            if (present[n]) m_tree[n + 1] = 1;
        // Each entry passes its sum on to the next one that covers it, which builds the tree in
        // one pass. Just adding zeros would leave the new upper entries without the earlier rows.
        for (size_t i = 1; i < m_tree.size(); ++i) {
            size_t parent = i + (i & (~i + 1));
            if (parent < m_tree.size()) m_tree[parent] += m_tree[i];
        }
    }
    const int number = m_nextNumber++;
    AddNumber(number, 1);
    return number;
}

DBRowPtr CDBTableData::GetRow(int index) const {
    if (index < 0 || index >= static_cast<int>(m_rows.size())) return nullptr;
    return m_rows[index];
}

DBRowPtr CDBTableData::NewRow() const { return std::make_shared<DBRow>(m_columns.size(), EmptyValue()); }

// Writes the column count, then name and value per column, the layout that ReadRowPairs takes. An
// unknown key gives row -1, so the names are written with the values of EmptyCell.
BOOL CDBTableData::WriteRow(HANDLE file, const std::string& key) {
    int row = GetRowIndex(key);
    if (!WriteU32(file, static_cast<uint32_t>(m_columns.size()))) return FALSE;
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        if (!WriteSharedString(file, *m_columns[c])) return FALSE;
        if (!WriteSharedString(file, *Data(row, c))) return FALSE;
    }
    return TRUE;
}

// Cells are placed by column name, so the writer's table may have another order. Unknown names are
// dropped and missing ones stay empty. After a failure the row holds the pairs read so far.
BOOL CDBTableData::ReadRow(HANDLE file, DBRowPtr& row) {
    std::vector<std::pair<DBCell, DBCell>> pairs;
    BOOL ok = ReadRowPairs(file, pairs);
    row = NewRow();
    for (const auto& [name, value] : pairs) {
        int c = GetColumnIndex(*name);
        if (c >= 0) (*row)[c] = value;
    }
    return ok;
}

BOOL ReadRowPairs(HANDLE file, std::vector<std::pair<DBCell, DBCell>>& pairs) {
    pairs.clear();
    uint32_t count = 0;
    if (!ReadU32(file, count, false)) return FALSE;
    for (uint32_t i = 0; i < count; ++i) {
        DBCell name, value;
        // The count promised these texts, so the end of the file is an error here and not an empty
        // text.
        if (!ReadText(file, name, false) || !ReadText(file, value, false)) return FALSE;
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return TRUE;
}

namespace {

// One length-prefixed text; endIsZero: the end of the file reads as an empty text.
BOOL ReadText(HANDLE file, DBCell& out, bool endIsZero) {
    // Set first, so out is not null even when reading fails; the text replaces it once it has been
    // read in full.
    out = CDBTableData::EmptyValue();
    uint32_t length = 0;
    if (!ReadU32(file, length, endIsZero)) {
        ::CxLog::WriteTextNoThrow(L"DBData", L"ReadSharedString", __LINE__, CXLOG_LEVEL_ERROR, L"记录截断");
        return FALSE;
    }
    if (length == 0) return TRUE;
    if (length > kMostTextBytes) {
        ::CxLog::WriteTextNoThrow(L"DBData", L"ReadSharedString", __LINE__, CXLOG_LEVEL_ERROR,
                                (L"记录长度超出限制: " + std::to_wstring(length)).c_str());
        return FALSE;
    }
    auto text = std::make_shared<std::string>(length, '\0');
    DWORD got = 0;
    if (!ReadExact(file, text->data(), length, got) || got != length) {
        ::CxLog::WriteTextNoThrow(L"DBData", L"ReadSharedString", __LINE__, CXLOG_LEVEL_ERROR, L"记录在文本中截断");
        return FALSE;
    }
    out = std::move(text);
    return TRUE;
}

}  // namespace

// The end of the file gives TRUE and an empty text, just like a stored empty text, so a caller
// cannot find the end this way.
BOOL ReadSharedString(HANDLE file, DBCell& out) { return ReadText(file, out, true); }

// The length in four bytes, then the text without a terminator: "ab" is written as 02 00 00 00 61
// 62.
BOOL WriteSharedString(HANDLE file, const std::string& text) {
    if (!WriteU32(file, static_cast<uint32_t>(text.size()))) return FALSE;
    return text.empty() || WriteAll(file, text.data(), static_cast<DWORD>(text.size()));
}

// A file at its end counts as an empty map. out is not cleared: entries already there stay unless
// the file holds the same key, and of repeated keys the last one wins.
BOOL ReadStringMap(HANDLE file, std::map<std::string, DBCell>& out) {
    uint32_t count = 0;
    if (!ReadU32(file, count, true)) return FALSE;
    for (uint32_t i = 0; i < count; ++i) {
        DBCell key, value;
        if (!ReadText(file, key, false) || !ReadText(file, value, false)) return FALSE;
        out[*key] = value;
    }
    return TRUE;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    return vemo::manuscript::ReplaceEvery(std::move(text), from, to);
}
