/*
 * Opens SQLite files, keyed or plain, and runs prepared statements on them, turning wide text into
 * UTF-16 on the way in and back on the way out. The three opens share Start, which clears what an
 * earlier file left behind; the two stricter ones then harden the connection before ReadSchema
 * proves that the key fits. A Statement points back to its CipherDb, so a failed step leaves its
 * message and codes there. StepStarts and OnProgress share the clock that ends slow steps. Callers
 * test Valid(), then Step() or Run(), and read Error() before a later failure replaces it.
 */
#include "Common/CipherDb/CipherDb.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "Platform/Text/Utf8.h"

// Settings of newer libraries, passed by number: a library that does not know one refuses it,
// and the checks of the caller (schema, quick_check) stand without it.
#ifndef SQLITE_DBCONFIG_DEFENSIVE
#define SQLITE_DBCONFIG_DEFENSIVE 1010
#endif
#ifndef SQLITE_DBCONFIG_ENABLE_VIEW
#define SQLITE_DBCONFIG_ENABLE_VIEW 1015
#endif
#ifndef SQLITE_DBCONFIG_TRUSTED_SCHEMA
#define SQLITE_DBCONFIG_TRUSTED_SCHEMA 1017
#endif

namespace vemo::db {

namespace {

// Taken from the steady clock, so a change of the system time neither cuts a step short nor
// lengthens it.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::filesystem::path Utf8Path(std::wstring_view path) {
    std::string s;
    vemo::text::AppendUtf8(path, s);
    return std::filesystem::path(s);
}

std::u16string ToUtf16(std::wstring_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // A surrogate pair carries the 20 bits above 0x10000, ten in each half: U+20000 leaves
            // 0x10000, which gives 0xD840 and 0xDC00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A lone surrogate or a number past U+10FFFF has no valid UTF-16 form. It becomes the
            // replacement character, so such text does not read back as it was written.
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring FromUtf16(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Undoes the split in ToUtf16: 0xD840 and 0xDC00 give 0x10000 + (0x40 << 10) + 0 =
            // 0x20000. The second unit is then skipped, or it would be taken for a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// ---- Statement ----

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_done(other.m_done) {
    // The source gives up the handle, or both destructors would finalize it.
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_done = other.m_done;
        other.m_stmt = nullptr;
    }
    return *this;
}

// On an invalid statement the binds do nothing, so a chain of them can follow a failed Prepare;
// the failure then shows in Step or Run.
Statement& Statement::Bind(int index, std::wstring_view text) {
    if (m_stmt) {
        std::u16string u = ToUtf16(text);
        // The length is in bytes, not units. SQLITE_TRANSIENT makes the library copy the text
        // before it returns, which is needed because u ends with this block.
        sqlite3_bind_text16(m_stmt, index, u.data(), static_cast<int>(u.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (m_stmt) sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (m_stmt) sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t bytes) {
    if (m_stmt) sqlite3_bind_blob(m_stmt, index, data, static_cast<int>(bytes), SQLITE_TRANSIENT);
    return *this;
}

// False has two meanings, the end of the rows and a failure. m_done is cleared first, so it is
// true after the call just when this step reached the end.
bool Statement::Step() {
    m_done = false;
    if (!m_stmt) return false;
    // Restarts the clock for this step, so a time limit bounds the wait for one row and not the
    // whole query.
    if (m_db) m_db->StepStarts();
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        m_done = true;
        return false;
    }
    if (m_db) m_db->SetErrorFromDb();
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    // Still false after a failed step or on an invalid statement, so neither passes for a finished
    // run.
    return m_done;
}

void Statement::Reset() {
    if (!m_stmt) return;
    // The rewind comes first because SQLite refuses to bind to a statement that is still being
    // stepped. It keeps old bindings over a reset, hence the separate clearing.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_done = false;
}

int Statement::Columns() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

bool Statement::IsNull(int column) const {
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int64_t Statement::Int(int column) const { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }

std::wstring Statement::Text(int column) const {
    if (!m_stmt) return {};
    const void* p = sqlite3_column_text16(m_stmt, column);
    if (!p) return {};
    // Asked after sqlite3_column_text16, which may convert the value: the byte count then belongs
    // to the UTF-16 form. For "ok" it is 4, so two units are read.
    int bytes = sqlite3_column_bytes16(m_stmt, column);
    return FromUtf16(std::u16string_view(static_cast<const char16_t*>(p), bytes / sizeof(char16_t)));
}

Statement& Statement::BindUtf8(int index, std::string_view text) {
    if (m_stmt) sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

std::string Statement::TextUtf8(int column, bool* isNull) const {
    const unsigned char* p = m_stmt ? sqlite3_column_text(m_stmt, column) : nullptr;
    if (isNull) *isNull = p == nullptr;
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

std::string Statement::ColumnName(int column) const {
    const char* n = m_stmt ? sqlite3_column_name(m_stmt, column) : nullptr;
    return n ? n : "";
}

// ---- CipherDb ----

CipherDb::~CipherDb() { Close(); }

void CipherDb::Close() {
    // sqlite3_close_v2 accepts statements that are not yet finalized and frees the connection
    // after the last of them is gone. A Statement may thus outlast Close, but not the CipherDb
    // object it points to.
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Must run before the next call on the connection, above all before Close, since the library keeps
// the details of its latest call alone.
void CipherDb::SetErrorFromDb() {
    m_error = m_db ? sqlite3_errmsg(m_db) : "database not open";
    // The low byte is the primary code: the extended code 2067 for a broken UNIQUE rule is 0x813,
    // which leaves 0x13 = 19, SQLITE_CONSTRAINT.
    m_errorCode = m_db ? (sqlite3_errcode(m_db) & 0xff) : 0;
    m_systemErrno = m_db ? sqlite3_system_errno(m_db) : 0;
    if (m_interrupted && m_errorCode == SQLITE_INTERRUPT)
        m_error = "a statement ran past the time limit of " + std::to_string(m_stepLimitMs) + " ms";
    else if (m_errorCode == SQLITE_TOOBIG)
        m_error = "a value is longer than the limit (" + m_error + ")";
}

void CipherDb::StepStarts() {
    m_stepStartedMs = NowMs();
    m_interrupted = false;
}

int CipherDb::OnProgress(void* self) {
    auto* db = static_cast<CipherDb*>(self);
    // The comparison is strict: with a limit of 200, a step at 200 ms goes on and one at 201 ms
    // ends at the next call.
    if (db->m_stepLimitMs > 0 && NowMs() - db->m_stepStartedMs > db->m_stepLimitMs) {
        db->m_interrupted = true;
        return 1;  // ends the statement with SQLITE_INTERRUPT
    }
    return 0;
}

bool CipherDb::Start(const std::wstring& path, std::string_view key, bool mustExist, int flags) {
    Close();
    m_error.clear();
    m_errorCode = 0;
    m_systemErrno = 0;
    // A limit set by OpenUntrusted must not carry over when the same object opens another file
    // with Open or OpenForeign.
    m_stepLimitMs = 0;
    m_interrupted = false;
    std::error_code ec;
    // Checked beforehand because sqlite3_open16 would create the missing file. The error_code
    // overload reports trouble as false and does not throw. ErrorCode() stays 0 here.
    if (mustExist && !std::filesystem::is_regular_file(Utf8Path(path), ec)) {
        m_error = "no such file";
        return false;
    }
    // A new file's text encoding comes from the UTF-16 open; a read-only open makes no file.
    const int rc = flags ? sqlite3_open_v2(Utf8Path(path).c_str(), &m_db, flags, nullptr)
                         : sqlite3_open16(ToUtf16(path).c_str(), &m_db);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a connection even when the open fails: the message is taken from it
        // first, then it is closed.
        SetErrorFromDb();
        Close();
        return false;
    }
    if (!key.empty() && sqlite3_key(m_db, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
        SetErrorFromDb();
        Close();
        return false;
    }
    return true;
}

// The key is only checked when a page is read: read the schema now so that a wrong key or a
// damaged file fails at the open.
bool CipherDb::ReadSchema() {
    Statement probe = Prepare("select count(*) from sqlite_master;");
    if (!probe.Valid() || !probe.Step()) {
        // Prepare and Step store their own message, which is kept if there is one.
        if (m_error.empty()) SetErrorFromDb();
        m_error = "cannot read the database (wrong key or not a database): " + m_error;
        // Finalizes the probe before the close, so that the connection goes away at once and not
        // when probe leaves its scope.
        probe = Statement();
        Close();
        return false;
    }
    return true;
}

namespace {

// SQLite's advice for database files from elsewhere, before anything reads the schema: the
// defensive configuration, no views, triggers or extensions, schema code not trusted.
void Defend(sqlite3* db) {
    int off = 0, on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, on, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, off, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, off, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, off, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, off, nullptr);
}

}  // namespace

// No limits, hardening or integrity check here. The busy time-out is set before ReadSchema so that
// a file locked by another connection is waited for.
bool CipherDb::Open(const std::wstring& path, std::string_view key, bool mustExist, int busyMilliseconds) {
    if (!Start(path, key, mustExist, 0)) return false;
    sqlite3_busy_timeout(m_db, busyMilliseconds);
    return ReadSchema();
}

bool CipherDb::OpenUntrusted(const std::wstring& path, std::string_view key, const UntrustedLimits& limits) {
    if (!Start(path, key, true, SQLITE_OPEN_READONLY)) return false;
    Defend(m_db);
    // The limits are in place before the first statement runs, and they bind the caller's SQL too:
    // a statement may use parameters up to ?100 and no database can be attached.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, limits.maxValueBytes);
    sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(m_db, SQLITE_LIMIT_COLUMN, 500);
    sqlite3_limit(m_db, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(m_db, SQLITE_LIMIT_COMPOUND_SELECT, 10);
    sqlite3_limit(m_db, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(m_db, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(m_db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100);
    sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, 100);
    sqlite3_limit(m_db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    m_stepLimitMs = limits.stepMilliseconds;
    // Calls OnProgress about every 1000 instructions of SQLite's virtual machine. The library
    // keeps the address of this object, which therefore must not move while the file is open.
    sqlite3_progress_handler(m_db, 1000, &CipherDb::OnProgress, this);
    sqlite3_busy_timeout(m_db, 1000);
    if (!Exec("PRAGMA trusted_schema = OFF; PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0; "
              "PRAGMA query_only = ON;")) {
        m_error = "cannot read the database (wrong key or not a database): " + m_error;
        Close();
        return false;
    }
    return ReadSchema();
}

bool CipherDb::OpenForeign(const std::wstring& path, std::string_view key, int busyMilliseconds) {
    if (!Start(path, key, false, 0)) return false;
    Defend(m_db);
    sqlite3_busy_timeout(m_db, busyMilliseconds);
    if (!Exec("PRAGMA trusted_schema = OFF; PRAGMA cell_size_check = ON;") || !ReadSchema()) {
        // ReadSchema has already worded its message and closed the file when it fails, so the
        // prefix is added here just for a failed Exec.
        if (m_db) m_error = "cannot read the database (wrong key or not a database): " + m_error;
        Close();
        return false;
    }
    if (!QuickCheck()) {
        m_error = "the database file is damaged: " + m_error;
        Close();
        return false;
    }
    return true;
}

std::vector<std::string> CipherDb::ForeignObjects() {
    std::vector<std::string> out;
    Statement q = Prepare("select type, name from sqlite_master where type in ('trigger', 'view') order by rowid;");
    while (q.Valid() && q.Step()) out.push_back(q.TextUtf8(0) + " " + q.TextUtf8(1));
    return out;
}

bool CipherDb::QuickCheck() {
    Statement check = Prepare("PRAGMA quick_check(1);");
    if (!check.Valid()) return false;
    if (!check.Step()) {
        // No row and no error leaves m_error without a reason, so one is given. After a real
        // failure Step has already stored the library's message.
        if (check.Done()) m_error = "the integrity check gave no answer";
        return false;
    }
    const std::wstring answer = check.Text(0);
    if (answer == L"ok") return true;
    m_error.clear();
    vemo::text::AppendUtf8(answer, m_error);
    // The statement itself succeeded and the damage is told in its row, so the library has no
    // error code to offer.
    m_errorCode = SQLITE_CORRUPT;
    return false;
}

Statement CipherDb::Prepare(std::string_view sql) {
    if (!m_db) {
        m_error = "database not open";
        return {};
    }
    sqlite3_stmt* stmt = nullptr;
    // Compiles the first statement in sql and drops the rest; Exec is the one for several. The
    // length is passed because a string_view need not end in a null character.
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        SetErrorFromDb();
        if (stmt) sqlite3_finalize(stmt);
        return {};
    }
    return Statement(this, stmt);
}

bool CipherDb::Exec(std::string_view sql) {
    if (!m_db) {
        m_error = "database not open";
        return false;
    }
    std::string s(sql);
    char* msg = nullptr;
    // One start for the whole text, so all statements in one call share a single time limit.
    StepStarts();
    if (const int rc = sqlite3_exec(m_db, s.c_str(), nullptr, nullptr, &msg); rc != SQLITE_OK) {
        m_error = msg ? msg : sqlite3_errmsg(m_db);
        m_errorCode = rc & 0xff;
        if (m_interrupted && m_errorCode == SQLITE_INTERRUPT)
            m_error = "a statement ran past the time limit of " + std::to_string(m_stepLimitMs) + " ms";
        m_systemErrno = sqlite3_system_errno(m_db);
        // The message belongs to the library and is copied above before it is freed.
        sqlite3_free(msg);
        return false;
    }
    return true;
}

void CipherDb::Rollback() {
    // Does nothing outside a transaction, for example when SQLite has already rolled back by
    // itself. It calls sqlite3_exec directly, so Error() still tells the failure that led here.
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback transaction;", nullptr, nullptr, nullptr);
}

int64_t CipherDb::LastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

}  // namespace vemo::db
