#pragma once
// Pieces shared by the operation files: the scope of one operation, result sets read by
// column name, and the order lock of the unit chain.
//
// The driver's header stays in the storage sources: the handle types are declared here only by
// name (DBClient.h: MYSQL, MYSQL_RES), so the tools and benchmarks that reach this header
// through RowMappers.h or WebMergeSupport.h compile without it.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"

typedef struct st_mysql_stmt MYSQL_STMT;

namespace storage_detail {

// Statements prepared on a pooled connection and kept while it lives (ConnectionStatements.cpp):
// the statement of `text` (UTF-8) with `params` placeholders, prepared on first use; null when
// the driver refuses it (logged). Only the thread holding the connection uses its statements.
// A statement whose execution failed is dropped (it is prepared again when next asked for);
// the pool forgets a connection's statements before it closes the connection.
MYSQL_STMT* ConnectionStatement(MYSQL* conn, const std::string& text, unsigned params);
void DropConnectionStatement(MYSQL* conn, const std::string& text);
void ForgetConnectionStatements(MYSQL* conn);

// Room on the disk of the data folder (DiskRoom.cpp). The engine cannot undo a change without
// room of its own (a rollback that finds the disk full ends the process) and grows its files in
// steps (the shared tablespace by innodb_autoextend_increment, a table's file by up to 4 MB).
// So a change is refused before it reaches the engine when it would leave the disk with less
// than a reserve: one step of the shared tablespace and 32 MB for a table's step, the
// temporary files of sorts and the undo of what the change's transaction did before. A change
// that fails in the engine for want of room all the same (another program filled the disk) is
// told by its error. Either way the thread notes it (DBClient::TakeDiskFull) and the operation
// answers DB_ERR_DISK_FULL.
//
// WatchDiskRoom starts the watch (the database start, once the options are known); before it,
// nothing is refused. RoomForChange: 0, or DB_ERR_DISK_FULL when a change whose statement has
// `bytes` bytes would leave less than the reserve (logged at most every 10 s). ChangesRows: the
// statement (UTF-8) inserts, updates, replaces or deletes rows; the statements that make or
// change tables are not held back, so a start on a nearly full disk still upgrades its schema.
// FailedForRoom: the engine's last error was for want of room (the table or the disk is full,
// ENOSPC writing a file).
void WatchDiskRoom(const std::wstring& dataFolder, unsigned long long stepBytes);
unsigned long long DiskReserve();
int RoomForChange(size_t bytes);
bool ChangesRows(const char* sql, size_t length);
bool IsRoomFailure(unsigned code, const char* text);
bool FailedForRoom(MYSQL* conn);
bool FailedForRoom(MYSQL_STMT* statement);
void NoteDiskFull();

// The connection of the batch open on this thread (StorageBatch), or null.
MYSQL*& BatchConnection();

// Keys this thread made for new rows and queued no task for yet: a key made here a moment ago
// has no earlier task (only its maker queues the task that adds it), so the search for one is
// skipped. A batch remembers all its keys until it ends, a thread outside a batch its last few.
void RememberNewKey(const std::wstring& key);
bool TakeNewKey(const std::wstring& key);

// Rows held back by the batch open on this thread (BatchRows.cpp). While an item of the batch
// runs, a single-row insert may be deferred: it is written later, joined with the others of its
// form. DeferRow is false (nothing deferred) when no item runs; a row not `required` may fail
// without failing its item.
bool DeferringRows();
bool DeferRow(CInsertRow row, bool required);
// Writes every deferred row; an item whose row cannot be stored is undone alone and remembered
// (BatchItemFailure). Not 0 when the batch's transaction is gone.
int WritePendingRows();
// The same when the batch commits after its `items` items: the rows of a batch of one item are
// written without a savepoint of their own, and when one of them fails the batch fails (it is
// then run again unbatched, and the item fails as it did).
int WriteLastRows(size_t items);
bool PendingRowsFull();
// Deferred rows of the batch found no room on the disk: the batch cannot commit (WriteLastRows
// then answers DB_ERR_DISK_FULL) and its items run again alone.
bool BatchOutOfRoom();
// The compared columns of a deferred literature record, and whether a deferred record may
// equal all of the (column, value) conditions of a lookup as the database compares texts.
void DeferLiteratureKeys(std::vector<std::pair<std::wstring, std::wstring>> columns);
bool PendingLiteratureMayMatch(const std::vector<std::pair<std::wstring, std::wstring>>& conditions);
// The row that makes `folderId` a folder a record of the unit may be filed in: the folder
// when it is not in the bin, or, for the unit's own GUID (its top), the user's unit when it is
// neither in the bin nor removed. A "table where ..." part for a select.
Sql AvailableFolderRow(MYSQL* conn, const std::wstring& vunId, const std::wstring& user,
                       const std::wstring& folderId);
// The stored key of an available folder of the unit (read once per batch), or
// DB_ERR_FOLDER_NOT_FOUND.
int BatchFolder(MYSQL* conn, const std::wstring& vunId, const std::wstring& user, const std::wstring& folderId,
                std::wstring& stored);
// The DOI lookup of an item of the batch ("select literature_id, file_path from litera_info
// where user_id = ? and doi = ?", the first row), prepared once per batch. Not 0 when it cannot
// run here (no item runs, or the driver refused it): the caller runs the statement as text.
int BatchLookupByDoi(MYSQL* conn, const std::wstring& user, const std::wstring& doi, std::wstring& id,
                     std::wstring& path);
// Whether no stored record of the user can have this DOI: it was among the DOIs the batch looked
// up together at its start (StorageBatch::LookUpDois), none of the stored DOIs found then may
// equal it, and no record the batch added may have it. The lookup is then not run.
bool BatchDoiKnownAbsent(const std::wstring& user, const std::wstring& doi);
void BeginBatchItem(size_t item);
void EndBatchItem();
int BatchItemFailure(size_t item);
void ForgetBatchRows();

// Registers the thread, takes a pooled connection (the batch's while one is open on this
// thread, unless the operation needs a connection of its own), and undoes both on every path.
// On the batch's connection the deferred rows are written first, unless the operation keeps
// them deferred (it defers rows itself, or checks that none of them concerns it).
class OperationScope {
public:
    enum Source { kBatchOrPool, kOwnConnection, kBatchKeepingRows };
    explicit OperationScope(Source source = kBatchOrPool) {
        MysqlThreadInit();
        if (source != kOwnConnection) m_conn = BatchConnection();
        m_borrowed = m_conn != nullptr;
        if (m_borrowed && source == kBatchOrPool) WritePendingRows();
        if (!m_conn) m_conn = DBClient::Instance()->GetConnect();
    }
    ~OperationScope() {
        MysqlThreadEnd();
        if (!m_borrowed) DBClient::Instance()->ReleaseConnect(m_conn);
    }
    MYSQL* conn() const { return m_conn; }
    explicit operator bool() const { return m_conn != nullptr; }
    // What an operation answers without a connection (logged): 0x20001F79.
    static int NoConnection();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    MYSQL* m_conn = nullptr;
    bool m_borrowed = false;
};

// A stored result set, read row by row with cells found by column name.
class ResultSet {
public:
    explicit ResultSet(MYSQL_RES* res);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    MYSQL_RES* get() const { return m_res; }
    unsigned Fields() const { return m_fields; }
    const std::string& FieldName(unsigned i) const { return m_names[i]; }
    int Column(const char* name) const;  // -1 when absent (the last column of that name)
    unsigned long long Rows() const;

    bool Next();
    bool IsNull(int col) const;
    std::string Bytes(int col) const;
    std::string_view View(int col) const;  // Bytes without the copy, valid until Next
    std::wstring Text(int col) const;        // empty for NULL or a missing column
    bool Int(int col, int& out) const;       // strict decimal; false leaves out as it was
    bool TextIfSet(int col, std::wstring& out) const;  // false (out unchanged) for NULL

private:
    MYSQL_RES* m_res;
    unsigned m_fields = 0;
    std::vector<std::string> m_names;
    char** m_row = nullptr;  // the driver's MYSQL_ROW
    unsigned long* m_lengths = nullptr;
};

// The deepest folder level the folder walks go down to: deeper trees are taken as broken (a
// parent chain that never ends).
inline constexpr int kMaxFolderDepth = 256;

// Strict conversion of a whole cell text to int.
bool ParseInt(const char* p, size_t n, int& out);

// The lock held by every change of a user's unit chain (re-entrant: the changes call each
// other).
std::recursive_mutex& VunOrderLock();

// The MySQL error text as wide text.
std::wstring MysqlError(MYSQL* conn);

// Shuts the embedded server of this process down (mysql_library_end) and lets its data folder
// go; false when none was started. No connection may be open.
bool EndEmbeddedLibrary();

// Runs a statement and stores its result set. Returns 0 and sets `res`; a failed statement
// returns its code (logged by the caller's name); a result that cannot be stored returns -1
// with the library's error number in `storeErrno` (0 when the library gave none).
int QueryStore(MYSQL* conn, const Sql& sql, MYSQL_RES*& res, unsigned& storeErrno);

// The rows of one select, or why there are none: the statement failed (its code), or its
// rows could not be stored (the library's error number).
class Selection {
public:
    explicit operator bool() const { return m_rows != nullptr; }
    ResultSet* operator->() const { return m_rows.get(); }
    ResultSet& operator*() const { return *m_rows; }
    // The answer of an operation whose select failed: the statement's code, or the library's
    // error number when the rows could not be stored.
    int Code() const { return m_code != 0 ? m_code : static_cast<int>(m_storeErrno); }
    // The same, with `whenNotStored` for rows that could not be stored.
    int Code(int whenNotStored) const { return m_code != 0 ? m_code : whenNotStored; }

private:
    friend Selection Select(MYSQL* conn, const Sql& sql);
    std::unique_ptr<ResultSet> m_rows;
    int m_code = 0;
    unsigned m_storeErrno = 0;
};

// Runs a select and stores its rows; a failed statement ("ZyMysqlQuery() Error, ret=%d") and
// rows that cannot be stored ("mysql_store_result() Error, %s") are logged.
Selection Select(MYSQL* conn, const Sql& sql);

}  // namespace storage_detail
