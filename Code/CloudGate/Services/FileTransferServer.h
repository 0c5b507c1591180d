#pragma once
// Attachment files between the sync folder and the web API: synchronous upload and download
// (commands 156, 157) and a five-thread pool of queued transfers (158, 160) whose ends are
// reported to every client (notifications 159, 161). Every transfer posts a usage record.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Platform/System/ThreadPool.h"

class IOperationCollectService;
class Url_WebApi;

struct SUploadTask {
    std::wstring sFilePath;
    std::shared_ptr<SAdjunctInfo> pAdjunctInfo = std::make_shared<SAdjunctInfo>();
    std::wstring sUserId;
    std::wstring sLoginTime;
    int32_t nAppType = 0;
    std::shared_ptr<SWebApiResult> pResult = std::make_shared<SWebApiResult>();
    int32_t nTaskType = 2;  // 0 download, 1 upload
    std::wstring sAdjunctGuid;
    int32_t bDeleteFile = 0;
};

// Where the transfers post their usage records (641 to 644).
using UsageSink = std::function<void(int operation, const std::wstring& text)>;

// One upload on `api`: 0, the answer reader's code, or 3. `queued` chooses the texts and codes
// of the queued form. The local file is deleted with `deleteFile` after a successful upload.
int UploadAttachment(Url_WebApi& api, const std::wstring& path, std::shared_ptr<SAdjunctInfo>& adjunct,
                     const std::wstring& userId, int appType, const std::wstring& loginTime, bool deleteFile,
                     std::shared_ptr<SWebApiResult>& result, bool queued, const UsageSink& usage);
// One download on `api` into `target` (through "<target>.tmp"): 0, 2 (nothing there), 3
// (failed) or 4 (MD5 differs, or the file could not be put in place). An existing target is
// replaced only by a download that passed its check.
int DownloadAttachment(Url_WebApi& api, const std::wstring& target, const std::wstring& fileCode,
                       const std::wstring& md5, const std::wstring& userId, int appType, const std::wstring& loginTime,
                       std::shared_ptr<SAdjunctInfo>& adjunct, std::shared_ptr<SWebApiResult>& result, bool queued,
                       const UsageSink& usage);

class FileTransferServer;

class FileTransferServerWork {
public:
    typedef SUploadTask* RequestType;
    BOOL Initialize(void* server);
    void Execute(RequestType task, void* server, OVERLAPPED* overlapped);
    void Terminate(void*) {}
};

class FileTransferServer : public IFileTransferService {
public:
    // The notification of a finished queued transfer (kind 159 or 161) and the usage sink.
    using Notify = std::function<void(int kind, const SUploadTask& task)>;

    FileTransferServer(Notify notify, UsageSink usage);
    ~FileTransferServer() override;

    BOOL Start() override;
    BOOL Stop() override;

    int AddUploadTask(const std::wstring& localFile, const SAdjunctInfo& adjunct, const std::wstring& userId,
                      int appType, const std::wstring& loginTime, int deleteFile) override;
    int AddDownloadTask(const std::wstring& target, const SAdjunctInfo& adjunct, int appType,
                        const std::wstring& loginTime) override;
    int UploadFile(const std::wstring& localFile, SAdjunctInfo& adjunct, const std::wstring& userId, int appType,
                   const std::wstring& loginTime, int deleteFile, SWebApiResult& result) override;
    int DownloadFile(const std::wstring& target, const std::wstring& fileCode, const std::wstring& md5,
                     const std::wstring& userId, int appType, const std::wstring& loginTime,
                     SWebApiResult& result) override;

    static bool Running() { return s_running.load(); }
    void RunTask(SUploadTask* task);

private:
    int Queue(std::shared_ptr<SUploadTask> task);
    std::vector<std::shared_ptr<SUploadTask>>::iterator FindTask(const SUploadTask& task);
    void OnTaskDone(SUploadTask* task);

    std::mutex m_lock;
    ATL::CThreadPool<FileTransferServerWork> m_pool;
    std::vector<std::shared_ptr<SUploadTask>> m_tasks;
    Notify m_notify;
    UsageSink m_usage;
    bool m_started = false;
    static std::atomic<bool> s_running;
};
