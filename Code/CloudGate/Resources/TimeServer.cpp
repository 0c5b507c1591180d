// The time of the web services, from the "Date" header of one answer each.
#include "Code/CloudGate/Resources/TimeServer.h"

#include <curl/curl.h>

#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"

namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<TimeServer*>(user)->OnHeaderLine(data, size * count);
    return size * count;
}

int MonthOf(const std::wstring& name) {
    static const wchar_t* const kMonths[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                             L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
    if (name.size() < 3) return 0;
    std::wstring n;
    for (size_t i = 0; i < 3; ++i) n.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name[i]))));
    for (int m = 0; m < 12; ++m) {
        if (n == kMonths[m]) return m + 1;
    }
    return 0;
}

// Splits on blanks, commas and colons.
std::vector<std::wstring> Tokens(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::wstring cur;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L',' || c == L':' || c == L'\r' || c == L'\n') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool Number(const std::wstring& s, int& v) {
    if (s.empty() || s.size() > 4) return false;
    v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + (c - L'0');
    }
    return true;
}

}  // namespace

TimeServer::TimeServer() = default;

TimeServer::~TimeServer() { Release(); }

void TimeServer::Release() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    m_curl = nullptr;
    m_headers = nullptr;
}

void TimeServer::OnHeaderLine(const char* bytes, size_t length) {
    std::wstring line = vemo::text::ConvertCodePage(std::string_view(bytes, length), 936);
    if (line.find(L"Date") == std::wstring::npos) return;
    size_t comma = line.find(L',');
    std::wstring rest = comma == std::wstring::npos ? line : line.substr(comma + 1);
    size_t gmt = rest.find(L"GMT");
    m_strDate = gmt == std::wstring::npos ? std::wstring() : rest.substr(0, gmt);
}

int TimeServer::GetServerTime(int kind, std::wstring& date) {
    Release();
    m_body.clear();
    m_strDate.clear();
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    m_curl = curl;
    const bool webApi = kind == SERVER_KIND_WEBAPI;
    std::string appId = "app_id:" + vemo::text::WideToAnsi(webApi ? L"lumio" : L"pelago");
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, appId.c_str());
    m_headers = headers;
    std::wstring url = CGlobalRes::Instance().GetHostBookValue(webApi ? L"WebApiIp" : L"OdataUrlWeb");
    std::string ansiUrl = vemo::text::WideToAnsi(url);
    curl_easy_setopt(curl, CURLOPT_URL, ansiUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 3L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // HTTP/2 delivers header names in lower case ("date:"), which the header scan does not
    // recognise: keep this request on HTTP/1.1, whose servers send "Date".
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        CXLOG_MSG(L"获取服务器(主机类型):%d 时间请求返回结果iCURLcode:%d", kind, static_cast<int>(rc));
        return static_cast<int>(rc);
    }
    date = m_strDate;
    if (m_strDate.empty()) {
        CXLOG_MSG(L"服务器时间获取失败，检查服务器%s状态", url.c_str());
        return 9;
    }
    return 0;
}

int64_t ServerTimeToSeconds(const std::wstring& text) {
    // "[weekday,] DD Mon YYYY HH:MM:SS [GMT]" as HTTP dates are written.
    std::vector<std::wstring> t = Tokens(text);
    size_t i = 0;
    if (i < t.size() && MonthOf(t[i]) == 0 && !t[i].empty() && std::iswalpha(static_cast<wint_t>(t[i][0]))) ++i;
    if (t.size() < i + 6) return 0;
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    int month = MonthOf(t[i + 1]);
    if (!Number(t[i], day) || month == 0 || !Number(t[i + 2], year) || !Number(t[i + 3], hour) ||
        !Number(t[i + 4], minute) || !Number(t[i + 5], second))
        return 0;
    for (size_t k = i + 6; k < t.size(); ++k) {
        if (t[k] != L"GMT" && t[k] != L"UTC" && t[k] != L"UT") return 0;
    }
    if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 60) return 0;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second > 59 ? 59 : second);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft)) return 0;  // a day the month does not have
    int64_t ms = vemo::platform::UnixMsFromFileTime(ft);
    return ms / 1000;
}

int64_t CurrentUtcSeconds() { return vemo::platform::UnixTime(); }

CServerClock& CServerClock::OData() {
    static CServerClock clock;
    return clock;
}

CServerClock& CServerClock::WebApi() {
    static CServerClock clock;
    return clock;
}

void CServerClock::SetBase(int64_t seconds) { Set(seconds, GetTickCount64()); }

void CServerClock::Set(int64_t seconds, ULONGLONG tick) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_base = seconds > 0 ? seconds : 0;
    m_tick = tick;
}

void CServerClock::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_base = 0;
    m_tick = 0;
}

bool CServerClock::IsSet() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_base != 0;
}

bool CServerClock::Now(int64_t& seconds) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_base == 0) return false;
    ULONGLONG now = GetTickCount64();
    ULONGLONG elapsed = now >= m_tick ? now - m_tick : 0;
    seconds = m_base + static_cast<int64_t>(elapsed / 1000);
    return true;
}

int64_t CServerClock::NowOrLocal() const {
    int64_t s = 0;
    return Now(s) ? s : CurrentUtcSeconds();
}

int CServerClock::Fetch(int kind, std::wstring* dateText) {
    TimeServer server;
    std::wstring date;
    int rc = server.GetServerTime(kind, date);
    if (dateText) *dateText = date;
    if (rc == 0) {
        int64_t seconds = ServerTimeToSeconds(date);
        if (seconds > 0) SetBase(seconds);
    }
    return rc;
}
