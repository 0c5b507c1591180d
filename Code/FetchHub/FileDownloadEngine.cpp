// The transfer of one task's full text with libcurl, its attempts, progress and watchdog
// (FileDownload.h).
#include <curl/curl.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <mutex>

#include "Code/FetchHub/FileDownload.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/HostBook/IHostBook.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace fetchhub {

namespace {

const char kUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 1.1.4322; CIBA; InfoPath.2; .NET4.0C; .NET4.0E; "
    ".NET CLR 2.0.50727; .NET CLR 3.0.04506.648; .NET CLR 3.5.21022; .NET CLR 3.0.4506.2152; .NET CLR 3.5.30729) ";

// The document extensions a downloaded file may get (HostBook "DocumentExtensions", ";"
// separated, replaces them).
const wchar_t kDocumentExtensions[] = L".pdf;.dov;.caj;.kdh;.nh;.teb;.epub;.djvu;.xps";

// The first bytes held back before a reply offered as a file is known to be one.
constexpr size_t kSniffBytes = 512;
// The longest file name stem, in UTF-8 bytes (names stay below the file system's 255).
constexpr size_t kStemBytes = 200;

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

std::string LowerA(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int TickMs() {
    const char* text = std::getenv("VEMO_FETCHHUB_TICK_MS");
    if (!text || !*text) return kTickMs;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return (end && *end == 0 && v > 0) ? static_cast<int>(v) : kTickMs;
}

bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// A header line as text: UTF-8 when it is that, else code page 936.
std::wstring DecodeLine(const std::string& bytes) {
    if (IsUtf8(bytes)) return vemo::text::Utf8ToWide(bytes);
    const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return vemo::text::Utf8ToWide(bytes);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::string TrimA(std::string s) {
    const char* blanks = " \t\r\n";
    const size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

ISwitchboard& Sb() { return ISwitchboard::Instance(); }

std::atomic<int64_t> g_engineCpuNs{0};

int64_t ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Adds the thread's processor time from construction to destruction to the engines' account.
struct CpuAccount {
    const int64_t start = ThreadCpuNs();
    ~CpuAccount() { g_engineCpuNs += ThreadCpuNs() - start; }
};

}  // namespace

double FileDownload::EngineCpuMs() { return static_cast<double>(g_engineCpuNs.load()) / 1e6; }

std::function<std::wstring(bool)>& FileDownload::LoginOverride() {
    static std::function<std::wstring(bool)> login;
    return login;
}

// ---- the timer -------------------------------------------------------------------------------

CTimer::~CTimer() { Stop(); }

void CTimer::Start(int periodMs) {
    std::unique_lock<std::mutex> hold(m_timerLock);
    m_period = periodMs;
    if (m_thread.joinable() && m_stop) {
        // A thread told to end from inside its own callback: let it go first.
        hold.unlock();
        m_wake.notify_all();
        if (m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
        hold.lock();
    }
    m_stop = 0;
    if (!m_thread.joinable()) {
        m_running = 1;
        m_thread = std::thread([this] { ThreadProc(); });
    }
}

void CTimer::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_timerLock);
        m_stop = 1;
    }
    m_wake.notify_all();
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) return;
    m_thread.join();
    m_running = 0;
}

void CTimer::ThreadProc() {
    std::unique_lock<std::mutex> hold(m_timerLock);
    for (;;) {
        const auto period = std::chrono::milliseconds(m_period);
        if (m_wake.wait_for(hold, period, [this] { return m_stop != 0; })) break;
        hold.unlock();
        OnTimer();
        hold.lock();
        if (m_stop) break;
    }
}

// ---- names -----------------------------------------------------------------------------------

std::wstring FileDownload::SafeFileName(const std::wstring& title, const std::wstring& offered, int pdfStatus) {
    const std::wstring fallback = pdfStatus == 1 ? L".pdf" : L".dov";
    std::wstring base = offered;
    const size_t slash = base.find_last_of(L"/\\");
    if (slash != std::wstring::npos) base.erase(0, slash + 1);
    std::wstring ext;
    const size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos && dot >= 1) ext = Lower(base.substr(dot));
    std::wstring allowed = IHostBook::NewObj()->GetValue(L"DocumentExtensions");
    if (allowed.empty()) allowed = kDocumentExtensions;
    bool known = false;
    for (size_t at = 0; at <= allowed.size() && !ext.empty();) {
        size_t end = allowed.find(L';', at);
        if (end == std::wstring::npos) end = allowed.size();
        if (Lower(allowed.substr(at, end - at)) == ext) known = true;
        at = end + 1;
    }
    if (!known) ext = fallback;
    std::wstring stem = title;
    if (stem.empty()) stem = dot != std::wstring::npos && dot >= 1 ? base.substr(0, dot) : base;
    for (auto& c : stem) {
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    }
    // Blanks and dots at the ends make names the shell cannot handle.
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'.')) stem.pop_back();
    while (!stem.empty() && stem.front() == L' ') stem.erase(0, 1);
    while (vemo::text::WideToUtf8(stem).size() > kStemBytes) stem.pop_back();
    if (stem.empty() || stem == L"." || stem == L"..") stem = L"download";
    return stem + ext;
}

bool FileDownload::LooksLikePage(const std::string& head, const std::wstring& fileName, int contentKind) {
    const size_t dot = fileName.rfind(L'.');
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : Lower(fileName.substr(dot));
    if (ext == L".pdf" && head.compare(0, 5, "%PDF-") != 0) return true;
    size_t at = 0;
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    else if (head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0) at = 2;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n' ||
                                head[at] == '\0'))
        ++at;
    return contentKind == 0 && at < head.size() && head[at] == '<';
}

std::string FileDownload::Redacted(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        const std::string lower = LowerA(line);
        for (const char* secret : {"cookie:", "set-cookie:", "authorization:", "proxy-authorization:"}) {
            if (lower.rfind(secret, 0) == 0) {
                line = line.substr(0, std::strlen(secret)) + " ***" + (line.back() == '\r' ? "\r" : "");
                break;
            }
        }
        for (size_t uid = LowerA(line).find("uid="); uid != std::string::npos; uid = LowerA(line).find("uid=", uid + 4)) {
            const size_t value = uid + 4;
            size_t stop = line.find_first_of("& \r\n", value);
            if (stop == std::string::npos) stop = line.size();
            line.replace(value, stop - value, "***");
        }
        out += line;
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

// ---- libcurl ---------------------------------------------------------------------------------

struct EngineCallbacks {
    static size_t Header(char* buffer, size_t size, size_t count, void* data) {
        auto* self = static_cast<FileDownload*>(data);
        const size_t length = size * count;
        DownloadTask& task = *self->m_task;
        if (self->m_hFile != INVALID_HANDLE_VALUE) return length;
        if (task.isRunning == 0 || task.lExit > 0) return 0;
        const std::string raw(buffer, length);
        const std::string lower = LowerA(raw);
        if (lower.rfind("http/", 0) == 0) {
            // A new answer (a redirect's, or the last one): its own kind and length.
            const size_t blank = raw.find(' ');
            const int status = blank == std::string::npos ? 0 : std::atoi(raw.c_str() + blank + 1);
            if (status == 200) self->m_nHttpCode = 200;
            self->m_nContentKind = 2;
            self->m_contentLength = -1;
        } else if (lower.rfind("location:", 0) == 0) {
            const std::string value = TrimA(raw.substr(9));
            if (LowerA(value).rfind("http", 0) == 0) self->m_sLocation = value;
            self->m_sErrURL = DecodeLine(value);
            if (value.find("ErrorString") != std::string::npos) self->m_bPageError = 1;
        } else if (lower.rfind("content-length:", 0) == 0) {
            const std::string value = TrimA(raw.substr(15));
            char* end = nullptr;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || !end || *end || n < 0) {
                CXLOG_MSG(L"a Content-Length that is no length: %s", DecodeLine(value).c_str());
            } else {
                if (n == 0) CXLOG_MSG(L"Content-Length 0");
                self->m_contentLength = n;
            }
        } else if (lower.rfind("content-type:", 0) == 0) {
            if (lower.find("application") != std::string::npos) {
                self->m_nContentKind = 1;
            } else if (lower.find("text/html") != std::string::npos) {
                self->m_nContentKind = 0;
                if (self->m_nHttpCode == 200) self->m_szErrorPage.clear();
            }
        } else if (lower.rfind("content-disposition:", 0) == 0 && lower.find("attachment") != std::string::npos) {
            std::string offered;
            const size_t plain = lower.find("filename=");
            const size_t extended = lower.find("filename*=");
            if (plain != std::string::npos) {
                offered = raw.substr(plain + 9);
                const size_t q1 = offered.find('"');
                if (q1 != std::string::npos) {
                    const size_t q2 = offered.find('"', q1 + 1);
                    offered = q2 == std::string::npos ? offered.substr(q1 + 1) : offered.substr(q1 + 1, q2 - q1 - 1);
                } else {
                    offered = offered.substr(0, offered.find(';'));
                }
            } else if (extended != std::string::npos) {
                // filename*=UTF-8''name (percent-encoded)
                offered = raw.substr(extended + 10);
                offered = offered.substr(0, offered.find(';'));
                const size_t quotes = offered.find("''");
                if (quotes != std::string::npos) offered.erase(0, quotes + 2);
                std::string decoded;
                for (size_t i = 0; i < offered.size(); ++i) {
                    if (offered[i] == '%' && i + 2 < offered.size() && std::isxdigit(static_cast<unsigned char>(offered[i + 1])) &&
                        std::isxdigit(static_cast<unsigned char>(offered[i + 2]))) {
                        decoded.push_back(static_cast<char>(std::stoi(offered.substr(i + 1, 2), nullptr, 16)));
                        i += 2;
                    } else {
                        decoded.push_back(offered[i]);
                    }
                }
                offered = decoded;
            } else {
                return length;
            }
            while (!offered.empty() && (offered.back() == '\r' || offered.back() == '\n')) offered.pop_back();
            self->OpenFile(DecodeLine(TrimA(offered)));
            if (self->m_hFile == INVALID_HANDLE_VALUE && task.nExpand == 8) return 0;
        }
        return length;
    }

    static size_t Data(char* buffer, size_t size, size_t count, void* data) {
        auto* self = static_cast<FileDownload*>(data);
        const size_t length = size * count;
        DownloadTask& task = *self->m_task;
        if (task.isRunning == 0 || task.lExit > 0) return 0;
        if (self->m_hFile != INVALID_HANDLE_VALUE) {
            if (!self->m_headDecided) {
                self->m_head.append(buffer, length);
                if (self->m_head.size() >= kSniffBytes && !self->Decide()) return 0;
                return length;
            }
            return self->WriteToFile(buffer, length) ? length : 0;
        }
        return self->CollectPage(buffer, length) ? length : 0;
    }

    static int Progress(void* data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
        const CpuAccount account;
        auto* self = static_cast<FileDownload*>(data);
        DownloadTask& task = *self->m_task;
        // A stop or an exit request ends the transfer here, even while no data comes.
        if (task.isRunning == 0 || task.lExit > 0) return 1;
        if (received > 0) self->m_dCurKB = static_cast<double>(received) / 1024.0;
        if (self->m_hFile != INVALID_HANDLE_VALUE && total > 0) {
            task.dTotalKB = static_cast<double>(total) / 1024.0;
            const int64_t percent = static_cast<int64_t>(received) * 100 / static_cast<int64_t>(total);
            task.iPersent = static_cast<int>(percent);
        }
        return 0;
    }

    static int Debug(CURL*, curl_infotype type, char* text, size_t size, void*) {
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
        const std::string line = FileDownload::Redacted(std::string(text, size));
        CXLOG_MSG(L"%s %s", type == CURLINFO_HEADER_IN ? L"<" : L">", DecodeLine(line).c_str());
        return 0;
    }
};

FileDownload::~FileDownload() {
    CTimer::Stop();
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    if (m_curl) curl_easy_cleanup(m_curl);
    if (m_headerList) curl_slist_free_all(m_headerList);
}

int FileDownload::InitCurl() {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_ALL); });
    if (m_curl) curl_easy_cleanup(m_curl);
    if (m_headerList) curl_slist_free_all(m_headerList);
    m_headerList = curl_slist_append(nullptr, "UA-CPU: x86");
    m_curl = curl_easy_init();
    if (!m_curl) return 0;
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, 7L);
    // Only the web's own schemes, for the request and for every redirect.
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headerList);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &EngineCallbacks::Data);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &EngineCallbacks::Header);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &EngineCallbacks::Progress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    if (m_bWriteLog) {
        curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &EngineCallbacks::Debug);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
    }
    return 1;
}

// ---- the file ------------------------------------------------------------------------------------

void FileDownload::OpenFile(const std::wstring& offered) {
    DownloadTask& task = *m_task;
    const std::wstring folder = InitDownloadPath();
    if (folder.empty()) {
        CXLOG_MSG(L"no task folder for %s: the transfer ends", task.sLiterGuid.c_str());
        task.nStatus = kFailed;
        task.nExpand = 8;
        task.sShowText = L" 文件保存路径不存在";
        return;
    }
    m_offeredName = offered;
    std::wstring path = folder + SafeFileName(m_sTitle, offered, task.nPdfStatus);
    RenamePath(path);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        CXLOG_MSG(L"%s cannot be created: %u", path.c_str(), static_cast<unsigned>(GetLastError()));
        std::shared_ptr<SLiteratureInfo> again;
        std::wstring title;
        if (Sb().GetLiteratureInfo(again, task.sVunGuid, task.sUser, task.sLiterGuid, -1, -1) == 0 && again)
            title = again->sTitle;
        path = folder + SafeFileName(title.empty() ? std::wstring() : title, offered, task.nPdfStatus);
        RenamePath(path);
        file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            CXLOG_MSG(L"%s cannot be created either: %u", path.c_str(), static_cast<unsigned>(GetLastError()));
            return;
        }
    }
    m_hFile = file;
    m_headDecided = false;
    m_head.clear();
    task.szTempFileName = path;
    Trace({L"file", path});
    Post(WM_DOWNLOAD_FILENAME);
}

void FileDownload::DropFile() {
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    if (!m_task->szTempFileName.empty()) DeleteFileW(m_task->szTempFileName.c_str());
}

bool FileDownload::WriteToFile(const char* data, size_t size) {
    DWORD written = 0;
    if (!WriteFile(m_hFile, data, static_cast<DWORD>(size), &written, nullptr) || written != size) {
        CXLOG_MSG(L"writing %s failed after %lld bytes: %u", m_task->szTempFileName.c_str(),
                  static_cast<long long>(m_written + written), static_cast<unsigned>(GetLastError()));
        m_writeFailed = true;
        return false;
    }
    m_written += static_cast<int64_t>(size);
    return true;
}

bool FileDownload::Decide() {
    m_headDecided = true;
    std::string head;
    head.swap(m_head);
    if (LooksLikePage(head, m_offeredName, m_nContentKind)) {
        CXLOG_MSG(L"the file offered as %s is a page", m_offeredName.c_str());
        DropFile();
        m_task->szTempFileName.clear();
        return CollectPage(head.data(), head.size());
    }
    return head.empty() || WriteToFile(head.data(), head.size());
}

bool FileDownload::CollectPage(const char* data, size_t size) {
    if (m_szErrorPage.size() + size > kAnswerPageLimit) {
        m_pageTooLarge = true;
        return false;
    }
    const size_t from = m_szErrorPage.size() > 16 ? m_szErrorPage.size() - 16 : 0;
    m_szErrorPage.append(data, size);
    if (m_szErrorPage.find("HTTP Error 404", from) != std::string::npos) m_nHttpCode = 404;
    return true;
}

int FileDownload::Perform() {
    m_contentLength = -1;
    m_written = 0;
    m_head.clear();
    m_headDecided = false;
    m_writeFailed = false;
    m_pageTooLarge = false;
    m_nStallTicks = 0;
    m_dLastKB = 0;
    m_dCurKB = 0;
    Start(TickMs());
    const CURLcode rc = curl_easy_perform(m_curl);
    Stop();
    if (m_hFile != INVALID_HANDLE_VALUE && !m_headDecided && m_task->isRunning && m_task->lExit <= 0) Decide();
    long status = 0;
    char* type = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_TYPE, &type);
    Trace({L"http", std::to_wstring(status), type ? vemo::text::Utf8ToWide(type) : std::wstring(L"-")});
    if (rc != CURLE_OK)
        CXLOG_MSG(L"transfer result %d (%s)", static_cast<int>(rc), vemo::text::Utf8ToWide(curl_easy_strerror(rc)).c_str());
    return static_cast<int>(rc);
}

// ---- reports ---------------------------------------------------------------------------------

void FileDownload::Post(UINT message, LPARAM lParam) {
    if (!m_hNotifyWnd || !PostMessageW(m_hNotifyWnd, message, static_cast<WPARAM>(m_task->iUItemID), lParam)) {
        if (message == WM_DOWNLOAD_PROGRESS) delete reinterpret_cast<DownloadProgress*>(lParam);
        if (message == WM_DOWNLOAD_DOWNLOADING) delete reinterpret_cast<SDownloadInfo*>(lParam);
    }
}

void FileDownload::PostDownloading(const SDownloadInfo& entry) {
    auto* copy = new SDownloadInfo;
    copy->nStatus = entry.nStatus;
    copy->nExpand = entry.nExpand;
    copy->sShowText = entry.sShowText;
    copy->sVunGuid = entry.sVunGuid;
    copy->sLiterGuid = entry.sLiterGuid;
    copy->sTitle = entry.sTitle;
    copy->nMask = -1;
    Post(WM_DOWNLOAD_DOWNLOADING, reinterpret_cast<LPARAM>(copy));
}

void FileDownload::OnTimer() {
    const CpuAccount account;
    DownloadTask* task = m_task.get();
    if (!task) return;
    if (task->isRunning == 0) {
        task->nStatus = kStopped;
        task->nExpand = 0;
        task->sShowText = L"已停止";
        m_bRetry = 0;
        CTimer::Stop();
        return;
    }
    const double current = m_dCurKB;
    const double last = m_dLastKB;
    if (current > 0) {
        auto* progress = new DownloadProgress;
        progress->sDownSpeed = (current - last) * 1000.0 / m_period;
        progress->sCurFileLen = current;
        Trace({L"progress", std::to_wstring(task->iUItemID), std::to_wstring(task->iPersent),
               vemo::text::FormatW(L"%.0f", current)});
        Post(WM_DOWNLOAD_PROGRESS, reinterpret_cast<LPARAM>(progress));
    }
    m_nStallTicks = current != last ? 0 : m_nStallTicks + 1;
    if (m_nStallTicks > kStallTicks && m_bWatchStall) {
        task->nStatus = kFailed;
        task->sShowText = L"下载失败：服务器异常，太久没有返回数据，请尝试重新下载！";
        m_bWatchStall = 0;
        m_bRetry = 0;
        Post(WM_DOWNLOAD_SHUTDOWN);
        CTimer::Stop();
    }
    m_dLastKB = current;
}

// ---- a task --------------------------------------------------------------------------------

void FileDownload::Finish() {
    std::shared_ptr<DownloadTask> task = m_task;
    Post(WM_DOWNLOAD_FINISH);
    task->isRunning = 0;
    if (task->hDoneEvent) SetEvent(task->hDoneEvent);
}

void FileDownload::Download(std::shared_ptr<DownloadTask> taskPtr) {
    InitCurl();
    m_task = std::move(taskPtr);
    DownloadTask& task = *m_task;
    m_bRetry = 0;
    m_bPageError = 0;
    m_bForceLogin = 0;
    if (m_sUser.empty()) m_sUser = ReadSyncroName();
    std::shared_ptr<SLiteratureInfo> record;
    if (int rc = Sb().GetLiteratureInfo(record, task.sVunGuid, task.sUser, task.sLiterGuid, -1, -1); rc != 0 || !record) {
        CXLOG_MSG(L"GetLiteratureInfo %s failed: %d", task.sLiterGuid.c_str(), rc);
        record = std::make_shared<SLiteratureInfo>();
    }
    std::shared_ptr<SDownloadInfo> entry;
    if (int rc = Sb().GetDownloadInfo(entry, task.sVunGuid, task.sUser, task.sLiterGuid, -1); rc != 0 || !entry) {
        CXLOG_MSG(L"GetDownloadInfo %s failed: %d", task.sLiterGuid.c_str(), rc);
        entry = std::make_shared<SDownloadInfo>();
    }
    if (entry->sLiterGuid.empty()) entry->sLiterGuid = task.sLiterGuid;
    if (entry->sVunGuid.empty()) entry->sVunGuid = task.sVunGuid;
    if (entry->sTitle.empty()) entry->sTitle = record->sTitle;
    const auto stopped = [&] {
        task.nStatus = kStopped;
        task.nExpand = 0;
        task.sShowText = L"已停止";
        Finish();
        m_task.reset();
    };
    if (task.isRunning == 0) return stopped();
    if (!CanDownNext()) {
        task.nStatus = kDailyMaximum;
        task.nExpand = 0;
        task.sShowText = vemo::text::FormatW(L"已达到每日最大下载量%d篇！", kDailyDownloadLimit);
        Finish();
        m_task.reset();
        return;
    }
    m_sTitle = record->sTitle;
    if (task.isRunning == 0) return stopped();
    DownloadPro(*record, *entry);
    if (task.iTryTimes == 1 && task.FirstFaild == 1 && m_bRetry && task.lExit == 0) {
        task.iTryTimes = 2;
        task.nStatus = kWaiting;
        task.nExpand = 0;
        task.sShowText = L"等待下载";
        DownloadPro(*record, *entry);
    }
    if (!m_bRetry) task.iTryTimes = 0;
    Finish();
    m_task.reset();
}

void FileDownload::DownloadPro(SLiteratureInfo& record, SDownloadInfo& entry) {
    DownloadTask& task = *m_task;
    const auto stopped = [&] {
        task.nStatus = kStopped;
        task.nExpand = 0;
        task.sShowText = L"已停止";
    };
    if (task.isRunning == 0) return stopped();
    m_dLastKB = 0;
    m_dCurKB = 0;
    task.iPersent = 0;
    task.dTotalKB = task.dSpeedKB = task.dCurrentKB = 0;
    int code = 86;
    std::wstring dbName, fileName;
    LinkParts(record.sLink, dbName, fileName, true);
    if (dbName.empty() || fileName.empty()) {
        if (record.sLink.empty()) {
            entry.sShowText = L"正在更新题录";
            INetCourier::Instance().UpdateLiteratureTask(task.sVunGuid, task.sUser, {task.sLiterGuid}, 1);
        }
        if (task.iTryTimes >= 1) {
            task.nStatus = kFailed;
            task.nExpand = 1;
            task.sShowText = L"下载链接为空或错误";
        }
        task.FirstFaild = 1;
    } else {
        if (task.isRunning == 0) {
            m_bRetry = 0;
            return stopped();
        }
        if (DownStyle(record, entry)) {
            if (task.lExit > 0) return;
            m_bPageError = 0;
            const int rc = GridDownLoad(record, entry, fileName);
            if (task.isRunning == 0) {
                DropFile();
                return;
            }
            const bool opened = m_hFile != INVALID_HANDLE_VALUE;
            if (rc == CURLE_COULDNT_RESOLVE_HOST) {
                task.nStatus = kFailed;
                task.nExpand = 2;
                task.sShowText = L"网络连接失败";
                code = 120;
                task.FirstFaild = 1;
            } else if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_GOT_NOTHING || rc == CURLE_RECV_ERROR ||
                       rc == CURLE_SEND_ERROR || m_bPageError || m_pageTooLarge) {
                // No connection, a connection closed before any answer, or a page error.
                task.nStatus = kFailed;
                if (m_bPageError || m_pageTooLarge) {
                    task.nExpand = 7;
                    task.sShowText = L"网页错误";
                    if (!entry.sErrUrl.empty()) task.sErrUrl = entry.sErrUrl;
                    else if (!m_sErrURL.empty()) task.sErrUrl = m_sErrURL;
                } else {
                    task.nExpand = 2;
                    task.sShowText = L"网络连接失败";
                }
                code = 121;
                task.FirstFaild = 1;
            } else if (m_nHttpCode == 404) {
                task.nStatus = kFailed;
                task.nExpand = 4;
                task.sShowText = L"服务器拒绝访问";
                task.sErrUrl = m_sErrURL;
                code = 122;
                task.FirstFaild = 1;
            }
            if (code != 86) {
                if (opened) DropFile();
            } else if (opened) {
                CloseHandle(m_hFile);
                m_hFile = INVALID_HANDLE_VALUE;
                // Complete: every announced byte, or no length announced and a clean end.
                const bool complete = rc == 0 && !m_writeFailed && (task.iPersent == 100 || m_contentLength < 0);
                if (complete) {
                    task.dTotalKB = static_cast<double>(m_written) / 1024.0;
                    if (ComposeFileFullname(record.sPath)) {
                        task.nStatus = kSucceeded;
                        task.nExpand = 0;
                        task.iPersent = 100;
                        if (task.dTotalKB > 1024) {
                            task.dTotalKB = task.dTotalKB / 1024;
                            task.sShowText = vemo::text::FormatW(L"%.2fMB", task.dTotalKB.load());
                        } else {
                            task.sShowText = vemo::text::FormatW(L"%.2fKB", task.dTotalKB.load());
                        }
                        auto changed = std::make_shared<SLiteratureInfo>(record);
                        changed->nMask = 0x200;
                        changed->nMask2 = 0;
                        if (int u = Sb().UpdateLiteratureInfo(changed, task.sVunGuid, task.sUser, L""); u != 0)
                            CXLOG_MSG(L"UpdateLiteratureInfo failed: %d", u);
                        code = 81;
                        DownCountIncrease();
                        task.FirstFaild = 0;
                    } else {
                        task.FirstFaild = 1;
                    }
                } else if (task.isRunning) {
                    task.nStatus = kFailed;
                    task.nExpand = 11;
                    task.FirstFaild = 1;
                    if (task.sShowText.empty() || task.sShowText == L"等待下载" || task.sShowText == L"正在下载") {
                        if (rc != 0) task.sShowText = vemo::text::FormatW(L"下载失败，返回值：%d", rc);
                        if (task.iPersent != 100 || m_writeFailed) task.sShowText = L"下载失败，文件未下载完全";
                    }
                } else {
                    stopped();
                    task.FirstFaild = 1;
                }
                if (task.FirstFaild == 1 && !task.szTempFileName.empty()) DeleteFileW(task.szTempFileName.c_str());
            } else if (task.isRunning) {
                task.nStatus = kFailed;
                // A kind the answer page gave (a skipped paid document) stays.
                if (task.nExpand == 0) task.nExpand = 11;
                const std::wstring text = rc != 0 ? vemo::text::FormatW(L"下载失败，返回值：%d", rc)
                                                  : std::wstring(L"下载失败，服务器异常或账号没有下载权限");
                if (task.sShowText.empty() || task.sShowText == L"等待下载" || task.sShowText == L"正在下载")
                    task.sShowText = text;
                task.FirstFaild = 1;
            } else {
                stopped();
                task.FirstFaild = 1;
            }
        }
    }
    std::wstring text =
        vemo::text::FormatW(L"%s|FileName=%s|DbName=%s|", record.sTitle.c_str(), fileName.c_str(), dbName.c_str());
    if (code != 81) {
        text += vemo::text::FormatW(L"&status=%d&expand=%d", task.nStatus, task.nExpand);
        task.FirstFaild = 1;
    }
    Usage(code, text);
    if (m_hFile != INVALID_HANDLE_VALUE) DropFile();
}

int FileDownload::GridDownLoad(SLiteratureInfo& record, SDownloadInfo& entry, const std::wstring& fileName) {
    DownloadTask& task = *m_task;
    m_bWatchStall = 1;
    const auto stopped = [&] {
        task.nStatus = kStopped;
        task.nExpand = 0;
        task.sShowText = L"已停止";
        m_bRetry = 0;
    };
    if (task.lExit > 0) return 0;
    if (task.isRunning == 0) {
        stopped();
        return 0;
    }
    std::shared_ptr<SUserInfo> info;
    std::wstring uid;
    if (const auto& login = LoginOverride()) {
        uid = login(m_bForceLogin != 0);
        m_bForceLogin = 0;
        info = std::make_shared<SUserInfo>();
        info->sUid = uid;
    } else {
        uid = Login(info);
    }
    if (uid.empty()) {
        NoUidOutcome(record);
        return 0;
    }
    const bool keep = KeepsCodeUnmapped(info ? info->nIsFeeFlag : 0, info ? info->sUserName : std::wstring());
    const std::string url = MakeRequestUrl(record, uid, keep);
    m_szErrorPage.clear();
    m_sLocation.clear();
    m_sErrURL.clear();
    m_nHttpCode = 0;
    m_nContentKind = 2;
    if (task.lExit > 0) return 0;
    if (task.isRunning == 0) {
        stopped();
        return 0;
    }
    entry.nStatus = kDownloading;
    entry.nExpand = 0;
    entry.sShowText = L"正在下载";
    entry.nMask = -1;
    task.nStatus = kDownloading;
    task.sShowText = entry.sShowText;
    PostDownloading(entry);
    if (task.isRunning == 0) {
        stopped();
        return 0;
    }
    curl_easy_setopt(m_curl, CURLOPT_REFERER, MakeDownloadReferer(fileName).c_str());
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    const int rc = Perform();
    if (task.lExit > 0) return rc;
    if (task.isRunning == 0) {
        stopped();
        return rc;
    }
    if (!m_szErrorPage.empty() && !m_pageTooLarge) {
        const DownloadAccount account = task.nIPStatus == 2 ? ReadDownloadAccount(m_sUser) : DownloadAccount{};
        OnReponse(entry, account.user, uid);
        task.nStatus = entry.nStatus;
        task.nExpand = entry.nExpand;
        task.sShowText = entry.sShowText;
    }
    return rc;
}

}  // namespace fetchhub
