#include "Code/CloudGate/Services/ServiceRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <sstream>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Nesting.h"
#include "Platform/Text/Unicode.h"

namespace {

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client Protocol 4.0.30319.18063)";
const wchar_t kDefaultAuthorization[] = L"804937";

}  // namespace

std::wstring ServiceAuthorization() {
    return RegReadAppString(L"MainSetting", L"ServiceAuthorization", kDefaultAuthorization);
}

// ---- CServiceRequest ---------------------------------------------------------------------

CServiceRequest::~CServiceRequest() { Release(); }

void CServiceRequest::Release() {
    if (m_hCurl) curl_easy_cleanup(static_cast<CURL*>(m_hCurl));
    if (m_pHeaders) curl_slist_free_all(static_cast<curl_slist*>(m_pHeaders));
    m_hCurl = nullptr;
    m_pHeaders = nullptr;
}

size_t CServiceRequest::OnWriteData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<CServiceRequest*>(self);
    request->m_strReply.append(data, size * count);
    return size * count;
}

int CServiceRequest::Perform(const std::wstring& url, const std::string* body) {
    Release();
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    m_hCurl = curl;
    const std::string ansiUrl = vemo::text::WideToAnsi(url);
    curl_easy_setopt(curl, CURLOPT_URL, ansiUrl.c_str());
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type:application/json; charset=utf-8");
    const std::string authorization =
        "Authorization: pelago " + vemo::text::WideToUtf8(ServiceAuthorization());
    headers = curl_slist_append(headers, authorization.c_str());
    m_pHeaders = headers;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CServiceRequest::OnWriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (m_stop) ApplyTransferStop(curl, m_stop);
    m_strReply.clear();
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    return static_cast<int>(curl_easy_perform(curl));
}

// ---- JSON bodies -------------------------------------------------------------------------

std::string JsonQuoted(const std::wstring& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    auto unit = [&](unsigned u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
    };
    for (wchar_t wc : text) {
        const auto c = static_cast<uint32_t>(wc);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '/': out += "\\/"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF && c <= 0x10FFFF) {
            const uint32_t v = c - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    out += "\"";
    return out;
}

CJsonBody& CJsonBody::Add(const std::string& key, const std::wstring& value) {
    m_members.emplace_back(key, JsonQuoted(value));
    return *this;
}

CJsonBody& CJsonBody::Add(const std::string& key, int value) { return Add(key, std::to_wstring(value)); }

std::string CJsonBody::ArrayText(const std::set<std::wstring>& values) {
    // In the order of UTF-16 code units, as the services sort.
    std::vector<std::u16string> units;
    for (const auto& v : values) units.push_back(vemo::text::WideToUtf16(v));
    std::sort(units.begin(), units.end());
    std::string out = "[";
    for (size_t i = 0; i < units.size(); ++i) {
        out += i ? ",\n        " : "\n        ";
        out += JsonQuoted(vemo::text::Utf16ToWide(units[i]));
    }
    out += "\n    ]";
    return out;
}

CJsonBody& CJsonBody::AddArray(const std::string& key, const std::set<std::wstring>& values) {
    if (values.empty()) {
        m_members.emplace_back(key, "\"\"");
    } else {
        m_members.emplace_back(key, ArrayText(values));
    }
    return *this;
}

std::string CJsonBody::Text() const {
    std::string out = "{\n";
    for (size_t i = 0; i < m_members.size(); ++i) {
        out += "    " + JsonQuoted(vemo::text::Utf8ToWide(m_members[i].first)) + ": " + m_members[i].second;
        out += i + 1 < m_members.size() ? ",\n" : "\n";
    }
    out += "}\n";
    return out;
}

// ---- JSON answers ------------------------------------------------------------------------

std::vector<Json::Value> JsonChildren(const Json::Value& v) {
    std::vector<Json::Value> out;
    if (v.isArray() || v.isObject()) {
        for (const auto& child : v) out.push_back(child);
    }
    return out;
}

bool ReadJsonAnswer(const std::string& reply, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    root = Json::Value();
    if (!vemo::text::JsonNestingWithin(reply)) return false;
    return reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors);
}

namespace {

bool ScalarText(const Json::Value& v, std::wstring& out) {
    switch (v.type()) {
        case Json::nullValue: out = L"null"; return true;
        case Json::stringValue: out = vemo::text::Utf8ToWide(v.asString()); return true;
        case Json::booleanValue: out = v.asBool() ? L"true" : L"false"; return true;
        case Json::intValue: out = std::to_wstring(v.asLargestInt()); return true;
        case Json::uintValue: out = std::to_wstring(v.asLargestUInt()); return true;
        case Json::realValue: {
            std::ostringstream s;
            s.precision(17);
            s << v.asDouble();
            out = vemo::text::Utf8ToWide(s.str());
            return true;
        }
        default: return false;
    }
}

}  // namespace

bool OptionalText(const Json::Value& object, const char* key, std::wstring& out) {
    if (!object.isObject() || !object.isMember(key)) return false;
    if (!ScalarText(object[key], out)) throw CAnswerError(std::string("not a value: ") + key);
    return true;
}

std::wstring RequiredText(const Json::Value& object, const char* key) {
    std::wstring out;
    if (!OptionalText(object, key, out)) throw CAnswerError(std::string("missing: ") + key);
    return out;
}

int LeadingNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > 0x7FFFFFFFLL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    return static_cast<int>(value);
}

int StrictNumber(const std::wstring& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    if (i == text.size()) throw CAnswerError("not a number");
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') throw CAnswerError("not a number");
    }
    return LeadingNumber(text);
}

int DeclaredFailure(const std::string& reply) {
    Json::Value root;
    if (!ReadJsonAnswer(reply, root) || !root.isObject()) return 0;
    if (root.isMember("Message")) return 3;
    if (root.isMember("Error")) return 1;
    return 0;
}
