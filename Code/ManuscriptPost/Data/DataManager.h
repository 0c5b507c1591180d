#pragma once
// CDataManager: the submission service's task manager.
//
// Contract:
//  - A pool of 4 threads per processor runs ITask jobs from one completion queue: the start-up
//    load of the journal tables (the manager itself, once), copies and downloads.
//  - A copy or download is known by its request key from its request until its finish
//    callback; a request with a key still running is dropped. The running-task map holds the
//    only lasting owner of each task, so a task calls its finish callback as its last act.
//  - The hidden window "DataManger" answers the messages 1123 to 1126 with 1.
//  - Destruction asks every running task to stop (tasks look at their stop flag between
//    chunks), then waits for the pool; no thread is ever killed.
//  - Callbacks run on the pool thread of their task; the copy-finish callback is the dialogs'
//    way back to their own window.
//  - Start queues the start-up load; the journal-data update task and the transfer of a
//    download are not part of this library yet (a download reports failure at once).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/System/ThreadPool.h"
#include "Platform/Window/WindowImpl.h"

class CDBTableData;
class CHtmlTableDataTool;

enum ETaskState { TASK_STATE_START = 0, TASK_STATE_PROGRESS = 1, TASK_STATE_FINISH = 2, TASK_STATE_FAILED = 3 };

using TaskProgressCallback = std::function<void(ETaskState, DWORD done, DWORD total, const std::string& key, DWORD user)>;
using TaskFinishCallback = std::function<void(int success, const std::string& key, void* task)>;

class ITask : public std::enable_shared_from_this<ITask> {
public:
    virtual ~ITask() = default;
    virtual void DoTask(void* workerParam, OVERLAPPED* overlapped) = 0;
    // Asks a running job to end at its next check.
    void RequestStop() { m_stop.store(true); }
    bool StopRequested() const { return m_stop.load(); }

private:
    std::atomic<bool> m_stop{false};
};

// The pool's worker: the request is the task, passed as the completion key.
class CDoWork {
public:
    typedef ITask* RequestType;
    BOOL Initialize(void*) { return TRUE; }
    void Execute(RequestType task, void* workerParam, OVERLAPPED* overlapped) {
        if (task) task->DoTask(workerParam, overlapped);
    }
    void Terminate(void*) {}
};

// A file copy in chunks: written to a temporary name beside the target and renamed into place,
// so a stopped or failed copy leaves the target as it was.
class CCopyFileTask : public ITask {
public:
    CCopyFileTask();
    ~CCopyFileTask() override;
    void SetContent(const std::string& source, const std::string& target, TaskProgressCallback progress,
                    const std::string& key, DWORD user, TaskFinishCallback finish);
    void DoTask(void* workerParam, OVERLAPPED* overlapped) override;
    const std::string& Source() const { return m_source; }
    const std::string& Target() const { return m_target; }

private:
    std::string m_source, m_target, m_key;
    DWORD m_user = 0;
    TaskProgressCallback m_progress;
    TaskFinishCallback m_finish;
};

// A download request. The transfer itself is not part of this library yet: the task reports
// its end as failed at once.
class CDownLoadFileTask : public ITask {
public:
    CDownLoadFileTask();
    ~CDownLoadFileTask() override;
    void SetContent(const std::string& url, const std::string& file, const std::string& unzipFolder,
                    TaskProgressCallback progress, const std::string& key, DWORD user, TaskFinishCallback finish);
    void DoTask(void* workerParam, OVERLAPPED* overlapped) override;

private:
    std::string m_url, m_file, m_unzip, m_key;
    DWORD m_user = 0;
    TaskProgressCallback m_progress;
    TaskFinishCallback m_finish;
};

class CDataManager : public ITask, public CWindowImpl<CDataManager> {
public:
    DECLARE_WND_CLASS(L"VemoManuscriptDataManager")

    CDataManager();
    ~CDataManager() override;

    void Start();
    void DoTask(void* workerParam, OVERLAPPED* overlapped) override;
    void AddCopyTask(const std::string& source, const std::string& target, const std::string& key, DWORD user);
    void AddDownloadTask(const std::string& url, const std::string& file, const std::string& unzipFolder,
                         const std::string& key, DWORD user);
    void SetCopyFinishNotify(std::function<void(const std::string& source, const std::string& target)> fn);
    void TaskFinishNotify(int success, const std::string& key, void* task);
    void DownloadFinishNotify(int success, const std::string& key, void* task);
    void TaskProgressNotify(ETaskState state, DWORD done, DWORD total, const std::string& key, DWORD user);
    std::shared_ptr<CDBTableData> GetNamedObject(const std::string& id);

    // 1 once the start-up load has run; WaitLoaded blocks until then.
    int LoadFlag() const { return m_loaded.load(); }
    void WaitLoaded();
    int PoolThreads() const { return m_pool.GetNumThreads(); }
    size_t RunningTasks();
    void WaitNoRunningTasks();

    // The journal views of the configuration's tables, built once after the start-up load.
    void EnsureTableTools();
    void InitTableTools();
    void OnTableConfig(const std::string& id, const std::string& db1, const std::string& db2, int styleSaveType,
                       int fillType, std::wstring rowFile, const std::string& defaultSort);
    // The view of that name with its refresh flag set; one shared empty view when none.
    std::shared_ptr<CHtmlTableDataTool> GetTableTool(const std::string& name);

    BEGIN_MSG_MAP(CDataManager)
        MESSAGE_RANGE_HANDLER(WM_USER + 99, WM_USER + 102, OnAnswerOne)
    END_MSG_MAP()

private:
    LRESULT OnAnswerOne(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    void Queue(ITask* task);
    void Finished(const std::string& key);

    std::map<std::string, std::shared_ptr<CHtmlTableDataTool>> m_tableTools;
    std::map<std::string, std::shared_ptr<ITask>> m_running;
    ATL::CThreadPool<CDoWork> m_pool;
    std::atomic<int> m_loaded{0};
    std::mutex m_startLock;
    std::mutex m_loadedLock;
    std::condition_variable m_loadedChanged;
    std::mutex m_taskLock;
    std::condition_variable m_taskEnded;
    std::mutex m_notifyLock;
    std::function<void(const std::string&, const std::string&)> m_copyFinish;
};

// A manager with its window "DataManger" (not started).
std::shared_ptr<CDataManager> CreateDataManager();

// The subject of a code: its first letter a..j (either case), else "未定义" (ANSI text).
std::string CodeToName(const std::string& code);
