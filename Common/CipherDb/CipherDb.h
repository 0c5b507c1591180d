#pragma once
// A keyed SQLite database file and its prepared statements.
//
// Contract:
//  - Open() creates or opens the file through the UTF-16 open call (a new file's text encoding
//    is UTF-16le), gives the key before any other statement when one is given, sets the busy
//    time-out and then checks that the file reads: a wrong key or a file that is no database
//    fails here with the library's message in Error(), never later in a query.
//  - Every value goes in as a bound parameter; wide text is bound and read as UTF-16 (wchar_t
//    is 32 bits here, so text is converted at this boundary and nowhere else).
//  - A Statement lives no longer than its CipherDb. Nothing here is shared between threads.
//  - OpenUntrusted() is for a file someone else made (a unit file a user was sent): read-only,
//    the library's defensive settings, no triggers or extensions, schema code not trusted,
//    bounded lengths, and every step of a statement ended once it runs past a time limit.
//  - OpenForeign() is for a file that came from elsewhere and is written here (downloaded
//    journal tables): the defensive settings, no triggers, views or extensions, schema code
//    not trusted, and the integrity check passed before the file is used.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vemo::db {

class CipherDb;

// Bounds on reading a database from someone else.
struct UntrustedLimits {
    int maxValueBytes = 32 * 1024 * 1024;  // the longest text, blob or row
    int stepMilliseconds = 10000;          // the longest one step of a statement may take
};

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1, as in SQL ("?1" or "?").
    Statement& Bind(int index, std::wstring_view text);
    Statement& Bind(int index, int64_t value);
    Statement& BindNull(int index);
    // UTF-8 text as it stands (for callers that keep their texts as UTF-8 bytes).
    Statement& BindUtf8(int index, std::string_view text);
    Statement& BindBlob(int index, const void* data, size_t bytes);

    // One step: true while a row is ready. Done() tells a finished statement from a failure.
    bool Step();
    bool Done() const { return m_done; }
    // Runs to the end; false (with the database's message) when a step failed.
    bool Run();
    // Clears the bindings and rewinds, for the next row of a batch.
    void Reset();

    int Columns() const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    std::wstring Text(int column) const;
    std::string ColumnName(int column) const;
    // The column's text as UTF-8 bytes; *isNull (when given) tells a NULL from an empty text.
    std::string TextUtf8(int column, bool* isNull = nullptr) const;

private:
    friend class CipherDb;
    Statement(CipherDb* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    CipherDb* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

class CipherDb {
public:
    CipherDb() = default;
    ~CipherDb();
    CipherDb(const CipherDb&) = delete;
    CipherDb& operator=(const CipherDb&) = delete;

    // Opens (creating when missing unless mustExist) and keys the file. key empty: no key.
    bool Open(const std::wstring& path, std::string_view key, bool mustExist = false,
              int busyMilliseconds = 5000);
    // Opens an existing file read-only, keys it and then, before the schema is read: the
    // defensive configuration, triggers, views' trust and extensions off, the limits, and the
    // step time limit (a step past it fails with SQLITE_INTERRUPT and says so in Error()).
    bool OpenUntrusted(const std::wstring& path, std::string_view key, const UntrustedLimits& limits = {});
    // Opens (creating when missing) and keys the file for reading and writing, with the
    // defensive configuration, triggers and views not run, schema code not trusted and
    // extensions off; then PRAGMA quick_check. A damaged file is closed again (Error() says
    // why). ForeignObjects() names what the file holds that is not run ("trigger NAME",
    // "view NAME").
    bool OpenForeign(const std::wstring& path, std::string_view key, int busyMilliseconds = 5000);
    std::vector<std::string> ForeignObjects();
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // PRAGMA quick_check: true when the file's pages are sound, else false with the first
    // problem in Error().
    bool QuickCheck();

    // Prepares one statement; an invalid Statement (and Error()) when the SQL is wrong.
    Statement Prepare(std::string_view sql);
    // Runs SQL without parameters (one or more statements, e.g. a table declaration).
    bool Exec(std::string_view sql);
    bool Begin() { return Exec("begin transaction;"); }
    bool Commit() { return Exec("commit transaction;"); }
    void Rollback();

    int64_t LastInsertRowId() const;
    const std::string& Error() const { return m_error; }
    // The primary SQLite result code of the last failure (SQLITE_FULL, SQLITE_CANTOPEN...), 0
    // when the last failure was none of the library's.
    int ErrorCode() const { return m_errorCode; }
    // The operating system's errno behind that failure (0 when none was recorded).
    int SystemErrno() const { return m_systemErrno; }

private:
    friend class Statement;
    void SetErrorFromDb();
    bool Start(const std::wstring& path, std::string_view key, bool mustExist, int flags);
    bool ReadSchema();
    void StepStarts();
    static int OnProgress(void* self);
    sqlite3* m_db = nullptr;
    int m_stepLimitMs = 0;       // 0: no limit
    int64_t m_stepStartedMs = 0;
    bool m_interrupted = false;
    std::string m_error;
    int m_errorCode = 0;
    int m_systemErrno = 0;
};

// UTF-16 conversion at the database boundary (also for callers that compare raw bytes).
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);
// A file-system path for wide text (UTF-8 bytes, whatever the process locale).
std::filesystem::path Utf8Path(std::wstring_view path);

}  // namespace vemo::db
