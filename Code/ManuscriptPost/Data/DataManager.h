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
//  - Start queues the journal-data update (CUpdateInfo) when the configuration's update check
//    state is 1, then the start-up load; the two may run at once. The copy and download tasks
//    are those of Code/ManuscriptPost/Data/FileTasks.h.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Code/ManuscriptPost/Data/FileTasks.h"
#include "Code/ManuscriptPost/Data/UpdateInfo.h"
#include "Platform/System/ThreadPool.h"
#include "Platform/Window/WindowImpl.h"

class CDBTableData;
class CHtmlTableDataTool;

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
    // Every table tool by name, in name order (the dialogs' tab counts walk it).
    const std::map<std::string, std::shared_ptr<CHtmlTableDataTool>>& TableTools() const { return m_tableTools; }

    BEGIN_MSG_MAP(CDataManager)
        MESSAGE_RANGE_HANDLER(WM_USER + 99, WM_USER + 102, OnAnswerOne)
    END_MSG_MAP()

private:
    LRESULT OnAnswerOne(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    void Queue(ITask* task);
    void Finished(const std::string& key);

    // Which lock guards what:
    //  - m_startLock: the start-up load (DoTask holds it while the tables load) and the first
    //    filling of m_tableTools (EnsureTableTools), so the views are built once, after the
    //    load. Filled, m_tableTools is only read (GetTableTool, TableTools) without a lock.
    //  - m_loadedLock: the change of m_loaded to 1 and m_loadedChanged's waits (WaitLoaded);
    //    m_loaded itself is atomic and read anywhere.
    //  - m_taskLock: m_running (requests, finishes, the count, the stop requests of the
    //    destructor) and m_taskEnded's waits (WaitNoRunningTasks).
    //  - m_notifyLock: m_copyFinish (set by the dialogs, copied out before it is called on a
    //    pool thread, so no lock is held during the callback).
    // m_update is a task the pool runs once (on one pool thread); m_pool is made and ended
    // with the manager.
    std::map<std::string, std::shared_ptr<CHtmlTableDataTool>> m_tableTools;  // m_startLock while filled
    std::map<std::string, std::shared_ptr<ITask>> m_running;                  // m_taskLock
    CUpdateInfo m_update;
    ATL::CThreadPool<CDoWork> m_pool;
    std::atomic<int> m_loaded{0};
    std::mutex m_startLock;
    std::mutex m_loadedLock;
    std::condition_variable m_loadedChanged;  // with m_loadedLock
    std::mutex m_taskLock;
    std::condition_variable m_taskEnded;  // with m_taskLock
    std::mutex m_notifyLock;
    std::function<void(const std::string&, const std::string&)> m_copyFinish;  // m_notifyLock
};

// A manager with its window "DataManger" (not started).
std::shared_ptr<CDataManager> CreateDataManager();

// The subject of a code: its first letter a..j (either case), else "未定义" (ANSI text).
std::string CodeToName(const std::string& code);
