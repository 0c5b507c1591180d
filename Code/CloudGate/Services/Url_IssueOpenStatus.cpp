#include "Code/CloudGate/Services/Url_IssueOpenStatus.h"

#include <curl/curl.h>

#include <cstring>
#include <cwctype>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Code/CloudGate/Services/ScholarSoap.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Error.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Replace.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

// The escaped result of the body as a document; 1 none, 2 not XML, 0 read.
int ResultDocument(const std::string& body, const std::wstring& element, CMarkup& xml) {
    if (body.empty()) return 1;
    std::wstring text = vemo::text::Utf8ToWide(body);
    size_t first = text.find(L"&lt;");
    size_t last = text.rfind(L';');
    if (first == std::wstring::npos || last == std::wstring::npos || last < first) return 1;
    std::wstring inner = text.substr(first, last - first + 1);
    vemo::text::ReplaceAll(inner, L"&lt;", L"<");
    vemo::text::ReplaceAll(inner, L"&gt;", L">");
    if (!xml.SetDoc(inner.c_str()) || !xml.IsWellFormed()) return 2;
    xml.ResetPos();
    if (xml.FindElem(element.c_str())) {
        xml.IntoElem();
    } else {
        xml.ResetPos();
    }
    return 0;
}

// The return code: 0 only for the text "0"; a missing or non-numeric code is a failure (1).
int RetCode(CMarkup& xml, bool& found) {
    found = xml.FindElem(L"RetCode");
    std::wstring code = found ? xml.GetData() : L"";
    if (code == L"0") return 0;
    int value = DecimalValue(code);
    return value != 0 ? value : 1;
}

}  // namespace

Url_IssueOpenStatus::Url_IssueOpenStatus() = default;

Url_IssueOpenStatus::~Url_IssueOpenStatus() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

void Url_IssueOpenStatus::Init() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    m_headers = curl_slist_append(nullptr, "Content-Type: application/soap+xml; charset=utf-8");
    if (!curl) return;
    std::string url = vemo::text::WideToAnsi(CGlobalRes::Instance().GetHostBookValue(L"IssueOpenStatus"));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Url_IssueOpenStatus::OnWriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(m_headers));
}

std::wstring Url_IssueOpenStatus::Envelope(const std::wstring& operation, const std::wstring& inner) {
    std::wstring ns = RegReadAppString(L"MainSetting", L"JournalServiceNamespace", L"http://tempuri.org/");
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           L"<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           L"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           L"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
           L"\t<soap12:Body>\r\n"
           L"\t\t<" +
           operation + L" xmlns=\"" + EscapeXmlText(ns) +
           L"\">\r\n"
           L"\t\t\t" +
           inner +
           L"\r\n"
           L"\t\t</" +
           operation +
           L">\r\n"
           L"\t</soap12:Body>\r\n"
           L"</soap12:Envelope>\r\n";
}

int Url_IssueOpenStatus::Call(const std::wstring& operation, const std::wstring& inner) {
    Init();
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) return CURLE_FAILED_INIT;
    std::string body = vemo::text::WideToUtf8(Envelope(operation, inner));
    m_body.clear();
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    return static_cast<int>(curl_easy_perform(curl));
}

size_t Url_IssueOpenStatus::OnWriteData(char* data, size_t size, size_t count, void* self) {
    size_t bytes = size * count;
    if (self && bytes) {
        const char* zero = static_cast<const char*>(memchr(data, 0, bytes));
        static_cast<Url_IssueOpenStatus*>(self)->m_body.append(data, zero ? static_cast<size_t>(zero - data) : bytes);
    }
    return bytes;
}

int Url_IssueOpenStatus::ParseUrlResult(const std::string& body, const std::wstring& element, std::wstring& url) {
    CMarkup xml;
    if (int r = ResultDocument(body, element, xml)) return r;
    bool found = false;
    if (int code = RetCode(xml, found)) return code;
    if (xml.FindElem(L"URL")) url = xml.GetData();
    return 0;
}

int Url_IssueOpenStatus::ParseStatusResult(const std::string& body) {
    CMarkup xml;
    if (int r = ResultDocument(body, L"GetJournalStatusByPYKMResult", xml)) return r;
    bool found = false;
    if (int code = RetCode(xml, found)) return code;
    if (!xml.FindElem(L"Status")) return 3;
    return EqualNoCase(xml.GetData(), L"Open") ? 0 : 3;
}

int Url_IssueOpenStatus::StatusByPYKM(const std::wstring& journalCode) {
    if (Call(L"JournalStatusByPYKM", L"<PYKM>" + EscapeXmlText(journalCode) + L"</PYKM>") != 0) return 3;
    return ParseStatusResult(m_body);
}

int Url_IssueOpenStatus::GetJournalPicture(const std::wstring& journalCode, std::wstring& picture) {
    if (Call(L"GetJournalPicture", L"<PYKM>" + EscapeXmlText(journalCode) + L"</PYKM>") != 0) return 3;
    return ParseUrlResult(m_body, L"GetJournalPictureResult", picture);
}

int Url_IssueOpenStatus::GetOpenJournalPicture(const std::wstring& journalCode, std::wstring& picture) {
    if (StatusByPYKM(journalCode) != 0) {
        SetLastError(WEB_ERR_NETWORK);
        return static_cast<int>(WEB_ERR_NETWORK);
    }
    GetJournalPicture(journalCode, picture);
    return 0;
}

int Url_IssueOpenStatus::JournalStatusByPYKM(const std::wstring& journalCode, std::wstring& picture) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return GetOpenJournalPicture(journalCode, picture);
}

int Url_IssueOpenStatus::Login(const std::wstring& journalCode, const std::wstring& userName,
                               const std::wstring& password, std::wstring& address) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::wstring inner = L"<PYKM>" + EscapeXmlText(journalCode) + L"</PYKM>                       <username>" +
                         EscapeXmlText(userName) + L"</username>                       <password>" +
                         EscapeXmlText(password) + L"</password>";
    if (Call(L"Login", inner) != 0) return 3;
    int r = ParseUrlResult(m_body, L"LoginResultResult", address);
    if (r == 0 && address.empty()) r = 3;
    return r;
}
