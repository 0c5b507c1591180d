// Proxy settings of the remembered user, answer buffers, header logging, dates and the
// enciphered fields of the account requests.
#include "Code/CloudGate/Services/ProxySet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/TimeServer.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Base64.h"
#include "Platform/System/Error.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

constexpr const wchar_t* kSource = L"ProxySet";

template <class... Args>
void Log(const wchar_t* op, const wchar_t* format, Args... args) {
    ::CxLog::WriteNoThrow(kSource, op, 0, CXLOG_LEVEL_MESSAGE, format, args...);
}

long CurlProxyKind(int type) {
    switch (type) {
        case 1: return CURLPROXY_SOCKS5;
        case 2: return CURLPROXY_SOCKS4;
        default: return CURLPROXY_HTTP;
    }
}

class EasyHandleSink : public CurlOptionSink {
public:
    explicit EasyHandleSink(CURL* curl) : m_curl(curl) {}
    void Long(int option, long value) override {
        if (m_curl) curl_easy_setopt(m_curl, static_cast<CURLoption>(option), value);
    }
    void Text(int option, const std::string& value) override {
        // libcurl copies option strings.
        if (m_curl) curl_easy_setopt(m_curl, static_cast<CURLoption>(option), value.c_str());
    }

private:
    CURL* m_curl;
};

void AppendText(std::string& target, const char* data, size_t bytes) {
    const char* zero = static_cast<const char*>(memchr(data, 0, bytes));
    target.append(data, zero ? static_cast<size_t>(zero - data) : bytes);
}

uint32_t CipherSetting(const wchar_t* name, uint32_t defaultValue) {
    std::wstring text = RegReadAppString(L"MainSetting", name, std::to_wstring(defaultValue));
    wchar_t* end = nullptr;
    unsigned long long v = std::wcstoull(text.c_str(), &end, 10);
    return end == text.c_str() ? defaultValue : static_cast<uint32_t>(v);
}

// Masks the value after `name` (compared without case) up to the line end.
void MaskHeader(std::string& line, const char* name) {
    size_t n = strlen(name);
    if (line.size() < n) return;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return;
    }
    size_t end = line.find_first_of("\r\n");
    std::string tail = end == std::string::npos ? std::string() : line.substr(end);
    line = line.substr(0, n) + "***" + tail;
}

// Masks the string value of a JSON key ("key": "value") in a body text.
void MaskJsonValue(std::string& text, const char* key) {
    std::string quoted = std::string("\"") + key + "\"";
    size_t at = 0;
    while ((at = text.find(quoted, at)) != std::string::npos) {
        size_t colon = text.find_first_not_of(" \t\r\n", at + quoted.size());
        if (colon == std::string::npos || text[colon] != ':') {
            at += quoted.size();
            continue;
        }
        size_t open = text.find_first_not_of(" \t\r\n", colon + 1);
        if (open == std::string::npos || text[open] != '"') break;
        size_t close = open + 1;
        while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
        if (close >= text.size()) break;
        text.replace(open + 1, close - open - 1, "***");
        at = open + 5;
    }
}

// The key stream of the program's cipher; encipher or decipher in place.
void KeyStream(std::string& bytes, uint32_t seed, bool encipher) {
    const uint32_t mul = CipherSetting(L"CipherMul", 52845u);
    const uint32_t add = CipherSetting(L"CipherAdd", 22719u);
    uint32_t key = seed;
    for (char& ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        auto c = static_cast<unsigned char>(b ^ ((key >> 8) & 0xFF));
        unsigned char sent = encipher ? c : b;
        ch = static_cast<char>(c);
        key = ((static_cast<uint32_t>(sent) + key) & 0xFF) * mul + add;
    }
}

}  // namespace

// ---- scrambled texts and the registry ----------------------------------------------------

// ---- CProxySet ---------------------------------------------------------------------------

void CProxySet::GetProxyInfo(void** curl) {
    EasyHandleSink sink(curl ? static_cast<CURL*>(*curl) : nullptr);
    GetProxyInfo(sink);
}

void CProxySet::GetProxyInfo(CurlOptionSink& sink) {
    const std::wstring name = RememberedLoginName();
    ProxyUse = ReadProxyUse(name, 0);
    if (ProxyUse != 1) {
        Log(L"CProxySet::GetProxyInfo", L"未勾选使用代理下载");
        return;
    }
    Log(L"CProxySet::GetProxyInfo", L"获取代理信息");
    ProxyType = ReadProxyType(name);
    ProxyIP = ReadProxyIP(name);
    ProxyPort = ReadProxyPort(name);
    bool digits = ProxyPort.find_first_not_of(L"0123456789") == std::wstring::npos;
    if (digits) {
        sink.Long(CURLOPT_PROXYTYPE, CurlProxyKind(ProxyType));
        sink.Text(CURLOPT_PROXY, vemo::text::WideToAnsi(ProxyIP + L":" + ProxyPort));
        ProxyUserName = ReadProxyUserName(name);
        ProxyPassword = ReadProxyPassword(name);
        if (!ProxyUserName.empty() && !ProxyPassword.empty())
            sink.Text(CURLOPT_PROXYUSERPWD, vemo::text::WideToAnsi(ProxyUserName + L":" + ProxyPassword));
        sink.Text(CURLOPT_USERAGENT, "Mozilla/5.0 (Windows NT 5.1; rv:19.0) Gecko/20100101 Firefox/19.0");
        sink.Long(CURLOPT_FOLLOWLOCATION, 1L);
    }
    Log(L"CProxySet::GetProxyInfo", L"代理状态：%d，类型：%d，地址：%s，端口：%s，用户名：%s", ProxyUse, ProxyType,
        ProxyIP.c_str(), ProxyPort.c_str(), ProxyUserName.c_str());
}

int CProxySet::IsProxySetChange() {
    const std::wstring name = RememberedLoginName();
    int use = ReadProxyUse(name, 0);
    int type = ReadProxyType(name);
    std::wstring ip = ReadProxyIP(name), port = ReadProxyPort(name), user = ReadProxyUserName(name);
    std::wstring password = ReadProxyPassword(name);
    bool changed = use != ProxyUse || type != ProxyType || !EqualNoCase(ip, ProxyIP) || !EqualNoCase(port, ProxyPort) ||
                   !EqualNoCase(user, ProxyUserName) || !EqualNoCase(password, ProxyPassword);
    Log(L"CProxySet::IsProxySetChange", L"代理设置%s：注册表 %d,%d,%s,%s,%s；当前 %d,%d,%s,%s,%s",
        changed ? L"已改变" : L"未改变", use, type, ip.c_str(), port.c_str(), user.c_str(), ProxyUse, ProxyType,
        ProxyIP.c_str(), ProxyPort.c_str(), ProxyUserName.c_str());
    return changed ? 1 : 0;
}

void CProxySet::ReGetProxySet() {
    const std::wstring name = RememberedLoginName();
    ProxyUse = ReadProxyUse(name, 0);
    ProxyType = ReadProxyType(name);
    ProxyIP = ReadProxyIP(name);
    ProxyPort = ReadProxyPort(name);
    ProxyUserName = ReadProxyUserName(name);
    ProxyPassword = ReadProxyPassword(name);
    Log(L"CProxySet::ReGetProxySet", L"重置代理信息：%d,%d,%s,%s,%s", ProxyUse, ProxyType, ProxyIP.c_str(),
        ProxyPort.c_str(), ProxyUserName.c_str());
}

// ---- write and debug callbacks -----------------------------------------------------------

void ExtractStringResult(SAnswerBuffers* service, const std::string& bytes) {
    if (!service) return;
    service->m_xmlResult.clear();
    CMarkup xml;
    if (!xml.SetDoc(vemo::text::AnsiToWide(bytes).c_str())) return;
    xml.ResetPos();
    if (!xml.FindElem(L"string")) return;
    service->m_xmlResult = vemo::text::WideToAnsi(xml.GetData());
}

size_t OnWriteResponse(char* data, size_t size, size_t count, void* service) {
    size_t bytes = size * count;
    if (!service) return bytes;
    auto* s = static_cast<SAnswerBuffers*>(service);
    ExtractStringResult(s, std::string(data, bytes));
    AppendText(s->m_response, data, bytes);
    return bytes;
}

size_t OnWriteStringResult(char* data, size_t size, size_t count, void* service) {
    size_t bytes = size * count;
    if (service) ExtractStringResult(static_cast<SAnswerBuffers*>(service), std::string(data, bytes));
    return bytes;
}

size_t OnWriteAppendText(char* data, size_t size, size_t count, void* service) {
    size_t bytes = size * count;
    if (service) AppendText(static_cast<SAnswerBuffers*>(service)->m_response, data, bytes);
    return bytes;
}

size_t OnWriteLiteratureResponse(char* data, size_t size, size_t count, void* service) {
    size_t bytes = size * count;
    if (service) AppendText(static_cast<SAnswerBuffers*>(service)->m_literatureResponse, data, bytes);
    return bytes;
}

std::string MaskCredentialHeaders(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, stop - start);
        for (const char* name : {"authorization:", "proxy-authorization:", "secret:", "app_key:", "sid:", "uid:"})
            MaskHeader(line, name);
        out += line;
        start = stop;
    }
    for (const char* key : {"pass", "token", "sign", "password"}) MaskJsonValue(out, key);
    return out;
}

int OnCurlDebug(void*, int kind, char* data, size_t size, void*) {
    if (kind != CURLINFO_HEADER_IN && kind != CURLINFO_HEADER_OUT) return 0;
    std::string text(data, size);
    UINT codePage = kind == CURLINFO_HEADER_IN && text.rfind("attachment;", 0) == 0 ? 936 : CP_UTF8;
    CGlobalRes::Instance().WiteLog(MaskCredentialHeaders(text), kind == CURLINFO_HEADER_OUT, codePage);
    return 0;
}

bool HeaderLoggingOn() { return CGlobalRes::Instance().m_nWriteLogSet != 0; }

void InstallHeaderLogging(void* curl, void* service) {
    if (!curl || !HeaderLoggingOn()) return;
    auto* handle = static_cast<CURL*>(curl);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &OnCurlDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, service);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
}

// ---- dates -------------------------------------------------------------------------------

int64_t DateTextToUnixTime(const std::wstring& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int64_t seconds = 0;
    if (swscanf(text.c_str(), L" %d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3 ||
        swscanf(text.c_str(), L" %d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
        if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return 0;
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        seconds = timegm(&t);
    } else {
        seconds = ServerTimeToSeconds(text);
        std::tm t{};
        time_t v = static_cast<time_t>(seconds);
        if (seconds == 0 || !gmtime_r(&v, &t)) return 0;
        y = t.tm_year + 1900;
    }
    return y < 1400 ? 0 : seconds;
}

int64_t UtcNowUnixTime() { return CurrentUtcSeconds(); }

// ---- encipherment and base64 -------------------------------------------------------------

std::string EncipherToBase64(const std::string& text, uint32_t seed) {
    // The text of the ANSI code page (GBK on the maker's systems) to UTF-8, characters that
    // cannot be converted skipped.
    std::wstring wide = vemo::text::AnsiToWide(text);
    wide.erase(std::remove(wide.begin(), wide.end(), L'\xFFFD'), wide.end());
    std::string bytes = vemo::text::WideToUtf8(wide);
    KeyStream(bytes, seed, true);
    // The field goes into a header line or a URL: no line breaks.
    return vemo::platform::Base64Encode(bytes);
}

std::string DecipherFromBase64(const std::string& text, uint32_t seed) {
    std::string bytes = vemo::platform::Base64DecodeStream(text);
    KeyStream(bytes, seed, false);
    return bytes;
}
