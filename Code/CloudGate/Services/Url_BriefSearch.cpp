#include "Code/CloudGate/Services/Url_BriefSearch.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "Code/CloudGate/Resources/DLiteratureServer.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Services/BaiduScholar.h"
#include "Code/CloudGate/Services/LinkParse.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Replace.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr long kPageTimeoutSeconds = 60;
// The search handler has no limit of its own in the site's protocol; a search never waits
// longer than this for it.
constexpr long kHandlerTimeoutSeconds = 60;

size_t Collect(char* data, size_t size, size_t count, void* user) {
    size_t bytes = size * count;
    const char* zero = bytes ? static_cast<const char*>(memchr(data, 0, bytes)) : nullptr;
    static_cast<std::string*>(user)->append(data, zero ? static_cast<size_t>(zero - data) : bytes);
    return bytes;
}

std::string A(const std::wstring& w) { return vemo::text::WideToUtf8(w); }

// The options both requests share: a followed redirect, no cookie text of their own, the
// header list, the body collected into `body`, a whole-transfer time-out, http(s) only.
void SetCommonOptions(CURL* curl, curl_slist* headers, std::string* body, long timeoutSeconds) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_COOKIE, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
}

// "scheme://host" of an address.
std::wstring Origin(const std::wstring& url) {
    size_t scheme = url.find(L"://");
    size_t path = url.find(L'/', scheme == std::wstring::npos ? 0 : scheme + 3);
    return path == std::wstring::npos ? url : url.substr(0, path);
}

long Find(const std::wstring& s, const wchar_t* what) {
    size_t p = s.find(what);
    return p == std::wstring::npos ? -1 : static_cast<long>(p);
}

std::atomic<unsigned> g_searchCount{0};

}  // namespace

std::wstring MakeTimeStamp(const SYSTEMTIME& t) {
    if (t.wYear < 1970 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59)
        return std::wstring();
    // Days from 1970-01-01 to the date (proleptic Gregorian).
    auto days = [](int y, unsigned m, unsigned d) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int>(doe) - 719468;
    };
    long long seconds = static_cast<long long>(days(t.wYear, t.wMonth, t.wDay)) * 86400 + t.wHour * 3600 +
                        t.wMinute * 60 + t.wSecond;
    return vemo::text::FormatW(L"%ld%03d", static_cast<int32_t>(seconds), static_cast<int>(t.wMilliseconds));
}

std::wstring MakeTimeStamp() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    return MakeTimeStamp(now);
}

Url_BriefSearch::Url_BriefSearch(LoginLookup login) : m_login(std::move(login)) {}

Url_BriefSearch::~Url_BriefSearch() {
    if (m_cookieFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(vemo::platform::NativePath(m_cookieFolder), ec);
}

const std::wstring& Url_BriefSearch::CookieFilePath() {
    if (!m_cookieFile.empty()) return m_cookieFile;
    // The user's own folder, one per search: concurrent searches never mix their sessions.
    wchar_t local[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
    m_cookieFolder = vemo::text::FormatW(L"%s/Ostar/Vemo Lumio/BriefSearch/%u-%u", local,
                                         static_cast<unsigned>(GetCurrentProcessId()), g_searchCount.fetch_add(1));
    std::error_code ec;
    std::filesystem::create_directories(vemo::platform::NativePath(m_cookieFolder), ec);
    m_cookieFile = m_cookieFolder + L"/cookie1.txt";
    return m_cookieFile;
}

void Url_BriefSearch::RequestPageName(const std::wstring& title, std::wstring& key) {
    key = EncodeEveryByte(title);
    CGlobalRes& res = CGlobalRes::Instance();
    const std::string referer = A(res.GetHostBookValue(L"EpubBriefUrl"));
    const std::string url = A(FillUrlTemplate(res.GetHostBookValue(L"SearchHandlerUrl"), {UrlArg::Raw(key)}));
    const std::string cookies = vemo::platform::NativePath(CookieFilePath());
    CURL* curl = curl_easy_init();
    if (!curl) return;
    curl_slist* headers = curl_slist_append(nullptr, "User-Agent:Mozilla/5.0 (Windows NT 10.0; WOW64; rv:47.0) "
                                                     "Gecko/20100101 Firefox/47.0");
    headers = curl_slist_append(headers, "Accept-Language:zh-CN,zh;q=0.8,en-US;q=0.5,en;q=0.3");
    headers = curl_slist_append(headers, "Connection:keep-alive");
    SetCommonOptions(curl, headers, &m_handlerAnswer, kHandlerTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_REFERER, referer.c_str());
    curl_easy_setopt(curl, CURLOPT_COOKIESESSION, 1L);  // a new session: nothing is read
    curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookies.c_str());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    m_handlerAnswer.clear();
    if (!url.empty()) curl_easy_perform(curl);
    curl_easy_cleanup(curl);  // writes the session's cookies to the file
    curl_slist_free_all(headers);
}

bool Url_BriefSearch::FetchBriefPage(const std::wstring& address) {
    const std::string url = A(address);
    const std::string cookies = vemo::platform::NativePath(CookieFilePath());
    const std::string referer =
        "Referer:" + A(Origin(CGlobalRes::Instance().GetHostBookValue(L"EpubBriefUrl"))) + "/trel/brief/default_result.aspx";
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Accept:text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    headers = curl_slist_append(headers, referer.c_str());
    SetCommonOptions(curl, headers, &m_page, kPageTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, cookies.c_str());
    curl_easy_setopt(curl, CURLOPT_COOKIEJAR, cookies.c_str());
    m_page.clear();
    bool ok = !url.empty() && curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return ok;
}

void Url_BriefSearch::ParseResultPage(const std::wstring& page, std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
    CHtmlDocument doc;
    if (!doc.write(page)) return;
    CHtmlElement body = doc.body();
    if (!body.IsValid()) return;
    CGlobalRes& res = CGlobalRes::Instance();
    const std::wstring detailBase = Origin(res.GetHostBookValue(L"VextaUrl")) + L"/Vexta";
    for (const CHtmlElement& table : body.all()) {
        if (table.className() != L"GridTableContent") continue;
        for (const CHtmlElement& section : table.children()) {
            for (const CHtmlElement& row : section.children()) {
                if (row.className() == L"GTContentTitle") continue;
                auto record = std::make_shared<SLiteratureInfo>();
                for (const CHtmlElement& cell : row.children()) {
                    if (cell.tagName() != L"TD" || !cell.className().empty()) continue;
                    for (const CHtmlElement& anchor : cell.children()) {
                        if (anchor.tagName() != L"A" || anchor.className() != L"fz14") continue;
                        const std::wstring outer = anchor.outerHTML();
                        long href = Find(outer, L"href="), file = Find(outer, L"FileName="),
                             db = Find(outer, L"DbName="), pr = Find(outer, L"pr=");
                        if (href >= 0 && pr > href) {
                            std::wstring link = outer.substr(std::min<size_t>(href + 7, outer.size()),
                                                             static_cast<size_t>(pr - href - 2));
                            if (link.rfind(L"trel", 0) == 0) link = detailBase + link.substr(4);
                            vemo::text::ReplaceAll(link, L"&amp;", L"&");
                            record->sLink = link;
                        }
                        if (file >= 0 && db > file && db - 5 >= file + 9)
                            record->sFileName = outer.substr(static_cast<size_t>(file + 9),
                                                             static_cast<size_t>(db - 5 - file - 9));
                    }
                }
                records.push_back(record);
            }
        }
    }
}

bool Url_BriefSearch::Search(const std::wstring& title, std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
    const std::wstring stamp = MakeTimeStamp();
    if (stamp.empty()) return false;
    std::wstring key;
    RequestPageName(title, key);
    const std::wstring page = Origin(CGlobalRes::Instance().GetHostBookValue(L"EpubBriefUrl")) +
                              L"/trel/brief/brief.aspx?pagename=" + PercentEncode(vemo::text::Utf8ToWide(m_handlerAnswer)) +
                              L"&t=" + stamp + L"&keyValue=" + key + L"&S=1";
    if (!FetchBriefPage(page)) return true;
    records.clear();
    ParseResultPage(vemo::text::Utf8ToWide(m_page), records);
    ILoginService* login = m_login ? m_login() : nullptr;
    for (auto& record : records) {
        std::wstring dbCode, fileName;
        ParseFileNameAndDbCode(record->sLink, dbCode, fileName, 1, 0);
        if (!login) continue;
        std::shared_ptr<SLiteratureInfo> filled = record;
        login->GetLiteratureByFilename(fileName, dbCode, filled);
        if (filled) record = filled;
    }
    return true;
}

bool Url_BriefSearch::SearchTask(const std::shared_ptr<VemoSearchTask>& task) {
    if (!task) return false;
    const std::wstring stamp = MakeTimeStamp();
    if (stamp.empty()) return false;
    std::wstring key;
    RequestPageName(task->sTitle, key);
    const std::wstring page =
        FillUrlTemplate(CGlobalRes::Instance().GetHostBookValue(L"EpubVemoBriefUrl"),
                        {vemo::text::Utf8ToWide(m_handlerAnswer), UrlArg::Raw(stamp), UrlArg::Raw(key)});
    if (!FetchBriefPage(page)) return true;
    task->vecResults.clear();
    std::vector<std::shared_ptr<SLiteratureInfo>> rows;
    ParseResultPage(vemo::text::Utf8ToWide(m_page), rows);
    auto lookup = std::make_shared<LiteratureSearchTask>();
    for (const auto& row : rows) lookup->setNames.insert(row->sFileName);
    if (!lookup->setNames.empty()) {
        Url_QueryService query;
        query.QueryFileNames(lookup, task->vecResults);
    }
    return true;
}
