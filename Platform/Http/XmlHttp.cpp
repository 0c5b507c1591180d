/*
 * Carries out one blocking request at a time and keeps its answer for the getters. open resets the
 * request and moves the state to 1; setRequestHeader and send work only in that state. send copies
 * the collected fields into a Request, lets Perform do the exchange and moves the state to 4, so a
 * further send needs a new open. Time-outs, proxy and size bound are not reset by open and hold
 * for later requests. The answer body stays as raw bytes and is decoded at each responseText call.
 */
#include "Platform/Http/XmlHttp.h"

#include <cctype>

#include "Platform/Http/Transfer.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Charset.h"

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

std::string U8(const vemo::xml::TextArg& s) { return s.ptr() ? WideToUtf8(s.ptr()) : std::string(); }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The charset parameter of a Content-Type value, lower-cased; "" when none.
std::string CharsetOf(const std::string& contentType) {
    std::string v = Lower(contentType);
    size_t p = v.find("charset=");
    if (p == std::string::npos) return {};
    // Skips the 8 characters of "charset=". From text/html; Charset="GBK"; q=1 this leaves "gbk";
    // q=1, which is cut at the semicolon and then unquoted to gbk.
    std::string cs = v.substr(p + 8);
    size_t end = cs.find_first_of(";, \t");
    if (end != std::string::npos) cs = cs.substr(0, end);
    if (cs.size() >= 2 && (cs.front() == '"' || cs.front() == '\'')) cs = cs.substr(1, cs.size() - 2);
    return cs;
}

}  // namespace

std::shared_ptr<IXMLHTTPRequest> IXMLHTTPRequest::Create() {
    return std::make_shared<IXMLHTTPRequest>();
}

IXMLHTTPRequest::IXMLHTTPRequest() = default;
IXMLHTTPRequest::~IXMLHTTPRequest() = default;

HRESULT IXMLHTTPRequest::open(Text method, Text url, bool async, Text user, Text password) {
    // Refused before any field changes, so an earlier answer stays readable.
    if (async) return E_NOTIMPL;
    if (method.empty() || url.empty()) return E_INVALIDARG;
    m_method = U8(method);
    for (char& c : m_method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_url = U8(url);
    m_user = U8(user);
    m_password = U8(password);
    m_headers.clear();
    m_status = 0;
    m_statusText.clear();
    m_responseHeaders.clear();
    m_body.clear();
    // Clears an abort meant for the previous request; one made after open stays set and reaches
    // the next send.
    m_abort = false;
    m_readyState = 1;
    return S_OK;
}

HRESULT IXMLHTTPRequest::setRequestHeader(Text header, Text value) {
    if (m_readyState != 1) return E_FAIL;
    std::string name = U8(header);
    std::string v = U8(value);
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        v.find_first_of("\r\n") != std::string::npos)
        return E_INVALIDARG;  // one header line each, no smuggled lines
    m_headers.emplace_back(std::move(name), std::move(v));
    return S_OK;
}

HRESULT IXMLHTTPRequest::send() { return Send(std::string(), false); }
// An empty text counts as no body at all, like send without arguments.
HRESULT IXMLHTTPRequest::send(Text body) { return Send(U8(body), !body.empty()); }
HRESULT IXMLHTTPRequest::send(const std::vector<BYTE>& body) {
    return Send(std::string(body.begin(), body.end()), !body.empty());
}

void IXMLHTTPRequest::abort() { m_abort = true; }

HRESULT IXMLHTTPRequest::Send(std::string body, bool hasBody) {
    if (m_readyState != 1) return E_FAIL;
    vemo::http::Request req;
    req.method = m_method;
    req.url = m_url;
    req.headers = m_headers;
    req.body = std::move(body);
    req.hasBody = hasBody;
    req.user = m_user;
    req.password = m_password;
    req.resolveTimeoutMs = m_resolveTimeout;
    req.connectTimeoutMs = m_connectTimeout;
    req.sendTimeoutMs = m_sendTimeout;
    req.receiveTimeoutMs = m_receiveTimeout;
    // Perform gets the address of the flag itself, so an abort from another thread is visible
    // while this call blocks; the object must live until it returns.
    req.cancel = &m_abort;
    req.maxBodyBytes = m_maxBody;
    req.proxy = m_proxy;
    vemo::http::Response resp;
    HRESULT hr = vemo::http::Perform(req, resp);
    // Set before the result is checked: a failed send also uses up the open, and status and body
    // keep the empty values open gave them.
    m_readyState = 4;
    if (FAILED(hr)) return hr;
    m_status = resp.status;
    m_statusText = std::move(resp.statusText);
    m_responseHeaders = std::move(resp.headers);
    m_body.assign(resp.body.begin(), resp.body.end());
    return S_OK;
}

std::wstring IXMLHTTPRequest::statusText() const { return Utf8ToWide(m_statusText); }

std::wstring IXMLHTTPRequest::responseText() const {
    std::string_view bytes(reinterpret_cast<const char*>(m_body.data()), m_body.size());
    std::wstring out;
    // A byte-order mark outranks the declared charset; here its three bytes are dropped.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToWide(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        vemo::xml::DecodeCharset(bytes, "utf-16", out);
        return out;
    }
    std::string type = WideToUtf8(getResponseHeader(L"Content-Type"));
    std::string charset = CharsetOf(type);
    if (charset.empty() && Lower(type).find("xml") != std::string::npos) charset = vemo::xml::DeclaredEncoding(bytes);
    if (!charset.empty() && vemo::xml::DecodeCharset(bytes, charset, out)) return out;
    // Reached with no charset or with one the decoder refuses.
    return Utf8ToWide(bytes);
}

std::wstring IXMLHTTPRequest::getResponseHeader(Text header) const {
    std::string want = Lower(U8(header));
    std::string out;
    for (const auto& [name, value] : m_responseHeaders) {
        if (Lower(name) != want) continue;
        // Two headers "a" and "b" give "a, b"; an empty first value adds no separator.
        if (!out.empty()) out += ", ";
        out += value;
    }
    return Utf8ToWide(out);
}

std::wstring IXMLHTTPRequest::getAllResponseHeaders() const {
    std::string out;
    for (const auto& [name, value] : m_responseHeaders) out += name + ": " + value + "\r\n";
    return Utf8ToWide(out);
}

HRESULT IXMLHTTPRequest::setProxy(long setting, Text server) {
    if (setting == SXH_PROXY_SET_DEFAULT || setting == SXH_PROXY_SET_DIRECT) {
        m_proxy.clear();
        return S_OK;
    }
    if (setting != SXH_PROXY_SET_PROXY) return E_INVALIDARG;
    m_proxy = vemo::text::WideToUtf8(server.str());
    return S_OK;
}

HRESULT IXMLHTTPRequest::setTimeouts(long resolveTimeout, long connectTimeout, long sendTimeout,
                                     long receiveTimeout) {
    // All four are checked before one is stored, so a refused call leaves the old limits whole.
    if (resolveTimeout < 0 || connectTimeout < 0 || sendTimeout < 0 || receiveTimeout < 0)
        return E_INVALIDARG;
    m_resolveTimeout = resolveTimeout;
    m_connectTimeout = connectTimeout;
    m_sendTimeout = sendTimeout;
    m_receiveTimeout = receiveTimeout;
    return S_OK;
}
