#include "Header/HostBook/IHostBook.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Code/HostBook/BuiltInTable.h"
#include "Code/HostBook/ConfigDocument.h"
#include "Code/HostBook/HostBookPaths.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/CaughtException.h"

namespace {

using namespace vemo::hostbook;

// The download gives up after this; the process never waits for it at exit.
constexpr long kDownloadTimeoutMs = 10000;
// How long StopRefresh waits for a running download to notice the stop (it checks about
// once a second) before leaving it behind.
constexpr auto kStopWait = std::chrono::milliseconds(1500);

// What the lookups and the refresh thread share. The refresh thread holds it too, so that a
// thread left behind at process exit never touches a destroyed object.
struct SShared {
    std::mutex lookup;                      // the lookup mutex
    std::wstring configText;                // empty until the refresh thread set it
    std::unique_ptr<CConfigXml> configDoc;  // the configuration text, parsed once
    std::wstring savedText;                 // the saved copy, as last read
    std::map<std::wstring, std::wstring> cache;

    CDownloadStop stop;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
};

class CHostBook : public IHostBook {
public:
    CHostBook();
    ~CHostBook() override;

    std::wstring GetValueById(int id) override;
    std::wstring GetFileType(const std::wstring& extension) override;
    std::wstring GetValue(const std::wstring& key) override;

    // Ends the refresh thread: a download in progress is aborted and waited for a little; one
    // that does not end in time is left behind with the state it holds.
    void StopRefresh();

private:
    std::wstring BuiltIn(const std::wstring& key) const;

    std::shared_ptr<SShared> m_shared;
    std::map<int, std::wstring> m_ids;
    std::map<std::wstring, std::wstring> m_builtIn;
    std::map<std::wstring, std::wstring> m_fileTypes;
    std::thread m_refresh;
};

// An address as it may be logged: without user information and query.
std::wstring ForLog(const std::wstring& url) {
    std::wstring u = url.substr(0, url.find_first_of(L"?#"));
    size_t scheme = u.find(L"://");
    size_t hostStart = scheme == std::wstring::npos ? 0 : scheme + 3;
    size_t at = u.find(L'@', hostStart);
    if (at != std::wstring::npos && at < u.find(L'/', hostStart)) u.erase(hostStart, at + 1 - hostStart);
    return u;
}

// Sets the configuration text (and its parsed form) under the lookup mutex.
void Publish(SShared& s, std::wstring text) {
    auto doc = std::make_unique<CConfigXml>();
    bool parsed = !text.empty() && doc->LoadText(text);
    std::lock_guard<std::mutex> lock(s.lookup);
    s.configText = std::move(text);
    s.configDoc = parsed ? std::move(doc) : nullptr;
}

void Refresh(const std::shared_ptr<SShared>& shared) {
    SShared& s = *shared;
    const SPaths paths = ConfigPaths();
    const std::wstring url = ConfigDocumentUrl(paths);
    const std::wstring where = ForLog(url);
    SHttpAnswer answer = HttpGet(url, kDownloadTimeoutMs, s.stop);
    if (s.stop.Stopped()) return;
    if (answer.answered && answer.status == 200) {
        Publish(s, answer.text);
        CConfigXml doc;
        if (doc.LoadText(answer.text)) {
            if (!doc.SaveFile(paths.savedCopy))
                CXLOG_WARN(L"HostBook: cannot save the configuration document to %s", paths.savedCopy.c_str());
        } else {
            CXLOG_WARN(L"HostBook: the configuration document from %s is not XML; built-in values answer",
                       where.c_str());
        }
        return;
    }
    if (answer.answered)
        CXLOG_WARN(L"HostBook: %s answered %ld; using the saved configuration", where.c_str(), answer.status);
    else
        CXLOG_WARN(L"HostBook: no answer from %s; using the saved configuration", where.c_str());
    CConfigXml saved;
    if (saved.LoadFile(paths.savedCopy)) Publish(s, saved.Xml());
}

CHostBook::CHostBook() : m_shared(std::make_shared<SShared>()) {
    for (size_t i = 0; i < kBuiltInRowCount; ++i) {
        const SBuiltInRow& row = kBuiltInRows[i];
        if (row.id >= 0) m_ids.emplace(row.id, row.key);
    }
    if (m_builtIn.empty()) {
        for (size_t i = 0; i < kBuiltInRowCount; ++i) {
            const SBuiltInRow& row = kBuiltInRows[i];
            std::wstring value = row.host == EHost::None
                                     ? std::wstring(row.value)
                                     : std::wstring(L"http://") + DefaultHost(row.host) + row.value;
            m_builtIn.emplace(row.key, std::move(value));
        }
    }
    if (m_fileTypes.empty()) {
        for (size_t i = 0; i < kFileTypeCount; ++i) m_fileTypes.emplace(kFileTypes[i], kFileTypes[i]);
    }
    m_refresh = std::thread([shared = m_shared] {
        try {
            Refresh(shared);
        } catch (...) {
            // Nothing may leave the thread (it would end the process), and the refresh is only
            // an update: the built-in values, or the configuration set before, keep answering.
            CXLOG_ERR(L"the configuration refresh failed: %s", vemo::platform::CaughtExceptionText().c_str());
        }
        std::lock_guard<std::mutex> lock(shared->doneMutex);
        shared->done = true;
        shared->doneChanged.notify_all();
    });
}

CHostBook::~CHostBook() {
    StopRefresh();
}

void CHostBook::StopRefresh() {
    if (!m_refresh.joinable()) return;
    m_shared->stop.Stop();
    bool done;
    {
        std::unique_lock<std::mutex> lock(m_shared->doneMutex);
        done = m_shared->doneChanged.wait_for(lock, kStopWait, [&] { return m_shared->done; });
    }
    if (done)
        m_refresh.join();
    else
        m_refresh.detach();
}

std::wstring CHostBook::BuiltIn(const std::wstring& key) const {
    auto it = m_builtIn.find(key);
    return it == m_builtIn.end() ? std::wstring() : it->second;
}

std::wstring CHostBook::GetValue(const std::wstring& key) {
    SShared& s = *m_shared;
    std::lock_guard<std::mutex> lock(s.lookup);
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (s.configText.empty()) {
        // Not refreshed yet (or nothing found): the saved copy, read afresh, then the table.
        CConfigXml saved;
        s.savedText = saved.LoadFile(ConfigPaths().savedCopy) ? saved.Xml() : std::wstring();
        if (!s.savedText.empty()) {
            std::wstring value = saved.FirstText(key);
            if (!value.empty()) return value;
        }
        return BuiltIn(key);
    }
    if (s.configDoc) {
        std::wstring value = s.configDoc->FirstText(key);
        if (!value.empty()) {
            s.cache.emplace(key, value);
            return value;
        }
    }
    return BuiltIn(key);
}

std::wstring CHostBook::GetFileType(const std::wstring& extension) {
    SShared& s = *m_shared;
    std::lock_guard<std::mutex> lock(s.lookup);
    std::wstring fallback = m_fileTypes.count(extension) ? extension : std::wstring();
    if (s.configText.empty() || !s.configDoc) return fallback;
    for (const auto& text : s.configDoc->AllTexts(L"FileType")) {
        if (text == extension) return text;
    }
    return fallback;
}

std::wstring CHostBook::GetValueById(int id) {
    auto it = m_ids.find(id);
    return it == m_ids.end() ? std::wstring() : GetValue(it->second);
}

std::mutex g_createMutex;
std::unique_ptr<CHostBook> g_hostBook;

// Runs at exit before the libraries that the download uses clean up (it is registered after
// they were set up), so no download is still inside them when they do.
void StopRefreshAtExit() {
    std::lock_guard<std::mutex> lock(g_createMutex);
    if (g_hostBook) g_hostBook->StopRefresh();
}

}  // namespace

IHostBook::IHostBook() = default;
IHostBook::IHostBook(const IHostBook&) = default;
IHostBook::~IHostBook() = default;
IHostBook& IHostBook::operator=(const IHostBook&) = default;

IHostBook* IHostBook::NewObj() {
    std::lock_guard<std::mutex> lock(g_createMutex);
    if (!g_hostBook) {
        // Set up, on this thread and before the refresh thread starts, what the refresh
        // thread uses: the module's logger and libcurl's global state (which must not be
        // initialised concurrently with other threads).
        CxLog::Instance();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        g_hostBook = std::make_unique<CHostBook>();
        std::atexit(StopRefreshAtExit);
    }
    return g_hostBook.get();
}
