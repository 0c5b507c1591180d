#include "Common/CipherDb/CipherDb.h"

#include <sqlite3.h>

#include <filesystem>

#include "Platform/Text/Utf8.h"

namespace vemo::db {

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
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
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

Statement& Statement::Bind(int index, std::wstring_view text) {
    if (m_stmt) {
        std::u16string u = ToUtf16(text);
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

bool Statement::Step() {
    m_done = false;
    if (!m_stmt) return false;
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
    return m_done;
}

void Statement::Reset() {
    if (!m_stmt) return;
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
    int bytes = sqlite3_column_bytes16(m_stmt, column);
    return FromUtf16(std::u16string_view(static_cast<const char16_t*>(p), bytes / sizeof(char16_t)));
}

std::string Statement::ColumnName(int column) const {
    const char* n = m_stmt ? sqlite3_column_name(m_stmt, column) : nullptr;
    return n ? n : "";
}

// ---- CipherDb ----

CipherDb::~CipherDb() { Close(); }

void CipherDb::Close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void CipherDb::SetErrorFromDb() {
    m_error = m_db ? sqlite3_errmsg(m_db) : "database not open";
    m_errorCode = m_db ? (sqlite3_errcode(m_db) & 0xff) : 0;
    m_systemErrno = m_db ? sqlite3_system_errno(m_db) : 0;
}

bool CipherDb::Open(const std::wstring& path, std::string_view key, bool mustExist, int busyMilliseconds) {
    Close();
    m_error.clear();
    m_errorCode = 0;
    m_systemErrno = 0;
    std::error_code ec;
    if (mustExist && !std::filesystem::is_regular_file(Utf8Path(path), ec)) {
        m_error = "no such file";
        return false;
    }
    std::u16string p = ToUtf16(path);
    if (sqlite3_open16(p.c_str(), &m_db) != SQLITE_OK) {
        SetErrorFromDb();
        Close();
        return false;
    }
    if (!key.empty() && sqlite3_key(m_db, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
        SetErrorFromDb();
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyMilliseconds);
    // The key is only checked when a page is read: read the schema now so that a wrong key
    // or a damaged file fails at the open.
    Statement probe = Prepare("select count(*) from sqlite_master;");
    if (!probe.Valid() || !probe.Step()) {
        if (m_error.empty()) SetErrorFromDb();
        m_error = "cannot read the database (wrong key or not a database): " + m_error;
        probe = Statement();
        Close();
        return false;
    }
    return true;
}

Statement CipherDb::Prepare(std::string_view sql) {
    if (!m_db) {
        m_error = "database not open";
        return {};
    }
    sqlite3_stmt* stmt = nullptr;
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
    if (const int rc = sqlite3_exec(m_db, s.c_str(), nullptr, nullptr, &msg); rc != SQLITE_OK) {
        m_error = msg ? msg : sqlite3_errmsg(m_db);
        m_errorCode = rc & 0xff;
        m_systemErrno = sqlite3_system_errno(m_db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

void CipherDb::Rollback() {
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "rollback transaction;", nullptr, nullptr, nullptr);
}

int64_t CipherDb::LastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

}  // namespace vemo::db
