#pragma once
// Outside scholar search sites on a loopback server: Baidu Scholar's result pages (path "/s":
// wd, pn and rn of the query; pages of the configured results in the class names of
// PageClassesConfig) and NCBI's E-utilities (esearch: Count and, only with usehistory=y,
// a WebEnv; efetch: the articles of retstart/retmax of a known WebEnv). Every request is
// logged in order; SetFault makes every answer 500, a dropped connection or no answer.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class ScholarSitesDouble {
public:
    struct BaiduResult {
        std::string title, link, authorsLine, time, abstractText, keywords, cited;
    };
    struct PubmedArticle {
        std::string title, journal, issn, volume, year, month, day, doi, abstractText, language, country;
        std::vector<std::pair<std::string, std::string>> authors;  // fore name, last name
        std::vector<std::string> keywords;
    };
    struct Request {
        std::string path;
        std::map<std::string, std::string> query;  // values percent-decoded
        std::string rawQuery;
    };
    enum class Fault { None, Status500, Drop, Hang };

    ScholarSitesDouble();
    LoopbackHttpServer& Server() { return m_server; }
    std::string BaiduTemplate(bool withOffset) const;  // for HostBook "BaiduXueshu"
    std::string PubmedSearchTemplate() const;          // "PubmedSearch", asking usehistory=n

    // The scholar-search configuration naming the classes the pages use.
    static const char* PageClassesConfig();
    // A result page holding the results with indexes first..last (from 1) and the hit count.
    static std::string BaiduPage(const std::vector<BaiduResult>& results, int first, int last, int total);

    void SetBaiduResults(std::vector<BaiduResult> results, int total);
    void SetPubmed(std::vector<PubmedArticle> articles, long long count);
    void SetFault(Fault fault);
    std::vector<Request> Log() const;

private:
    HttpResponse Serve(const HttpRequest& r);

    LoopbackHttpServer m_server;
    mutable std::mutex m_lock;
    std::vector<BaiduResult> m_baidu;
    int m_baiduTotal = 0;
    std::vector<PubmedArticle> m_pubmed;
    long long m_pubmedCount = 0;
    std::vector<Request> m_log;
    Fault m_fault = Fault::None;
};

}  // namespace vemo::test
