// DBClient core: the pool, statements, transactions, thread registration and the
// small shared routines.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <mysql.h>
#include <poll.h>
#include <set>
#include <thread>
#include <type_traits>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DatabaseTurn.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/TitleMatch.h"
#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Text/Utf8.h"

namespace {

constexpr int kMaxPoolConnections = 100;
constexpr unsigned kConnectTimeoutSeconds = 10;
// The embedded server's mode (its options file "my.ini").
constexpr const char* kSessionSqlMode =
    "set session sql_mode = 'STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION'";
constexpr size_t kLoggedStatementChars = 500;


std::wstring Cut(const std::wstring& sql) {
    return sql.size() > kLoggedStatementChars ? sql.substr(0, kLoggedStatementChars) : sql;
}

std::string SetNamesStatement() {
    std::string sql;
    sql.reserve(64);
    for (const char* part : {"set names ", kDbCharset, " collate ", kDbCollation}) sql += part;
    return sql;
}

void SetNames(MYSQL* conn) {
    static const std::string sql = SetNamesStatement();
    mysql_real_query(conn, sql.data(), sql.size());
}

bool EqualsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// True when the server has ended an idle connection of the pool (it stopped or restarted, or
// the connection stayed idle past its wait_timeout): its socket is readable (the end, or the
// server's last error packet) or hung up while no statement of ours runs on it. The client
// library's reconnection would notice only once a statement had failed on it.
bool ConnectionEnded(MYSQL* conn) {
    if (!conn || conn->net.fd < 0) return true;
    pollfd p{};
    p.fd = conn->net.fd;
    p.events = POLLIN | POLLRDHUP;
    return poll(&p, 1, 0) != 0;
}

bool IsLoopbackHost(const std::string& host) {
    return host.rfind("127.", 0) == 0 || host == "::1" || EqualsNoCase(host, "localhost");
}

// Stores and frees what a caller left unread, and rolls back an open transaction, so that a
// connection goes back to the pool clean.
// Set when a statement of this thread ended outside a transaction having written (a commit, or
// a change made in autocommit mode); cleared by MakeCommitsDurable.
thread_local bool t_unwrittenCommit = false;

void NoteStatementDone(MYSQL* conn) {
    if (!(conn->server_status & SERVER_STATUS_IN_TRANS) && mysql_field_count(conn) == 0) {
        t_unwrittenCommit = true;
        storage_detail::NoteLibraryChanged();
    }
}

void CleanConnection(MYSQL* conn) {
    if (conn->status != MYSQL_STATUS_READY) {
        if (MYSQL_RES* r = mysql_store_result(conn)) mysql_free_result(r);
    }
    while (mysql_more_results(conn)) {
        if (mysql_next_result(conn) != 0) break;
        if (MYSQL_RES* r = mysql_store_result(conn)) mysql_free_result(r);
    }
    if (conn->server_status & SERVER_STATUS_IN_TRANS) mysql_query(conn, "rollback");
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Small routines

std::wstring Utf8ToWide(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string WideToUtf8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

namespace {

// A thread is registered with the client library on its first operation and stays registered
// until it ends: registering again for every operation took a lock of the library shared by
// all threads and made its thread data anew each time.
struct ThreadRegistration {
    int depth = 0;
    bool registered = false;
    ~ThreadRegistration() {
        if (registered) mysql_thread_end();
    }
};
thread_local ThreadRegistration t_registration;

}  // namespace

void MysqlThreadInit() {
    ThreadRegistration& r = t_registration;
    if (!r.registered) {
        mysql_thread_init();
        r.registered = true;
    }
    ++r.depth;
}

void MysqlThreadEnd() {
    if (t_registration.depth == 0) {
        CXLOG_MSG(L"must call MysqlThreadInit() first!");
        return;
    }
    --t_registration.depth;
}

std::wstring CreateGuidString() {
    GUID g{};
    if (FAILED(CoCreateGuid(&g))) {
        CXLOG_ERR(L"no random source for a GUID: %d", errno);
        return L"";
    }
    // Its 32 hex digits in the order StringFromGUID2 writes them, without the braces and dashes.
    const unsigned char b[16] = {static_cast<unsigned char>(g.Data1 >> 24), static_cast<unsigned char>(g.Data1 >> 16),
                                 static_cast<unsigned char>(g.Data1 >> 8),  static_cast<unsigned char>(g.Data1),
                                 static_cast<unsigned char>(g.Data2 >> 8),  static_cast<unsigned char>(g.Data2),
                                 static_cast<unsigned char>(g.Data3 >> 8),  static_cast<unsigned char>(g.Data3),
                                 g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                                 g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]};
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out(32, L'0');
    for (size_t i = 0; i < 16; ++i) {
        out[2 * i] = kHex[b[i] >> 4];
        out[2 * i + 1] = kHex[b[i] & 15];
    }
    return out;
}

std::wstring NewGuidString() { return CreateGuidString(); }

std::wstring& DoubleApostrophes(std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        out += c;
        if (c == L'\'') out += L'\'';
    }
    text.swap(out);
    return text;
}

std::wstring& DoubleSingleQuotes(std::wstring& text) { return DoubleApostrophes(text); }

// ----------------------------------------------------------------------------------------------
// storage_detail

namespace storage_detail {

ResultSet::ResultSet(MYSQL_RES* res) : m_res(res) {
    if (!m_res) return;
    m_fields = mysql_num_fields(m_res);
    MYSQL_FIELD* f = mysql_fetch_fields(m_res);
    m_names.reserve(m_fields);
    for (unsigned i = 0; i < m_fields; ++i) m_names.emplace_back(f ? f[i].name : "");
}

ResultSet::~ResultSet() {
    if (m_res) mysql_free_result(m_res);
}

int ResultSet::Column(const char* name) const {
    for (int i = static_cast<int>(m_fields) - 1; i >= 0; --i)
        if (m_names[i] == name) return i;
    return -1;
}

static_assert(std::is_same_v<MYSQL_ROW, char**>, "ResultSet keeps the row as the driver's MYSQL_ROW");

unsigned long long ResultSet::Rows() const { return m_res ? mysql_num_rows(m_res) : 0; }

bool ResultSet::Next() {
    if (!m_res) return false;
    m_row = mysql_fetch_row(m_res);
    m_lengths = m_row ? mysql_fetch_lengths(m_res) : nullptr;
    return m_row != nullptr;
}

bool ResultSet::IsNull(int col) const {
    return !m_row || col < 0 || col >= static_cast<int>(m_fields) || m_row[col] == nullptr;
}

std::string ResultSet::Bytes(int col) const {
    if (IsNull(col)) return std::string();
    return std::string(m_row[col], m_lengths[col]);
}

std::string_view ResultSet::View(int col) const {
    if (IsNull(col)) return std::string_view();
    return std::string_view(m_row[col], m_lengths[col]);
}

std::wstring ResultSet::Text(int col) const {
    if (IsNull(col)) return std::wstring();
    return vemo::text::Utf8ToWide(std::string_view(m_row[col], m_lengths[col]));
}

bool ResultSet::TextIfSet(int col, std::wstring& out) const {
    if (IsNull(col)) return false;
    // Decoded into the string's own block: a record refilled row by row allocates no text.
    out.clear();
    vemo::text::AppendWideFromUtf8(std::string_view(m_row[col], m_lengths[col]), out);
    return true;
}

bool ResultSet::Int(int col, int& out) const {
    if (IsNull(col)) return false;
    return ParseInt(m_row[col], m_lengths[col], out);
}

bool ParseInt(const char* p, size_t n, int& out) {
    if (n == 0) return false;
    size_t i = 0;
    bool neg = false;
    if (p[0] == '-' || p[0] == '+') {
        neg = p[0] == '-';
        i = 1;
        if (n == 1) return false;
    }
    long long v = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    out = static_cast<int>(v);
    return true;
}

std::recursive_mutex& VunOrderLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::wstring MysqlError(MYSQL* conn) {
    return conn ? vemo::text::Utf8ToWide(mysql_error(conn)) : std::wstring();
}

int QueryStore(MYSQL* conn, const Sql& sql, MYSQL_RES*& res, unsigned& storeErrno) {
    res = nullptr;
    storeErrno = 0;
    int rc = DBClient::Instance()->ZyMysqlQuery(conn, sql);
    if (rc != 0) return rc;
    res = mysql_store_result(conn);
    if (!res) {
        storeErrno = mysql_errno(conn);
        return -1;
    }
    if (DBClient::Instance()->DrainResults(conn) != 0) {
        mysql_free_result(res);
        res = nullptr;
        return DB_ERR_QUERY_FAILED;
    }
    return 0;
}

Selection Select(MYSQL* conn, const Sql& sql) {
    Selection out;
    MYSQL_RES* res = nullptr;
    int rc = QueryStore(conn, sql, res, out.m_storeErrno);
    if (rc == -1) {
        std::wstring e = MysqlError(conn);
        CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
        return out;
    }
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        out.m_code = rc;
        return out;
    }
    out.m_rows = std::make_unique<ResultSet>(res);
    return out;
}

int OperationScope::NoConnection() {
    CXLOG_MSG(L"获取mysql连接失败！");
    return DB_ERR_NO_CONNECTION;
}

}  // namespace storage_detail

// ----------------------------------------------------------------------------------------------
// DBClient: instance, settings, pool

DBClient* DBClient::Instance() {
    static DBClient client;
    return &client;
}

DBClient::DBClient() = default;

// Connections are not closed: the server ends with the process.
DBClient::~DBClient() = default;

void DBClient::LoadConnectParam() {
    const SDbSettings& s = GetDbSettings();
    m_param.sHost = s.sIp;
    m_param.nPort = s.nPort < 0 ? 0u : static_cast<unsigned>(s.nPort);
    m_param.sUser = s.sUser;
    m_param.sPassword = s.sPassword;
    m_param.sDbName = s.sDbName;
}

bool DBClient::IsRemoteServer() const { return !EqualsNoCase(m_param.sHost, "localhost"); }

namespace {

// Opens one client connection (its character set and collation set once): the embedded server in this process for
// "localhost", else the server at host and port over TCP. The specified port 3306 on a loopback host takes the port
// offset of this root. `out` is the handle (null when none could be made); true when connected.
bool OpenConnection(const SConnectParam& p, const char* db, MYSQL*& out) {
    out = mysql_init(nullptr);
    if (!out) return false;
    const bool remote = !EqualsNoCase(p.sHost, "localhost");
    mysql_options(out, MYSQL_SET_CHARSET_NAME, kDbCharset);
    // The character set and collation of the connection, set again by every reconnection.
    static const std::string setNames = SetNamesStatement();
    mysql_options(out, MYSQL_INIT_COMMAND, setNames.c_str());
    my_bool reconnect = 1;
    mysql_options(out, MYSQL_OPT_RECONNECT, &reconnect);
    mysql_options(out, remote ? MYSQL_OPT_USE_REMOTE_CONNECTION : MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    if (remote) {
        // A server that does not answer fails the connection within this time, not after the
        // system's minutes of retries: the request waiting for it gets its error.
        unsigned timeout = kConnectTimeoutSeconds;
        mysql_options(out, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        // The statements are written for the mode the embedded server runs in, whatever mode
        // the database server gives its sessions.
        mysql_options(out, MYSQL_INIT_COMMAND, kSessionSqlMode);
    }
    unsigned port = p.nPort;
    if (remote && port == 3306 && IsLoopbackHost(p.sHost))
        port = static_cast<unsigned>(vemo::platform::LoopbackPort(3306));
    return mysql_real_connect(out, p.sHost.c_str(), p.sUser.c_str(), p.sPassword.c_str(), db, port, nullptr,
                              CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS) != nullptr;
}

std::string BacktickName(const std::string& name) {
    std::string out = "`";
    for (char c : name) {
        out += c;
        if (c == '`') out += '`';
    }
    return out + "`";
}

// One connection for the pool, made without the pool's lock (connecting takes a while).
int MakeConnection(const SConnectParam& p, MYSQL*& made) {
    made = nullptr;
    if (p.sHost.empty()) {
        CXLOG_MSG(L"连接数据库失败，IP地址为空\n");
        return DB_ERR_CONNECT_PARAM;
    }
    if (p.nPort == 0) {
        CXLOG_MSG(L"连接数据库失败，数据库端口为空\n");
        return DB_ERR_CONNECT_PARAM;
    }
    if (p.sUser.empty()) {
        CXLOG_MSG(L"连接数据库失败，用户名为空\n");
        return DB_ERR_CONNECT_PARAM;
    }
    const char* db = p.sDbName.empty() ? nullptr : p.sDbName.c_str();
    MYSQL* m = nullptr;
    bool connected = OpenConnection(p, db, m);
    if (!m) {
        CXLOG_MSG(L"初始化数据库失败\n");
        return DB_ERR_CONNECT_FAILED;
    }
    if (!connected) {
        // The database may not exist yet: create it on a connection without one (a handle
        // whose connect failed cannot be used again), then connect once more.
        std::wstring error = vemo::text::Utf8ToWide(mysql_error(m));
        mysql_close(m);
        bool made = false;
        if (OpenConnection(p, nullptr, m)) {
            std::string sql = "CREATE DATABASE IF NOT EXISTS " + BacktickName(p.sDbName) +
                              " CHARACTER SET " + kDbCharset + " COLLATE " + kDbCollation + " ;";
            made = mysql_real_query(m, sql.data(), sql.size()) == 0;
            if (!made) error = vemo::text::Utf8ToWide(mysql_error(m));
        } else if (m) {
            error = vemo::text::Utf8ToWide(mysql_error(m));
        }
        if (m) mysql_close(m);
        m = nullptr;
        if (made) {
            if (!OpenConnection(p, db, m)) {
                if (m) {
                    error = vemo::text::Utf8ToWide(mysql_error(m));
                    mysql_close(m);
                }
                m = nullptr;
            }
        }
        if (!m) {
            CXLOG_MSG(L"连接数据库失败,Error:[%s]\n", error.c_str());
            return DB_ERR_CONNECT_FAILED;
        }
    }
    SetNames(m);
    made = m;
    return 0;
}

}  // namespace

int DBClient::ConnectDB(const SConnectParam& p) {
    MYSQL* m = nullptr;
    int rc = MakeConnection(p, m);
    if (rc != 0) return rc;
    SMysqlConnect entry;
    entry.pConn = m;
    entry.nInUse = 0;
    m_pool.push_back(entry);
    return 0;
}

int DBClient::InitConnectPool(int count) {
    for (int i = 0; i < count; ++i) {
        int rc;
        {
            std::lock_guard<std::mutex> lock(m_poolLock);
            rc = ConnectDB(m_param);
        }
        if (rc != 0) {
            CXLOG_MSG(L"ConnectDB() Error, ret=%d\n", rc);
            return rc;
        }
    }
    std::lock_guard<std::mutex> lock(m_poolLock);
    m_nOpened = count;
    return 0;
}

MYSQL* DBClient::GetConnect() {
    DatabaseTurn::Take();
    const bool remote = IsRemoteServer();
    MYSQL* conn = [this, remote]() -> MYSQL* {
        MYSQL* ended = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_poolLock);
            if (m_closing) return nullptr;
            for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
                if (it->nInUse != 0) continue;
                if (remote && ConnectionEnded(it->pConn)) {
                    // Made anew in its place below (its place stays counted): a server that
                    // came back serves the request, one still down fails it without a statement.
                    ended = it->pConn;
                    m_pool.erase(it);
                    break;
                }
                it->nInUse = 1;
                return it->pConn;
            }
            if (!ended) {
                if (m_nOpened >= kMaxPoolConnections) return nullptr;
                // The place is taken while the connection is made: others keep taking and giving
                // back connections meanwhile.
                ++m_nOpened;
            }
        }
        if (ended) {
            CXLOG_MSG(L"the database server ended a connection of the pool: it is made again\n");
            storage_detail::ForgetConnectionStatements(ended);
            mysql_close(ended);
        }
        MYSQL* made = nullptr;
        const int rc = MakeConnection(m_param, made);
        std::lock_guard<std::mutex> lock(m_poolLock);
        if (rc != 0) {
            --m_nOpened;
            m_connectionFree.notify_all();
            return nullptr;
        }
        SMysqlConnect entry;
        entry.pConn = made;
        entry.nInUse = 1;
        m_pool.push_back(entry);
        return made;
    }();
    if (!conn) DatabaseTurn::GiveBack();
    return conn;
}

void DBClient::ReleaseConnect(MYSQL* conn) {
    if (!conn) return;
    {
        std::lock_guard<std::mutex> lock(m_poolLock);
        bool known = false;
        for (SMysqlConnect& e : m_pool)
            if (e.pConn == conn && e.nInUse) known = true;
        if (!known) return;
    }
    // Still marked taken: nobody else holds it meanwhile. The operation has ended the thread's
    // registration already, so the clean-up registers it again for its own statements.
    MysqlThreadInit();
    CleanConnection(conn);
    MysqlThreadEnd();
    {
        std::lock_guard<std::mutex> lock(m_poolLock);
        for (SMysqlConnect& e : m_pool) {
            if (e.pConn == conn) {
                e.nInUse = 0;
                break;
            }
        }
        m_connectionFree.notify_all();
    }
    DatabaseTurn::GiveBack();
}

int DBClient::OpenedCount() {
    std::lock_guard<std::mutex> lock(m_poolLock);
    return m_nOpened;
}

void DBClient::ClosePool() {
    MysqlThreadInit();
    std::lock_guard<std::mutex> lock(m_poolLock);
    for (auto it = m_pool.begin(); it != m_pool.end();) {
        if (it->nInUse) {
            ++it;
            continue;
        }
        storage_detail::ForgetConnectionStatements(it->pConn);
        mysql_close(it->pConn);
        it = m_pool.erase(it);
    }
    m_nOpened = static_cast<int>(m_pool.size());
    MysqlThreadEnd();
}

bool DBClient::EndEmbeddedServer(unsigned waitMs) {
    MysqlThreadInit();
    bool quiet;
    {
        std::unique_lock<std::mutex> lock(m_poolLock);
        m_closing = true;
        // Connections being made count as in use: m_nOpened counts them before they are listed.
        auto idle = [this] {
            if (m_nOpened != static_cast<int>(m_pool.size())) return false;
            return std::none_of(m_pool.begin(), m_pool.end(), [](const SMysqlConnect& e) { return e.nInUse != 0; });
        };
        quiet = m_connectionFree.wait_for(lock, std::chrono::milliseconds(waitMs), idle);
        if (quiet) {
            for (SMysqlConnect& e : m_pool) {
                storage_detail::ForgetConnectionStatements(e.pConn);
                mysql_close(e.pConn);
            }
            m_pool.clear();
            m_nOpened = 0;
        }
    }
    if (!quiet) {
        CXLOG_ERR(L"the database is still in use after %u ms: it ends with the process", waitMs);
        MysqlThreadEnd();
        return false;
    }
    const bool ended = storage_detail::EndEmbeddedLibrary();
    MysqlThreadEnd();
    return ended;
}

int DBClient::PoolSize() {
    std::lock_guard<std::mutex> lock(m_poolLock);
    return static_cast<int>(m_pool.size());
}

// ----------------------------------------------------------------------------------------------
// Statements

int DBClient::ZyMysqlQuery(MYSQL* conn, const Sql& statement) {
    const std::wstring sql = statement.Str();
    if (!conn) {
        CXLOG_MSG(L"输入参数有误! mysql为空! ");
        return DB_ERR_BAD_STATEMENT;
    }
    if (sql.empty()) {
        CXLOG_MSG(L"输入参数有误! sql为空! ");
        return DB_ERR_BAD_STATEMENT;
    }
    try {
        std::string utf8 = vemo::text::WideToUtf8(sql);
        if (storage_detail::ChangesRows(utf8.data(), utf8.size())) {
            if (int rc = storage_detail::RoomForChange(utf8.size())) return rc;
        }
        if (mysql_real_query(conn, utf8.data(), utf8.size()) != 0) {
            std::wstring err = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"Call mysql_query error! mysql error_no: %d, mysql error msg: %s, sql:%s",
                      static_cast<int>(mysql_errno(conn)), err.c_str(), Cut(sql).c_str());
            return storage_detail::FailedForRoom(conn) ? DB_ERR_DISK_FULL : DB_ERR_QUERY_FAILED;
        }
        NoteStatementDone(conn);
    } catch (const std::exception& e) {
        // No memory for the statement's UTF-8 text: it was not sent, and the caller gets the
        // failure it gets for a refused statement.
        std::wstring err = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"Call mysql_query error! mysql error_no: %d, mysql error msg: %s \r\n",
                  static_cast<int>(mysql_errno(conn)), err.c_str());
        CXLOG_MSG(L"the statement was not sent: %hs", e.what());
        return DB_ERR_QUERY_FAILED;
    }
    return 0;
}

// Takes and frees the current result; false when producing its rows failed (an error can come
// after the statement was accepted, e.g. a subquery giving more than one row).
static bool FreeResult(MYSQL* conn) {
    if (MYSQL_RES* r = mysql_store_result(conn)) {
        mysql_free_result(r);
        return true;
    }
    if (mysql_errno(conn) == 0) return true;
    std::wstring err = storage_detail::MysqlError(conn);
    CXLOG_MSG(L"mysql_store_result() Error, %s\n", err.c_str());
    storage_detail::FailedForRoom(conn);
    return false;
}

int DBClient::DrainResults(MYSQL* conn) {
    if (!conn) return 0;
    int failed = 0;
    while (mysql_more_results(conn)) {
        int n = mysql_next_result(conn);
        if (n > 0) {
            std::wstring err = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"Call mysql_query error! mysql error_no: %d, mysql error msg: %s",
                      static_cast<int>(mysql_errno(conn)), err.c_str());
            failed = storage_detail::FailedForRoom(conn) ? DB_ERR_DISK_FULL : DB_ERR_QUERY_FAILED;
            break;
        }
        if (n < 0) break;
        if (!FreeResult(conn)) {
            failed = DB_ERR_QUERY_FAILED;
            break;
        }
    }
    return failed;
}

int DBClient::ExecuteAll(MYSQL* conn, const Sql& statement) {
    int rc = ZyMysqlQuery(conn, statement);
    const std::wstring sql = statement.Str();
    if (rc != 0) return rc;
    if (!FreeResult(conn)) {
        DrainResults(conn);
        if (!(conn->server_status & SERVER_STATUS_IN_TRANS)) storage_detail::NoteLibraryChanged();
        CXLOG_MSG(L"sql:%s", Cut(sql).c_str());
        return DB_ERR_QUERY_FAILED;
    }
    const int drained = DrainResults(conn);
    // The statements after the first ran while their results were read.
    if (!(conn->server_status & SERVER_STATUS_IN_TRANS)) storage_detail::NoteLibraryChanged();
    if (drained != 0) {
        CXLOG_MSG(L"sql:%s", Cut(sql).c_str());
        return DB_ERR_QUERY_FAILED;
    }
    return 0;
}

int DBClient::MakeCommitsDurable() {
    if (!t_unwrittenCommit) return 0;
    t_unwrittenCommit = false;
    // A database server answers a commit once its log holds it, as its own settings say.
    if (IsRemoteServer()) return 0;
    storage_detail::OperationScope op(storage_detail::OperationScope::kOwnConnection);
    if (!op) return op.NoConnection();
    // The engines' logs written up to their last commit, waiting for the write (and for its
    // flush with innodb_flush_log_at_trx_commit=1).
    if (mysql_query(op.conn(), "flush engine logs") != 0) {
        CXLOG_MSG(L"MakeCommitsDurable: %s\n", storage_detail::MysqlError(op.conn()).c_str());
        return DB_ERR_QUERY_FAILED;
    }
    return 0;
}

int DBClient::IsTableFieldExists(MYSQL* conn, const Sql& table, const Sql& column) {
    int rc = ZyMysqlQuery(conn, Sql(L"Describe ") + table + L" " + column);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return 0;
    }
    MYSQL_RES* res = mysql_store_result(conn);
    if (!res) {
        std::wstring err = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"mysql_store_result() Error, %s\n", err.c_str());
        return 0;
    }
    storage_detail::ResultSet rs(res);
    DrainResults(conn);
    return rs.Rows() > 0 ? 1 : 0;
}

// ----------------------------------------------------------------------------------------------
// MysqlTransaction

namespace {
// The depth of the savepoints of the batch open on this thread.
thread_local int t_savepointDepth = 0;

std::string SavepointName(int depth) { return "t" + std::to_string(depth); }
}  // namespace

MysqlTransaction::MysqlTransaction(MYSQL* conn) : m_nState(DB_ERR_BAD_STATEMENT), m_pConn(conn) {
    if (!m_pConn) return;
    if (m_pConn == storage_detail::BatchConnection()) {
        m_nSavepoint = ++t_savepointDepth;
        m_nState = mysql_query(m_pConn, ("savepoint " + SavepointName(m_nSavepoint)).c_str());
        return;
    }
    m_nState = mysql_query(m_pConn, "start transaction;");
}

MysqlTransaction::~MysqlTransaction() { Finish(); }

int MysqlTransaction::ExecuteSql(const Sql& statement) {
    if (m_nState != 0) return m_nState;
    const std::string utf8Sql = vemo::text::WideToUtf8(statement.Str());
    if (m_bFinished || !m_pConn) return DB_ERR_BAD_STATEMENT;
    if (storage_detail::ChangesRows(utf8Sql.data(), utf8Sql.size())) {
        if (int rc = storage_detail::RoomForChange(utf8Sql.size())) {
            m_nState = rc;
            return rc;
        }
    }
    bool failed = mysql_real_query(m_pConn, utf8Sql.data(), utf8Sql.size()) != 0;
    if (!failed) {
        if (MYSQL_RES* r = mysql_store_result(m_pConn)) mysql_free_result(r);
        while (mysql_more_results(m_pConn)) {
            int n = mysql_next_result(m_pConn);
            if (n > 0) {
                failed = true;
                break;
            }
            if (n < 0) break;
            if (MYSQL_RES* r = mysql_store_result(m_pConn)) mysql_free_result(r);
        }
    }
    if (failed) {
        std::wstring err = storage_detail::MysqlError(m_pConn);
        std::wstring sql = statement.Str();
        CXLOG_MSG(L"Call mysql_query error! mysql error_no: %d, mysql error msg: %s, sql:%s",
                  static_cast<int>(mysql_errno(m_pConn)), err.c_str(), Cut(sql).c_str());
        m_nState = storage_detail::FailedForRoom(m_pConn) ? DB_ERR_DISK_FULL : DB_ERR_QUERY_FAILED;
        return m_nState;
    }
    return 0;
}

int MysqlTransaction::Finish() {
    if (m_bFinished) return m_nState;
    m_bFinished = true;
    if (!m_pConn) return m_nState;
    if (m_nSavepoint) {
        // The batch commits; a failure undoes what this transaction did and nothing else.
        --t_savepointDepth;
        if (m_nState != 0) mysql_query(m_pConn, ("rollback to savepoint " + SavepointName(m_nSavepoint)).c_str());
        return m_nState;
    }
    if (m_nState != 0) {
        mysql_query(m_pConn, "rollback;");
        return m_nState;
    }
    if (mysql_query(m_pConn, "commit;") != 0) {
        m_nState = storage_detail::FailedForRoom(m_pConn) ? DB_ERR_DISK_FULL : DB_ERR_QUERY_FAILED;
        return m_nState;
    }
    NoteStatementDone(m_pConn);
    return 0;
}

// ----------------------------------------------------------------------------------------------
// StorageBatch

namespace storage_detail {

MYSQL*& BatchConnection() {
    thread_local MYSQL* conn = nullptr;
    return conn;
}

namespace {
// A batch keeps every key it made until it ends; outside a batch the task of a new row follows
// its row at once, so the last few keys are enough.
constexpr size_t kRecentNewKeys = 16;
thread_local std::set<std::wstring> t_newKeys;
thread_local std::deque<std::wstring> t_recentNewKeys;
}  // namespace

void RememberNewKey(const std::wstring& key) {
    if (BatchConnection()) {
        t_newKeys.insert(key);
        return;
    }
    if (t_recentNewKeys.size() == kRecentNewKeys) t_recentNewKeys.pop_front();
    t_recentNewKeys.push_back(key);
}

bool TakeNewKey(const std::wstring& key) {
    if (BatchConnection() && t_newKeys.erase(key) != 0) return true;
    auto it = std::find(t_recentNewKeys.begin(), t_recentNewKeys.end(), key);
    if (it == t_recentNewKeys.end()) return false;
    t_recentNewKeys.erase(it);
    return true;
}

}  // namespace storage_detail

StorageBatch::StorageBatch() {
    // A batch inside a batch adds its items to the outer one.
    if (storage_detail::BatchConnection()) return;
    MysqlThreadInit();
    MYSQL* conn = DBClient::Instance()->GetConnect();
    // Each statement sees what others committed before it, as it would outside the batch, and
    // rows a statement only looked at are not kept locked until the commit.
    if (conn && mysql_query(conn, "set transaction isolation level read committed") == 0 &&
        mysql_query(conn, "start transaction") == 0) {
        m_pConn = conn;
        storage_detail::BatchConnection() = conn;
        return;
    }
    if (conn) {
        CXLOG_MSG(L"StorageBatch: no transaction, %s\n", storage_detail::MysqlError(conn).c_str());
        DBClient::Instance()->ReleaseConnect(conn);
    }
    MysqlThreadEnd();
}

StorageBatch::~StorageBatch() {
    if (!m_pConn) return;
    if (!m_bFinished) {
        m_bFinished = true;
        mysql_query(m_pConn, "rollback");
    }
    storage_detail::BatchConnection() = nullptr;
    storage_detail::t_newKeys.clear();
    storage_detail::ForgetBatchRows();
    DBClient::Instance()->ReleaseConnect(m_pConn);
    MysqlThreadEnd();
}

int StorageBatch::Item(const std::function<int()>& item) {
    const size_t index = m_nItems++;
    if (m_nState != 0) return m_nState;
    if (!Open()) return item();
    storage_detail::BeginBatchItem(index);
    int rc = item();
    storage_detail::EndBatchItem();
    // Rows that found no room on the disk fail the batch (nothing of it is stored; its items
    // run again alone).
    if (storage_detail::PendingRowsFull()) storage_detail::WritePendingRows();
    if (storage_detail::BatchOutOfRoom()) {
        m_nState = DB_ERR_DISK_FULL;
        return m_nState;
    }
    // A deadlock ends the whole transaction: what the earlier items did is gone.
    if (!(m_pConn->server_status & SERVER_STATUS_IN_TRANS)) {
        CXLOG_MSG(L"StorageBatch: the transaction was ended by the server, %s\n",
                  storage_detail::MysqlError(m_pConn).c_str());
        m_nState = DB_ERR_QUERY_FAILED;
        return m_nState;
    }
    return rc;
}

int StorageBatch::Finish() {
    if (!m_pConn || m_bFinished) return m_nState;
    m_bFinished = true;
    if (m_nState == 0) {
        const int rc = storage_detail::WriteLastRows(m_nItems);
        if (rc != 0) m_nState = rc == DB_ERR_DISK_FULL ? rc : DB_ERR_QUERY_FAILED;
    }
    if (m_nState != 0) {
        mysql_query(m_pConn, "rollback");
        return m_nState;
    }
    if (mysql_query(m_pConn, "commit") != 0) {
        CXLOG_MSG(L"StorageBatch: commit failed, %s\n", storage_detail::MysqlError(m_pConn).c_str());
        m_nState = storage_detail::FailedForRoom(m_pConn) ? DB_ERR_DISK_FULL : DB_ERR_QUERY_FAILED;
    } else {
        NoteStatementDone(m_pConn);
    }
    return m_nState;
}

int StorageBatch::Outcome(size_t item, int answered) const {
    if (answered != 0 || m_nState != 0) return answered;
    const int failed = storage_detail::BatchItemFailure(item);
    return failed != 0 ? failed : answered;
}
