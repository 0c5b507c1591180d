#pragma once
// DownloadWnd: the task list, the frame's child window. It holds one task per literature whose
// full text is wanted, keeps each task's state in step with the download entry the data server
// stores for it, and works for one user: the main program's saved login (requests for anyone
// else are ignored).
//
// Loading (InitTask, on a thread of its own started when the window is created): the IP login
// check (two tries of the web-access program's SID, when that program runs; the process's
// IP-access flag on success),
// the user's proxy settings (a proxy in use sets the flag too), then the data server's reset of
// the stored states ("AutoDownload" on: stopped become waiting; off: waiting become stopped)
// and every stored entry of the user's units, "TempRead" and "BroswerImport" in that order,
// rewritten and stored where needed:
//   auto off: state 0 or 5, or 3 with an empty text or one beginning "等待下载" → 3 "已停止";
//   auto on:  any state but 1 whose text lacks "等待下载" → 0 "等待下载"; the kind is kept.
// Each entry becomes a task (ids ascending from 0; one task per unit and literature), paced by
// kLoadPaceMs per row (VEMO_FETCHHUB_PACE_MS). With auto on one general request (-1) is queued
// at the end. The thread then posts WMU_DOWNLOAD_INIT_FINISH; on the window's thread the list
// counts as loaded (traced "loaded N") and the requests that arrived meanwhile are handled in
// arrival order. The data server's readiness mutex is only probed, never made.
//
// Requests (AddDownloadTask): ignored for another user or an empty set. A literature already
// listed is restarted (state 0, attempts reset) when its record's file is missing and left alone
// when the file exists; one not listed is added (state 0 "等待下载", the download time) when its
// record exists and has no file. A record that cannot be read is skipped (logged) and the rest
// of the request goes on. New entries are stored together, then listed and queued.
//
// Task operations, each on an unknown id a no-op: StartTask (2, 3, 4 become 0; 1 and 5 keep
// their state), StopTask (a waiting or downloading entry becomes 3 "已停止" and the partial file
// is deleted, a completed one is kept; 1 stays 1 at 100 %), RemoveTask (a running task is told
// to stop and its engine awaited on hDoneEvent with the lock released and messages served;
// then its stored entry is deleted when asked), ClearList (the tasks of one list kind, their
// entries deleted per unit), StartAllTask, StopAllTask, ResetAllTasks (lExit of every task).
// Data notice 10162 (a record changed) restarts a listed task whose record has a download link,
// unless its file is there and the task completed.
//
// The worker pool (UrlDownload.h, one worker thread) is made with the window and ended with it:
// AwakeThreadPool queues a request (traced "queue ID", -1 for a general request) when it can be
// of use. The engine and the worker report with posted messages (FileDownload.h), handled
// here: progress into the task, the finished task's result stored in its download entry, and
// a stalled transfer's recovery (the pool replaced, traced "pool shutdown" and "pool new", the
// waiting tasks queued again). Every state change of a task is traced "task-state ID
// UNIT LITERATURE STATE EXPAND PERCENT TEXT". Lookups by unit and literature use an index
// (the literature compared without letter case), not a walk.
//
// Threads: requests, operations and notices run on the window's thread; the loading thread is
// the only writer while it runs (requests wait, notices are ignored). m_csTasks (re-entrant)
// guards the map, the index, the cache and the task fields the window writes; it is held across
// data-server requests but never across the wait for an engine.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/UrlDownload.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Window/WindowImpl.h"

namespace fetchhub {

constexpr UINT WMU_DOWNLOAD_INIT_FINISH = WM_USER + 1124;
// The pause after each loaded row (VEMO_FETCHHUB_PACE_MS replaces it).
constexpr DWORD kLoadPaceMs = 10;
// The longest wait for each answer of the IP login check at loading.
constexpr DWORD kIpCheckReplyMs = 15000;
// The built-in units whose folders are named by their GUID.
constexpr wchar_t kTempReadUnit[] = L"TempRead";
constexpr wchar_t kBrowserImportUnit[] = L"BroswerImport";
// The longest wait for the pool's worker when the pool ends.
constexpr DWORD kPoolShutdownMs = 10000;

// A pause of the Parts: `defaultMs`, or VEMO_FETCHHUB_PACE_MS when set.
DWORD PaceMs(DWORD defaultMs);

// "AutoDownload" of the user's download settings (0 when empty or not a number).
int GetAutoDownloadSetting(const std::wstring& user);

class DownloadWnd : public CWindowImpl<DownloadWnd>, public IZyDataNotice {
public:
    // A request that arrived before loading finished.
    struct SDownloadTask {
        std::set<std::wstring> guids;
        std::wstring vunGuid;
        std::wstring user;
    };
    using TaskMap = std::map<std::wstring, std::vector<std::shared_ptr<DownloadTask>>>;

    DECLARE_WND_CLASS_EX(L"DownloadWnd", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(DownloadWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WMU_DOWNLOAD_INIT_FINISH, OnInitFinish)
        MESSAGE_HANDLER(WM_DOWNLOAD_PROGRESS, OnProgress)
        MESSAGE_HANDLER(WM_DOWNLOAD_START, OnDownloadStart)
        MESSAGE_HANDLER(WM_DOWNLOAD_FINISH, OnDownloadFinish)
        MESSAGE_HANDLER(WM_DOWNLOAD_FILENAME, OnFileName)
        MESSAGE_HANDLER(WM_DOWNLOAD_DOWNLOADING, OnDownloading)
        MESSAGE_HANDLER(WM_DOWNLOAD_SHUTDOWN, OnExitThread)
    END_MSG_MAP()

    // Attaches to the data notices and reads the saved login. `startLoading` false leaves the
    // loading to the caller (InitTask, then WMU_DOWNLOAD_INIT_FINISH), as tests do.
    // `withPool` false makes a list that downloads nothing (requests are only recorded).
    explicit DownloadWnd(bool startLoading = true, bool withPool = true);
    ~DownloadWnd();
    DownloadWnd(const DownloadWnd&) = delete;
    DownloadWnd& operator=(const DownloadWnd&) = delete;

    void AddDownloadTask(const std::set<std::wstring>& guids, const std::wstring& vunGuid, const std::wstring& user);
    int InitTask();
    void AddToUiList(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid, int insert,
                     bool queue, std::shared_ptr<SDownloadInfo> entry);
    void StartTask(int id, bool queue, bool reset);
    void StopTask(int id);
    void RemoveTask(int id, bool deleteEntry, bool refresh);
    void StartAllTask();
    void StopAllTask();
    void ClearList(int kind);
    void ResetAllTasks();
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> record) override;

    std::shared_ptr<DownloadTask> GetTaskPtr(const std::wstring& vunGuid, const std::wstring& literGuid);
    void GetTaskMap(TaskMap& out, int kind);
    static int IsSameTaskType(const std::shared_ptr<DownloadTask>& task, int kind);
    void FindCachedDownInfo(std::shared_ptr<SDownloadInfo>& out, const std::wstring& user, const std::wstring& vunGuid,
                            const std::wstring& literGuid);
    void UpdateCachedDownInfo(const std::shared_ptr<SDownloadInfo>& entry, const std::wstring& user,
                              const std::wstring& vunGuid, const std::wstring& literGuid);
    void RemoveCachedDownInfo(const std::wstring& user, const std::wstring& vunGuid, const std::wstring& literGuid);

    // What tests and the engine read.
    std::shared_ptr<DownloadTask> TaskById(int id);
    std::vector<int> TaskIds();
    std::vector<int> Queued();
    bool InitFinished() const { return m_bInitFinished != 0; }
    const std::wstring& LoginUser() const { return m_sLoginUser; }
    // The time requests have spent in the data server's calls so far (what a benchmark takes
    // off the list's own time).
    int64_t RequestNanoseconds() const { return m_requestNs; }
    // The worker's view: the task map under its lock.
    std::recursive_mutex& TaskLock() { return m_csTasks; }
    const std::map<int, std::shared_ptr<DownloadTask>>& Tasks() const { return m_mapTasks; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnInitFinish(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnProgress(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDownloadStart(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDownloadFinish(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnFileName(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDownloading(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnExitThread(UINT, WPARAM, LPARAM, BOOL&);
    void CreatePool();
    void EndPool();
    // Stores a task's result in its cached and stored download entry.
    void StoreResult(const DownloadTask& copy);

    int Timed(const std::function<int()>& request);
    void HandleRequest(const std::set<std::wstring>& guids, const std::wstring& vunGuid, const std::wstring& user);
    void AwakeThreadPool(int id);
    void ResetItem(int id, const std::shared_ptr<SDownloadInfo>& entry);
    void ListTypeChanged(int kind) { (void)kind; }  // the drawn rows are the manager window's
    void TraceState(const DownloadTask& task);
    void DeleteTempFile(const std::wstring& path);
    void EndLoading();
    std::shared_ptr<DownloadTask> TaskLocked(int id);

    std::recursive_mutex m_csTasks;
    std::map<int, std::shared_ptr<DownloadTask>> m_mapTasks;
    std::unordered_map<std::wstring, int> m_taskIndex;  // unit + literature (lower case) → id
    // The cached entries of the listed tasks by unit and literature (exact); the first of a key
    // is the one matched.
    std::unordered_map<std::wstring, std::vector<std::shared_ptr<SDownloadInfo>>> m_vDownloadInfo;
    int m_iNextItemID = 0;
    int m_nTaskType = kDownloadingTasks;
    std::wstring m_sLoginUser;
    std::vector<std::shared_ptr<SDownloadTask>> m_vNewTasks;
    volatile LONG m_bInitRunning = 1;
    int m_bInitFinished = 0;
    bool m_startLoading;
    std::thread m_loading;
    std::atomic<int64_t> m_requestNs{0};
    std::mutex m_queueLock;
    std::vector<int> m_queued;
    bool m_withPool;
    std::unique_ptr<DownloadPool> m_pThreadPool;
};

}  // namespace fetchhub
