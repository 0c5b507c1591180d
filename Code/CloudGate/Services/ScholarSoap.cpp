#include "Code/CloudGate/Services/ScholarSoap.h"

#include <curl/curl.h>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

// The service's XML namespace and the access token of its queries.
const wchar_t kServiceNamespace[] = L"http://tempuri.org/";
const wchar_t kQueryToken[] = L"127.0.0.1";

size_t CollectReply(char* data, size_t size, size_t count, void* user) {
    size_t total = size * count;
    // The reply is text: it ends at its first zero byte.
    size_t used = 0;
    while (used < total && data[used] != '\0') ++used;
    static_cast<std::string*>(user)->append(data, used);
    return total;
}

}  // namespace

std::wstring EscapeXmlText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 16);
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\'': out += L"&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::wstring QuoteQueryText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 4);
    for (wchar_t c : text) {
        out.push_back(c);
        if (c == L'"') out.push_back(L'"');
    }
    return out;
}

std::wstring BuildSuperlinkQuery(const std::wstring& dataInner) {
    std::wstring query = L"<superlink><authorize><account>学术搜索</account><token>";
    query += kQueryToken;
    query += L"</token><platform>scholar</platform></authorize><action>Query</action><data>";
    query += dataInner;
    query += L"</data></superlink>";
    return query;
}

std::string BuildScholarEnvelope(const std::wstring& query) {
    std::wstring doc =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        L"<soap:Body><Execute xmlns=\"";
    doc += kServiceNamespace;
    doc += L"\"><data>";
    doc += EscapeXmlText(query);
    doc += L"</data></Execute></soap:Body></soap:Envelope>";
    return vemo::text::WideToUtf8(doc);
}

CScholarSoapClient::CScholarSoapClient() {
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (!curl) return;
    std::string url = vemo::text::WideToAnsi(CGlobalRes::Instance().GetHostBookValue(L"PelagoQueryService"));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    std::string action = "SOAPAction: \"" + vemo::text::WideToUtf8(kServiceNamespace) + "IQueryService/Execute\"";
    headers = curl_slist_append(headers, action.c_str());
    m_headers = headers;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_reply);
    curl_easy_setopt(curl, CURLOPT_USERAGENT,
                     "Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client Protocol 4.0.30319.18063)");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // With the trace switch on, the headers of both directions go to the log (credentials masked).
    InstallHeaderLogging(curl, this);
}

CScholarSoapClient::~CScholarSoapClient() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

int CScholarSoapClient::Post(const std::string& body, const STransferStop* watch) {
    CURL* curl = static_cast<CURL*>(m_curl);
    m_reply.clear();
    if (!curl) return CURLE_FAILED_INIT;
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    ApplyTransferStop(curl, watch);
    int rc = curl_easy_perform(curl);
    ApplyTransferStop(curl, nullptr);
    return rc;
}
