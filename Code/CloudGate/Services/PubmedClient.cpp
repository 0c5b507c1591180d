#include "Code/CloudGate/Services/PubmedClient.h"

#include <curl/curl.h>

#include <cstring>
#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

// The text directly inside the current element, or empty when it holds child elements.
std::wstring Text(CMarkup& m) {
    if (m.IntoElem()) {
        bool hasChild = m.FindElem();
        m.OutOfElem();
        if (hasChild) return std::wstring();
    }
    return m.GetData();
}

void ReadJournal(CMarkup& m, SLiteratureInfo& r) {
    m.ResetMainPos();
    if (m.FindElem(L"ISSN")) r.sISSN = Text(m);
    m.ResetMainPos();
    if (m.FindElem(L"Title")) r.sMedia = Text(m);
    m.ResetMainPos();
    if (!m.FindElem(L"JournalIssue") || !m.IntoElem()) return;
    if (m.FindElem(L"Volume")) r.sVolume = Text(m);
    m.ResetMainPos();
    if (m.FindElem(L"PubDate") && m.IntoElem()) {
        std::wstring date;
        if (m.FindElem(L"Year")) date = Text(m);
        m.ResetMainPos();
        if (m.FindElem(L"Month")) date = Text(m) + L"," + date;
        m.ResetMainPos();
        if (m.FindElem(L"Day")) date = Text(m) + L" " + date;
        r.sPubTime = date;
        m.OutOfElem();
    }
    m.OutOfElem();
}

void ReadArticle(CMarkup& m, SLiteratureInfo& r) {
    m.ResetMainPos();
    if (m.FindElem(L"Journal") && m.IntoElem()) {
        ReadJournal(m, r);
        m.OutOfElem();
    }
    m.ResetMainPos();
    if (m.FindElem(L"ArticleTitle")) r.sTitle = Text(m);
    m.ResetMainPos();
    if (m.FindElem(L"Pagination") && m.IntoElem()) {
        // The page range is the MedlinePgn child; StartPage and EndPage where it is missing.
        if (m.FindElem(L"MedlinePgn")) {
            r.sPage = Text(m);
        } else {
            m.ResetMainPos();
            std::wstring start = m.FindElem(L"StartPage") ? Text(m) : std::wstring();
            m.ResetMainPos();
            std::wstring end = m.FindElem(L"EndPage") ? Text(m) : std::wstring();
            r.sPage = end.empty() ? start : start + L"-" + end;
        }
        m.OutOfElem();
    }
    m.ResetMainPos();
    while (m.FindElem(L"ELocationID")) {
        if (vemo::text::EqualsNoCaseInLocale(m.GetAttrib(L"EIdType"), L"doi")) {
            r.sDOI = Text(m);
            break;
        }
    }
    m.ResetMainPos();
    if (m.FindElem(L"Abstract") && m.IntoElem()) {
        if (m.FindElem(L"AbstractText")) r.sSummary = Text(m);
        m.OutOfElem();
    }
    m.ResetMainPos();
    if (m.FindElem(L"AuthorList") && m.IntoElem()) {
        std::wstring authors;
        while (m.FindElem(L"Author")) {
            if (!m.IntoElem()) continue;
            std::wstring fore = m.FindElem(L"ForeName") ? Text(m) : std::wstring();
            m.ResetMainPos();
            std::wstring last = m.FindElem(L"LastName") ? Text(m) : std::wstring();
            authors += fore + L" " + last + L";";
            m.OutOfElem();
        }
        r.sAuthors = authors;
        m.OutOfElem();
    }
    m.ResetMainPos();
    if (m.FindElem(L"Language")) {
        std::wstring language = Text(m);
        r.sLCID = vemo::text::EqualsNoCaseInLocale(language, L"eng") ? L"en" : language;
    }
}

}  // namespace

PubmedClient::~PubmedClient() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

size_t PubmedClient::OnWriteData(char* data, size_t size, size_t count, void* self) {
    size_t bytes = size * count;
    const char* zero = bytes ? static_cast<const char*>(memchr(data, 0, bytes)) : nullptr;
    static_cast<PubmedClient*>(self)->m_response.append(data, zero ? static_cast<size_t>(zero - data) : bytes);
    return bytes;
}

void PubmedClient::OpenRequest(const std::string& url) {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (!curl) return;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PubmedClient::OnWriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    ApplyTransferStop(curl, &m_watch);
}

int PubmedClient::Perform(const std::string& url) {
    OpenRequest(url);
    m_response.clear();
    if (!m_curl || url.empty()) return kTransferFailed;
    return curl_easy_perform(static_cast<CURL*>(m_curl)) == CURLE_OK ? kDone : kTransferFailed;
}

std::string PubmedClient::SearchUrl(const std::wstring& query) {
    std::wstring url = FillUrlTemplate(CGlobalRes::Instance().GetHostBookValue(L"PubmedSearch"), {query});
    // WebEnv comes only with the history server.
    size_t history = url.find(L"usehistory=");
    if (history == std::wstring::npos) {
        if (!url.empty()) url += L"&usehistory=y";
    } else {
        size_t end = url.find(L'&', history);
        url.replace(history, (end == std::wstring::npos ? url.size() : end) - history, L"usehistory=y");
    }
    return vemo::text::WideToUtf8(url);
}

std::string PubmedClient::FetchUrl(const std::wstring& webEnv, int32_t first, int32_t count) {
    // The efetch endpoint on the host of the configured esearch address (the E-utilities').
    std::wstring search = CGlobalRes::Instance().GetHostBookValue(L"PubmedSearch");
    size_t scheme = search.find(L"://");
    size_t path = search.find(L'/', scheme == std::wstring::npos ? 0 : scheme + 3);
    std::wstring base = (path == std::wstring::npos ? search : search.substr(0, path)) + L"/entrez/eutils/efetch.fcgi";
    std::wstring url = base + L"?db=pubmed&retmode=xml&query_key=1&WebEnv=" + PercentEncode(webEnv) +
                       L"&retstart=" + std::to_wstring(first < 0 ? 0 : first) + L"&retmax=" + std::to_wstring(count);
    return vemo::text::WideToUtf8(url);
}

int PubmedClient::Search(std::vector<std::shared_ptr<SLiteratureInfo>>& out, int32_t& total,
                         const std::wstring& query, int32_t first, int32_t count) {
    total = 0;
    if (Perform(SearchUrl(query)) != kDone) return kTransferFailed;
    int64_t hits = 0;
    std::wstring webEnv;
    int rc = ParseSearchResult(hits, webEnv);
    total = static_cast<int32_t>(hits & 0xFFFFFFFF);
    if (rc != kDone) return rc;
    if (m_watch.ShouldStop()) return kDone;
    if (Perform(FetchUrl(webEnv, first, count)) != kDone) return kTransferFailed;
    return ParseArticleSet(out);
}

int PubmedClient::ParseSearchResult(int64_t& count, std::wstring& webEnv) {
    count = 0;
    webEnv.clear();
    if (m_response.empty()) return kEmpty;
    CMarkup m;
    if (!m.SetDoc(vemo::text::Utf8ToWide(m_response))) return kNotXml;
    if (m.FindElem(L"eSearchResult")) m.IntoElem();
    if (m.FindElem(L"Count")) {
        std::wstring text = Text(m);
        int64_t value = 0;
        for (wchar_t c : text) {
            if (c < L'0' || c > L'9') break;
            value = value * 10 + (c - L'0');
        }
        count = value;
    }
    m.ResetMainPos();
    if (m.FindElem(L"WebEnv")) webEnv = Text(m);
    return kDone;
}

int PubmedClient::ParseArticleSet(std::vector<std::shared_ptr<SLiteratureInfo>>& out) {
    if (m_response.empty()) return kEmpty;
    CMarkup m;
    if (!m.SetDoc(vemo::text::Utf8ToWide(m_response))) return kNotXml;
    if (m.FindElem(L"PubmedArticleSet")) m.IntoElem();
    while (m.FindElem(L"PubmedArticle")) {
        auto r = std::make_shared<SLiteratureInfo>();
        if (m.IntoElem()) {
            if (m.FindElem(L"MedlineCitation")) {
                r->sPublisher = m.GetAttrib(L"Owner");
                if (m.IntoElem()) {
                    if (m.FindElem(L"Article") && m.IntoElem()) {
                        ReadArticle(m, *r);
                        m.OutOfElem();
                    }
                    m.ResetMainPos();
                    if (m.FindElem(L"MedlineJournalInfo") && m.IntoElem()) {
                        if (m.FindElem(L"Country")) r->sCountry = Text(m);
                        m.OutOfElem();
                    }
                    m.ResetMainPos();
                    if (m.FindElem(L"KeywordList") && m.IntoElem()) {
                        std::wstring words;
                        while (m.FindElem(L"Keyword")) words += Text(m) + L";";
                        r->sKeyWord = words;
                        m.OutOfElem();
                    }
                    m.OutOfElem();
                }
            }
            m.OutOfElem();
        }
        out.push_back(r);
    }
    return kDone;
}
