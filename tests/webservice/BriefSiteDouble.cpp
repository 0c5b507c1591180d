#include "tests/webservice/BriefSiteDouble.h"

#include "tests/webservice/CloudGateConfig.h"
#include "tests/webservice/DoubleText.h"

namespace vemo::test {


BriefSiteDouble::BriefSiteDouble() {
    for (const char* path : {"/trel/request/SearchHandler.ashx", "/trel/brief/brief.aspx"})
        m_server.Route(path, [this](const HttpRequest& r) { return Serve(r); });
}

std::map<std::string, std::string> BriefSiteDouble::Configuration() const {
    return {{"EpubBriefUrl", m_server.Url("/trel/brief/default_result.aspx")},
            {"SearchHandlerUrl", m_server.Url("/trel/request/SearchHandler.ashx?action=&DbCatalog=%%E4%%B8%%AD"
                                              "&txt_1_value1=%s&his=0")},
            {"EpubVemoBriefUrl", m_server.Url("/trel/brief/brief.aspx?pagename=%s&t=%s&keyValue=%s&S=1")},
            {"VextaUrl", "http://detail.example/vexta/detail/detail.aspx?dbname=%s&filename=%s&dbcode=%s"}};
}

void BriefSiteDouble::SetRows(std::vector<Row> rows) {
    std::lock_guard<std::mutex> g(m_lock);
    m_rows = std::move(rows);
}

std::vector<BriefSiteDouble::Request> BriefSiteDouble::Log() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_log;
}

int BriefSiteDouble::Rejected() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_rejected;
}

std::string BriefSiteDouble::ResultPage(const std::vector<Row>& rows) {
    std::string page =
        "<html><body><script>alert(1)</script><table class=\"gridtablecontent\"><tr><td>not this</td></tr></table>"
        "<table class=\"GridTableContent\"><tr class=\"GTContentTitle\"><td>题名</td></tr>";
    for (const Row& r : rows) {
        page += "<tr><td class=\"num\">1</td><td>";
        if (!r.fileName.empty())
            page += "<a class=\"fz14\" href=\"/trel/detail/detail.aspx?QueryID=1&amp;FileName=" + r.fileName +
                    "&amp;DbName=" + r.dbName + "&amp;DbCode=VJFQ&amp;pr=ab\" target=\"_blank\">t</a>";
        page += "</td></tr>";
    }
    return page + "</table></body></html>";
}

HttpResponse BriefSiteDouble::Serve(const HttpRequest& r) {
    Request logged;
    logged.path = r.path;
    logged.query = QueryPairs(r.target, logged.rawQuery, false);
    auto header = [&](const char* n) {
        auto it = r.headers.find(n);
        return it == r.headers.end() ? std::string() : it->second;
    };
    // The cookie pairs as sent, without the separators around them.
    logged.cookie = header("cookie");
    while (!logged.cookie.empty() && (logged.cookie.back() == ';' || logged.cookie.back() == ' '))
        logged.cookie.pop_back();
    logged.referer = header("referer");
    std::lock_guard<std::mutex> g(m_lock);
    m_log.push_back(logged);
    if (r.path == "/trel/request/SearchHandler.ashx") {
        std::string id = std::to_string(++m_next);
        std::string page = "brief page " + id;
        m_sessions["SID=s" + id] = page;
        return AnswerWithHeaders({{"Set-Cookie", "SID=s" + id + "; Path=/"}}, page);
    }
    auto it = m_sessions.find(logged.cookie);
    std::string wanted = it == m_sessions.end() ? std::string() : it->second;
    std::string asked = logged.query["pagename"];
    for (size_t p; (p = asked.find("%20")) != std::string::npos;) asked.replace(p, 3, " ");
    if (wanted.empty() || asked != wanted) {
        ++m_rejected;
        return HttpResponse::Answer(200, "<html><body>session expired</body></html>", "text/html");
    }
    return HttpResponse::Answer(200, ResultPage(m_rows), "text/html; charset=utf-8");
}

}  // namespace vemo::test
