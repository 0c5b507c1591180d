// The feedback client.
#include "Code/CloudGate/Resources/FeedBackClient.h"

#include <curl/curl.h>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

size_t CollectReply(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// XML character data: "&", "<" and ">" escaped.
std::wstring XmlText(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

CFeedBackClient::CFeedBackClient() {
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (!curl) return;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_reply);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    m_url = vemo::text::WideToAnsi(CGlobalRes::Instance().GetHostBookValue(L"FeedBack"));
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/xml; charset=utf-8");
    m_headers = headers;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
}

CFeedBackClient::~CFeedBackClient() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

std::string CFeedBackClient::BuildDocument(const SFeedBackInfo& info) const {
    std::wstring doc = L"<?xml version=\"1.0\"?>\r\n<FeedBack>";
    auto element = [&](const wchar_t* name, const std::wstring& value) {
        doc += L"<";
        doc += name;
        doc += L">";
        doc += XmlText(value);
        doc += L"</";
        doc += name;
        doc += L">";
    };
    element(L"Name", info.sName);
    element(L"UnitName", info.sUnitName);
    element(L"Email", info.sEmail);
    element(L"MobilePhone", info.sMobilePhone);
    element(L"Title", info.sTitle);
    element(L"Content", info.sContent);
    element(L"Version", m_strVersion);
    doc += L"</FeedBack>";
    return vemo::text::WideToUtf8(doc);
}

void CFeedBackClient::ParseVerdict(const std::wstring& reply, SFeedBackInfo& info) {
    size_t v = reply.find(L"v=\"");
    if (v != std::wstring::npos) info.nResult = DecimalValue(reply.substr(v + 3, 12));
    size_t msg = reply.find(L"msg=\"");
    if (msg != std::wstring::npos) {
        size_t begin = msg + 5;
        size_t end = reply.find(L"\"/>", begin);
        if (end != std::wstring::npos) info.sMessage = reply.substr(begin, end - begin);
    }
}

int CFeedBackClient::PostFeedBack(SFeedBackInfo& info) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_reply.clear();
    std::string body = BuildDocument(info);
    if (m_curl) {
        CURL* curl = static_cast<CURL*>(m_curl);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_perform(curl);  // a failed transfer leaves an empty reply
    }
    ParseVerdict(vemo::text::Utf8ToWide(m_reply), info);
    return 1;
}
