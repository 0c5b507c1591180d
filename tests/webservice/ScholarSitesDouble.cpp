/*
 * Serves result pages and XML answers in the manner of two scholar search sites from lists set by
 * the test. The constructor sends three paths to Serve, which logs the request, applies the fault
 * if one is set, and then builds the answer for the path. The templates give clients the addresses
 * of this server, and PageClassesConfig names the classes that BaiduPage writes. The setters, Log
 * and Serve share their state under m_lock.
 */
#include "tests/webservice/ScholarSitesDouble.h"

#include <cstdlib>

#include "tests/webservice/DoubleText.h"

namespace vemo::test {


ScholarSitesDouble::ScholarSitesDouble() {
    for (const char* path : {"/s", "/entrez/eutils/esearch.fcgi", "/entrez/eutils/efetch.fcgi"})
        m_server.Route(path, [this](const HttpRequest& r) { return Serve(r); });
}

std::string ScholarSitesDouble::BaiduTemplate(bool withOffset) const {
    // %s and %d are left in the address for the client to fill in. Without an offset pn is fixed
    // at 0, so such a client can ask for the first page only.
    return m_server.Url(withOffset ? "/s?wd=%s&pn=%d&tn=SE_baiduxueshu_c1gjeupa&rn=50&ie=utf-8"
                                   : "/s?wd=%s&pn=0&tn=SE_baiduxueshu_c1gjeupa&rn=50&ie=utf-8");
}

std::string ScholarSitesDouble::PubmedSearchTemplate() const {
    return m_server.Url("/entrez/eutils/esearch.fcgi?db=pubmed&term=%s&retmax=0&usehistory=n");
}

const char* ScholarSitesDouble::PageClassesConfig() {
    // These class names have to stay the same as those in BaiduPage; a reader set up with this
    // configuration would otherwise find no fields.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><ScholarSearch><RESULTID>result sc_default_result</RESULTID>"
           "<SEARCHNUMS>nums</SEARCHNUMS><TITLE>t c_font</TITLE><AUTHORSYEAR>sc_info</AUTHORSYEAR>"
           "<ABSTARCT>c_abstract</ABSTARCT><KEYWORD>c_keyword</KEYWORD><TIME>sc_time</TIME></ScholarSearch>";
}

std::string ScholarSitesDouble::BaiduPage(const std::vector<BaiduResult>& results, int first, int last, int total) {
    std::string count = std::to_string(total);
    // Puts in thousands separators from the right, so the positions still to come are not moved:
    // 1234567 becomes 1234,567 at 4 and then 1,234,567 at 1. A number of three digits starts at 0
    // and stays as it is.
    for (int at = static_cast<int>(count.size()) - 3; at > 0; at -= 3) count.insert(static_cast<size_t>(at), ",");
    std::string page =
        "<!DOCTYPE html><html><head><script>window.location='http://127.0.0.1:1/never'</script></head><body>"
        "<div id=\"toolbar\"><span class=\"nums\">百度为您找到相关结果约" + count +
        "个</span></div><div id=\"content_left\">";
    // Indexes count from 1 and stop at the end of the list: with 60 results, 51 to 100 gives 51 to
    // 60. The id attribute holds the index in the whole list, not the place on the page.
    for (int i = first; i <= last && i <= static_cast<int>(results.size()); ++i) {
        const BaiduResult& r = results[i - 1];
        page += "<div class=\"result sc_default_result\" id=\"" + std::to_string(i) +
                "\"><div class=\"sc_content\"><h3 class=\"t c_font\"><a href=\"" + XmlEscape(r.link) +
                "\" target=\"_blank\">" + XmlEscape(r.title) + "</a></h3><div class=\"sc_info\">" +
                XmlEscape(r.authorsLine) + "<span class=\"sc_time\">" + XmlEscape(r.time) +
                "</span></div><div class=\"c_abstract\">" + XmlEscape(r.abstractText) +
                "</div><div class=\"c_keyword\">" + XmlEscape(r.keywords) + "</div><span class=\"sc_cite_num c-gray\">" +
                XmlEscape(r.cited) + "</span></div></div>";
    }
    page += "</div><img src=\"http://127.0.0.1:1/img.png\"></body></html>";
    return page;
}

void ScholarSitesDouble::SetBaiduResults(std::vector<BaiduResult> results, int total) {
    std::lock_guard<std::mutex> g(m_lock);
    m_baidu = std::move(results);
    // The total is only the number shown on the page; it may differ from the length of the list.
    m_baiduTotal = total;
}

void ScholarSitesDouble::SetPubmed(std::vector<PubmedArticle> articles, long long count) {
    std::lock_guard<std::mutex> g(m_lock);
    m_pubmed = std::move(articles);
    // Reported by esearch as it is, independent of how many articles efetch can give.
    m_pubmedCount = count;
}

void ScholarSitesDouble::SetFault(Fault fault) {
    std::lock_guard<std::mutex> g(m_lock);
    m_fault = fault;
}

std::vector<ScholarSitesDouble::Request> ScholarSitesDouble::Log() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_log;
}

HttpResponse ScholarSitesDouble::Serve(const HttpRequest& r) {
    Request logged;
    logged.path = r.path;
    // The query is taken apart before the lock, as this touches only local data.
    logged.query = QueryPairs(r.target, logged.rawQuery, true);
    std::lock_guard<std::mutex> g(m_lock);
    // Comes before the fault, so requests that get status 500, a dropped connection or no answer
    // are logged as well.
    m_log.push_back(logged);
    switch (m_fault) {
        case Fault::Status500: return HttpResponse::Answer(500, "<html>busy</html>", "text/html");
        case Fault::Drop: {
            HttpResponse d;
            d.drop = true;
            return d;
        }
        case Fault::Hang: return HttpResponse::Hang();
        case Fault::None: break;
    }
    const auto& q = logged.query;
    // A missing parameter reads as an empty string, which atoi below turns into 0.
    auto get = [&](const char* k) {
        auto it = q.find(k);
        return it == q.end() ? std::string() : it->second;
    };
    if (r.path == "/s") {
        // pn is an offset from 0 while BaiduPage counts from 1, hence the added 1: pn=50 and rn=50
        // ask for results 51 to 100. Without rn a page has 10 rows.
        int offset = std::atoi(get("pn").c_str());
        int rows = get("rn").empty() ? 10 : std::atoi(get("rn").c_str());
        return HttpResponse::Answer(200, BaiduPage(m_baidu, offset + 1, offset + rows, m_baiduTotal),
                                    "text/html; charset=utf-8");
    }
    if (r.path == "/entrez/eutils/esearch.fcgi") {
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><eSearchResult><Count>" +
                           std::to_string(m_pubmedCount) + "</Count><RetMax>0</RetMax>";
        // The escaped ampersand makes the parsed value MCID_test&1. A client has to percent-encode
        // it when sending it back, or the query would be split there and efetch would not
        // recognise it.
        if (get("usehistory") == "y") body += "<QueryKey>1</QueryKey><WebEnv>MCID_test&amp;1</WebEnv>";
        body += "</eSearchResult>";
        return HttpResponse::Answer(200, body, "text/xml");
    }
    // efetch: only the WebEnv given out, with query_key 1.
    std::string body = "<?xml version=\"1.0\" ?><PubmedArticleSet>";
    // With another WebEnv or query_key the set comes back empty, with status 200.
    if (get("WebEnv") == "MCID_test&1" && get("query_key") == "1") {
        int start = std::atoi(get("retstart").c_str());
        int max = std::atoi(get("retmax").c_str());
        // retstart counts from 0: start 20 and max 10 with 25 articles give 20 to 24. A missing
        // retmax is 0 and gives none.
        for (int i = start; i < start + max && i < static_cast<int>(m_pubmed.size()); ++i) {
            const PubmedArticle& a = m_pubmed[i];
            // The title is inserted unescaped, unlike the other fields, so it can hold inline
            // markup and must be well-formed XML itself. An empty month or day leaves its element
            // out altogether.
            body += "<PubmedArticle><MedlineCitation Owner=\"NLM\"><Article><Journal><ISSN>" + XmlEscape(a.issn) +
                    "</ISSN><JournalIssue><Volume>" + XmlEscape(a.volume) + "</Volume><PubDate><Year>" + XmlEscape(a.year) +
                    "</Year>" + (a.month.empty() ? "" : "<Month>" + XmlEscape(a.month) + "</Month>") +
                    (a.day.empty() ? "" : "<Day>" + XmlEscape(a.day) + "</Day>") + "</PubDate></JournalIssue><Title>" +
                    XmlEscape(a.journal) + "</Title></Journal><ArticleTitle>" + a.title +
                    "</ArticleTitle><Pagination><MedlinePgn>1-9</MedlinePgn></Pagination>"
                    "<ELocationID EIdType=\"pii\">p1</ELocationID><ELocationID EIdType=\"DOI\">" +
                    XmlEscape(a.doi) + "</ELocationID><Abstract><AbstractText>" + XmlEscape(a.abstractText) +
                    "</AbstractText></Abstract><AuthorList>";
            // An author without a fore name gets only the LastName element.
            for (const auto& au : a.authors)
                body += "<Author>" + (au.first.empty() ? "" : "<ForeName>" + XmlEscape(au.first) + "</ForeName>") +
                        "<LastName>" + XmlEscape(au.second) + "</LastName></Author>";
            body += "</AuthorList><Language>" + XmlEscape(a.language) + "</Language></Article><MedlineJournalInfo><Country>" +
                    XmlEscape(a.country) + "</Country></MedlineJournalInfo><KeywordList>";
            for (const auto& k : a.keywords) body += "<Keyword>" + XmlEscape(k) + "</Keyword>";
            body += "</KeywordList></MedlineCitation></PubmedArticle>";
        }
    }
    body += "</PubmedArticleSet>";
    return HttpResponse::Answer(200, body, "text/xml");
}

}  // namespace vemo::test
