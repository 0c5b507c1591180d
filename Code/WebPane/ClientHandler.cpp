#include "Code/WebPane/ClientHandler.h"

#include <cctype>
#include <ctime>

#include "Code/WebPane/DownloadManager.h"
#include "Code/WebPane/MainContext.h"
#include "Code/WebPane/PageBridge.h"
#include "Code/WebPane/RootWindowManager.h"
#include "Common/Log/CxLog.h"
#include "Common/Log/DetailLog.h"
#include "Platform/Text/Unicode.h"

namespace client {
namespace {

namespace browser = vemo::platform::browser;

ClientHandler::QueryResponder& Responder() {
    static ClientHandler::QueryResponder responder;
    return responder;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    return colon == std::string::npos ? "" : Lower(url.substr(0, colon));
}

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Page(const std::string& url, const std::string& name, int code, const std::string& extra) {
    return "<html><head><meta charset=\"utf-8\"><title>Page failed to load</title></head>"
           "<body bgcolor=\"white\"><h2>Page failed to load.</h2>URL: <a href=\"" + Escape(url) + "\">" + Escape(url) +
           "</a><br/>Error: " + name + " (" + std::to_string(code) + ")" + (extra.empty() ? "" : "<br/>" + extra) +
           "</body></html>";
}

std::string Time(int64_t seconds) {
    if (!seconds) return "Unspecified";
    static const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    if (tm.tm_mon < 0 || tm.tm_mon > 11) return "Invalid";
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d, %d %02d:%02d:%02d", kMonths[tm.tm_mon], tm.tm_mday, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

void ClientHandler::SetQueryResponder(QueryResponder responder) { Responder() = std::move(responder); }

ClientHandler::ClientHandler(Delegate* delegate, std::string startUrl, bool pageWindow)
    : m_delegate(delegate), m_startUrl(std::move(startUrl)), m_page(pageWindow) {
    if (m_page) webpane::InitializeDataLayerForQueries();
}

const char* ClientHandler::ErrorName(int code) {
    switch (code) {
        case browser::kErrorCancelled: return "ERR_ABORTED";
        case browser::kErrorTimedOut: return "ERR_TIMED_OUT";
        case browser::kErrorConnection: return "ERR_CONNECTION_REFUSED";
        case browser::kErrorUnknownProtocol: return "ERR_UNKNOWN_URL_SCHEME";
        case browser::kErrorCertificate: return "ERR_CERT_INVALID";
        default: return "ERR_FAILED";
    }
}

std::string ClientHandler::ErrorPage(const std::string& url, int code, const std::string& text) {
    return Page(url, ErrorName(code), code, Escape(text));
}

std::string ClientHandler::CertificatePage(const std::string& url, const browser::CertificateInfo& c) {
    static const std::pair<unsigned, const char*> kFlags[] = {
        {browser::kCertUnknownCa, "UNKNOWN_AUTHORITY"}, {browser::kCertBadIdentity, "COMMON_NAME_INVALID"},
        {browser::kCertNotActivated, "DATE_INVALID"},   {browser::kCertExpired, "DATE_INVALID"},
        {browser::kCertRevoked, "REVOKED"},             {browser::kCertInsecure, "WEAK_SIGNATURE_ALGORITHM"},
        {browser::kCertGenericError, "INVALID"}};
    std::string status;
    for (const auto& [bit, name] : kFlags)
        if (c.flags & bit) status += std::string(name) + "<br/>";
    if (status.empty()) status = "&nbsp;";
    std::string pem = Escape(c.pem);
    for (size_t p = 0; (p = pem.find('\n', p)) != std::string::npos; p += 5) pem.replace(p, 1, "<br/>");
    const std::string table = "X.509 Certificate Information:<table border=1><tr><td>Subject</td><td>" +
                              Escape(c.subject) + "</td></tr><tr><td>Issuer</td><td>" + Escape(c.issuer) +
                              "</td></tr><tr><td>Status</td><td>" + status + "</td></tr><tr><td>Valid Start</td><td>" +
                              Time(c.validFrom) + "</td></tr><tr><td>Valid Expiry</td><td>" + Time(c.validTo) +
                              "</td></tr><tr><td>PEM Encoded</td><td>" + pem + "</td></tr></table>";
    return Page(url, ErrorName(browser::kErrorCertificate), browser::kErrorCertificate, table);
}

std::string ClientHandler::ArchiveUrl(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    if (scheme != "file" && scheme != "http" && scheme != "https") return url;
    const size_t at = url.find("lumio_html");
    return at == std::string::npos ? url : "lumio://pages/" + url.substr(at);
}

void ClientHandler::OnTitle(browser::View&, const std::wstring& title) {
    if (m_delegate) m_delegate->OnBrowserTitle(title);
}

bool ClientHandler::OnBeforeNavigate(browser::View&, std::string& url) {
    if (url.size() > browser::kMaxUrlBytes) {
        CXLOG_MSG(L"a URL of %d bytes is not loaded", static_cast<int>(url.size()));
        url.clear();
        return true;
    }
    const std::string archive = ArchiveUrl(url);
    if (archive != url) {
        url = archive;
        return true;
    }
    static const char* kKnown[] = {"http", "https", "file", "about", "data", "blob", "lumio"};
    const std::string scheme = SchemeOf(url);
    for (const char* k : kKnown)
        if (scheme == k) return false;
    CXLOG_MSG(L"a URL of the scheme \"%s\" is not followed", vemo::text::Utf8ToWide(scheme).c_str());
    url.clear();
    return true;
}

bool ClientHandler::OnNewWindow(browser::View&, const std::string& url, browser::Disposition how) {
    MainContextImpl* context = MainContextImpl::Get();
    RootWindowManager* manager = context ? context->GetRootWindowManager() : nullptr;
    if (!manager) return true;
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"a new window (%d) for %s", static_cast<int>(how),
                LoggedUrl(url).c_str());
    manager->CreateRootWindow(RECT{}, url, how != browser::Disposition::NewBackgroundTab);
    return true;
}

bool ClientHandler::OnKey(browser::View&, int vk, bool, bool editableFocused) { return vk == 0x20 && !editableFocused; }

void ClientHandler::OnLoadError(browser::View& view, int code, const std::string& url, const std::string& text) {
    if (code == browser::kErrorCancelled) return;
    if (code == browser::kErrorUnknownProtocol && Lower(url).rfind("spotify:", 0) == 0) return;
    CXLOG_MSG(L"%s did not load: %d", LoggedUrl(url).c_str(), code);
    view.ShowHtml(ErrorPage(url, code, text), url);
}

void ClientHandler::OnCertificateError(browser::View& view, const std::string& url, const browser::CertificateInfo& info) {
    CXLOG_MSG(L"the certificate of %s is not trusted (flags %u)", LoggedUrl(url).c_str(), info.flags);
    view.ShowHtml(CertificatePage(url, info), url);
}

void ClientHandler::OnRendererGone(browser::View& view) {
    const std::string start = ArchiveUrl(m_startUrl);
    if (start.empty() || start == "chrome://crash") return;
    const std::string now = view.Url();
    if (now.empty() || Lower(now).rfind(Lower(start), 0) == 0) return;
    if (m_reloadedAfterCrash) {
        CXLOG_MSG(L"the page's renderer ended again: it is not reloaded");
        return;
    }
    m_reloadedAfterCrash = true;
    CXLOG_MSG(L"the page's renderer ended: the start page is loaded again");
    view.Load(m_startUrl);
}

bool ClientHandler::OnPermission(browser::View& view, const std::string& kind) {
    CXLOG_MSG(L"%s asked for %s: denied", LoggedUrl(view.Url()).c_str(), vemo::text::Utf8ToWide(kind).c_str());
    return false;
}

void ClientHandler::OnQuery(browser::View& view, std::shared_ptr<browser::Query> query) {
    if (query->Request().rfind("Prompt.", 0) == 0) return query->Success("");
    if (!m_page) return query->Failure(-1, "The query has been canceled");
    if (!Responder()) return webpane::AnswerPageQuery(*query);
    if (SchemeOf(query->FrameUrl()) == "file") return query->Failure(-1, "The query has been canceled");
    Responder()(view, std::move(query));
}

void ClientHandler::OnClosed(browser::View&) {
    if (m_page) webpane::CDownloadManager::Instance().ForgetTarget();
    if (m_delegate) m_delegate->OnBrowserWindowDestroyed();
}

std::wstring ClientHandler::OnDownloadStarted(browser::View&, const browser::Download& d) {
    if (m_page) return webpane::CDownloadManager::Instance().OnBeforeDownload(d);
    CXLOG_MSG(L"a download of %s is not taken", LoggedUrl(d.url).c_str());
    return L"";
}

void ClientHandler::OnDownloadProgress(browser::View&, const browser::Download& d) {
    if (m_page) webpane::CDownloadManager::Instance().OnDownloadUpdated(d, false, false);
}

void ClientHandler::OnDownloadFinished(browser::View&, const browser::Download& d, bool ok) {
    if (m_page) webpane::CDownloadManager::Instance().OnDownloadUpdated(d, true, ok);
}

}  // namespace client
