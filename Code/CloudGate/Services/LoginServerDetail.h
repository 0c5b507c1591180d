#pragma once
// Helpers of the login service's sources (included by them only).

#include <curl/curl.h>
#include <json/json.h>

#include <cstdint>
#include <cwctype>
#include <stdexcept>
#include <string>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/Nesting.h"
#include "Platform/Text/Unicode.h"
#include "Common/Log/DetailLog.h"

namespace login_detail {

template <class... Args>
void Log(const wchar_t* operation, const wchar_t* format, Args... args) {
    ::CxLog::WriteNoThrow(L"LoginServer", operation, 0, CXLOG_LEVEL_MESSAGE, format, args...);
}

// A setting of MainSetting (keys and seeds of the services); never logged.
inline std::string Setting(const wchar_t* name, const wchar_t* defaultValue) {
    return vemo::text::WideToUtf8(RegReadAppString(L"MainSetting", name, defaultValue));
}

inline uint32_t SettingNumber(const wchar_t* name, uint32_t defaultValue) {
    std::wstring text = RegReadAppString(L"MainSetting", name, std::to_wstring(defaultValue));
    wchar_t* end = nullptr;
    unsigned long long v = std::wcstoull(text.c_str(), &end, 10);
    return end == text.c_str() ? defaultValue : static_cast<uint32_t>(v);
}

// A credential for a log line: its last four characters only.
inline std::wstring Masked(const std::wstring& secret) {
    if (secret.empty()) return L"";
    return L"***" + (secret.size() > 4 ? secret.substr(secret.size() - 4) : std::wstring());
}

using ::EqualNoCase;

// Leading blanks, an optional sign and digits; 0 without digits.
inline int LeadingNumber(const std::wstring& text) {
    size_t p = 0;
    while (p < text.size() && std::iswspace(static_cast<wint_t>(text[p]))) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == L'-' || text[p] == L'+')) negative = text[p++] == L'-';
    long long v = 0;
    for (; p < text.size() && text[p] >= L'0' && text[p] <= L'9'; ++p) {
        v = v * 10 + (text[p] - L'0');
        if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
    }
    return static_cast<int>(negative ? -v : v);
}

inline bool ParseJson(const std::string& text, Json::Value& root) {
    if (!vemo::text::JsonNestingWithin(text)) return false;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// A member of an object; null for a missing key or a value that is not an object.
inline const Json::Value& Member(const Json::Value& v, const char* key) {
    static const Json::Value null;
    if (!v.isObject()) return null;
    const Json::Value* m = v.find(key, key + strlen(key));
    return m ? *m : null;
}

// A key read as text: a string, null or missing (empty), a boolean; other kinds throw.
inline std::wstring JsonText(const Json::Value& v, const char* key) {
    const Json::Value& m = Member(v, key);
    if (m.isNull()) return L"";
    if (m.isString()) return vemo::text::Utf8ToWide(m.asString());
    if (m.isBool()) return m.asBool() ? L"true" : L"false";
    throw std::runtime_error(std::string("Value is not convertible to string: ") + key);
}

// A key read as a number: a number, a boolean, null or missing (0); other kinds throw.
inline double JsonNumber(const Json::Value& v, const char* key) {
    const Json::Value& m = Member(v, key);
    if (m.isNull()) return 0;
    if (m.isNumeric()) return m.asDouble();
    if (m.isBool()) return m.asBool() ? 1 : 0;
    throw std::runtime_error(std::string("Value is not convertible to a number: ") + key);
}

inline long long JsonInt64(const Json::Value& v, const char* key) {
    const Json::Value& m = Member(v, key);
    if (m.isInt64()) return m.asInt64();
    if (m.isUInt64()) return static_cast<long long>(m.asUInt64());
    return static_cast<long long>(JsonNumber(v, key));
}

inline bool JsonBool(const Json::Value& v, const char* key) {
    const Json::Value& m = Member(v, key);
    if (m.isString()) return m.asString() == "true" || m.asString() == "1";
    return JsonNumber(v, key) != 0;
}

// A header value without line breaks (a value may never start another header line).
inline std::string HeaderValue(std::string value) {
    for (char& c : value) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return value;
}

// Percent-encoding of a form value.
inline std::string FormEscape(const std::string& value) {
    char* escaped = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// "timestamp=<t>&appid=pelago&appkey=<key>", the start of every OData signature text.
std::string OdataSignText(const std::string& stamp);

// URL, time-out, no signals, http(s) only.
inline void ConfigureHandle(CURL* curl, const std::string& url, long timeoutSeconds) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
}

}  // namespace login_detail
