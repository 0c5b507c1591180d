#pragma once
// CProgressDlg: runs one long operation of the literature views, the navigation tree or the
// frame on a worker thread while the small modal skin window 90028 (progress bar 800009, text
// line 800008, cancel button 900081) shows its progress, then reports the outcome in a message
// box ("提示"). One object runs one operation; the caller makes it on its stack.
//
// Threads: the worker (and, for 9 and 15, the timer thread of CTimer) never touch a window.
// OnProgress keeps the latest report, which a helper window of the window's thread polls
// every 16 ms; there the bar and the text line are set and the window is repainted at most 60
// times a second. The worker's last report is posted to it when the worker ends, so it is
// shown and painted before the window closes. Cancelling clears the running flag, which the operation
// reads before each item. The window refuses to close while its worker runs; after the modal
// loop the worker is joined while the thread's sent messages are served. No thread is ended
// from outside: the timer thread is told to stop and joined.
//
// Operation 9 (the reader's in-document search) calls method 30 of the reader's dispatch
// interface with the keyword on the worker (the reader's search must allow that) and hands
// back the object it returns; 15 (re-login of the remembered account) returns the outcome
// flags (kLogin*). Both show a bar that creeps by one percent a timer turn (600 ms and 30 ms)
// and stops at 97. The login sends the remembered password only when the web-access port is
// served by a process of this account; otherwise it ends as without a network (0x02).
//
// An operation code outside the table (0 to 15) shows no window and answers -1; the
// selection operations (1, 2, 4, 12) show none for an empty selection. The units of the
// restore of the whole bin (3) that must be loaded again are handed to the frame once, after
// the operation, and the set is emptied.
//
// Each operation method stores its parameters and the body its worker runs (SetBody), then
// Run shows the window; the texts of every operation stand in one table (ProgressDlg.cpp).
// The closing message gives the count, the cancel text by the rule of FinalText, and then
// every item that failed with the data server's reason. Operation 14 (export a learning unit)
// shows the exporter's own texts on the text line, its stop button ends the export at its next
// step, and it has no closing text (the caller reports the result). Operation 13 (add chosen
// files) shows its last report (99) until it closes and has no closing text either: the
// workspace's batch import names the failed files itself.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/UnitFile/VunExport.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Com/ComSupport.h"
#include "Code/VemoLumio/Views/ListOperations.h"
#include "Code/VemoLumio/Views/PasteOperations.h"
#include "Code/VemoLumio/Views/RecycleOperations.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

enum EProgressOperation : int {
    eProgressEmptyLiteratureBin = 0,
    eProgressDeleteToRecycleBin = 1,
    eProgressDeleteFromRecycleBin = 2,
    eProgressRestoreAllLiterature = 3,
    eProgressRestoreLiterature = 4,
    eProgressDeleteFolder = 5,
    eProgressPasteToList = 6,
    eProgressPasteToTree = 7,
    eProgressDeleteLiterature = 8,
    eProgressSearch = 9,
    eProgressRestoreAllVuns = 10,
    eProgressEmptyVunBin = 11,
    eProgressDeleteRecycledVuns = 12,
    eProgressFileImport = 13,
    eProgressExportVun = 14,
    eProgressLogin = 15,
};

// The outcome flags of the re-login (15).
inline constexpr int kLoginNoNetwork = 0x02, kLoginAccepted = 0x04, kLoginNoUser = 0x08, kLoginNotPersonal = 0x10,
                     kLoginSignedIn = 0x20, kLoginInfoFailed = 0x40, kLoginRefused = 0x80;

// A timer thread that calls T::OnTimer every period until stopped. StartTimer starts it (or
// takes the new period at the next turn); StopTimer tells it to stop and waits for it (from
// within OnTimer it only tells it, and the next StopTimer from elsewhere waits). The
// destructor stops it; T stops it in its own destructor before its members go.
template <class T>
class CTimer {
public:
    CTimer() = default;
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;
    virtual ~CTimer() { StopTimer(); }

    void StartTimer(int periodMs) {
        std::lock_guard<std::mutex> lock(m_timerLock);
        m_period = periodMs > 0 ? periodMs : 1;
        if (m_timerThread.joinable()) return;
        m_stopTimer = false;
        m_timerThread = std::thread([this] { TimerLoop(); });
    }
    void StopTimer() {
        std::thread ending;
        {
            std::lock_guard<std::mutex> lock(m_timerLock);
            if (!m_timerThread.joinable()) return;
            m_stopTimer = true;
            if (m_timerThread.get_id() == std::this_thread::get_id()) return;  // ends after this turn
            ending = std::move(m_timerThread);
        }
        m_timerWake.notify_all();
        ending.join();
    }
    virtual void OnTimer() {}

private:
    void TimerLoop() {
        std::unique_lock<std::mutex> lock(m_timerLock);
        for (;;) {
            if (m_timerWake.wait_for(lock, std::chrono::milliseconds(m_period), [this] { return m_stopTimer; })) break;
            lock.unlock();
            static_cast<T*>(this)->OnTimer();
            lock.lock();
            if (m_stopTimer) break;
        }
    }

    std::mutex m_timerLock;
    std::condition_variable m_timerWake;
    std::thread m_timerThread;
    int m_period = 1000;
    bool m_stopTimer = false;
};

class CProgressDlg : public Oru::IUINotifyEventCallback, public CTimer<CProgressDlg> {
public:
    CProgressDlg();
    ~CProgressDlg() override;
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // 1: the selected literature of a list into the bin (for good in the built-in units).
    int DeleteToRecycleBin(int code, const GridKeyMap& selection, int count, int itemKind, const std::wstring& objGuid,
                           HWND parent);
    // 6: pastes into (vunGuid, folderGuid); the rows of literature already there are selected in
    // the list afterwards and cut entries that moved leave the clipboard.
    int PasteToList(int code, const ClipBrdItems& items, std::shared_ptr<IGridView> list, const std::wstring& vunGuid,
                    const std::wstring& folderGuid, HWND parent);

    // 7: pastes the clipboard's entries onto a tree folder (folderGuid == vunGuid: the unit's
    // top); a folder meeting a sub-folder of its name asks in window 900110 (merge, new name,
    // skip). The clipboard keeps what is left.
    int PasteToTree(int code, const ClipBrdItems& items, const std::wstring& folderGuid, const std::wstring& vunGuid,
                    HWND parent);
    // 9: the reader's search for the keyword (method 30 of `reader`); the object it found, or
    // null, is handed to *result with a reference of its own. 0, or -1 for an unknown code.
    int SearchInDocument(IUnknown** result, int code, IDispatch* reader, const std::wstring& keyword,
                         const std::wstring& unused, HWND parent);
    // 15: signs the remembered account in again; the outcome flags (kLogin*), the login result
    // record copied to *result (untouched when the login stopped before asking).
    int Login(int code, HWND parent, SWebApiResult* result);

    // What the last paste did.
    const SPasteResult& PasteOutcome() const { return m_paste; }
    // The name-clash window 900110 over `owner` for a folder of that name: its end value (6 new
    // name, 1 merge, else skip).
    static int AskNameClash(HWND owner, const std::wstring& folderName);

    // The recycle bins. 0 and 11 ask first (CDelFileTip, unless "DelFileTip" is set); 0
    // opens no window when the user has no unit or the bin is empty. The whole-bin
    // operations read their units here, before the window opens.
    int EmptyLiteratureRecycleBin(int code, HWND parent);                                     // 0
    int DeleteFromRecycleBin(int code, const GridKeyMap& selection, int count, HWND parent);  // 2
    int RestoreAllLiterature(int code, HWND parent);                                          // 3
    int RestoreLiterature(int code, const GridKeyMap& selection, int count, HWND parent);     // 4
    int DeleteFolder(int code, const std::wstring& vunGuid, const std::wstring& folderGuid, HWND parent);  // 5
    int DeleteLiterature(int code, const std::wstring& vunGuid, const std::wstring& literGuid,
                         const std::wstring& folderGuid, HWND parent);                        // 8
    int RestoreAllVuns(int code, HWND parent);                                                // 10
    int EmptyVunRecycleBin(int code, HWND parent);                                            // 11
    int DeleteRecycledVuns(int code, const GridKeyMap& selection, int count, HWND parent);    // 12

    // Operation 14: ExportVunFile (chosen name, unit, user) on the worker while the window shows
    // the exporter's texts; its result code, with what it wrote or why it failed in *report and
    // the file's path in *finalPath.
    uint32_t ExportVun(int code, const std::wstring& chosenPath, const std::wstring& vunGuid, const std::wstring& user,
                       HWND parent, VunExportReport* report = nullptr, std::wstring* finalPath = nullptr);

    // Operation 13: the files imported into (vunGuid, folderGuid) by the workspace's batch
    // import (CGlobalRes::NewLiteratureFromFile) with this window's progress and stop flag.
    // 0 when the window has closed.
    int RunFileImport(int code, const std::list<std::wstring>& files, const std::wstring& vunGuid,
                      const std::wstring& folderGuid, int copy, int open, HWND parent);

    // For tests: told on the worker thread after each report has been drawn, with the window,
    // the operation and the percentage (empty: nobody). An answer of true holds the worker there
    // until the stop button is pressed or the window closes. The windows of operations 13 and
    // 14 hold a running UI script (VEMO_UI_SCRIPT) from their start until their worker has ended
    // or is held, so that a script's next command sees the window at that point.
    using ProgressObserver = std::function<bool(HWND window, int code, int percent)>;
    static void SetProgressObserver(ProgressObserver observer);
    // For tests: told on the timer thread after each turn of 9 and 15 (operation, percent).
    using TimerObserverFn = std::function<void(int code, int percent)>;
    static void SetTimerObserver(TimerObserverFn observer);
    // For tests: the timer periods of 9 and 15 (0: 600 and 30 ms).
    static void SetTimerPeriodsForTests(int searchMs, int loginMs);
    // True (nothing to do) for a selection without keys or a count of 0.
    static bool SelectionEmpty(const GridKeyMap& selection, int count);

    // The same bodies over given units (the frame's commands and tests choose them).
    int RestoreAllLiterature(int code, const std::vector<std::wstring>& units, HWND parent);
    int EmptyLiteratureRecycleBin(int code, const std::vector<std::wstring>& units, HWND parent);

    // What the last operation did (recycle-bin operations).
    const SBatchOutcome& Outcome() const { return m_outcome; }
    // The units whose items the restore of the whole bin brought back (3). Those still closed
    // are handed to the frame to be loaded (CGlobalRes::SendTextToFrame, WM_USER+1031) once,
    // when the operation has ended; the set is emptied then.
    std::set<std::wstring> ReactivatedUnits();
    void CollectReactivatedVun(const std::wstring& vunGuid);
    void HandReactivatedUnits();

    // The text a finished operation shows ("" for none): count texts, or the cancel text when
    // exactly one item was reported and the bar does not stand at 99.
    static std::wstring FinalText(int code, int itemKind, int count, int percent);
    static std::wstring ProgressText(int code, int itemKind, int count, int percent);
    static std::wstring FirstText(int code, int itemKind);
    // The lines naming the failed items ("" when none failed).
    static std::wstring FailureText(const SBatchOutcome& outcome);

    int OnProgress(int percent, int count);
    // The timer-driven percentage of 9 and 15 (one more per turn, at most 97).
    void OnTimer() override;
    void ShowCancelButton(bool show);
    BOOL OnClose(int* result) override;
    // The reports the window showed, in order (its thread): percent, count and text line.
    struct SShownReport {
        int percent;
        int count;
        std::wstring text;
    };
    const std::vector<SShownReport>& ShownReports() const { return m_shownReports; }
    // How many times the window was repainted for reports.
    int Repaints() const { return m_repaints; }
    // Whether the code is one of the table (0 to 15).
    static bool KnownOperation(int code);
    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;

protected:
    // The body the worker runs for the operation stored in m_code.
    void SetBody(std::function<void()> body) { m_body = std::move(body); }
    void SetCode(int code) { m_code = code; }
    int Run(HWND parent);
    SBatchContext Context();
    // Presses the cancel button on the window's thread (as the user does), from any thread.
    void PostCancel();
    HWND WindowHandle() const;

private:
    void Worker();
    void ShowProgress(int percent, int count, bool paintNow = false);
    void ShowLatest();
    void Repaint(bool force);
    void PostReport(int percent, int count);
    void PostShrink();
    void PostUnshownReport();
    void LoginWorker();
    bool SearchWorker();
    void ReleaseScript();
    int ClashOnWindowThread(const std::wstring& folderName);
    static LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<Oru::IUIWindow> m_window;
    std::shared_ptr<Oru::ICtrlUnit> m_text, m_cancel;
    std::shared_ptr<Oru::ICtrlProcessBar> m_bar;
    HANDLE m_worker = nullptr;
    HANDLE m_resume = nullptr;  // set when a worker held by the observer may go on
    bool m_scriptHeld = false;
    HWND m_relay = nullptr;
    volatile LONG m_running = 0;
    std::atomic<bool> m_workerDone{true};
    // The latest report and whether a notice of it waits (see OnProgress).
    std::atomic<uint64_t> m_latest{0};  // percent << 32 | count
    std::atomic<bool> m_reportUnshown{false};
    DWORD m_lastPaint = 0;
    bool m_paintWaiting = false;
    int m_repaints = 0;
    std::vector<SShownReport> m_shownReports;
    std::atomic<int> m_timerPercent{0};
    std::mutex m_stepLock;  // m_stepText, written by the export's worker
    // Operations 9 and 15.
    IDispatch* m_reader = nullptr;
    std::wstring m_keyword;
    IUnknown* m_found = nullptr;
    std::atomic<int> m_loginFlags{0};
    SWebApiResult m_loginResult;
    std::atomic<int> m_cancelled{0};
    std::atomic<int> m_done{0};
    std::atomic<int> m_percent{0};
    int m_code = 0;
    std::function<void()> m_body;
    // Parameters of the operations.
    GridKeyMap m_selection;
    int m_count = 0;
    int m_itemKind = 0;
    std::wstring m_objGuid;
    ClipBrdItems m_items;
    std::wstring m_vunGuid;
    SPasteResult m_paste;
    SBatchOutcome m_outcome;
    std::mutex m_reactivatedLock;
    std::set<std::wstring> m_reactivated;
    HWND m_parent = nullptr;
    // Operation 14: its inputs, the exporter's current text (written by the worker before the
    // report it sends, read on the window's thread while the report is handled) and outcome.
    std::wstring m_chosenPath, m_user, m_stepText, m_finalPath;
    uint32_t m_exportResult = 0;
    VunExportReport m_exportReport;
    // Operation 13: its inputs.
    std::list<std::wstring> m_files;
    int m_copy = 0;
    int m_open = 0;
};
