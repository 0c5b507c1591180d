#pragma once
// The data server's web sync objects: MsgSyncHelper, owned by the request server, holds the
// download side (WebSyncDownload) and the upload side (WebSyncUpload). Each side has a state
// word, one feeder thread and a worker pool on a completion port:
//
// - WebSyncDownload keeps a list of download tasks; its dispatch thread hands each waiting
//   task (nWaiting 1) to one of its 5 pool threads.
// - WebSyncUpload picks pending rows of the table `task` for the sync user, at most 9 at a
//   time, and hands them to its 3 pool threads; a new batch is picked only when the list of
//   the previous one is empty.
//
// State word: bit 0 suspended, bit 1 web service unreachable (upload side only). Both sides
// are suspended from construction until SetUserInfo resumes them for a signed-in web user.
//
// Stopping: Stop ends the feeder thread (its pauses end at once) and leaves the pool with
// the work it holds. Destruction asks running tasks to end (IsCancelled), shuts the pool down
// with its wait of 36 s per thread and releases the side's members only once no worker runs
// anything; no thread is ever ended by force.
//
// What a worker does with its task is given by the task runner; without one, an upload task
// goes through the upload steps by table name (SyncUploadSteps.h) and is settled by the
// outcome, and a download task runs its step of the download pass (SyncDownloadSteps.h).
//
// Mended against the first design: a task that cannot be handed to the pool (the side stops
// first) leaves the list and its row goes back to pending, so it blocks no later batch; a
// sign-in does not lower the running-task count (which would tell the main program that the
// sync stopped while tasks run); notices go through the connection outboxes of the request
// server and never wait for a client.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Header/Records/SharedRecords.h"
#include "Platform/System/ThreadPool.h"

class WebSyncDownload;
class WebSyncUpload;

// The sync steps a side's workers run for their tasks; may be replaced while the side runs.
template <class Runner>
class CRunnerSlot {
public:
    void Set(Runner runner) {
        std::lock_guard<std::mutex> g(m_lock);
        m_runner = std::move(runner);
    }
    Runner Get() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_runner;
    }

private:
    std::mutex m_lock;
    Runner m_runner;
};

// Notice ids of the running-task count.
inline constexpr int kNoticeSyncTasksRunning = 10199;
inline constexpr int kNoticeSyncTasksStopped = 10200;
// Notice of a finished download pass (int32 reload flag, then the user).
inline constexpr int kNoticeSyncPassDone = 10224;
// Off line (int32: 1 upload side, 0 download side), a failed pass (int32 code, text), storage
// full (int32 total, int32 used, both in KiB).
inline constexpr int kNoticeSyncOffLine = 10198;
inline constexpr int kNoticeSyncFailed = 10201;
inline constexpr int kNoticeStorageFull = 10210;
// A local note kept as a conflict with the web copy.
inline constexpr int kNoticeNoteConflict = 10197;

// Results of the sync requests: the side concerned is suspended; the requester is not the sync
// user (10108).
inline constexpr int kSyncErrSuspended = 0x20001F87;
inline constexpr int kSyncErrOtherUser = 0x20001F3A;
// Web codes with a meaning of their own for the sync: done anyway, repeat as an add, the
// sign-in was refused.
inline constexpr int kWebCodeDone = 100;
inline constexpr int kWebCodeAddInstead = 200;
inline constexpr int kWebCodeSignInRefused = 302;

class CDataSendHelper;
class CMsgBuffer;

// The user for whom the web sync works (set by MsgSyncHelper::SetUserInfo).
std::wstring GetSyncUserName();

class IWebSyncModel {
public:
    static constexpr int32_t kSuspended = 1;
    static constexpr int32_t kOffline = 2;

    IWebSyncModel() = default;
    virtual ~IWebSyncModel() = default;
    IWebSyncModel(const IWebSyncModel&) = delete;
    IWebSyncModel& operator=(const IWebSyncModel&) = delete;

    // Non-zero sets the suspended bit, 0 clears it.
    virtual void SuspendWork(int flag);

    int32_t State() const { return m_state.load(); }
    bool IsSuspended() const { return (m_state.load() & kSuspended) != 0; }
    bool IsRunning() const { return m_running.load() != 0; }
    // Set when the side is being destroyed: running tasks should end as soon as they can.
    bool IsCancelled() const { return m_cancelled.load(); }
    // Connection checks made so far (for diagnostics).
    int ConnectionChecks() const { return m_checks.load(); }

protected:
    // The pause check at the start of each feeder cycle: suspended, 500 ms; unreachable,
    // 5000 ms and then the connection check. Returns the state word; the cycle goes on only
    // when it is 0.
    int32_t CheckWorkState();
    // Waits up to `ms` or until the running flag is cleared; false when it is.
    bool Pause(std::chrono::milliseconds ms);
    // The same, ending early once `done` holds (checked whenever Wake is called).
    bool PauseUntil(std::chrono::milliseconds ms, const std::function<bool()>& done);
    void Wake();
    // Clears the running flag, wakes the feeder thread and joins it.
    void StopThread(std::thread& thread);
    // Asks running tasks to end, shuts the pool down and waits until no worker runs a task
    // (the pool's shutdown may have given up on a busy thread).
    void CancelAndDrain(const std::function<void()>& shutdownPool);
    // The connection check of bit 1 (SyncConnectionCheck.h), made only when the site settings
    // ask for it.
    virtual bool WebServiceReachable();

    // Posts a task's pointer to the pool, retrying while the pool is not up yet; false when
    // the side stops first (the caller takes the task back).
    template <class Pool, class Task>
    bool PostToPool(Pool& pool, Task* task) {
        while (!pool.QueueRequest(task))
            if (!Pause(std::chrono::milliseconds(500))) return false;
        return true;
    }
    // A worker's run of a posted task (while it is in the list): the side's runner, else the
    // task just ends. Counted as busy from the start; an exception is logged and ends the task.
    template <class Side, class Task>
    void RunPosted(Side& side, Task* raw, std::mutex& listLock, const std::vector<std::shared_ptr<Task>>& list,
                   const typename Side::TaskRunner& runner, std::wstring (*name)(const Task&)) {
        std::shared_ptr<Task> task;
        RunCounted(
            [&] {
                {
                    std::lock_guard<std::mutex> g(listLock);
                    for (const auto& t : list)
                        if (t.get() == raw) task = t;
                }
                if (!task) return;
                runner ? runner(side, task) : side.AbandonTask(*task);
            },
            [&] {
                if (!task) return std::wstring();
                side.AbandonTask(*task);
                return name(*task);
            });
    }
    // Runs `run` counted as busy; on an exception, `end` ends the task and names it for the log.
    void RunCounted(const std::function<void()>& run, const std::function<std::wstring()>& end);

    std::atomic<int32_t> m_state{kSuspended};
    std::atomic<int> m_running{1};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_checks{0};

private:
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    int m_busy = 0;  // tasks a worker runs now (under m_wakeLock)
};

// The workers of the two pools: each keeps its side and runs the tasks posted to it.
class SyncDownloadWork {
public:
    typedef TaskDownload* RequestType;
    BOOL Initialize(void* side);
    void Execute(TaskDownload* task, void* side, OVERLAPPED* overlapped);
    void Terminate(void* side);

private:
    WebSyncDownload* m_side = nullptr;
};

class SyncUploadWork {
public:
    typedef TaskUpload* RequestType;
    BOOL Initialize(void* side);
    void Execute(TaskUpload* task, void* side, OVERLAPPED* overlapped);
    void Terminate(void* side);

private:
    WebSyncUpload* m_side = nullptr;
};

class WebSyncDownload : public IWebSyncModel {
public:
    using TaskRunner = std::function<void(WebSyncDownload&, const std::shared_ptr<TaskDownload>&)>;

    WebSyncDownload();
    ~WebSyncDownload() override;

    // Starts the dispatch thread and the pool of 5 threads; returns 1. Once only.
    int Start();
    void Stop();
    // Non-zero also removes the tasks that still wait.
    void SuspendWork(int flag) override;

    // Appends a task (10199); returns 1. The dispatcher looks for waiting tasks every 3 s; with
    // the wake-up on ("DownloadWakeUp" of SyncSettings.ini) an added task ends that sleep.
    int AddTask(const std::shared_ptr<TaskDownload>& task);
    // Removes the task with that GUID (10200). The list's last task ends the pass: the sync
    // time is recorded unless suspended, and the main program gets notice 10224.
    void EraseTask(const TaskDownload& task);
    // Removes every task that still waits (10200 each); running tasks stay.
    void ClearWaitingTask();
    // The first waiting task, now marked handed out; false when none waits.
    bool TakeWaitingTask(std::shared_ptr<TaskDownload>& out);
    int GetTaskCount();

    void LoadLastSyncTime();
    std::wstring GetLastSyncTime();
    void SetReloadTree(int flag) { m_reload.store(flag); }
    int ReloadTree() const { return m_reload.load(); }

    // The attachment files of a pass are looked for once the steps they are found through (the
    // literature and the folder links, which run side by side) have both ended: a file whose
    // literature had not come down yet was passed over until the next pass. Set to the count of
    // those steps when they are chained; each takes one off as it ends and learns how many are
    // left (-1 when the pass waits for none). The end of the pass clears it.
    void ExpectStepsBeforeFiles(int steps) { m_stepsBeforeFiles.store(steps); }
    int EndStepBeforeFiles() {
        int waits = m_stepsBeforeFiles.load();
        while (waits > 0 && !m_stepsBeforeFiles.compare_exchange_weak(waits, waits - 1)) {
        }
        return waits > 0 ? waits - 1 : -1;
    }

    // Folder links waiting for their literature row (bit value 1) and reading row (2), by
    // literature key, so that a downloaded link is announced only once both rows exist.
    static constexpr int kMissingLiterature = 1;
    static constexpr int kMissingReading = 2;
    // Reads the link's literature (into `literature`, empty fields when missing) and reading
    // rows; when one is missing the link waits with its bits. The bits, 0 when it can be
    // announced now.
    int AddPendingLink(const std::shared_ptr<SCategoryLiteraInfo>& link, std::shared_ptr<SLiteratureInfo>& literature);
    // Clears the bits of every link waiting for that literature; a link with none left is
    // announced to every client (10193 when recycled, nothing when removed, else 10167 with the
    // literature as read now) and no longer waits.
    void ReleasePendingLinks(int bits, const std::wstring& literatureGuid);
    void ClearPendingLinks();
    // The links waiting for the literature, with their bits.
    std::map<std::shared_ptr<SCategoryLiteraInfo>, int> PendingLinks(const std::wstring& literatureGuid);

    void SetTaskRunner(TaskRunner runner) { m_runner.Set(std::move(runner)); }
    // A worker's run of a posted task.
    void RunTask(TaskDownload* task);
    // A task that ended without its step (none, or it threw): erased.
    void AbandonTask(const TaskDownload& task) { EraseTask(task); }

private:
    void TaskDispatchProc();
    std::vector<std::shared_ptr<TaskDownload>>::iterator FindTask(const TaskDownload& task);

    std::thread m_thread;
    std::mutex m_taskLock;
    std::vector<std::shared_ptr<TaskDownload>> m_tasks;
    CThreadPool<SyncDownloadWork, CRTThreadTraits, Win32WaitTraits> m_pool;
    std::mutex m_timeLock;
    std::wstring m_lastSyncTime;
    std::atomic<int> m_reload{0};
    std::atomic<int> m_stepsBeforeFiles{0};
    std::atomic<bool> m_added{false};  // a task was added since the dispatcher last looked
    std::mutex m_linksLock;
    std::map<std::wstring, std::map<std::shared_ptr<SCategoryLiteraInfo>, int>> m_waitingLinks;
    CRunnerSlot<TaskRunner> m_runner;
};

class WebSyncUpload : public IWebSyncModel {
public:
    using TaskRunner = std::function<void(WebSyncUpload&, const std::shared_ptr<TaskUpload>&)>;
    static constexpr int kBatch = 9;

    WebSyncUpload();
    ~WebSyncUpload() override;

    // Starts the scan thread and the pool of 3 threads; returns 1. Once only.
    int Start();
    void Stop();

    // Appends a task (10199).
    void AddTask(const std::shared_ptr<TaskUpload>& task);
    // Takes out the first task with that task id (10200); empty when there is none.
    std::shared_ptr<TaskUpload> EraseTask(const TaskUpload& task);
    // The task confirmed: out of the list, its row deleted and the record marked clean with the
    // web's time when the task has one. The database result.
    int OnTaskDone(const TaskUpload& task);
    // The task failed: out of the list, its row marked failed (2). Error 302 for the sync user
    // suspends this side and tells the main program (10198 with 1); any other error checks the
    // connection when the site settings ask for it, and a failed check sets the off-line bit.
    void OnTaskFailed(const TaskUpload& task);
    // At most `limit` pending tasks of the sync user, marked picked; 0 while the list of the
    // previous batch is not empty, -1 on a database error.
    int PickTasks(std::vector<std::shared_ptr<TaskUpload>>& out, int limit);
    int GetTaskCount();

    // The runner replaces the upload steps (SettleUploadTask) for every later task.
    void SetTaskRunner(TaskRunner runner) { m_runner.Set(std::move(runner)); }
    void RunTask(TaskUpload* task);
    // A task whose step threw: erased, its row marked failed (retried at the next sign-in).
    void AbandonTask(const TaskUpload& task);

    // Pacing of the scan: after a batch of fewer than nine, and when nothing was picked, the
    // scan sleeps 3 s; with the wake-up on (the setting "UploadWakeUp" of SyncSettings.ini),
    // the end of the batch's last task ends the sleep at once.
    static constexpr std::chrono::milliseconds kIdlePause{3000};

private:
    void DbTaskScanProc();
    // Takes a picked task that was never handed to the pool back: out of the list, row pending.
    void TakeBack(const std::shared_ptr<TaskUpload>& task);
    // The scan's idle sleep: 3 s, or until the batch in flight ends when the wake-up is on.
    void IdlePause();

    std::thread m_thread;
    std::mutex m_taskLock;
    std::vector<std::shared_ptr<TaskUpload>> m_tasks;
    CThreadPool<SyncUploadWork, CRTThreadTraits, Win32WaitTraits> m_pool;
    CRunnerSlot<TaskRunner> m_runner;
    std::atomic<int> m_inFlight{0};  // the list's size, read without its lock
};

class MsgSyncHelper {
public:
    MsgSyncHelper() = default;
    // The upload side goes first, then the download side.
    ~MsgSyncHelper() = default;
    MsgSyncHelper(const MsgSyncHelper&) = delete;
    MsgSyncHelper& operator=(const MsgSyncHelper&) = delete;

    // Starts the download side, then the upload side; 1 when both started.
    int StartHelper();
    // Ends the upload thread, then the download thread; the pools keep their work. Returns 1.
    int StopHelper();
    // 1 suspends both directions, 0 resumes them.
    void SuspendWork(int flag);
    // Signs the sync in for a web user (resumes both sides) or, for an empty or local account
    // or an empty login time, suspends both. The running-task count is left as it is; when it
    // is 0 the main program hears 10200 (the sync is idle).
    void SetUserInfo(const std::wstring& user, const std::wstring& loginTime);

    // The sync requests. Each reads its arguments from `request` (behind the frame header) and
    // returns the result word; a refusal because a side is suspended writes notice 10198 into
    // `notice` (which holds the length word) and raises `broadcast`.
    // 10102: queues an upload task for the sync user (0x20001F77 for an unknown table name or
    // operation; the database's code when the row cannot be written).
    int AddWebSyncTaskMsg(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast);
    // 10103: starts a download pass unless one runs (0x20001F77 for an unknown kind).
    int MsgDownloadWebSysTask(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast);
    // 10108: downloads one attachment file of the sync user, only to a path inside the user's
    // own folder (0x20001F77 otherwise).
    int MsgDownloadFileTask(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast);
    // 10133: sign-in (user, login time).
    int MsgResetUser(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast);
    // 10135: suspends both sides until the next sign-in.
    int MsgSuspendWork(CMsgBuffer& request, CDataSendHelper& notice, bool& broadcast);

    // Queues the download of an attachment file with the web-access program (10199 when it
    // was accepted; the end comes as the request server's download notification).
    static int DownloadFile(const std::wstring& path, const std::shared_ptr<SAdjunctInfo>& adjunct,
                            const std::wstring& loginTime);

    // The process-wide count of running sync tasks: 10199 adds one and tells the main program
    // when none ran; 10200 takes one away and tells it when none is left.
    static void SendTaskExcuteNotice(int noticeId);
    // Notices to the main program (the first client of kind 1; dropped when there is none).
    static void SendNoticeOffLine(int side);
    static void SendNoticeStorageFull(int total, int used);
    static void SendNoticeSyncFailed(int code, const std::wstring& text);
    // 10197 with a local note kept as a conflict (int32 32, the note).
    static void SendNoteConflictNotice(const std::shared_ptr<SNoteInfo>& note);
    // The login time stored beside the sync user.
    static std::wstring GetSyncLoginTime();
    // Whether the sync works for this user at all (not empty, not a local account).
    static bool IsWebUser(const std::wstring& user);

    WebSyncDownload& Download() { return m_download; }
    WebSyncUpload& Upload() { return m_upload; }

private:
    WebSyncDownload m_download;
    WebSyncUpload m_upload;
    std::mutex m_passLock;  // the check for a running pass and the start of a new one
};
