#include "Code/CloudGate/Services/BaiduScholar.h"

#include <curl/curl.h>

#include <cwctype>
#include <map>
#include <optional>
#include <set>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr UINT kChinese = 936;
const wchar_t kCiteClass[] = L"sc_cite_num c-gray";
const wchar_t kUnknown[] = L"不详";

std::string G(const std::wstring& w) { return vemo::text::ConvertToCodePage(w, kChinese); }
std::wstring U(const std::string& b) { return vemo::text::ConvertCodePage(b, kChinese); }
const std::string& GB(const wchar_t* w) {
    // Literals of the layout rules in code page 936 (the table is filled once).
    static thread_local std::map<const wchar_t*, std::string> cache;
    auto it = cache.find(w);
    if (it == cache.end()) it = cache.emplace(w, G(w)).first;
    return it->second;
}

// The leading decimal number (blanks and a sign allowed first); 0 without digits.
int32_t LeadingNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i++] - '0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// find() as a signed position (-1 when absent).
long Pos(const std::string& s, const std::string& what) {
    size_t p = s.find(what);
    return p == std::string::npos ? -1 : static_cast<long>(p);
}

bool Equals(const std::wstring& cls, const std::wstring& wanted) { return !wanted.empty() && cls == wanted; }

void ReadAuthorsYear(SLiteratureInfo& r, const CHtmlElement& line, const CHtmlElement& result,
                     const SBaiduPageClasses& c) {
    const std::string a = G(line.innerText());
    const CHtmlElement* time = nullptr;
    std::vector<CHtmlElement> inside = result.all();
    for (const CHtmlElement& e : inside)
        if (Equals(e.className(), c.time)) {
            time = &e;
            break;
        }
    if (!time) return;
    const std::string t = G(time->innerText());
    std::string p;
    long at = Pos(a, t);
    if (at == 0)
        p.clear();
    else if (at >= 2)
        p = a.substr(0, static_cast<size_t>(at - 2));
    else
        p = a;

    long comma = Pos(t, ",");
    long year = Pos(t, GB(L"年"));
    if (comma >= 1) {
        r.sYear = U(t.substr(0, static_cast<size_t>(comma)));
        long open = Pos(t, "("), close = Pos(t, ")");
        r.sPeriod = (open < 0 || close <= 0 || close <= open) ? kUnknown
                                                             : U(t.substr(open + 1, static_cast<size_t>(close - open - 1)));
    } else if (year >= 1) {
        r.sYear = U(t.substr(0, static_cast<size_t>(year)));
        long di = Pos(t, GB(L"第"));
        long from = (di <= 0) ? year + static_cast<long>(GB(L"年").size()) : di + static_cast<long>(GB(L"第").size());
        long qi = Pos(t, GB(L"期"));
        r.sPeriod = (qi <= 0 || qi < from) ? kUnknown : U(t.substr(static_cast<size_t>(from), static_cast<size_t>(qi - from)));
    } else {
        r.sYear = U(t);
    }
    if (Pos(t, GB(L"月")) >= 1 && Pos(t, GB(L"日")) >= 1) {
        // Year, month and day joined by "-": 2020年5月3日 gives 2020-5-3.
        std::wstring date = U(t);
        std::wstring out;
        for (wchar_t ch : date) {
            if (ch == L'年' || ch == L'月')
                out.push_back(L'-');
            else if (ch != L'日')
                out.push_back(ch);
        }
        r.sPublicationDate = out;
    }
    if (p.empty()) {
        r.sAuthors = kUnknown;
        r.sSource = kUnknown;
        return;
    }
    long dash = Pos(p, "-");
    if (dash < 0) {
        r.sAuthors = kUnknown;
        r.sSource = U(p);
        return;
    }
    r.sAuthors = U(p.substr(0, static_cast<size_t>(dash > 0 ? dash - 1 : 0)));
    r.sSource = U(p.substr(static_cast<size_t>(dash + 1)));
}

void ReadTitle(SLiteratureInfo& r, const CHtmlElement& d) {
    r.sTitle = d.innerText();
    const std::string html = G(d.innerHTML());
    long h = Pos(html, "href:");
    long t = Pos(html, "target");
    long start = h + 10;
    long length = t - 11;
    if (start < 0 || static_cast<size_t>(start) >= html.size()) {
        r.sLink.clear();  // a title without a link
        return;
    }
    if (length < 0 || static_cast<size_t>(start + length) > html.size())
        r.sLink = U(html.substr(static_cast<size_t>(start)));
    else
        r.sLink = U(html.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

}  // namespace

SBaiduPageClasses SBaiduPageClasses::FromConfiguration() {
    CGlobalRes& res = CGlobalRes::Instance();
    SBaiduPageClasses c;
    c.resultId = res.GetScholarField(L"RESULTID");
    c.searchNums = res.GetScholarField(L"SEARCHNUMS");
    c.title = res.GetScholarField(L"TITLE");
    c.authorsYear = res.GetScholarField(L"AUTHORSYEAR");
    c.abstractText = res.GetScholarField(L"ABSTARCT");
    c.keyword = res.GetScholarField(L"KEYWORD");
    c.time = res.GetScholarField(L"TIME");
    return c;
}

int ParseBaiduScholarPage(CHttpSession& session, const std::string& page,
                          std::vector<std::shared_ptr<SLiteratureInfo>>& out) {
    return ParseBaiduScholarPage(session, vemo::text::AnsiToWide(page), SBaiduPageClasses::FromConfiguration(), out);
}

int ParseBaiduScholarPage(CHttpSession& s, const std::wstring& page, const SBaiduPageClasses& c,
                          std::vector<std::shared_ptr<SLiteratureInfo>>& out) {
    CHtmlDocument doc;
    if (!doc.write(page)) return 0;
    CHtmlElement body = doc.body();
    if (!body.IsValid()) return 0;
    std::set<int32_t> taken;
    const int32_t pageSize = s.m_pageSize > 0 ? s.m_pageSize : 50;
    const int32_t lastOfPage = ((s.m_firstWantedNo - 1) / pageSize + 1) * pageSize;
    for (const CHtmlElement& e : body.all()) {
        const std::wstring cls = e.className();
        int32_t index = 0;
        if (Equals(cls, c.searchNums)) {
            s.m_totalSeen = 1;
            std::string text = G(e.innerText());
            text = text.size() > 22 ? text.substr(22) : std::string();
            std::string digits;
            for (char ch : text)
                if (ch != ',') digits.push_back(ch);
            s.m_totalFound = LeadingNumber(digits);
        } else if (Equals(cls, c.resultId)) {
            if (!e.hasAttribute(L"id")) continue;
            index = LeadingNumber(vemo::text::WideToUtf8(e.id()));
            if (index < s.m_firstWantedNo) continue;
            auto r = std::make_shared<SLiteratureInfo>();
            for (const CHtmlElement& d : e.all()) {
                const std::wstring dc = d.className();
                if (Equals(dc, c.title)) {
                    ReadTitle(*r, d);
                } else if (Equals(dc, c.authorsYear)) {
                    ReadAuthorsYear(*r, d, e, c);
                } else if (Equals(dc, c.abstractText)) {
                    std::string text = G(d.innerText());
                    long p = Pos(text, GB(L"关键词："));
                    r->sSummary = p >= 1 ? U(text.substr(0, static_cast<size_t>(p - 1))) : U(text);
                } else if (Equals(dc, c.keyword)) {
                    std::string text = G(d.innerText());
                    long colon = Pos(text, GB(L"："));
                    std::wstring words = colon >= 1 ? U(text.substr(static_cast<size_t>(colon) + 2)) : kUnknown;
                    for (wchar_t& ch : words)
                        if (ch == L'/') ch = L',';
                    r->sKeyWord = words;
                } else if (dc == kCiteClass) {
                    r->sReferenceNum = d.innerText();
                }
            }
            if (!r->sTitle.empty() && !r->sSummary.empty() && taken.insert(index).second) out.push_back(r);
        }
        if (index > 0 && (index >= s.m_endNo || index == lastOfPage)) {
            s.m_lastResultNo = index;
            if (s.m_totalSeen) break;
        }
    }
    return 0;
}

bool SearchBaiduScholar(CHttpSession& s, PushLiteratureTask& task, const STransferStop* watch) {
    const std::wstring key = EncodeEveryByte(task.sQuery);
    const std::wstring tmpl = CGlobalRes::Instance().GetHostBookValue(L"BaiduXueshu");
    std::optional<std::wstring> url = TryFillUrlTemplate(tmpl, {UrlArg::Raw(key), task.nCurOffset});
    if (!url) {
        // A template with the query only: its fixed page offset is set to the page's.
        url = TryFillUrlTemplate(tmpl, {UrlArg::Raw(key)});
        if (url) {
            size_t pn = url->find(L"pn=");
            if (pn != std::wstring::npos && (pn == 0 || (*url)[pn - 1] == L'&' || (*url)[pn - 1] == L'?')) {
                size_t end = pn + 3;
                while (end < url->size() && iswdigit((*url)[end])) ++end;
                url->replace(pn + 3, end - pn - 3, std::to_wstring(task.nCurOffset));
            }
        }
    }
    s.m_pageSize = task.nPageSize > 0 ? task.nPageSize : 50;
    s.m_startNo = task.nStart;
    s.m_endNo = task.nEnd;
    s.m_totalFound = task.nTotal;
    CURL* curl = static_cast<CURL*>(s.m_curl);
    if (curl && url && !url->empty()) {
        const std::string address = vemo::text::WideToUtf8(*url);
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        ApplyTransferStop(curl, watch);
        curl_easy_perform(curl);
        ApplyTransferStop(curl, nullptr);
    }
    const int32_t size = s.m_pageSize;
    s.m_firstWantedNo = ((task.nStart - 1) / size) * size == task.nCurOffset ? task.nStart : task.nCurOffset + 1;
    if (!s.m_response.empty()) {
        task.vecResults.clear();
        std::string page = s.m_response;
        ParseBaiduScholarPage(s, page, task.vecResults);
        task.nTotal = s.m_totalFound;
        s.m_response.clear();
    }
    s.m_results.insert(s.m_results.end(), task.vecResults.begin(), task.vecResults.end());
    task.vecResults = s.m_results;
    const bool complete = s.m_lastResultNo >= task.nEnd || ((task.nEnd - 1) / size) * size == task.nCurOffset;
    if (complete) {
        s.m_results.clear();
        s.m_lastResultNo = 0;
        s.m_totalSeen = 0;
    }
    return complete;
}
