#pragma once
// The maker's literature search site on a loopback server: the search handler
// ("/trel/request/SearchHandler.ashx", answers a page name and sets a session cookie) and the
// brief result page ("/trel/brief/brief.aspx", a result table of the configured rows, only for
// the session's cookie and page name). Requests are logged in order.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class BriefSiteDouble {
public:
    struct Row {
        std::string fileName, dbName;  // empty file name: a row without a result link
    };
    struct Request {
        std::string path, rawQuery, cookie, referer;
        std::map<std::string, std::string> query;  // raw values
    };

    BriefSiteDouble();
    LoopbackHttpServer& Server() { return m_server; }
    // HostBook values for this site.
    std::map<std::string, std::string> Configuration() const;
    void SetRows(std::vector<Row> rows);
    std::vector<Request> Log() const;
    // Brief pages asked with the wrong session or page name.
    int Rejected() const;

    static std::string ResultPage(const std::vector<Row>& rows);

private:
    HttpResponse Serve(const HttpRequest& r);

    LoopbackHttpServer m_server;
    mutable std::mutex m_lock;
    std::vector<Row> m_rows;
    std::vector<Request> m_log;
    std::map<std::string, std::string> m_sessions;  // cookie -> page name
    int m_next = 0;
    int m_rejected = 0;
};

}  // namespace vemo::test
