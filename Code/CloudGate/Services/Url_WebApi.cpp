// The request engine of the web API: signing, URLs, transfers and the status judgement.
#include "Code/CloudGate/Services/Url_WebApi.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cwctype>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/TimeServer.h"
#include "Code/CloudGate/Services/Url_WebApiLog.h"
#include "Platform/System/Files.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

const char* const kWebApiAppId = "lumio";

namespace {

constexpr long kRequestTimeout = 50;
constexpr long kServerTimeTimeout = 10;
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client Protocol 4.0.30319.18063)";
// The key used when the setting is missing.
constexpr const wchar_t* kDefaultAppKey = L"VemoLumioWebApi1";

// Milliseconds since the previous checkpoint of the process.
int Elapsed() {
    static std::atomic<ULONGLONG> last{0};
    ULONGLONG now = GetTickCount64();
    ULONGLONG before = last.exchange(now);
    return before == 0 ? 0 : static_cast<int>(now - before);
}

void Checkpoint(bool detailed, int step) {
    if (!detailed) return;
    std::wstring text = vemo::text::FormatW(L"Url_WebApi::Init() %d", step);
    webapi_log::Line(L"Url_WebApi::Init", L"%s \tELAPSE: %d", text.c_str(), Elapsed());
}

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool Digits(const std::wstring& s, unsigned& value) {
    if (s.empty() || s.size() > 9) return false;
    value = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    return true;
}

// The zone's offset east of UTC, in seconds.
long ZoneOffset(const std::wstring& zone) {
    auto upper = [](wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); };
    bool letters = !zone.empty() && std::all_of(zone.begin(), zone.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    });
    if (zone.size() == 3 && letters) {
        bool standard = upper(zone[1]) == L'S';
        switch (upper(zone[0])) {
            case L'C': return (standard ? -6 : -5) * 3600L;
            case L'E': return (standard ? -5 : -4) * 3600L;
            case L'M': return (standard ? -7 : -6) * 3600L;
            case L'P': return (standard ? -8 : -7) * 3600L;
            default: return 0;
        }
    }
    if (zone.size() == 1 && letters) {
        wchar_t c = upper(zone[0]);
        if (c >= L'A' && c <= L'F') return -(c - L'A' + 1) * 3600L;
        if (c >= L'K' && c <= L'M') return -(c - L'K' + 12) * 3600L;
        if (c >= L'N' && c <= L'Y') return (c - L'N' + 1) * 3600L;
        return 0;
    }
    int v = LeadingInt(zone);
    return (v / 100) * 3600L + (v % 100) * 60L;
}

// The next field of `s` from `p` up to `stop` (or the end); `p` moves past the stop character.
std::wstring Field(const std::wstring& s, size_t& p, wchar_t stop) {
    size_t end = s.find(stop, p);
    if (end == std::wstring::npos) end = s.size();
    std::wstring out = s.substr(p, end - p);
    p = end < s.size() ? end + 1 : end;
    return out;
}

void SkipSpaces(const std::wstring& s, size_t& p) {
    while (p < s.size() && s[p] == L' ') ++p;
}

}  // namespace

// ---- free helpers ----------------------------------------------------------------------------

std::string WebApiAppKey() {
    return vemo::text::WideToUtf8(RegReadAppString(L"MainSetting", L"WebApiAppKey", kDefaultAppKey));
}

std::string WebApiToken(const std::string& timestamp, const std::string& appKey) {
    return Sha1Hex("timestamp=" + timestamp + "&appid=" + kWebApiAppId + "&appkey=" + appKey);
}

std::wstring EncodeQueryValue(const std::wstring& value) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::string utf8 = vemo::text::WideToUtf8(value);
    std::wstring out;
    out.reserve(utf8.size() + 8);
    for (unsigned char c : utf8) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == ':' || c == ',';
        if (plain) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            out.push_back(L'%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::wstring MaskToken(const std::wstring& url) {
    std::wstring out = url;
    for (const wchar_t* key : {L"?token=", L"&token="}) {
        size_t at = out.find(key);
        if (at == std::wstring::npos) continue;
        size_t start = at + wcslen(key);
        size_t end = out.find(L'&', start);
        out.replace(start, (end == std::wstring::npos ? out.size() : end) - start, L"***");
    }
    return out;
}

bool ParseHttpDate(const std::wstring& text, std::tm& out) {
    static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    std::wstring s = Trim(text);
    size_t p = s.size() > 3 && s[3] == L',' ? 5 : 0;
    SkipSpaces(s, p);
    unsigned day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(Field(s, p, L' '), day) || day > 31) return false;
    SkipSpaces(s, p);
    std::wstring monthName = Field(s, p, L' ');
    int month = -1;
    for (int m = 0; m < 12; ++m) {
        if (monthName == kMonths[m]) month = m;
    }
    if (month < 0) return false;
    SkipSpaces(s, p);
    if (!Digits(Field(s, p, L' '), year)) return false;
    SkipSpaces(s, p);
    if (!Digits(Field(s, p, L':'), hour) || hour > 23) return false;
    size_t minuteEnd = s.find_first_of(L": ", p);
    if (minuteEnd == std::wstring::npos) minuteEnd = s.size();
    if (!Digits(s.substr(p, minuteEnd - p), minute) || minute > 59) return false;
    p = minuteEnd;
    if (p < s.size() && s[p] == L':') {
        ++p;
        if (!Digits(Field(s, p, L' '), second) || second > 59) return false;
    } else if (p < s.size()) {
        ++p;
    }
    SkipSpaces(s, p);
    std::wstring zone = Field(s, p, L' ');
    if (year <= 49) {
        year += 2000;
    } else if (year <= 999) {
        year += 1900;
    }
    std::tm utc{};
    utc.tm_year = static_cast<int>(year) - 1900;
    utc.tm_mon = month;
    utc.tm_mday = static_cast<int>(day);
    utc.tm_hour = static_cast<int>(hour);
    utc.tm_min = static_cast<int>(minute);
    utc.tm_sec = static_cast<int>(second);
    time_t seconds = timegm(&utc) - ZoneOffset(zone) + 28800;
    std::tm china{};
    if (!gmtime_r(&seconds, &china)) return false;
    out = china;
    return true;
}

void ShellDeleteFile(const std::wstring& path, bool undo) {
    if (path.empty() || path.size() + 1 > MAX_PATH) return;
    std::wstring from = path;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = static_cast<FILEOP_FLAGS>(FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | (undo ? FOF_ALLOWUNDO : 0));
    SHFileOperationW(&op);
}

// ---- the request engine ----------------------------------------------------------------------

Url_WebApi::Url_WebApi() = default;

Url_WebApi::~Url_WebApi() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    if (m_hFile && m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
}

int Url_WebApi::Init(const std::wstring& url, long timeoutSeconds) {
    const bool detailed = ::vemo::log::DetailWanted();
    Checkpoint(detailed, 1);
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    m_curl = nullptr;
    m_headers = nullptr;
    // A status line the answer does not carry must not leave the previous request's status.
    m_iHttpCode = 0;
    Checkpoint(detailed, 2);
    CURL* curl = curl_easy_init();
    m_curl = curl;
    Checkpoint(detailed, 3);
    if (!curl) return 1;
    std::string ansiUrl = vemo::text::WideToAnsi(url);
    curl_easy_setopt(curl, CURLOPT_URL, ansiUrl.c_str());
    Checkpoint(detailed, 4);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type:application/json; charset=utf-8");
    headers = curl_slist_append(headers, "Date");
    m_headers = headers;
    Checkpoint(detailed, 5);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    Checkpoint(detailed, 6);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Url_WebApi::OnWriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    Checkpoint(detailed, 7);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Url_WebApi::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    Checkpoint(detailed, 8);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    // The status judgement reads HTTP/1.1 status lines.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Checkpoint(detailed, 9);
    if (timeoutSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
        Checkpoint(detailed, 10);
    }
    Checkpoint(detailed, 11);
    return 1;
}

void Url_WebApi::GetTokenandTimestamp(std::wstring& token, std::wstring& timestamp) {
    int64_t seconds = 0;
    if (!CServerClock::WebApi().Now(seconds)) {
        webapi_log::Line(L"Url_WebApi::GetTokenandTimestamp", L"获取服务器时间失败，获取本地时间");
        seconds = CurrentUtcSeconds();
    }
    std::string stamp = std::to_string(seconds);
    timestamp = vemo::text::Utf8ToWide(stamp);
    token = vemo::text::Utf8ToWide(WebApiToken(stamp, WebApiAppKey()));
}

std::wstring Url_WebApi::MakeSignedUrl(const std::wstring& key, const std::vector<UrlArg>& own,
                                       const std::wstring& userId, int appType, const std::wstring& loginTime) {
    std::wstring token, timestamp;
    GetTokenandTimestamp(token, timestamp);
    std::wstring base = CGlobalRes::Instance().GetHostBookValue(L"WebApiIp");
    std::wstring tmpl = CGlobalRes::Instance().GetHostBookValue(key);
    std::vector<UrlArg> args;
    args.reserve(own.size() + 6);
    args.push_back(UrlArg::Raw(base));
    args.insert(args.end(), own.begin(), own.end());
    args.push_back(UrlArg::Raw(timestamp));
    args.push_back(UrlArg::Raw(token));
    args.push_back(UrlArg::Raw(EncodeQueryValue(userId)));
    args.push_back(UrlArg(static_cast<int32_t>(appType)));
    args.push_back(UrlArg::Raw(EncodeQueryValue(loginTime)));
    std::optional<std::wstring> url = tmpl.empty() ? std::nullopt : TryFillUrlTemplate(tmpl, args);
    if (!url) {
        webapi_log::Line(L"Url_WebApi::MakeSignedUrl", L"URL模板%s无效或与参数不符", key.c_str());
        return std::wstring();
    }
    return *url;
}

int Url_WebApi::Perform(const std::wstring& url, const std::string* body) {
    m_response.clear();
    if (url.empty()) {
        m_iHttpCode = 0;
        return CURLE_URL_MALFORMAT;
    }
    Init(url, kRequestTimeout);
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) return CURLE_FAILED_INIT;
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    }
    return static_cast<int>(curl_easy_perform(curl));
}

size_t Url_WebApi::OnWriteData(char* data, size_t size, size_t count, void* self) {
    size_t bytes = size * count;
    if (self && bytes) {
        const char* zero = static_cast<const char*>(memchr(data, 0, bytes));
        static_cast<Url_WebApi*>(self)->m_response.append(data, zero ? static_cast<size_t>(zero - data) : bytes);
    }
    return bytes;
}

size_t Url_WebApi::OnHeader(char* data, size_t size, size_t count, void* self) {
    size_t bytes = size * count;
    if (self) static_cast<Url_WebApi*>(self)->JudgeHeaderLine(std::string(data, bytes));
    return bytes;
}

void Url_WebApi::JudgeHeaderLine(const std::string& line) {
    if (line.rfind("HTTP/1.", 0) == 0) {
        size_t code = line.find(' ');
        m_iHttpCode = code != std::string::npos && line.compare(code + 1, 3, "200") == 0 &&
                              (line.size() == code + 4 || !std::isdigit(static_cast<unsigned char>(line[code + 4])))
                          ? 200
                          : 400;
        return;
    }
    static const char kLength[] = "content-length:";
    if (line.size() < sizeof(kLength) - 1) return;
    for (size_t i = 0; i + 1 < sizeof(kLength); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != kLength[i]) return;
    }
    std::wstring value = Trim(vemo::text::Utf8ToWide(line.substr(sizeof(kLength) - 1)));
    wchar_t* end = nullptr;
    double length = std::wcstod(value.c_str(), &end);
    if (end != value.c_str() && length > -0.000001 && length < 0.000001) m_iHttpCode = 404;
}

size_t Url_WebApi::OnWriteFile(char* data, size_t size, size_t count, void* self) {
    size_t bytes = size * count;
    auto* api = static_cast<Url_WebApi*>(self);
    if (!api) return bytes;
    const char* zero = static_cast<const char*>(memchr(data, 0, bytes));
    api->m_response.append(data, zero ? static_cast<size_t>(zero - data) : bytes);
    if (!api->m_hFile || api->m_hFile == INVALID_HANDLE_VALUE) {
        api->m_hFile = CreateFileW(api->m_tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (api->m_hFile && api->m_hFile != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(api->m_hFile, data, static_cast<DWORD>(bytes), &written, nullptr);
    }
    return bytes;
}

size_t Url_WebApi::OnServerTimeHeader(char* data, size_t size, size_t count, void* self) {
    size_t bytes = size * count;
    if (self) static_cast<Url_WebApi*>(self)->ReadServerTimeLine(std::string(data, bytes));
    return bytes;
}

void Url_WebApi::ReadServerTimeLine(const std::string& bytes) {
    std::wstring line = vemo::text::Utf8ToWide(bytes);
    size_t date = line.find(L"Date:");
    if (date == std::wstring::npos) return;
    size_t gmt = line.find(L"GMT");
    if (gmt == std::wstring::npos || gmt < date) {
        m_iHttpCode = -1000;
        return;
    }
    std::wstring rest = line.substr(date + 5);
    std::tm parsed{};
    if (Trim(rest).empty() || !ParseHttpDate(rest, parsed)) {
        m_iHttpCode = -1000;
        return;
    }
    m_serverTime = parsed;
    m_serverTimeRead = true;
}

int Url_WebApi::GetServerTime(std::wstring& time) {
    std::wstring url = CGlobalRes::Instance().GetHostBookValue(L"WebApiIp");
    Init(url, kServerTimeTimeout);
    CURL* curl = static_cast<CURL*>(m_curl);
    m_response.clear();
    m_serverTimeRead = false;
    int rc = CURLE_FAILED_INIT;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Url_WebApi::OnServerTimeHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        rc = static_cast<int>(curl_easy_perform(curl));
    }
    if (rc != 0 || !m_serverTimeRead || m_iHttpCode == -1000) {
        webapi_log::Line(L"Url_WebApi::GetServerTime", L"获取webapi服务器时间请求失败，iCURLcode: %d", rc);
        return 3;
    }
    const std::tm& t = m_serverTime;
    time = vemo::text::FormatW(L"%4d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                               t.tm_min, t.tm_sec);
    return 0;
}
