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
// The window (DownloadRows.cpp): the skinned window 90020 over the client area, the wait window
// (WaitWnd.h) in its place while the list loads (the skinned window is hidden then, so that the
// loading thread fills its list with nothing painting or clicking it; its events are ignored
// until then). One row (template 80012, id = the task's id) per task, appended in id order and
// shown by its entry's state:
//   1 succeeded: title 800007 (a click opens the literature), open 800014, status 800006 (the
//     entry's text, or the file's size when it has none);
//   0 waiting: title 800005, stop 800012 with 800016, status;
//   5 while the task runs: title 800005, stop, progress 800009, size 800018, speed 800020;
//   2, 3, 4, or 5 not running: title 800019, start 800013 with 800017, status; and the error
//     page button 800015 when the entry's kind is 4 or 7.
// The delete button 800011 is always there. The title and the file path of each task's record
// are read once and kept (a data notice 10162 for the record reads them again). The filter
// (ListTypeChanged: 0 all, 1 below 100 %, 2 at 100 %) shows the rows of its kind, numbered from
// 1 in id order (800021). Trace lines (VEMO_FETCHHUB_TRACE): after each row change and, once
// the window has laid the rows out, for each shown row after a filter change, "row ID SEQ
// STATE" and each shown control "CONTROLID@l,t,r,b" (frame client coordinates) and
// "text=STATUS"; after a filter change "list KIND rows N"; "open 9526 TEXT" or "open start
// PROGRAM TEXT" for each opening of a literature.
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

#include "Code/FetchHub/DetailErrWnd.h"
#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/UrlDownload.h"
#include "Code/FetchHub/WaitWnd.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Window/WindowImpl.h"

namespace fetchhub {

constexpr UINT WMU_DOWNLOAD_INIT_FINISH = WM_USER + 1124;
// Posted after the skinned window's relayout request: the rows' places are known then.
constexpr UINT WMU_DOWNLOAD_ROWS_LAID_OUT = WM_USER + 1125;
// Lets a UI script go on once the loaded rows are laid out.
constexpr UINT WMU_DOWNLOAD_RELEASE_SCRIPT = WM_USER + 1126;

// The skin's ids of the task list.
enum : int {
    kListWindowId = 90020,
    kRowWidgetId = 80012,
    kListId = 900008,
    kFilterBoxId = 900001,
    kFilterAllId = 900011,
    kFilterDownloadingId = 900012,
    kFilterCompletedId = 900013,
    kDownloadSettingId = 900014,
    kClearListId = 900015,
    kCloseId = 900016,
    kStopAllId = 900017,
    kStartAllId = 900018,
    kProxySettingId = 900019,
    kRowTitleId = 800005,
    kRowStatusId = 800006,
    kRowDoneTitleId = 800007,
    kRowIconId = 800008,
    kRowProgressId = 800009,
    kRowDeleteId = 800011,
    kRowStopId = 800012,
    kRowStartId = 800013,
    kRowOpenId = 800014,
    kRowErrorId = 800015,
    kRowStopLabelId = 800016,
    kRowStartLabelId = 800017,
    kRowSizeId = 800018,
    kRowFailedTitleId = 800019,
    kRowSpeedId = 800020,
    kRowNumberId = 800021,
};

// The icons by file type.
enum : int {
    kIconDov = 50833,
    kIconCompact = 50834,
    kIconThesis = 50835,
    kIconPdf = 50836,
    kIconOther = 50837,
    kIconEbook = 50845,
};

// The draw id of a file's type by its extension (from the last dot, without letter case):
// ".pdf", ".dov", and the extensions the HostBook values "CompactDocumentExtensions" (".caj;.kdh"
// by default), "ThesisDocumentExtensions" (".nh") and "EbookExtensions" (".teb;.epub") name;
// any other 50837.
int GetIconID(const std::wstring& path);
// A file's size as the rows show it: below 1000 KB "%.2fKB"; from there whole kilobytes with a
// comma between groups of three digits and ".%02dKB" (2,345,678 bytes: "2,290.70KB"). A file
// that cannot be read (missing, a folder) counts 0: "0.00KB".
std::wstring FormatFileSizeText(const std::wstring& path);
std::wstring FormatSizeBytes(unsigned long long bytes);

// The text the main program opens a literature from:
// <OpenLiterInfo><VunGuid>G</VunGuid><UserName>u</UserName><LiterGuid>L</LiterGuid></OpenLiterInfo>,
// written by the XML writer (reserved characters escaped); empty when it cannot be built.
std::wstring ConstructOpenLiterXml(const std::wstring& literGuid, const std::wstring& vunGuid, const std::wstring& user);
// Whether a process of that executable file name runs (letter case aside); true when the
// processes cannot be listed.
int ProcessIsOpen(const std::wstring& name);
// The pause after each loaded row (VEMO_FETCHHUB_PACE_MS replaces it).
constexpr DWORD kLoadPaceMs = 10;
// The longest wait for each answer of the IP login check at loading.
constexpr DWORD kIpCheckReplyMs = 15000;
// The built-in units whose folders are named by their GUID.
constexpr wchar_t kTempReadUnit[] = L"TempRead";
constexpr wchar_t kBrowserImportUnit[] = L"BroswerImport";
// The longest wait for the pool's worker when the pool ends.
constexpr DWORD kPoolShutdownMs = 10000;

// The pause between the window's steps: `defaultMs`, or VEMO_FETCHHUB_PACE_MS when set.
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
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WMU_DOWNLOAD_INIT_FINISH, OnInitFinish)
        MESSAGE_HANDLER(WMU_DOWNLOAD_ROWS_LAID_OUT, OnRowsLaidOut)
        MESSAGE_HANDLER(WMU_DOWNLOAD_RELEASE_SCRIPT, OnReleaseScript)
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
    int ListKind() const { return m_nTaskType; }
    HWND UIWindow() const { return m_hUIWnd; }
    WaitWnd& Wait() { return m_waitWnd; }
    CDetailErrWnd* ErrorWindow() { return m_errWnd.get(); }
    // A control of the skinned window (empty when there is none).
    std::shared_ptr<Oru::ICtrlUnit> SkinCtrl(int ctrlId);
    // The row's control (empty when there is none).
    std::shared_ptr<Oru::ICtrlUnit> RowCtrl(int id, int ctrlId);
    // The number of rows in the list and how often records were read for rows.
    int RowCount();
    int RecordReads() const { return m_recordReads; }

    // The window's parts, public for the benchmark and the tests.
    int ResetItem(int id, const std::shared_ptr<SDownloadInfo>& entry);
    int RefreshProgress(int id);
    void ListTypeChanged(int kind);
    void ResetButtonCheck();
    int OnNotify(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam);
    // Opens the literature of a succeeded row in the main program (1; 0 for no task or a
    // closed unit).
    int OpenLiterature(int id);
    // The error details window for the row's task.
    void ShowErrorDetails(int id);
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
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRowsLaidOut(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnReleaseScript(UINT, WPARAM, LPARAM, BOOL&);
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
    // The row of a task and its controls, kept so that no row is looked for in the list.
    struct RowView {
        std::shared_ptr<Oru::ICtrlUnit> row;
        std::vector<std::pair<int, std::shared_ptr<Oru::ICtrlUnit>>> ctrls;
        int state = -1;  // the state last shown
        std::shared_ptr<Oru::ICtrlUnit> Find(int ctrlId) const;
    };
    // The title and full-text path of a task's record, read once.
    struct RecordView {
        std::wstring title, path;
    };
    void CreateListWindow();
    void LayoutChildren();
    RowView* AddRow(int id);
    void RemoveRow(int id);
    const RecordView& Record(const DownloadTask& task);
    void TraceRow(int id);
    void OpenText(const std::wstring& text);
    void TraceState(const DownloadTask& task);
    void DeleteTempFile(const std::wstring& path);
    // The file a transfer writes is noted in its stored entry (the path column) as soon as it is
    // opened; loading removes the part a killed service left (an unfinished entry's file that is
    // not its record's full text), as the download then starts again from the first byte.
    void RememberPartialFile(const DownloadTask& task);
    void RemoveLeftPart(SDownloadInfo& entry, const std::wstring& unit, const std::wstring& user);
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
    // 1 while the loading thread may go on; EndLoading clears it from the window's thread. It
    // guards no other data (the thread's start and join order the rest): relaxed.
    std::atomic<LONG> m_bInitRunning{1};
    bool InitRunning() const { return m_bInitRunning.load(std::memory_order_relaxed) != 0; }
    int m_bInitFinished = 0;
    bool m_startLoading;
    std::thread m_loading;
    std::atomic<int64_t> m_requestNs{0};
    std::mutex m_queueLock;
    std::vector<int> m_queued;
    bool m_withPool;
    std::unique_ptr<DownloadPool> m_pThreadPool;

    std::shared_ptr<Oru::IUIWindow> m_spUIWindow;
    HWND m_hUIWnd = nullptr;
    std::shared_ptr<Oru::ICtrlUnit> m_spList;
    WaitWnd m_waitWnd;
    int m_counters[3] = {0, 0, 0};
    std::unique_ptr<CDetailErrWnd> m_errWnd;
    std::unordered_map<int, RowView> m_rows;                 // under m_csTasks
    std::unordered_map<std::wstring, RecordView> m_records;  // unit + literature; under m_csTasks
    int m_recordReads = 0;
    std::vector<std::thread> m_senders;
    bool m_holdingScript = false;  // texts on their way to the main program
};

}  // namespace fetchhub
