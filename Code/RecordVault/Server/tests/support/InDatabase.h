#pragma once
// Work on the test root's database in a child process while no data server runs: the child
// starts the embedded server on the folder a data server made, runs the work on a worker
// thread with a pool of one connection and hands its text back.

#include <mysql.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"

namespace recordvault_test {

// The work's text, or "failed" when the database could not be reached.
inline std::string InDatabase(const std::function<std::string(DBClient*)>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        SDbSettings& settings = GetDbSettings();
        LoadDbSettingsFile("/nonexistent/ZyClient.ini", settings);
        DBClient* db = DBClient::Instance();
        db->LoadConnectParam();
        if (db->DBInit() != 0) _exit(3);
        std::string out = "failed";
        std::thread worker([&] {
            MysqlThreadInit();
            if (db->InitConnectPool(1) == 0) out = work(db);
            db->ClosePool();
            MysqlThreadEnd();
        });
        worker.join();
        if (write(pipeFds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(4);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "failed";
}

// The rows of a statement, one line per row with the cells joined by "|" (empty for a
// statement without rows); "failed" on an error.
inline std::string QueryLines(DBClient* db, const std::string& sql) {
    MYSQL* conn = db->GetConnect();
    if (!conn) return "failed";
    std::string out = "failed";
    if (mysql_real_query(conn, sql.data(), sql.size()) == 0) {
        if (MYSQL_RES* r = mysql_store_result(conn)) {
            out.clear();
            unsigned fields = mysql_num_fields(r);
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                for (unsigned i = 0; i < fields; ++i) {
                    if (i) out += '|';
                    out += row[i] ? row[i] : "NULL";
                }
                out += '\n';
            }
            mysql_free_result(r);
        } else if (mysql_field_count(conn) == 0) {
            out.clear();  // a statement without rows
        }
    }
    db->ReleaseConnect(conn);
    return out;
}

}  // namespace recordvault_test
