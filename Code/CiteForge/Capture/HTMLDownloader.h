#pragma once
// CHTMLDownloader: saves one web page with its resources for the whole-page save.
//
// Layout for a page saved into folder F (ending with a separator) as NAME: F NAME ".html"
// is the page, written in the encoding it declares; the folder F NAME holds its resources
// (and those of its style sheets), referenced from the page as "./NAME/FILE".
//
// Contract:
// - DownloadPage returns 1 when the page and every resource were saved, 2 when the page was
//   saved and some resource failed, 0 when nothing was saved: the page answered outside
//   2xx (at once, without the browser), could not be fetched and the hidden browser did not
//   complete within the browser wait (or gave an empty page), is larger than the page limit,
//   or its file could not be written. It blocks until every resource is done.
// - The page is fetched directly (redirects followed up to 7 times, the system proxy; its
//   relative references resolve against the address the redirects ended at); when
//   that transfer fails, the hidden browser loads it (bounded wait). The browser belongs to
//   the thread that made the downloader, which must run its message loop meanwhile.
// - Resources are saved by at most kMaxThreads threads; a resource is a success only with a
//   2xx answer (after at most 7 redirects) within the resource time, at most the resource
//   limit in size; a failed one leaves no file. Style sheets are read in their encoding
//   (mark, @charset, detection), their url(...) and @import references saved beside them
//   (each sheet once per page, at most kMaxSheetDepth deep) and rewritten at the places
//   found, and the sheet written back in the same encoding.
// - Local files are copied only for a page that is itself a local file.
// - PagePercent, ResourcesTotal and ResourcesPending may be read from any thread while it runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Code/CiteForge/Capture/PageRewrite.h"

namespace citeforge {

class CWebWnd;

struct SCaptureLimits {
    std::chrono::milliseconds pageTime{20000};
    std::chrono::milliseconds connectTime{20000};
    std::chrono::milliseconds resourceTime{50000};
    std::chrono::milliseconds browserWait{60000};
    size_t maxPageBytes = 20u << 20;
    size_t maxResourceBytes = 50u << 20;
};

// What became of one resource of the page.
struct SResourceOutcome {
    std::wstring source, name;
    bool saved = false;
};

class CHTMLDownloader {
public:
    static constexpr int kMaxThreads = 16;
    static constexpr int kMaxSheetDepth = 8;

    // Makes the hidden browser on this thread (withBrowser false: none, the browser path fails).
    explicit CHTMLDownloader(bool withBrowser = true);
    ~CHTMLDownloader();
    CHTMLDownloader(const CHTMLDownloader&) = delete;
    CHTMLDownloader& operator=(const CHTMLDownloader&) = delete;

    void SetLimits(const SCaptureLimits& limits) { m_limits = limits; }
    // Skips the direct fetch: the page is taken from the hidden browser.
    void SetForceBrowser(bool force) { m_forceBrowser = force; }

    int DownloadPage(const std::wstring& url, const std::wstring& folder, const std::wstring& name);

    double PagePercent() const { return m_pagePercent.load(); }
    int32_t ResourcesTotal() const { return m_total.load(); }
    int32_t ResourcesPending() const { return m_pending.load(); }
    // The resources of the last page, in the page's order.
    std::vector<SResourceOutcome> Outcomes() const;
    // Why the last DownloadPage gave 0 (for logs and the test host).
    const std::wstring& Failure() const { return m_failure; }

    CWebWnd* Browser() const { return m_browser.get(); }

private:
    enum class Fetch { Ok, Failed, Refused };
    // The page's text, and in `base` the address its relative references resolve against
    // (where the redirects ended).
    Fetch FetchPage(const std::wstring& url, std::wstring& text, std::wstring& base);
    bool BrowserPage(const std::wstring& url, std::wstring& text);
    int SavePage(std::wstring& text, const std::wstring& folder, const std::wstring& name, const std::wstring& url);
    bool DownloadResources(const std::vector<SPageResource>& resources);

    struct SJob;
    bool SaveResource(SJob& job, const std::wstring& source, const std::wstring& target, int depth);
    bool ProcessStyleSheet(SJob& job, const std::wstring& sheetSource, const std::wstring& sheetPath, int depth);

    SCaptureLimits m_limits;
    bool m_forceBrowser = false;
    std::unique_ptr<CWebWnd> m_browser;
    std::wstring m_folder, m_name, m_resourceFolder;
    wchar_t m_separator = L'/';
    bool m_localPage = false;
    std::string m_bytes;
    std::wstring m_failure;
    std::atomic<double> m_pagePercent{0};
    std::atomic<int32_t> m_total{0}, m_pending{0};
    CUsedNames m_used;
    mutable std::mutex m_lock;  // the used names, the sheets seen, the outcomes
    std::vector<SResourceOutcome> m_outcomes;
};

}  // namespace citeforge
