#include "Code/ManuscriptPost/Data/FileTasks.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/ZipFile.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Common/Log/CxLog.h"
#include "Platform/Http/WinInet.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyChunkBytes = 256 * 1024;
constexpr long kMaxRedirects = 10;

std::wstring W(const std::string& ansi) { return vemo::text::AnsiToWide(ansi); }

std::string NativeOf(const std::string& ansiPath) { return vemo::platform::NativePath(W(ansiPath)); }

// URLs are logged without their query (it may carry an account's token).
std::wstring UrlForLog(const std::string& url) { return W(url.substr(0, url.find_first_of("?#"))); }

// A temporary name beside the target, unique to this process and task.
std::string TempBeside(const std::string& nativeTarget, const void* task) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".part-%u-%p", static_cast<unsigned>(GetCurrentProcessId()), task);
    return nativeTarget + suffix;
}


bool IsHtmlType(const char* type) {
    if (!type) return false;
    std::string t = type;
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.rfind("text/html", 0) == 0 || t.rfind("application/xhtml", 0) == 0;
}

// What the write callback of one download knows.
struct SDownload {
    CURL* curl = nullptr;
    const CDownLoadFileTask* task = nullptr;
    std::string temp;  // native path of the file being written
    FILE* out = nullptr;
    bool errorPage = false;
    bool writeFailed = false;
    bool openFailed = false;
    int openErrno = 0;
    size_t bytes = 0;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<SDownload*>(user);
    const size_t n = size * count;
    if (n == 0) return 0;
    if (!d->out) {
        // The first bytes: the answer's status and type decide whether it is the file.
        long status = 0;
        curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &status);
        const char* type = nullptr;
        curl_easy_getinfo(d->curl, CURLINFO_CONTENT_TYPE, &type);
        if (status < 200 || status > 299 || IsHtmlType(type)) {
            d->errorPage = true;
            return 0;
        }
        if (!type) {
            const std::string text(data, strnlen(data, n));
            if (text.find("404 Not Found") != std::string::npos || text.find("<html") != std::string::npos) {
                d->errorPage = true;
                return 0;
            }
        }
        d->out = std::fopen(d->temp.c_str(), "wbe");
        if (!d->out) {
            d->openFailed = true;
            d->openErrno = errno;
            return 0;
        }
    }
    if (std::fwrite(data, 1, n, d->out) != n) {
        d->writeFailed = true;
        return 0;
    }
    d->bytes += n;
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<SDownload*>(user)->task->StopRequested() ? 1 : 0;
}

// libcurl's process-wide start, once.
void CurlGlobalOnce() {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)started;
}

}  // namespace

int CreatePathFolders(const std::string& path) {
    std::lock_guard<std::recursive_mutex> g(GetSharedCriticalSection());
    std::string normal = path;
    NormalizePathSeparators(normal);
    return CreateDirectoryTree(normal);
}

// ---- copy task ----

CCopyFileTask::CCopyFileTask() = default;
CCopyFileTask::~CCopyFileTask() = default;

int CCopyFileTask::SetContent(const std::string& source, const std::string& target, TaskProgressCallback progress,
                              const std::string& key, DWORD user, TaskFinishCallback finish) {
    m_source = source;
    m_target = target;
    m_progress = std::move(progress);
    m_key = key;
    m_user = user;
    m_finish = std::move(finish);
    VEMO_LOG_AS(L"DownLoadFileWrapper", L"CCopyFileTask::SetContent", CXLOG_LEVEL_MESSAGE,
                L"新的复制任务 id= %s| %s->%s", W(key).c_str(), W(source).c_str(), W(target).c_str());
    return 1;
}

int CCopyFileTask::DoCopyFile() {
    const wchar_t* function = L"CCopyFileTask::DoCopyFile";
    VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"开始复制 id=%s", W(m_key).c_str());
    if (m_source == m_target) {
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"源和目标路径[%s]相同,直接返回",
                    W(m_source).c_str());
        return 1;
    }
    if (!CreatePathFolders(m_target))
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"文件夹创建失败,错误码0x%08x",
                    static_cast<unsigned>(GetLastError()));
    const std::string from = NativeOf(m_source), to = NativeOf(m_target);
    int error = 0;
    bool tried = false, copied = false;
    const auto copy = [&](const std::string& temp) {
        tried = true;
        bool ok = false;
        FILE* in = std::fopen(from.c_str(), "rbe");
        if (!in) error = errno;
        FILE* out = in ? std::fopen(temp.c_str(), "wbe") : nullptr;
        if (in && !out) error = errno;
        if (in && out) {
            std::vector<char> buf(kCopyChunkBytes);
            ok = true;
            while (!StopRequested()) {
                const size_t n = std::fread(buf.data(), 1, buf.size(), in);
                if (n == 0) break;
                if (std::fwrite(buf.data(), 1, n, out) != n) {
                    error = errno;
                    ok = false;
                    break;
                }
            }
            if (std::ferror(in) || StopRequested()) ok = false;
        }
        if (out && std::fclose(out) != 0) {
            error = errno;
            ok = false;
        }
        if (in) std::fclose(in);
        copied = ok;
        return ok;
    };
    const std::error_code replaced = vemo::platform::ReplaceFileAtomicallyWith(to, copy);
    const bool ok = !replaced;
    // The copy's own error, else the replacement's (no temporary file, or the rename).
    if (replaced && (!tried || copied)) error = replaced.value();
    if (ok) {
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"复制文件成功 id=%s| %s -> %s",
                    W(m_key).c_str(), W(m_source).c_str(), W(m_target).c_str());
        return 1;
    }
    VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"复制文件失败,id=%s 错误代码 0x%08x | %s -> %s",
                W(m_key).c_str(), static_cast<unsigned>(error), W(m_source).c_str(), W(m_target).c_str());
    return 0;
}

void CCopyFileTask::DoTask(void*, OVERLAPPED*) {
    const int copied = DoCopyFile();
    if (m_progress) m_progress(TASK_STATE_TASK_END, 0, 1, m_key, m_user);
    OutputDebugStringA(m_key.c_str());
    // The finish callback may drop the last owner of this task: nothing of it is used after.
    TaskFinishCallback finish = std::move(m_finish);
    const std::string key = m_key;
    if (finish) finish(copied, key, this);
}

// ---- download task ----

CDownLoadFileTask::CDownLoadFileTask() = default;
CDownLoadFileTask::~CDownLoadFileTask() = default;

int CDownLoadFileTask::SetContent(const std::string& url, const std::string& file, const std::string& unzipFolder,
                                  TaskProgressCallback progress, const std::string& key, DWORD user,
                                  TaskFinishCallback finish) {
    m_url = url;
    m_file = file;
    m_unzip = unzipFolder;
    m_progress = std::move(progress);
    m_key = key;
    m_user = user;
    m_finish = std::move(finish);
    VEMO_LOG_AS(L"DownLoadFileWrapper", L"CDownLoadFileTask::SetContent", CXLOG_LEVEL_MESSAGE,
                L"新的下载解压任务 id= %s| %s->%s", W(key).c_str(), UrlForLog(url).c_str(), W(file).c_str());
    return 1;
}

int CDownLoadFileTask::DownLoadFile() {
    const wchar_t* function = L"CDownLoadFileTask::DownLoadFile";
    const std::wstring url = UrlForLog(m_url);
    VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"下载开始 id= %s| %s->%s", W(m_key).c_str(),
                url.c_str(), W(m_file).c_str());
    CreatePathFolders(m_file);
    CurlGlobalOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"InternetOpenA 失败");
        return E_FAIL;
    }
    const std::string target = NativeOf(m_file);
    SDownload d;
    d.curl = curl;
    d.task = this;
    d.temp = TempBeside(target, this);
    const long timeoutMs = std::max(1, CGlobalConfig::Instance().GetDownloadTimeout());
    // The user's proxy setting, as the connection is opened "preconfigured".
    const std::string proxy = vemo::text::WideToUtf8(vemo::http::SystemProxyServer());
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Testing");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // A transfer that stalls fails after the same time (it blocked a pool thread for ever).
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &d);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!proxy.empty()) curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    const bool htmlType = IsHtmlType(type);
    curl_easy_cleanup(curl);
    std::error_code ec;
    bool closed = true;
    if (d.out) closed = std::fclose(d.out) == 0;
    auto fail = [&]() {
        fs::remove(d.temp, ec);
        return E_FAIL;
    };
    if (d.errorPage || (rc == CURLE_OK && (status < 200 || status > 299 || htmlType))) {
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"找不到下载文件| 网址 %s", url.c_str());
        return fail();
    }
    if (d.openFailed) {
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"创建本地文件失败| 本地文件 %s，错误码：%d",
                    W(m_file).c_str(), d.openErrno);
        return fail();
    }
    if (d.writeFailed || !closed) return fail();
    if (rc != CURLE_OK) {
        if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY ||
            rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT || (rc == CURLE_OPERATION_TIMEDOUT && status == 0))
            VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"InternetOpenUrlA 失败 | 网址 %s",
                        url.c_str());
        else
            VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"下载中断| 网址 %s，%hs", url.c_str(),
                        curl_easy_strerror(rc));
        return fail();
    }
    if (d.bytes == 0) {
        // An empty answer is no file (it counted as success and left none).
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"下载内容为空| 网址 %s", url.c_str());
        return fail();
    }
    fs::rename(d.temp, target, ec);
    if (ec) {
        VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_ERROR, L"创建本地文件失败| 本地文件 %s，错误码：%d",
                    W(m_file).c_str(), ec.value());
        return fail();
    }
    VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"下载完成 id= %s| %s->%s", W(m_key).c_str(),
                url.c_str(), W(m_file).c_str());
    return 0;
}

int CDownLoadFileTask::UnzipFile() {
    const wchar_t* function = L"CDownLoadFileTask::UnzipFile";
    std::error_code ec;
    if (!fs::is_regular_file(NativeOf(m_file), ec)) return 0;
    VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"开始解压任务 id= %s| %s->%s", W(m_key).c_str(),
                W(m_file).c_str(), W(m_unzip).c_str());
    CZipFile zip;
    zip.SetPaths(m_file, m_unzip);
    if (!zip.UnZip()) return 0;
    VEMO_LOG_AS(L"DownLoadFileWrapper", function, CXLOG_LEVEL_MESSAGE, L"解压任务完成 id= %s| %s->%s", W(m_key).c_str(),
                W(m_file).c_str(), W(m_unzip).c_str());
    return 1;
}

void CDownLoadFileTask::DoTask(void*, OVERLAPPED*) {
    m_done = 0;
    // The finish callback may drop the last owner of this task: it is called last.
    auto finish = [this](int success) {
        TaskFinishCallback callback = std::move(m_finish);
        const std::string key = m_key;
        if (callback)
            callback(success, key, this);
        else
            m_done = 1;
    };
    if (!m_url.empty() && !m_file.empty() && DownLoadFile() != 0) return finish(0);
    if (!m_file.empty() && !m_unzip.empty()) {
        if (m_progress) m_progress(TASK_STATE_UNZIP_BEGIN, 0, 0, m_key, m_user);
        if (!UnzipFile()) {
            if (m_progress) m_progress(TASK_STATE_UNZIP_FAILED, 0, 0, m_key, m_user);
            return finish(0);
        }
        if (m_progress) m_progress(TASK_STATE_UNZIP_OK, 0, 0, m_key, m_user);
    }
    if (m_progress) m_progress(TASK_STATE_TASK_END, 0, 0, m_key, m_user);
    finish(1);
}
