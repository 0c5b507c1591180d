#pragma once
// The maker's scholar query service (SOAP 1.1 "Execute" with a superlink query inside) as a
// route of a loopback server. It reads both document levels of every request, checks the
// SOAP headers, keeps an ordered log of the queries, and answers from the articles it was
// given per queried text. Knobs: answer 500, drop the connection, or never answer.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class ScholarQueryDouble {
public:
    // One article of an answer: field name -> text ("title", "author", "source", ...).
    using Article = std::map<std::string, std::string>;

    struct Query {
        std::string form;  // "title", "keyword", "filename" or "unknown"
        std::string text;  // the queried text, unquoted
        std::string where;  // the condition as received
        int pageSize = 0;
        bool headersOk = false;  // Content-Type and SOAPAction as the service expects
    };

    enum class Fault { None, Status500, Drop, Hang };

    // Installs the route at `path` of `server`.
    ScholarQueryDouble(LoopbackHttpServer& server, const std::string& path);

    // The answer to a query of this form and text ("title" and "keyword" answer the same).
    void Answer(const std::string& form, const std::string& text, std::vector<Article> articles);
    void SetFault(Fault fault);

    std::vector<Query> Log() const;
    std::vector<std::string> Texts(const std::string& form) const;

    // The reply envelope of the service for these articles (total = their number).
    static std::string Reply(const std::vector<Article>& articles);
    // Reads the where condition of a request body; false when an envelope level is malformed.
    static bool ParseRequest(const std::string& body, Query& query);

private:
    HttpResponse Serve(const HttpRequest& request);

    mutable std::mutex m_lock;
    std::map<std::pair<std::string, std::string>, std::vector<Article>> m_answers;
    std::vector<Query> m_log;
    Fault m_fault = Fault::None;
};

}  // namespace vemo::test
