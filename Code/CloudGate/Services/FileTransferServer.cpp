/*
 * Moves attachments to and from the web API with libcurl, either on the caller's thread
 * (UploadFile, DownloadFile) or through a queue served by a worker pool. Both routes end in
 * UploadAttachment or DownloadAttachment, whose queued flag selects the wording, the logging and
 * what is reported as usage. A queued task is owned by m_tasks while the pool carries its raw
 * pointer, and it must stay listed until OnTaskDone has announced it. The static s_running flag is
 * polled by the progress callback of each transfer, so Stop also aborts synchronous ones.
 */
#include "Code/CloudGate/Services/FileTransferServer.h"

#include <curl/curl.h>

#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Services/ProxySet.h"
#include "Code/CloudGate/Services/Url_WebApi.h"
#include "Code/CloudGate/Services/Url_WebApiLog.h"
#include "Code/CloudGate/Services/WebApiJson.h"
#include "Header/NetCourier/WebCommands.h"
#include "Platform/System/Digest.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

// Bytes per second, 2 * 1024 * 1024 = 2 MiB, applied to uploads and downloads alike. The type
// matters: curl_easy_setopt is variadic and reads its _LARGE options as curl_off_t.
constexpr curl_off_t kSpeedLimit = 2097152;
// A transfer that moves less than one byte a second for a minute is given up.
constexpr long kStallSeconds = 60;
// A long for the same reason: curl reads this option from the variadic call as a long.
constexpr long kConnectSeconds = 30;

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Extension of the path's file name with its dot, lower-cased; empty without one.
std::wstring Extension(const std::wstring& path) {
    // Dots in folder names do not count: "D:\a.b\file" has its last dot before the last slash and
    // gives an empty text, while "D:\x\Paper.PDF" gives ".pdf".
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
    return Lower(path.substr(dot));
}

// The queued transfers stop at once when the server stops.
int StopProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK. Curl also calls
    // this while no data moves, so a waiting transfer notices the stop as well.
    return FileTransferServer::Running() ? 0 : 1;
}

// Sets the options both directions share: time limits, allowed protocols and the stop callback.
// FreshHandle applies them to each new handle, so no transfer here runs without them.
void LimitStalls(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    // Keeps curl from using signals for its timeouts, which is required when transfers run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &StopProgress);
    // Curl calls the progress function only when NOPROGRESS is 0; without this line StopProgress
    // would never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

// A fresh easy handle on the object, with the answer callbacks of Url_WebApi.
CURL* FreshHandle(Url_WebApi& api, const char* contentType) {
    // The object owns one handle and one header list. The old handle goes before the list it
    // refers to, and both members are cleared so that a failing curl_easy_init leaves no dangling
    // pointer.
    if (api.m_curl) curl_easy_cleanup(static_cast<CURL*>(api.m_curl));
    if (api.m_headers) curl_slist_free_all(static_cast<curl_slist*>(api.m_headers));
    api.m_curl = nullptr;
    api.m_headers = nullptr;
    // Reset so that a download which gets no status cannot be judged by the status of an earlier
    // one.
    api.m_iHttpCode = 0;
    CURL* curl = curl_easy_init();
    api.m_curl = curl;
    if (!curl) return nullptr;
    curl_slist* headers = curl_slist_append(nullptr, contentType);
    // Curl keeps the pointer to the list and does not copy it, so the list is stored on the object
    // to outlive the transfer.
    api.m_headers = headers;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    LimitStalls(curl);
    return curl;
}

void DeleteLocal(const std::wstring& path) {
    if (!path.empty()) DeleteFileW(path.c_str());
}

// "<system text>" of an error code; empty when the system has none.
std::wstring SystemText(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function stores the address of a new buffer in text, hence the cast
    // and the LocalFree below. IGNORE_INSERTS is needed because no arguments are passed for
    // placeholders in a system message.
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring out = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    return out;
}

}  // namespace

// ---- upload --------------------------------------------------------------------------------

int UploadAttachment(Url_WebApi& api, const std::wstring& path, std::shared_ptr<SAdjunctInfo>& adjunct,
                     const std::wstring& userId, int appType, const std::wstring& loginTime, bool deleteFile,
                     std::shared_ptr<SWebApiResult>& result, bool queued, const UsageSink& usage) {
    // Checks size and type before any network work, then signs the address, hashes the file, sends
    // it and parses the answer. Returns 0 on success and 3 for a refused file or a failed
    // transfer; once an answer has arrived, the parser's code is returned.
    const wchar_t* op = queued ? L"Url_WebApi::UploadFileAsyn" : L"Url_WebApi::UploadFile";
    const bool detailed = ::vemo::log::DetailWanted();
    // Null records are replaced through the reference parameters, so the caller holds usable
    // objects afterwards, on the failure paths too.
    if (!result) result = std::make_shared<SWebApiResult>();
    if (!adjunct) adjunct = std::make_shared<SAdjunctInfo>();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ULONGLONG bytes = 0;
    // A file whose attributes cannot be read keeps a size of 0 and is refused like an empty one.
    // The two halves join into 64 bits: high 1 and low 0 make 4294967296 bytes.
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        bytes = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The queued form gets an error code and its own text for each cause; the synchronous form
    // gets one common text and leaves nErrorCode as it was.
    auto sizeFailure = [&](int code, const wchar_t* queuedText) {
        result->nIsSuccess = 0;
        if (queued) {
            result->nErrorCode = code;
            result->sErrorMessage = queuedText;
        } else {
            result->sErrorMessage = L"文件大小未在允许范围内";
        }
    };
    if (bytes == 0) {
        sizeFailure(1001, L"文件大小为0未在允许范围内");
        if (queued)
            webapi_log::Line(op, L"上传文件：%s失败, 错误信息：%s", path.c_str(), result->sErrorMessage.c_str());
        return 3;
    }
    double kilobytes = static_cast<double>(bytes) / 1024.0;
    // The configured limit is in kilobytes: "20480" admits files up to 20971520 bytes, and that
    // exact size still passes because the comparison is strict. A value that is not a number
    // parses as 0, which refuses every file.
    double limit = std::wcstod(CGlobalRes::Instance().GetHostBookValue(L"FileSize").c_str(), nullptr);
    if (kilobytes > limit) {
        sizeFailure(1002, L"文件太大未在允许范围内");
        if (queued)
            webapi_log::Line(op, L"上传文件：%s失败, 错误信息：%s, 文件大小为%.2fKb", path.c_str(),
                             result->sErrorMessage.c_str(), kilobytes);
        return 3;
    }
    std::wstring extension = Extension(path);
    // The file type is looked up without the dot. The test for an empty extension is needed
    // because substr(1) throws on an empty string.
    std::wstring bare = extension.empty() ? extension : extension.substr(1);
    if (CGlobalRes::Instance().GetHostBookFileType(bare).empty()) {
        result->nIsSuccess = 0;
        result->sErrorMessage = L"不支持该文件类型";
        if (queued) {
            result->nErrorCode = 1000;
            webapi_log::Line(op, L"上传文件：%s失败, 错误信息：%s,该文件类型为：%s。", path.c_str(),
                             result->sErrorMessage.c_str(), bare.c_str());
        }
        return 3;
    }
    int code = 3;
    CURL* curl = FreshHandle(api, "Content-Type: multipart/mixed");
    std::wstring url = api.MakeSignedUrl(L"UploadFileUrl", {}, userId, appType, loginTime);
    // The hash is stored in the record before the record is turned into JSON for the second form
    // part, so this must stay ahead of AdjunctInfoToJson.
    std::wstring md5 = vemo::platform::FileMd5HexW(path);
    adjunct->sMd5 = md5;
    // Keeps this value when no handle could be created, which sends that case through the same
    // failure branch as a curl error.
    int rc = CURLE_FAILED_INIT;
    curl_mime* form = nullptr;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Url_WebApi::OnWriteData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &api);
        curl_easy_setopt(curl, CURLOPT_MAX_SEND_SPEED_LARGE, kSpeedLimit);
        std::string ansiUrl = vemo::text::WideToAnsi(url);
        curl_easy_setopt(curl, CURLOPT_URL, ansiUrl.c_str());
        WTree tree;
        AdjunctInfoToJson(adjunct, tree);
        std::string json = vemo::text::WideToUtf8(PtreeToJsonText(tree));
        // The form has two parts, both named "file": first the file's content, which curl reads
        // from disk during the transfer, then the record as JSON. Curl does not copy the form on
        // CURLOPT_MIMEPOST, so it must live until curl_easy_perform has returned.
        form = curl_mime_init(curl);
        curl_mimepart* filePart = curl_mime_addpart(form);
        curl_mime_name(filePart, "file");
        curl_mime_filedata(filePart, vemo::platform::NativePath(path).c_str());
        curl_mimepart* infoPart = curl_mime_addpart(form);
        curl_mime_name(infoPart, "file");
        curl_mime_data(infoPart, json.data(), json.size());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
        // Cleared so that the parser sees the answer to this request alone.
        api.m_response.clear();
        // An empty address means there is nothing to send to; it is reported as a malformed URL
        // without starting a transfer.
        rc = url.empty() ? CURLE_URL_MALFORMAT : static_cast<int>(curl_easy_perform(curl));
    }
    if (!queued || detailed) webapi_log::Line(op, L"curl_easy_perform %d ", rc);
    // Holds for each failure from here on, and becomes 641 when the parser returns 0. Files
    // refused by the checks above returned earlier and are not reported as usage.
    int usageCode = 643;
    std::wstring usageText;
    if (rc != 0) {
        result->nIsSuccess = 0;
        result->sErrorMessage = vemo::text::FormatW(
            queued ? L"上传文件失败，iCURLcode: %d，MD5值为：%s" : L"上传文件失败，iCURLcode：%d，MD5值为：%s", rc,
            md5.c_str());
        std::wstring line =
            vemo::text::FormatW(L"上传文件：%s失败，MD5值为：%s，iCURLcode: %d", path.c_str(), md5.c_str(), rc);
        webapi_log::Line(op, L"%s", line.c_str());
        usageText = queued ? line : result->sErrorMessage;
    } else {
        // An rc of 0 says only that the exchange completed: curl does not treat an HTTP error
        // status as a failure unless told to. Whether the upload succeeded is therefore decided by
        // the parsed answer, which also receives the record to update.
        code = api.m_parser.ParseJsonUploadFileResult(api.m_response, result, adjunct);
        if (queued && detailed)
            webapi_log::Line(op, L"上传文件:%s请求成功，AdjunctId:%s，MD5:%s，错误信息：%s", path.c_str(),
                             adjunct->sAdjunctGuid.c_str(), adjunct->sMd5.c_str(), result->sErrorMessage.c_str());
        if (code != 0) {
            // The curl code is written as a literal 0 because this branch is reached only when rc
            // is 0.
            usageText = vemo::text::FormatW(queued ? L"上传文件失败，%s， iCURLcode：%d，MD5值为：%s"
                                                   : L"上传文件失败，%s，iCURLcode：%d，MD5值为：%s",
                                            result->sErrorMessage.c_str(), 0, md5.c_str());
        } else {
            usageCode = 641;
            usageText = queued ? L"AdjunctId:" + adjunct->sAdjunctGuid + L";MD5:" + adjunct->sMd5 + L";Path:" + path
                               : L"AdjunctId:" + adjunct->sAdjunctGuid + L";Path:" + path;
        }
    }
    if (usage) usage(usageCode, usageText);
    if (form) curl_mime_free(form);
    if (queued && detailed)
        webapi_log::Line(op, L"文件《%s》上传结束：%s", path.c_str(), vemo::text::Utf8ToWide(api.m_response).c_str());
    // The local file goes only once the web API holds it.
    if (deleteFile && code == 0) ShellDeleteFile(path, false);
    return code;
}

// ---- download ------------------------------------------------------------------------------

int DownloadAttachment(Url_WebApi& api, const std::wstring& target, const std::wstring& fileCode,
                       const std::wstring& md5, const std::wstring& userId, int appType, const std::wstring& loginTime,
                       std::shared_ptr<SAdjunctInfo>& adjunct, std::shared_ptr<SWebApiResult>& result, bool queued,
                       const UsageSink& usage) {
    // Downloads into a temporary file, compares its MD5 with the expected one and only then moves
    // it over the target. Returns 0 when the file is in place, 2 for HTTP status 404, 4 when the
    // hash differs or the move fails, and 3 for the other failures.
    const wchar_t* op = queued ? L"Url_WebApi::DownloadFileAsyn" : L"Url_WebApi::DownloadFile";
    if (!result) result = std::make_shared<SWebApiResult>();
    if (!adjunct) adjunct = std::make_shared<SAdjunctInfo>();
    std::wstring url =
        api.MakeSignedUrl(L"DownloadFileUrl", {UrlArg::Raw(EncodeQueryValue(fileCode))}, userId, appType, loginTime);
    CURL* curl = FreshHandle(api, "Content-Type: application/octet-stream");
    api.m_response.clear();
    // The temporary file lies beside the target: "D:\docs\a.pdf" is fetched into
    // "D:\docs\a.pdf.tmp". The move at the end is then a rename within one folder; MoveFileExW
    // without its copy flag cannot move a file to another volume.
    api.m_tempPath = target + L".tmp";
    size_t slash = target.find_last_of(L"\\/");
    // Creates the missing parent folders as well. The result is not needed: an existing folder
    // also yields an error code, and a folder that could not be created shows when the file is
    // opened.
    if (slash != std::wstring::npos) SHCreateDirectoryExW(nullptr, target.substr(0, slash).c_str(), nullptr);
    if (api.m_hFile && api.m_hFile != INVALID_HANDLE_VALUE) CloseHandle(api.m_hFile);
    // CREATE_ALWAYS empties a temporary file left by an earlier attempt, so a download starts from
    // the beginning and is never resumed.
    api.m_hFile = CreateFileW(api.m_tempPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!curl || api.m_hFile == INVALID_HANDLE_VALUE || !api.m_hFile) {
        api.m_hFile = nullptr;
        result->nIsSuccess = 0;
        result->sErrorMessage = L"下载失败，文件创建失败";
        if (queued) webapi_log::Line(op, L"下载文献：%s失败，文件创建失败", target.c_str());
        return 3;
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Url_WebApi::OnWriteFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &api);
    // Nothing below asks curl for the status, so the tests for 200 and 404 depend on the callbacks
    // having set m_iHttpCode, which FreshHandle reset to 0.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Url_WebApi::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &api);
    curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, kSpeedLimit);
    std::string ansiUrl = vemo::text::WideToAnsi(url);
    curl_easy_setopt(curl, CURLOPT_URL, ansiUrl.c_str());
    int rc = url.empty() ? CURLE_URL_MALFORMAT : static_cast<int>(curl_easy_perform(curl));
    // Closed before the file is hashed, deleted or moved: a deleted file would otherwise linger
    // until its last handle is closed. Clearing the member keeps a later download on the same
    // object from closing the handle twice.
    CloseHandle(api.m_hFile);
    api.m_hFile = nullptr;

    int code = 3;
    // Stands for each failure below and becomes 642 once the file is in place.
    int usageCode = 644;
    std::wstring usageText;
    // A failed download never touches the user's existing file: only the temporary one goes.
    if (rc != 0) {
        DeleteLocal(api.m_tempPath);
        result->nIsSuccess = 0;
        if (queued) {
            result->sErrorMessage = vemo::text::FormatW(L"下载失败，iCURLcode：%d，该附件sAdjunctGuid:%s，MD5:%s", rc,
                                                        fileCode.c_str(), md5.c_str());
            usageText = vemo::text::FormatW(L"下载文献：%s失败，该附件sAdjunctGuid:%s，MD5:%s，iCURLcode：%d",
                                            target.c_str(), fileCode.c_str(), md5.c_str(), rc);
            webapi_log::Line(op, L"%s", usageText.c_str());
        } else {
            result->sErrorMessage = L"下载失败：" + fileCode;
        }
    } else if (api.m_iHttpCode == 200) {
        // Provisional: a differing hash or a failed move below sets the result back to failure.
        result->nIsSuccess = 1;
        result->sErrorMessage = L"下载成功";
        // The hash is taken from the file on disk, so it covers what was really written and not
        // just what was received. Hex digits are compared without regard to case. The caller has
        // to supply the expected MD5, as an empty one does not match the hash of a file.
        std::wstring got = vemo::platform::FileMd5HexW(api.m_tempPath);
        if (!EqualNoCase(got, md5)) {
            DeleteLocal(api.m_tempPath);
            result->nIsSuccess = 0;
            result->sErrorMessage = L"下载失败，文件MD5校验失败。";
            code = 4;
            usageText = vemo::text::FormatW(
                L"下载文献：%s失败， 文件MD5校验失败, sAdjunctGuid值为：%s, 附件的MD5:%s, 下载成功的MD5: %s.",
                target.c_str(), fileCode.c_str(), md5.c_str(), got.c_str());
            if (queued) webapi_log::Line(op, L"%s", usageText.c_str());
        } else if (MoveFileExW(api.m_tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            code = 0;
            usageCode = 642;
            // The synchronous text uses fileCode because DownloadFile passes a blank record, whose
            // sAdjunctGuid is empty.
            usageText = queued ? L"下载文献成功AdjunctId:" + adjunct->sAdjunctGuid + L";Path:" + target
                               : L"AdjunctId:" + fileCode + L";Path:" + target;
        } else {
            // Read at once, because the calls made while formatting the message can overwrite the
            // thread's last error.
            DWORD error = GetLastError();
            std::wstring text = SystemText(error);
            result->sErrorMessage =
                text.empty() ? vemo::text::FormatW(L"下载失败.  错误码 = 0x%08lX", static_cast<unsigned long>(error))
                             : vemo::text::FormatW(L"下载失败.  错误码 = 0x%08lX\n\n%s",
                                                   static_cast<unsigned long>(error), text.c_str());
            result->nIsSuccess = 0;
            code = 4;
            usageText = result->sErrorMessage + L"，AdjunctId:" + adjunct->sAdjunctGuid + L";Path:" + target;
            if (queued)
                webapi_log::Line(op, L"下载文献：%s失败，AdjunctId:%s，错误码 = 0x%08lX", target.c_str(),
                                 adjunct->sAdjunctGuid.c_str(), static_cast<unsigned long>(error));
        }
    } else if (api.m_iHttpCode == 404) {
        DeleteLocal(api.m_tempPath);
        result->nIsSuccess = 0;
        result->nErrorCode = 1005;
        code = 2;
        if (queued) {
            result->sErrorMessage =
                vemo::text::FormatW(L"下载失败返回长度为0，请检查sAdjunctGuid(%s)是否正确", fileCode.c_str());
            usageText = vemo::text::FormatW(
                L"下载文献：%s失败，下载失败返回长度为0，请检查sAdjunctGuid(%s)是否正确，该附件MD5:%s。",
                target.c_str(), fileCode.c_str(), md5.c_str());
            webapi_log::Line(op, L"%s", usageText.c_str());
        } else {
            result->sErrorMessage = L"下载失败返回长度为0，请检查sAdjunctGuid是否正确：" + fileCode;
        }
    } else {
        DeleteLocal(api.m_tempPath);
        if (queued) {
            // The return value is ignored and code stays 3: the answer is parsed here just to
            // obtain an error message, with a general text as the fallback when it has none.
            api.m_parser.ParseJsonUploadFileResult(api.m_response, result, adjunct);
            if (result->sErrorMessage.empty()) {
                result->sErrorMessage = L"下载失败";
                result->nIsSuccess = 0;
            }
            // Forced to 0 after the parsing, since the parser also writes to the result and an
            // unexpected status must not count as success.
            result->nIsSuccess = 0;
            usageText = vemo::text::FormatW(
                L"下载文献：%s失败，该附件该附件sAdjunctGuid:%s，MD5:%s，错误信息：%s， m_iHttpCode:%d", target.c_str(),
                fileCode.c_str(), md5.c_str(), result->sErrorMessage.c_str(), api.m_iHttpCode);
            webapi_log::Line(op, L"%s", usageText.c_str());
        } else {
            result->nIsSuccess = 0;
            result->sErrorMessage = L"下载失败：" + fileCode;
        }
    }
    // The synchronous form reports only its successes.
    if (usage && (queued || code == 0)) usage(usageCode, usageText);
    return code;
}

// ---- the server ----------------------------------------------------------------------------

std::atomic<bool> FileTransferServer::s_running{true};

// Workers keep no state of their own; RunTask builds a new client for each task.
BOOL FileTransferServerWork::Initialize(void*) { return TRUE; }

// The second argument is the worker parameter that Start gives to the pool, the server itself.
void FileTransferServerWork::Execute(RequestType task, void* server, OVERLAPPED*) {
    if (task && server) static_cast<FileTransferServer*>(server)->RunTask(task);
}

FileTransferServer::FileTransferServer(Notify notify, UsageSink usage)
    : m_notify(std::move(notify)), m_usage(std::move(usage)) {}

FileTransferServer::~FileTransferServer() { Stop(); }

BOOL FileTransferServer::Start() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_started) return TRUE;
    // Set before the pool starts, because a worker that saw the flag still false would return from
    // RunTask without doing its task. If the pool fails to start, m_started stays false and a
    // later call tries again.
    s_running.store(true);
    m_started = SUCCEEDED(m_pool.Initialize(this, 5));
    return m_started ? TRUE : FALSE;
}

BOOL FileTransferServer::Stop() {
    // Cleared before the shutdown so that running transfers abort at their next progress call and
    // waiting tasks return at once. The flag is static, so synchronous transfers fail as well
    // until Start sets it again.
    s_running.store(false);
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Taking over the flag under the lock makes a second Stop, such as the destructor's, skip
        // the shutdown. The shutdown itself runs without the lock because workers need it in
        // OnTaskDone to finish.
        started = m_started;
        m_started = false;
    }
    if (started) m_pool.Shutdown(36000);
    return TRUE;
}

// The caller must hold m_lock, also for as long as it uses the iterator. A match needs the same
// task type and the same path, so an upload from a file and a download into it can be queued
// together.
std::vector<std::shared_ptr<SUploadTask>>::iterator FileTransferServer::FindTask(const SUploadTask& task) {
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        const SUploadTask& t = **it;
        if (t.nTaskType != task.nTaskType || task.sFilePath.empty()) continue;
        // Two downloads into one target would share one temporary file: the target is the key.
        if (t.sFilePath == task.sFilePath) return it;
    }
    return m_tasks.end();
}

// Returns 0 when queued, 0x20001F76 when a task of that type and path is already listed, and
// 0x20001F37 when the server is not started or the pool refuses. One lock spans the check and the
// insertion, so two callers cannot both add the same path.
int FileTransferServer::Queue(std::shared_ptr<SUploadTask> task) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (FindTask(*task) != m_tasks.end()) return 0x20001F76;
    // Listed before the pool gets the raw pointer, because the list entry is what keeps the task
    // alive for the worker. RunTask uses the pointer directly, without looking it up first.
    m_tasks.push_back(task);
    if (!m_started || !m_pool.QueueRequest(task.get())) {
        m_tasks.pop_back();
        return static_cast<int>(0x20001F37);
    }
    return 0;
}

int FileTransferServer::AddUploadTask(const std::wstring& localFile, const SAdjunctInfo& adjunct,
                                      const std::wstring& userId, int appType, const std::wstring& loginTime,
                                      int deleteFile) {
    auto task = std::make_shared<SUploadTask>();
    // Type 1 is an upload and 0 a download; RunTask, the duplicate check and the choice of
    // notification all go by this number.
    task->nTaskType = 1;
    task->sFilePath = localFile;
    *task->pAdjunctInfo = adjunct;
    task->sUserId = userId;
    task->nAppType = appType;
    task->sLoginTime = loginTime;
    task->bDeleteFile = deleteFile;
    return Queue(task);
}

int FileTransferServer::AddDownloadTask(const std::wstring& target, const SAdjunctInfo& adjunct, int appType,
                                        const std::wstring& loginTime) {
    auto task = std::make_shared<SUploadTask>();
    task->nTaskType = 0;
    task->sFilePath = target;
    *task->pAdjunctInfo = adjunct;
    task->nAppType = appType;
    task->sLoginTime = loginTime;
    // The user and the attachment id come from the record itself. The id becomes the file code of
    // the request, and the record's sMd5 is what the downloaded file is checked against.
    task->sUserId = adjunct.sUserId;
    task->sAdjunctGuid = adjunct.sAdjunctGuid;
    return Queue(task);
}

void FileTransferServer::RunTask(SUploadTask* task) {
    if (!s_running.load()) return;  // stays in the list
    {
        // The inner block ends the client's life before OnTaskDone, so it is not held while the
        // notification runs.
        Url_WebApi api;
        if (task->nTaskType == 0) {
            DownloadAttachment(api, task->sFilePath, task->sAdjunctGuid, task->pAdjunctInfo->sMd5, task->sUserId,
                               task->nAppType, task->sLoginTime, task->pAdjunctInfo, task->pResult, true, m_usage);
        } else {
            UploadAttachment(api, task->sFilePath, task->pAdjunctInfo, task->sUserId, task->nAppType, task->sLoginTime,
                             task->bDeleteFile != 0, task->pResult, true, m_usage);
        }
    }
    OnTaskDone(task);
}

void FileTransferServer::OnTaskDone(SUploadTask* task) {
    // Sent while the task is still listed, so the reference stays valid, and without m_lock, so
    // the receiver may queue other tasks. Queuing the same type and path from inside the callback
    // still counts as a duplicate.
    if (m_notify) m_notify(WebCommandId(task->nTaskType == 0 ? WebCommand::NotifyDownloadFinished : WebCommand::NotifyUploadFinished), *task);
    std::lock_guard<std::mutex> lock(m_lock);
    // Finds this very task, since Queue admits one per type and path. Erasing it drops the list's
    // ownership, so the pointer must not be used afterwards.
    auto it = FindTask(*task);
    if (it != m_tasks.end()) m_tasks.erase(it);
}

int FileTransferServer::UploadFile(const std::wstring& localFile, SAdjunctInfo& adjunct, const std::wstring& userId,
                                   int appType, const std::wstring& loginTime, int deleteFile, SWebApiResult& result) {
    Url_WebApi api;
    // The shared upload code works on shared records, so the caller's two are copied in and
    // written back. They are written back after a failure too, which is how the caller receives
    // the error text. The list and the notification are not involved.
    auto record = std::make_shared<SAdjunctInfo>(adjunct);
    auto outcome = std::make_shared<SWebApiResult>(result);
    int code =
        UploadAttachment(api, localFile, record, userId, appType, loginTime, deleteFile != 0, outcome, false, m_usage);
    adjunct = *record;
    result = *outcome;
    return code;
}

int FileTransferServer::DownloadFile(const std::wstring& target, const std::wstring& fileCode, const std::wstring& md5,
                                     const std::wstring& userId, int appType, const std::wstring& loginTime,
                                     SWebApiResult& result) {
    Url_WebApi api;
    // A blank record, because the file code and the expected MD5 arrive as separate arguments; it
    // is discarded afterwards and the caller gets back just the result.
    auto record = std::make_shared<SAdjunctInfo>();
    auto outcome = std::make_shared<SWebApiResult>(result);
    int code =
        DownloadAttachment(api, target, fileCode, md5, userId, appType, loginTime, record, outcome, false, m_usage);
    result = *outcome;
    return code;
}
