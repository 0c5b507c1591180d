#pragma once
// The SOAP requests of the scholar query service (HostBook "PelagoQueryService"): the
// two-level body (an envelope whose `data` text is a second, escaped XML document), the
// quoting of query values, and one reusable libcurl handle per object.

#include <atomic>
#include <cstdint>
#include <string>

#include "Code/CloudGate/Services/TaskServer.h"

// Markup characters of a text as entities (& < > " ').
std::wstring EscapeXmlText(const std::wstring& text);
// A value inside the double quotes of the service's query language: every double quote is
// doubled, so that it cannot end the quoted text.
std::wstring QuoteQueryText(const std::wstring& text);
// The UTF-8 request body: the SOAP envelope holding `query` (a whole superlink document)
// escaped as the text of Execute/data.
std::string BuildScholarEnvelope(const std::wstring& query);
// The superlink query document: authorize, action "Query", then `dataInner` (already markup)
// inside data.
std::wstring BuildSuperlinkQuery(const std::wstring& dataInner);

// One libcurl handle set up for the service: URL, SOAP headers, user agent and a 50 s time-out.
class CScholarSoapClient {
public:
    CScholarSoapClient();
    ~CScholarSoapClient();
    CScholarSoapClient(const CScholarSoapClient&) = delete;
    CScholarSoapClient& operator=(const CScholarSoapClient&) = delete;

    // Posts the body; the libcurl code (CURLE_FAILED_INIT without a handle). The reply bytes
    // are in Reply(). `watch` (may be null) ends the transfer early.
    int Post(const std::string& body, const STransferStop* watch = nullptr);
    const std::string& Reply() const { return m_reply; }

    static constexpr long kTimeoutSeconds = 50;

private:
    void* m_curl = nullptr;     // CURL*
    void* m_headers = nullptr;  // curl_slist*
    std::string m_reply;
};
