#include "Code/RecordVault/Server/MysqlDbStart.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "Code/RecordVault/Server/DetailLog.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"

namespace {

// The first cell of a statement's result; empty when it fails.
std::string Scalar(MYSQL* conn, const char* sql, int column = 0) {
    if (mysql_query(conn, sql) != 0) return std::string();
    MYSQL_RES* r = mysql_store_result(conn);
    if (!r) return std::string();
    std::string value;
    MYSQL_ROW row = mysql_fetch_row(r);
    if (row && static_cast<int>(mysql_num_fields(r)) > column && row[column]) value = row[column];
    mysql_free_result(r);
    return value;
}

// Writes every changed page of the embedded server to its files. A data folder that the
// server has just created holds nothing but zeros until its pages are first written, and
// the server cannot recover such a folder after the process was killed; once written, it
// recovers from its log like any other.
void WriteChangedPages() {
    using namespace std::chrono;
    DBClient* db = DBClient::Instance();
    MysqlThreadInit();
    MYSQL* conn = db->GetConnect();
    if (!conn) {
        MysqlThreadEnd();
        return;
    }
    const std::string pct = Scalar(conn, "select @@global.innodb_max_dirty_pages_pct");
    const std::string lwm = Scalar(conn, "select @@global.innodb_max_dirty_pages_pct_lwm");
    mysql_query(conn, "set global innodb_max_dirty_pages_pct_lwm = 0.001");
    mysql_query(conn, "set global innodb_max_dirty_pages_pct = 0");
    const auto deadline = steady_clock::now() + seconds(60);
    bool clean = false;
    while (!(clean = Scalar(conn, "show global status like 'Innodb_buffer_pool_pages_dirty'", 1) == "0") &&
           steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    if (!clean) CXLOG_WARN(L"the database's changed pages were not all written within 60 s\r\n");
    if (!pct.empty()) mysql_query(conn, ("set global innodb_max_dirty_pages_pct = " + pct).c_str());
    if (!lwm.empty()) mysql_query(conn, ("set global innodb_max_dirty_pages_pct_lwm = " + lwm).c_str());
    db->ReleaseConnect(conn);
    MysqlThreadEnd();
}

}  // namespace

bool CMysqlDbStart::Start() {
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    // The server starts on this thread; every query runs on another one (the thread that
    // started the embedded server runs statements several times slower).
    int rc = db->DBInit();
    if (rc != 0) {
        CXLOG_ERR(L"the database server could not be started (%d)\r\n", rc);
        return false;
    }
    int count = GetDbSettings().nConCount > 0 ? GetDbSettings().nConCount : kDefaultDbConCount;
    int result = 0;
    try {
        std::thread worker([&] {
            int r = db->InitConnectPool(count);
            if (r != 0) {
                CXLOG_ERR(L"the connection pool could not be opened (%d)\r\n", r);
                result = r;
                return;
            }
            const int before = db->GetDBVersion();
            r = db->UpdateDBVersion();
            if (r != 0) {
                CXLOG_ERR(L"the database could not be brought to version %d (%d)\r\n", kNewestDbVersion, r);
                result = r;
                return;
            }
            int version = db->GetDBVersion();
            if (version < kNewestDbVersion) {
                CXLOG_ERR(L"the database reads version %d after its upgrade\r\n", version);
                result = 1;
                return;
            }
            if (before < kNewestDbVersion && !db->IsRemoteServer()) WriteChangedPages();
        });
        worker.join();
    } catch (const std::system_error&) {
        CXLOG_ERR(L"no thread for the database start\r\n");
        return false;
    }
    if (result == 0) DETAIL_LOG(L"database ready at version %d\r\n", kNewestDbVersion);
    return result == 0;
}
