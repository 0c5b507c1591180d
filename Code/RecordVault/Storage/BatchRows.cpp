// The rows a storage batch holds back: single-row inserts of its items, written together when
// anything else needs the connection, when many have gathered, and before the batch commits.
// Rows of one form (table, columns and fixed pieces) go out as multi-row inserts of a statement
// prepared once per connection and row count, their values bound as they are, not escaped into
// text. A multi-row insert that fails is undone and its rows are written again item by item, so
// an item whose row cannot be stored fails alone, as it would have failed at once.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mysql.h>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/Utf8.h"

namespace storage_detail {

namespace {

// Rows are written once this many values have gathered; one statement carries at most
// kStatementRows rows and kStatementValues values (the driver takes at most 65,535).
constexpr size_t kPendingValues = 200000;
constexpr size_t kStatementRows = 100;
constexpr size_t kStatementValues = 60000;
constexpr size_t kExactRows = 16;

struct PendingRow {
    size_t item;
    size_t form;     // index into State::forms
    CInsertRow row;
    bool required;   // the item fails when this row cannot be stored
};

struct Form {
    std::wstring head;      // "insert into t (columns) values "
    std::wstring pattern;   // "(?,now(),?)"
    size_t values = 0;      // bound values a row
    size_t first = 0;       // the index of its first row in State::rows
};

struct State {
    bool inItem = false;
    size_t item = 0;
    std::vector<Form> forms;
    std::vector<PendingRow> rows;
    size_t values = 0;
    // The compared columns of the deferred records: per column the comparable forms of their
    // all-ASCII values, and how many values of other characters there are.
    struct Column {
        std::unordered_set<std::wstring> ascii;
        size_t others = 0;
    };
    std::unordered_map<std::wstring, Column> records;
    std::map<size_t, int> failures;
    bool outOfRoom = false;  // rows found no room on the disk: nothing of the batch may be kept
    std::map<std::wstring, std::wstring> folders;  // folder key as sent -> stored key
    // DOIs looked up at the batch's start that no stored record of absentUser had, and the
    // comparable forms of every DOI the batch's records were deferred with (kept when the rows
    // are written).
    std::wstring absentUser;
    std::unordered_set<std::wstring> absentDois;
    Column addedDois;
};

thread_local State t_state;

bool InTransaction(MYSQL* conn) { return (conn->server_status & SERVER_STATUS_IN_TRANS) != 0; }

int RunUtf8(MYSQL* conn, const char* sql) { return mysql_query(conn, sql) == 0 ? 0 : DB_ERR_QUERY_FAILED; }

int RunRow(MYSQL* conn, const PendingRow& row) { return DBClient::Instance()->ExecuteAll(conn, row.row.ToSql(conn)); }

// What WriteRows builds for every statement, kept by the thread from one statement to the next
// (a statement of 100 records binds 5,600 values, whose buffers were allocated, faulted in and
// freed again for every statement): the binds, their lengths and numbers, and the UTF-8 of all
// text values one after another. And the text of each statement of a form and row count, made
// once per thread.
struct Scratch {
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    std::vector<long long> numbers;
    std::vector<size_t> offsets;  // where each value's UTF-8 starts in `utf8`
    std::string utf8;
    std::unordered_map<std::wstring, std::string> statements;  // count, form and pattern -> text
};

thread_local Scratch t_scratch;

// The text of the insert of `count` rows of the form.
const std::string& RowsStatementText(const Form& form, size_t count) {
    constexpr size_t kKeptTexts = 256;
    std::unordered_map<std::wstring, std::string>& texts = t_scratch.statements;
    std::wstring key = std::to_wstring(count);
    key += L'|';
    key += form.head;
    key += form.pattern;
    auto found = texts.find(key);
    if (found != texts.end()) return found->second;
    if (texts.size() >= kKeptTexts) texts.clear();
    std::wstring text = form.head;
    text.reserve(form.head.size() + count * (form.pattern.size() + 1));
    for (size_t i = 0; i < count; ++i) {
        if (i) text += L',';
        text += form.pattern;
    }
    return texts.emplace(std::move(key), WideToUtf8(text)).first->second;
}

// The rows as one insert of their form, through the prepared statement of their count (made
// once per connection) with their values bound.
int WriteRows(MYSQL* conn, const Form& form, const std::vector<const PendingRow*>& rows) {
    if (rows.empty()) return 0;
    const std::string& text = RowsStatementText(form, rows.size());
    MYSQL_STMT* st = ConnectionStatement(conn, text, static_cast<unsigned>(rows.size() * form.values));
    if (!st) return rows.size() == 1 ? RunRow(conn, *rows.front()) : DB_ERR_QUERY_FAILED;
    size_t bytes = text.size(), values = 0;
    for (const PendingRow* row : rows) {
        values += row->row.Values().size();
        for (const CInsertRow::Value& v : row->row.Values()) bytes += v.number ? 8 : v.text.size() * 3;
    }
    if (int rc = RoomForChange(bytes)) return rc;
    // Rows of another length than their form's are not written.
    const bool fits = values == rows.size() * form.values;
    const size_t n = fits ? values : 0;
    Scratch& k = t_scratch;
    k.binds.assign(n, MYSQL_BIND{});
    k.lengths.resize(n);
    k.numbers.resize(n);
    k.offsets.resize(n);
    k.utf8.clear();
    size_t i = 0;
    for (const PendingRow* row : rows) {
        for (const CInsertRow::Value& v : row->row.Values()) {
            if (i == n) break;
            MYSQL_BIND& b = k.binds[i];
            if (v.number) {
                k.numbers[i] = v.value;
                b.buffer_type = MYSQL_TYPE_LONGLONG;
            } else {
                k.offsets[i] = k.utf8.size();
                vemo::text::AppendUtf8(v.text, k.utf8);
                k.lengths[i] = static_cast<unsigned long>(k.utf8.size() - k.offsets[i]);
                b.buffer_type = MYSQL_TYPE_STRING;
            }
            ++i;
        }
    }
    // The texts point into the UTF-8 once all of it is written (it may move while it grows).
    for (size_t j = 0; j < i; ++j) {
        MYSQL_BIND& b = k.binds[j];
        if (b.buffer_type == MYSQL_TYPE_LONGLONG) {
            b.buffer = &k.numbers[j];
        } else {
            b.buffer = k.utf8.data() + k.offsets[j];
            b.buffer_length = k.lengths[j];
            b.length = &k.lengths[j];
        }
    }
    if (!fits || mysql_stmt_bind_param(st, k.binds.data()) != 0 || mysql_stmt_execute(st) != 0) {
        CXLOG_MSG(L"StorageBatch: %u rows could not be written, %hs\n", static_cast<unsigned>(rows.size()),
                  mysql_stmt_error(st));
        const bool room = FailedForRoom(st);
        DropConnectionStatement(conn, text);
        return room ? DB_ERR_DISK_FULL : DB_ERR_QUERY_FAILED;
    }
    return 0;
}

// Every row in one or more multi-row statements per form, forms in the order they first came.
// Full statements carry the most rows one may; a rest of up to kExactRows rows goes in one
// statement, a larger rest in statements of a power of two rows each, largest first, so that
// batches of any size use a few prepared statements per form (a rest of 45 rows: 32, 13)
// instead of one for every row count.
int WriteJoined(MYSQL* conn, State& s) {
    for (size_t form = 0; form < s.forms.size(); ++form) {
        const Form& f = s.forms[form];
        const size_t perStatement =
            std::max<size_t>(1, std::min(kStatementRows, kStatementValues / std::max<size_t>(1, f.values)));
        std::vector<const PendingRow*> rows;
        for (const PendingRow& row : s.rows)
            if (row.form == form) rows.push_back(&row);
        size_t at = 0;
        while (at < rows.size()) {
            size_t count = std::min(perStatement, rows.size() - at);
            if (count < perStatement && count > kExactRows)
                while (count & (count - 1)) count &= count - 1;  // the highest power of two in it
            const std::vector<const PendingRow*> part(rows.begin() + at, rows.begin() + at + count);
            if (int rc = WriteRows(conn, f, part)) return rc;
            at += count;
        }
    }
    return 0;
}

// Each item's rows on their own, in the items' order: an item one of whose required rows fails
// is undone alone; a row that is not required fails alone, as a single statement does.
int WriteItemByItem(MYSQL* conn, State& s) {
    size_t i = 0;
    while (i < s.rows.size()) {
        const size_t item = s.rows[i].item;
        if (!InTransaction(conn) || RunUtf8(conn, "savepoint batch_item") != 0) return DB_ERR_QUERY_FAILED;
        int failed = 0;
        for (; i < s.rows.size() && s.rows[i].item == item; ++i) {
            const PendingRow& row = s.rows[i];
            if (failed) continue;
            int rc = RunRow(conn, row);
            if (rc != 0 && row.required) failed = rc;
        }
        if (failed) {
            if (RunUtf8(conn, "rollback to savepoint batch_item") != 0) return DB_ERR_QUERY_FAILED;
            s.failures[item] = failed;
        }
        RunUtf8(conn, "release savepoint batch_item");
    }
    return 0;
}

void ClearRows(State& s) {
    s.rows.clear();
    s.forms.clear();
    s.records.clear();
    s.values = 0;
}

// Stored text of an all-ASCII value as the database compares it: letters of either case alike,
// control characters and blanks left out (they weigh nothing, or only at the end). False for a
// text with other characters, which may equal texts of other spellings.
bool ComparableAscii(const std::wstring& value, std::wstring& out) {
    out.clear();
    for (wchar_t c : value) {
        if (c > 0x7F) return false;
        if (c <= 0x20 || c == 0x7F) continue;
        out += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    return true;
}

}  // namespace

bool DeferringRows() { return BatchConnection() != nullptr && t_state.inItem; }

bool DeferRow(CInsertRow row, bool required) {
    if (!DeferringRows()) return false;
    State& s = t_state;
    size_t index = 0;
    while (index < s.forms.size() && !s.rows[s.forms[index].first].row.SameForm(row)) ++index;
    if (index == s.forms.size())
        s.forms.push_back(Form{row.Form().Str(), row.Template().Str(), row.Values().size(), s.rows.size()});
    s.values += row.Values().size();
    s.rows.push_back(PendingRow{s.item, index, std::move(row), required});
    return true;
}

namespace {

void AddComparable(State::Column& c, const std::wstring& value) {
    std::wstring key;
    if (ComparableAscii(value, key)) {
        c.ascii.insert(std::move(key));
    } else {
        ++c.others;
    }
}

// Whether the value may equal one of the column's values as the database compares texts.
bool MayEqual(const State::Column& c, const std::wstring& value) {
    std::wstring key;
    return c.others != 0 || !ComparableAscii(value, key) || c.ascii.count(key) != 0;
}

}  // namespace

void DeferLiteratureKeys(std::vector<std::pair<std::wstring, std::wstring>> columns) {
    if (!DeferringRows()) return;
    for (const auto& [name, value] : columns) {
        AddComparable(t_state.records[name], value);
        if (name == L"doi") AddComparable(t_state.addedDois, value);
    }
}

bool BatchDoiKnownAbsent(const std::wstring& user, const std::wstring& doi) {
    const State& s = t_state;
    if (!DeferringRows() || s.absentDois.empty() || user != s.absentUser || !s.absentDois.count(doi)) return false;
    return !MayEqual(s.addedDois, doi);
}

// Column by column: a lookup may find a deferred record only when each of its values may
// equal the value of some deferred record in that column.
bool PendingLiteratureMayMatch(const std::vector<std::pair<std::wstring, std::wstring>>& conditions) {
    if (!BatchConnection() || t_state.records.empty()) return false;
    std::wstring key;
    for (const auto& [column, value] : conditions) {
        auto c = t_state.records.find(column);
        if (c == t_state.records.end()) continue;
        if (c->second.others != 0 || !ComparableAscii(value, key)) continue;
        if (!c->second.ascii.count(key)) return false;
    }
    return true;
}

namespace {

// A text column of the current row of a prepared statement (empty for NULL).
bool FetchText(MYSQL_STMT* st, MYSQL_BIND& bind, unsigned column, std::wstring& out) {
    out.clear();
    if (*bind.is_null) return true;
    std::string bytes(*bind.length, '\0');
    if (!bytes.empty()) {
        MYSQL_BIND b{};
        unsigned long length = 0;
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = bytes.data();
        b.buffer_length = bytes.size();
        b.length = &length;
        if (mysql_stmt_fetch_column(st, &b, column, 0) != 0) return false;
    }
    out = Utf8ToWide(bytes);
    return true;
}

// Runs the connection's prepared select of `sql` with the texts bound to its placeholders; the
// statement with its result stored, or null when it could not run.
MYSQL_STMT* RunSelect(MYSQL* conn, const std::string& sql, const std::vector<std::wstring>& params) {
    std::vector<std::string> texts(params.size());
    std::vector<unsigned long> lengths(params.size());
    std::vector<MYSQL_BIND> in(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        texts[i] = WideToUtf8(params[i]);
        lengths[i] = texts[i].size();
        in[i].buffer_type = MYSQL_TYPE_STRING;
        in[i].buffer = texts[i].data();
        in[i].buffer_length = lengths[i];
        in[i].length = &lengths[i];
    }
    // A statement the connection kept may be gone with a connection the driver made again: it
    // is prepared once more before the lookup counts as failed.
    for (int attempt = 0;; ++attempt) {
        MYSQL_STMT* st = ConnectionStatement(conn, sql, static_cast<unsigned>(params.size()));
        if (!st) return nullptr;
        if (mysql_stmt_bind_param(st, in.data()) == 0 && mysql_stmt_execute(st) == 0) return st;
        CXLOG_MSG(L"StorageBatch: a lookup failed, %hs\n", mysql_stmt_error(st));
        DropConnectionStatement(conn, sql);
        if (attempt == 1) return nullptr;
    }
}

// Reads the text columns of the rows of a select RunSelect ran, one row at a time into
// `columns` (as many as it holds), calling `row` after each until it returns false. Not 0 when
// a row could not be read. Frees the statement's result.
int ReadRows(MYSQL_STMT* st, std::vector<std::wstring>& columns, const std::function<bool()>& row) {
    std::vector<MYSQL_BIND> out(columns.size());
    std::vector<unsigned long> outLengths(columns.size());
    std::unique_ptr<my_bool[]> nulls(new my_bool[columns.size() + 1]());
    for (size_t i = 0; i < columns.size(); ++i) {
        out[i].buffer_type = MYSQL_TYPE_STRING;
        out[i].length = &outLengths[i];
        out[i].is_null = &nulls[i];
    }
    int rc = 0;
    if (mysql_stmt_bind_result(st, out.data()) != 0 || mysql_stmt_store_result(st) != 0) {
        rc = DB_ERR_QUERY_FAILED;
    } else {
        for (bool more = true; more && rc == 0;) {
            const int fetched = mysql_stmt_fetch(st);
            if (fetched == MYSQL_NO_DATA) break;
            if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED) {
                rc = DB_ERR_QUERY_FAILED;
                break;
            }
            for (size_t i = 0; i < columns.size() && rc == 0; ++i)
                if (!FetchText(st, out[i], static_cast<unsigned>(i), columns[i])) rc = DB_ERR_QUERY_FAILED;
            if (rc == 0) more = row();
        }
    }
    mysql_stmt_free_result(st);
    return rc;
}

// Runs the prepared select and reads the text columns of its first row into `columns` (all
// empty and *found false when it gives no row). Not 0 when the statement could not run.
int FirstRow(MYSQL* conn, const std::string& sql, const std::vector<std::wstring>& params,
             std::vector<std::wstring>& columns, bool* found = nullptr) {
    for (auto& c : columns) c.clear();
    if (found) *found = false;
    MYSQL_STMT* st = RunSelect(conn, sql, params);
    if (!st) return DB_ERR_QUERY_FAILED;
    bool any = false;
    const int rc = ReadRows(st, columns, [&] {
        any = true;
        return false;
    });
    if (rc != 0) {
        for (auto& c : columns) c.clear();
        return rc;
    }
    if (found) *found = any;
    return 0;
}

}  // namespace

Sql AvailableFolderRow(MYSQL* conn, const std::wstring& vunId, const std::wstring& user,
                       const std::wstring& folderId) {
    if (!folderId.empty() && folderId == vunId)
        return L"vun_info where vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " + Sql::Text(conn, user) +
               L" and is_recycled = 0 and is_removed = 0";
    return L"category where category_id = " + Sql::Text(conn, folderId) + L" and is_recycled = 0";
}

int BatchFolder(MYSQL* conn, const std::wstring& vunId, const std::wstring& user, const std::wstring& folderId,
                std::wstring& stored) {
    auto found = t_state.folders.find(folderId);
    if (found != t_state.folders.end()) {
        stored = found->second;
        return 0;
    }
    // The statement of AvailableFolderRow, prepared.
    const bool unitTop = !folderId.empty() && folderId == vunId;
    std::vector<std::wstring> row(1);
    bool exists = false;
    const int rc =
        unitTop ? FirstRow(conn,
                           "select vun_id from vun_info where vun_id = ? and user_id = ? and is_recycled = 0 and "
                           "is_removed = 0 limit 1",
                           {vunId, user}, row, &exists)
                : FirstRow(conn, "select category_id from category where category_id = ? and is_recycled = 0 limit 1",
                           {folderId}, row, &exists);
    if (rc != 0) return rc;
    if (!exists) return DB_ERR_FOLDER_NOT_FOUND;
    stored = row[0];
    t_state.folders[folderId] = stored;
    return 0;
}

namespace {

// `release`: false when the commit follows at once, which ends the savepoint with the rest.
int WriteRowsUnderSavepoint(bool release) {
    MYSQL* conn = BatchConnection();
    State& s = t_state;
    if (!conn || s.rows.empty()) return 0;
    if (!InTransaction(conn) || RunUtf8(conn, "savepoint batch_rows") != 0) {
        ClearRows(s);
        return DB_ERR_QUERY_FAILED;
    }
    int rc = WriteJoined(conn, s);
    if (rc == 0) {
        if (release) RunUtf8(conn, "release savepoint batch_rows");
    } else if (rc == DB_ERR_DISK_FULL) {
        // Written again item by item, each row would fail the same way, and each failure costs
        // the engine an undo it may have no room for: the batch fails, and its items, run again
        // alone, are refused before they write anything.
        CXLOG_MSG(L"StorageBatch: no room on the disk for %u rows\n", static_cast<unsigned>(s.rows.size()));
        s.outOfRoom = true;
    } else if (!InTransaction(conn) || RunUtf8(conn, "rollback to savepoint batch_rows") != 0) {
        CXLOG_MSG(L"StorageBatch: the transaction ended while its rows were written\n");
    } else {
        CXLOG_MSG(L"StorageBatch: %u rows written item by item\n", static_cast<unsigned>(s.rows.size()));
        rc = WriteItemByItem(conn, s);
    }
    ClearRows(s);
    return rc;
}

}  // namespace

int WritePendingRows() { return WriteRowsUnderSavepoint(true); }

int WriteLastRows(size_t items) {
    MYSQL* conn = BatchConnection();
    State& s = t_state;
    if (s.outOfRoom) return DB_ERR_DISK_FULL;
    if (!conn || s.rows.empty()) return 0;
    const bool alone = items == 1 && std::all_of(s.rows.begin(), s.rows.end(), [](const PendingRow& row) {
        return row.item == 0 && row.required;
    });
    if (!alone) return WriteRowsUnderSavepoint(false);
    // The rows of the batch's only item, each required: when one fails the item fails, and
    // with it the batch, which then runs again unbatched. No savepoint is needed to undo them.
    int rc = InTransaction(conn) ? WriteJoined(conn, s) : DB_ERR_QUERY_FAILED;
    ClearRows(s);
    return rc;
}

bool BatchOutOfRoom() { return t_state.outOfRoom; }

bool PendingRowsFull() { return t_state.values >= kPendingValues; }

void BeginBatchItem(size_t item) {
    t_state.inItem = true;
    t_state.item = item;
}

void EndBatchItem() { t_state.inItem = false; }

int BatchItemFailure(size_t item) {
    auto it = t_state.failures.find(item);
    return it == t_state.failures.end() ? 0 : it->second;
}

int BatchLookupByDoi(MYSQL* conn, const std::wstring& user, const std::wstring& doi, std::wstring& id,
                     std::wstring& path) {
    id.clear();
    path.clear();
    if (!DeferringRows() || conn != BatchConnection()) return DB_ERR_BAD_STATEMENT;
    std::vector<std::wstring> row(2);
    const int rc =
        FirstRow(conn, "select literature_id, file_path from litera_info where user_id = ? and doi = ?", {user, doi}, row);
    id = row[0];
    path = row[1];
    return rc;
}

void ForgetBatchRows() {
    t_state.absentUser.clear();
    t_state.absentDois.clear();
    t_state.addedDois = State::Column{};
    ClearRows(t_state);
    t_state.failures.clear();
    t_state.outOfRoom = false;
    t_state.folders.clear();
    t_state.inItem = false;
}

}  // namespace storage_detail

void StorageBatch::LookUpDois(const std::wstring& user, const std::vector<std::wstring>& dois) {
    using namespace storage_detail;
    State& s = t_state;
    if (!Open() || m_nState != 0 || !s.absentDois.empty()) return;
    // The stored DOIs that equal any of the asked ones: up to 64 in one prepared lookup, more in
    // statements of at most 500 DOIs.
    constexpr size_t kPerStatement = 500;
    constexpr size_t kPreparedDois = 64;
    State::Column stored;
    std::vector<std::wstring> asked;
    for (const std::wstring& doi : dois)
        if (!doi.empty()) asked.push_back(doi);
    if (asked.size() == 1) {
        // One DOI, as an add of one record asks: the prepared lookup, absent when it finds none.
        std::vector<std::wstring> row(1);
        bool found = false;
        if (FirstRow(m_pConn, "select doi from litera_info where user_id = ? and doi = ? limit 1", {user, asked[0]}, row,
                     &found) != 0)
            return;
        if (!found) s.absentDois.insert(asked[0]);
        s.absentUser = user;
        return;
    }
    if (!asked.empty() && asked.size() <= kPreparedDois) {
        // As many DOIs as a batch of single adds holds: the prepared lookup of the next power
        // of two of them, the last DOI repeated into the places beyond them.
        size_t places = 2;
        while (places < asked.size()) places *= 2;
        std::string sql = "select doi from litera_info where user_id = ? and doi in (?";
        for (size_t i = 1; i < places; ++i) sql += ",?";
        sql += ")";
        std::vector<std::wstring> params{user};
        params.insert(params.end(), asked.begin(), asked.end());
        params.resize(places + 1, asked.back());
        MYSQL_STMT* st = RunSelect(m_pConn, sql, params);
        if (!st) return;
        std::vector<std::wstring> row(1);
        if (ReadRows(st, row, [&] {
                AddComparable(stored, row[0]);
                return true;
            }) != 0)
            return;
    }
    for (size_t first = 0; asked.size() > kPreparedDois && first < asked.size(); first += kPerStatement) {
        std::vector<Sql> list;
        for (size_t i = first; i < asked.size() && i < first + kPerStatement; ++i)
            list.push_back(Sql::Text(m_pConn, asked[i]));
        auto rs = Select(m_pConn, L"select doi from litera_info where user_id = " + Sql::Text(m_pConn, user) +
                                      L" and doi in (" + Sql::Join(list, L",") + L")");
        if (!rs) return;  // every item looks its DOI up itself
        while (rs->Next()) AddComparable(stored, rs->Text(0));
    }
    for (const std::wstring& doi : asked)
        if (!MayEqual(stored, doi)) s.absentDois.insert(doi);
    s.absentUser = user;
}
