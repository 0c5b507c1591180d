// The resources of a saved page: a bounded pool of threads saves them (downloads, or copies
// of a local page's files), and style sheets are processed as they arrive.

#include <fstream>
#include <map>
#include <thread>

#include "Code/CiteForge/Capture/CaptureFiles.h"
#include "Code/CiteForge/Capture/CaptureHttp.h"
#include "Code/CiteForge/Capture/HTMLDownloader.h"
#include "Code/CiteForge/Capture/StyleSheet.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"

namespace citeforge {

// The state the threads of one page share (under the downloader's lock).
struct CHTMLDownloader::SJob {
    // Style sheets by source, with the local name each was saved under.
    std::map<std::wstring, std::wstring> sheets;
};

namespace {

// The address alone decides, not the content: GetUrlExtension drops the query first, so
// "a.css?v=2" counts as a style sheet.
bool IsStyleSheet(const std::wstring& source) { return EqualsNoCase(GetUrlExtension(source), L".css"); }

// The resource into `target`; a failure leaves no file.
bool DownLoadFile(const std::wstring& url, const std::wstring& target, const SCaptureLimits& limits) {
    // The file is opened before the request, so a target that cannot be created costs no transfer.
    std::ofstream out(vemo::platform::NativePath(target), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    SHttpGet get;
    get.url = UrlForTransfer(url);
    get.time = limits.resourceTime;
    get.connectTime = limits.connectTime;
    get.maxBytes = limits.maxResourceBytes;
    get.write = [&out](const char* data, size_t n) {
        out.write(data, static_cast<std::streamsize>(n));
        return static_cast<bool>(out);
    };
    const SHttpGot got = HttpGet(get);
    // Closing flushes what is still buffered, so it must come before out.fail() is read: a write
    // error may show only here.
    out.close();
    const bool ok = got.Success() && got.status != 0 && !out.fail();
    if (!ok) DeleteFileW(target.c_str());
    return ok;
}

}  // namespace

// Works in turns with ProcessStyleSheet, which calls back here for what a sheet refers to. The
// page's own resources have depth 1; a sheet deeper than kMaxSheetDepth is still saved, but its
// references are left as they are.
bool CHTMLDownloader::SaveResource(SJob& job, const std::wstring& source, const std::wstring& target, int depth) {
    bool ok;
    if (IsHttpUrl(source)) {
        ok = DownLoadFile(source, target, m_limits);
    } else {
        // Files are copied only for a local page, so a page from the web cannot pull in files of
        // this machine. TRUE makes the copy fail rather than overwrite an existing target.
        ok = m_localPage && CopyFileW(source.c_str(), target.c_str(), TRUE);
    }
    if (ok && IsStyleSheet(source) && depth <= kMaxSheetDepth) ok = ProcessStyleSheet(job, source, target, depth);
    return ok;
}

// Saves what the sheet refers to and rewrites the sheet in place with the local names. One failed
// reference makes the result false but does not stop the others.
bool CHTMLDownloader::ProcessStyleSheet(SJob& job, const std::wstring& sheetSource, const std::wstring& sheetPath,
                                        int depth) {
    std::string bytes;
    if (!ReadWholeFile(sheetPath, bytes)) return false;
    SSheetEncoding encoding;
    const std::wstring text = DecodeStyleSheet(bytes, encoding);
    const std::vector<SCssReference> refs = ScanCssReferences(text);
    if (refs.empty()) return true;
    const SPageBase base = PageBaseOf(sheetSource);
    // Keeps the trailing separator; without one, npos + 1 wraps to 0 and the folder is empty.
    const std::wstring folder = sheetPath.substr(0, sheetPath.find_last_of(L"\\/") + 1);
    bool ok = true;
    std::vector<std::wstring> values;
    values.reserve(refs.size());
    for (const SCssReference& ref : refs) {
        // Starts as the original value, so each "continue" below leaves that reference unchanged
        // and values stays parallel to refs.
        values.push_back(ref.value);
        std::wstring s = ResolveUrl(ref.value, base.root, base.folder, L"");
        if (!IsHttpUrl(s)) {
            // A local sheet's own files only.
            if (!base.local) continue;
            if (LowerAscii(s.substr(0, 7)) == L"file://") s = LocalPathOfFileUrl(s);
            else if (s.find(L':') != std::wstring::npos) continue;
        }
        const std::wstring name = GetUrlFileName(s);
        if (name.find(L'.') == std::wstring::npos) continue;
        const bool sheet = IsStyleSheet(s);
        std::wstring local;
        {
            // Lookup, limit, name and registration form one step, or two threads could both save
            // the same sheet. The lock must end before SaveResource, which can come back here and
            // take it again.
            std::lock_guard<std::mutex> g(m_lock);
            if (sheet) {
                // Each sheet once per page: a sheet met again (an import cycle) is referenced
                // where it lies already.
                auto it = job.sheets.find(s);
                if (it != job.sheets.end()) {
                    values.back() = it->second;
                    continue;
                }
            }
            if (m_used.Count() >= kMaxResources) continue;
            local = m_used.Take(name);
            if (local.empty()) continue;
            // Registered before it is saved: when a.css imports b.css and b.css imports a.css, the
            // second meeting finds the entry and the recursion ends.
            if (sheet) job.sheets.emplace(s, local);
        }
        // A bare name is enough, as the sheet and its resources lie in the same folder.
        values.back() = local;
        if (!SaveResource(job, s, folder + local, depth + 1)) ok = false;
    }
    if (!WriteWholeFile(sheetPath, EncodeStyleSheet(ReplaceReferences(text, refs, values), encoding))) ok = false;
    return ok;
}

// Blocks until every resource has been tried; true only when all of them, with what their sheets
// refer to, were saved. Outcomes keep the order of resources.
bool CHTMLDownloader::DownloadResources(const std::vector<SPageResource>& resources) {
    const int32_t n = static_cast<int32_t>(resources.size());
    m_total = n;
    m_pending = n;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_outcomes.assign(resources.size(), SResourceOutcome());
        for (size_t i = 0; i < resources.size(); ++i) {
            m_outcomes[i].source = resources[i].source;
            m_outcomes[i].name = resources[i].name;
        }
    }
    if (n == 0) return true;
    SJob job;
    {
        // The page's own sheets are registered before any thread starts, so an import of one of
        // them finds its name instead of saving it a second time.
        std::lock_guard<std::mutex> g(m_lock);
        for (const auto& r : resources)
            if (IsStyleSheet(r.source)) job.sheets.emplace(r.source, r.name);
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> allSaved{true};
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker.
        for (size_t i = next++; i < resources.size(); i = next++) {
            const SPageResource& r = resources[i];
            const bool ok = SaveResource(job, r.source, m_resourceFolder + m_separator + r.name, 1);
            if (!ok) allSaved = false;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_outcomes[i].saved = ok;
            }
            // Counted down after the outcome is stored, so a resource no longer pending has its
            // result in place.
            --m_pending;
        }
    };
    const int threads = std::min<int>(kMaxThreads, n);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads started do the rest
        }
    }
    // With no thread started, the calling thread does all the work.
    if (pool.empty()) work();
    // The workers use job, next and allSaved by reference, so they must end before this function
    // returns.
    for (auto& t : pool) t.join();
    return allSaved.load();
}

}  // namespace citeforge
