/*
 * Turns one address into a saved page: DownloadPage resets the state of the previous run, obtains
 * the page text and hands it to SavePage. The text comes from a direct fetch or, if that transfer
 * fails or is skipped, from the hidden browser. A refused page ends the run without trying the
 * browser. Each failing step leaves its reason in m_failure, while m_pagePercent is atomic so that
 * other threads can follow the progress.
 */
#include "Code/CiteForge/Capture/HTMLDownloader.h"

#include <algorithm>

#include "Code/CiteForge/Capture/CaptureFiles.h"
#include "Code/CiteForge/Capture/CaptureHttp.h"
#include "Code/CiteForge/Capture/PageCharset.h"
#include "Code/CiteForge/Capture/WebWnd.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace citeforge {
namespace {

const char kUserAgent[] = "Mozilla/4.0 ( MSIE 6.0;)";

bool IsLocalAddress(const std::wstring& url) { return !IsHttpUrl(url); }

// A local page as libcurl reads it.
std::string TransferAddress(const std::wstring& url) {
    if (IsHttpUrl(url)) return UrlForTransfer(url);
    const std::wstring lower = LowerAscii(url.substr(0, 7));
    if (lower == L"file://") return UrlForTransfer(url);
    std::wstring path = vemo::platform::FullPath(url);
    std::replace(path.begin(), path.end(), L'\\', L'/');
    if (path.empty() || path[0] != L'/') path = L"/" + path;
    return "file://" + UrlForTransfer(path);
}

}  // namespace

CHTMLDownloader::CHTMLDownloader(bool withBrowser) {
    if (!withBrowser) return;
    m_browser = std::make_unique<CWebWnd>();
    // A browser that cannot be created is dropped, not reported here; BrowserPage later finds the
    // null pointer and fails with "no browser".
    if (!m_browser->CreateHidden()) m_browser.reset();
}

// Defined here, where CWebWnd is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
CHTMLDownloader::~CHTMLDownloader() = default;

std::vector<SResourceOutcome> CHTMLDownloader::Outcomes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_outcomes;
}

int CHTMLDownloader::DownloadPage(const std::wstring& url, const std::wstring& folder, const std::wstring& name) {
    m_folder = folder;
    m_name = name;
    m_bytes.clear();
    m_failure.clear();
    m_pagePercent = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_outcomes.clear();
        m_used = CUsedNames();
    }
    m_localPage = IsLocalAddress(url);
    // A local page by its full path, so that its own files are found from anywhere.
    std::wstring base = m_localPage && LowerAscii(url.substr(0, 5)) != L"file:" ? vemo::platform::FullPath(url) : url;
    std::wstring text;
    // A forced browser is treated as a failed fetch, so both cases share the fallback below. The
    // base then keeps its starting value, since only a successful fetch replaces it with the
    // redirected address.
    const Fetch fetched = m_forceBrowser ? Fetch::Failed : FetchPage(url, text, base);
    if (fetched == Fetch::Refused) return 0;
    if (fetched == Fetch::Failed && !BrowserPage(url, text)) return 0;
    m_pagePercent = 100;
    return SavePage(text, folder, name, base);
}

CHTMLDownloader::Fetch CHTMLDownloader::FetchPage(const std::wstring& url, std::wstring& text, std::wstring& base) {
    SHttpGet get;
    get.url = TransferAddress(url);
    get.allowFile = m_localPage;
    get.time = m_limits.pageTime;
    get.connectTime = m_limits.connectTime;
    get.maxBytes = m_limits.maxPageBytes;
    get.userAgent = kUserAgent;
    get.acceptEncoding = true;
    get.write = [this](const char* data, size_t n) {
        m_bytes.append(data, n);
        return true;
    };
    get.progress = [this](double now, double total) {
        // An unknown total counts as 0 percent; 30 of 120 bytes gives 25.
        m_pagePercent = total < 0.01 ? 0.0 : std::min(100.0, now * 100.0 / total);
    };
    const SHttpGot got = HttpGet(get);
    // Tested before the code, because a transfer over the limit normally carries an error code too
    // and would otherwise be sent to the browser.
    if (got.overLimit) {
        m_failure = L"the page is larger than its limit";
        return Fetch::Refused;
    }
    if (got.code != 0) {
        // Half way: the browser's progress continues from here.
        m_pagePercent = 50;
        m_failure = L"transfer error " + std::to_wstring(got.code);
        return Fetch::Failed;
    }
    // Status 0 is let through because file transfers have none.
    if (got.status != 0 && (got.status < 200 || got.status >= 300)) {
        // The server refused the page: its error page is not the page.
        m_failure = L"HTTP status " + std::to_wstring(got.status);
        return Fetch::Refused;
    }
    m_pagePercent = 100;
    if (!m_localPage && IsHttpUrl(vemo::text::Utf8ToWide(got.finalUrl))) base = vemo::text::Utf8ToWide(got.finalUrl);
    text = BytesToPageText(std::move(m_bytes));
    m_bytes.clear();
    return Fetch::Ok;
}

bool CHTMLDownloader::BrowserPage(const std::wstring& url, std::wstring& text) {
    if (!m_browser) {
        // Appended, so the transfer error that led here stays readable: "transfer error 28; no
        // browser".
        m_failure += m_failure.empty() ? L"no browser" : L"; no browser";
        return false;
    }
    if (m_pagePercent.load() < 50) m_pagePercent = 50;
    m_browser->SetLoadLimit(m_limits.browserWait);
    m_browser->ShowNewUrl(url);
    const bool done = m_browser->WaitComplete(m_limits.browserWait, std::chrono::milliseconds(200), [this] {
        const double p = m_pagePercent.load();
        // The browser gives no real percentage, so each callback adds 5 until 95 is reached: from
        // 50 that takes nine calls. 100 is left for a page that was really obtained.
        if (p < 95) m_pagePercent = p + 5;
    });
    if (!done) {
        m_failure = L"the browser did not complete the page in time";
        return false;
    }
    text = m_browser->GetHtml();
    if (text.empty()) {
        m_failure = L"the browser has no page for this address";
        return false;
    }
    return true;
}

int CHTMLDownloader::SavePage(std::wstring& text, const std::wstring& folder, const std::wstring& name,
                              const std::wstring& url) {
    std::vector<SPageResource> resources;
    // Must come before the page is written, as it collects the resources that are downloaded at
    // the end.
    ParsePage(text, url, name, resources, m_used);
    m_separator = !folder.empty() && folder.back() == L'\\' ? L'\\' : L'/';
    std::wstring base = folder;
    // Adds a separator only if one is missing: folder "/tmp/x" and name "p" give "/tmp/x/p.html"
    // and the resource folder "/tmp/x/p".
    if (!base.empty() && !vemo::platform::IsPathSeparator(base.back())) base += m_separator;
    m_resourceFolder = base + name;
    CreateDirectoryW(m_resourceFolder.c_str(), nullptr);
    // The page is written first, so if that fails, no resource is downloaded.
    if (!WriteWholeFile(base + name + L".html", Change2OwnEncode(text, L""))) {
        m_failure = L"the page file cannot be written";
        return 0;
    }
    return DownloadResources(resources) ? 1 : 2;
}

}  // namespace citeforge
