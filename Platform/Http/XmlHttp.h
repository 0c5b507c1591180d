#pragma once
// The XML HTTP request object (MSXML's XMLHTTP as the programs use it), over libcurl.
//
// open(method, url, async = false) then setRequestHeader, then send(body) performs the whole
// exchange and returns S_OK once a response arrived, whatever its status; a transfer that
// failed returns an Internet error as HRESULT (HttpErrors.h: cannot connect, time-out, name
// not resolved...) and leaves status() at 0. Redirects are followed; only http and https
// are fetched. responseText is decoded by the byte-order mark, else the Content-Type
// charset, else (for XML types) the XML declaration, else as UTF-8.
//
// Time-outs (setTimeouts, milliseconds, 0 = none): connecting 60 s, the longest pause while
// sending 30 s and while waiting for or receiving the answer 30 s by default; pauses are
// checked about once a second. abort() may be called from another thread to end a send in
// progress (it then returns E_ABORT). Asynchronous requests are not supported (E_NOTIMPL).
// Nothing here is logged: addresses and headers may carry credentials.

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Http/HttpErrors.h"
#include "Platform/Xml/TextArg.h"

class IXMLHTTPRequest {
public:
    typedef vemo::xml::TextArg Text;

    static std::shared_ptr<IXMLHTTPRequest> Create();
    IXMLHTTPRequest();
    ~IXMLHTTPRequest();
    IXMLHTTPRequest(const IXMLHTTPRequest&) = delete;
    IXMLHTTPRequest& operator=(const IXMLHTTPRequest&) = delete;

    // Resets any previous request. User and password, when given, answer Basic or Digest
    // authentication.
    HRESULT open(Text method, Text url, bool async = false, Text user = Text(),
                 Text password = Text());
    HRESULT setRequestHeader(Text header, Text value);
    // A text body goes out as UTF-8.
    HRESULT send();
    HRESULT send(Text body);
    HRESULT send(const std::vector<BYTE>& body);
    void abort();

    // 0 until a response arrived.
    long status() const { return m_status; }
    std::wstring statusText() const;
    std::wstring responseText() const;
    const std::vector<BYTE>& responseBody() const { return m_body; }
    // "" when absent; several headers of the name are joined with ", ".
    std::wstring getResponseHeader(Text header) const;
    // "Name: value" lines, each ending with CR LF.
    std::wstring getAllResponseHeaders() const;
    // 0 before open, 1 opened, 4 completed (also after a failed send).
    long readyState() const { return m_readyState; }

    HRESULT setTimeouts(long resolveTimeout, long connectTimeout, long sendTimeout,
                        long receiveTimeout);
    // The longest answer body taken (0, the default: no limit); a longer one makes send fail
    // with HRESULT_FROM_WIN32(ERROR_INTERNET_CONNECTION_ABORTED) and keeps nothing of it.
    void setMaxResponseSize(size_t bytes) { m_maxBody = bytes; }
    // ServerXMLHTTP's setProxy: SXH_PROXY_SET_PROXY (2) with a server ("host:port") sends the
    // requests through that HTTP proxy (but those to the loopback host); SXH_PROXY_SET_DIRECT
    // (1) and SXH_PROXY_SET_DEFAULT (0) through none.
    HRESULT setProxy(long setting, Text server = Text());

private:
    HRESULT Send(std::string body, bool hasBody);

    std::string m_method, m_url, m_user, m_password;
    std::vector<std::pair<std::string, std::string>> m_headers;
    long m_resolveTimeout = 0, m_connectTimeout = 60000, m_sendTimeout = 30000,
         m_receiveTimeout = 30000;
    size_t m_maxBody = 0;
    std::string m_proxy;
    long m_readyState = 0;
    long m_status = 0;
    std::string m_statusText;
    std::vector<std::pair<std::string, std::string>> m_responseHeaders;
    std::vector<BYTE> m_body;
    std::atomic<bool> m_abort{false};
};

#define SXH_PROXY_SET_DEFAULT 0
#define SXH_PROXY_SET_DIRECT 1
#define SXH_PROXY_SET_PROXY 2

typedef IXMLHTTPRequest XMLHTTPRequest;
typedef std::shared_ptr<IXMLHTTPRequest> IXMLHTTPRequestPtr;

// The platform's request class: a new request object.
inline IXMLHTTPRequestPtr CreateXMLHTTPRequest() { return IXMLHTTPRequest::Create(); }
