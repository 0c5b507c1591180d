/*
 * Runs one long operation on a worker thread while a modal skin window shows its progress, then
 * tells the outcome in a message box. An operation method stores its inputs in members and a body
 * with SetBody, then calls Run, which blocks; OnInitWindow starts the thread and Worker calls the
 * body. Reports travel through one packed atomic value that a message-only relay window, owned by
 * the calling thread, polls and draws. Cancelling clears m_running, which the body reads through a
 * pointer or in its progress callback. Run joins the worker before it reads the results, so these
 * need no lock.
 */
#include "Code/VemoLumio/Panes/ProgressDlg.h"

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Window/UiScript.h"

namespace {

constexpr int kWindowId = 90028, kBarId = 800009, kTextId = 800008, kCancelId = 900081;
constexpr UINT kRelayProgress = WM_APP + 1;  // posted: show the worker's last report
constexpr UINT kRelayHeld = WM_APP + 2;
constexpr UINT kRelayClash = WM_APP + 3;
constexpr UINT kRelayCancelButton = WM_APP + 4;  // wParam: show
constexpr UINT kRelayFlush = WM_APP + 5;         // sent: show the latest report now
constexpr UINT kRelayShrink = WM_APP + 6;        // posted: the window vanishes before it closes
constexpr UINT kRelayCancel = WM_APP + 7;        // posted: the cancel button was pressed
constexpr UINT_PTR kPaintTimer = 1;
constexpr UINT_PTR kPollTimer = 2;  // the latest report, while the worker runs
constexpr DWORD kPaintIntervalMs = 16;  // at most about 60 repaints a second
// One below the 98 at which ShowProgress shrinks the window to nothing, so a creeping bar cannot
// make the window vanish while the search or the login is still at work.
constexpr int kTimerCap = 97;
constexpr int kClashWindowId = 900110;
constexpr wchar_t kRelayClass[] = L"CProgressDlgRelay";
constexpr size_t kFailuresNamed = 10;

bool BuiltInKind(int kind) { return kind == eItemTempRead || kind == eItemBrowserImport; }

// The texts of one operation: at the start, while it reports (count and percent, or the
// percent alone), when it has ended with a count, and when it was cancelled after one item.
struct SOperationTexts {
    int code;
    const wchar_t* first;
    const wchar_t* progress;
    // Decides the format arguments. When true, the progress text gets the percent as its first
    // number and the final text is shown as it stands; when false, the progress text gets count
    // then percent, and the final text gets the count. A text with two %d therefore needs false
    // here.
    bool percentOnly;
    const wchar_t* final;
    const wchar_t* cancel;
};

constexpr SOperationTexts kTexts[] = {
    {eProgressEmptyLiteratureBin, L"已删除0项资料，进度0%。", L"已删除%d项资料，进度%d%%。", false, L"已删除%d项资料。", L"取消删除"},
    {eProgressDeleteToRecycleBin, L"已删除0项资料到回收站，进度0%。", L"已删除%d项资料到回收站，进度%d%%。", false,
     L"已删除%d项资料到回收站。", L"取消删除"},
    {eProgressDeleteFromRecycleBin, L"已删除0项资料，进度0%。", L"已删除%d项资料，进度%d%%。", false, L"已删除%d项资料。",
     L"取消删除"},
    {eProgressRestoreAllLiterature, L"已还原0项资料，进度0%。", L"已还原%d项资料，进度%d%%。", false, L"已还原%d项资料。",
     L"取消还原"},
    {eProgressRestoreLiterature, L"已还原0项资料，进度0%。", L"已还原%d项资料，进度%d%%。", false, L"已还原%d项资料。",
     L"取消还原"},
    {eProgressDeleteFolder, L"正在删除，进度0%。", L"正在删除文献夹，进度%d%%。", true, L"文献夹删除成功", L"取消删除"},
    {eProgressPasteToList, L"正在粘贴，进度0%。", L"已粘贴%d项资料，进度%d%%。", false, L"已粘贴%d项资料。", L"取消粘贴"},
    {eProgressPasteToTree, L"正在粘贴，进度0%。", L"已粘贴%d项资料，进度%d%%。", false, L"已粘贴%d项资料。", L"取消粘贴"},
    {eProgressDeleteLiterature, L"正在删除，进度0%。", L"正在删除文献，进度%d%%。", true, L"文献删除成功", L"取消删除"},
    {eProgressRestoreAllVuns, L"已还原0项学习单元，进度0%。", L"已还原%d个学习单元，进度%d%%。", false, L"已还原%d项资料。",
     L"取消还原"},
    {eProgressEmptyVunBin, L"已删除0项学习单元，进度0%。", L"已删除%d个学习单元，进度%d%%。", false, L"已删除%d项资料。",
     L"取消删除"},
    {eProgressDeleteRecycledVuns, L"已删除0项学习单元，进度0%。", L"已删除%d个学习单元，进度%d%%。", false,
     L"已删除%d项资料。", L"取消删除"},
    // The import of chosen files names its failures itself.
    {eProgressFileImport, L"已添加0资料，进度0%。", L"已添加%d项资料，进度%d%%。", false, L"", L""},
    // The export shows the exporter's own texts and no closing text (its caller reports).
    {eProgressExportVun, L"导出学习单元", L"", true, L"", L""},
    // The search and the login show one fixed text and no closing message.
    {eProgressSearch, L"正在搜索...", L"正在搜索...", true, L"", L""},
    {eProgressLogin, L"登录中...", L"登录中...", true, L"", L""},
};

// The timer periods of the search and the login (tests shorten them).
std::atomic<int> g_searchPeriod{600}, g_loginPeriod{30};

// Both numbers share one atomic value, so a reader never pairs the percent of one report with the
// count of another. Percent 50 and count 3 give 0x0000003200000003. The casts through uint32_t
// keep a negative count from spreading its sign bits over the percent half.
uint64_t Pack(int percent, int count) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(percent)) << 32) | static_cast<uint32_t>(count);
}

// The built-in units delete for good: operation 1 leaves out "到回收站" for them.
constexpr SOperationTexts kDeleteForGoodTexts = {eProgressDeleteToRecycleBin, L"已删除0项资料，进度0%。",
                                                 L"已删除%d项资料，进度%d%%。", false, L"已删除%d项资料。", L"取消删除"};

const SOperationTexts* TextsOf(int code, int itemKind) {
    // Tested before the table, because the table has its own row for this code and would answer
    // with the recycle-bin wording. A code without a row gives null, which the callers turn into
    // an empty text.
    if (code == eProgressDeleteToRecycleBin && BuiltInKind(itemKind)) return &kDeleteForGoodTexts;
    for (const auto& t : kTexts)
        if (t.code == code) return &t;
    return nullptr;
}

// Arguments the format does not use are ignored, so a text with one %d or none may go through
// here. The result has to fit 256 characters with its terminator, which is why file names are
// joined outside it in FailureText.
std::wstring Format(const wchar_t* format, int a, int b = 0) {
    wchar_t out[256];
    swprintf(out, 256, format, a, b);
    return out;
}

// A function-local static that the worker reads without a lock, so an observer should be set only
// while no operation runs. An empty function means nobody is told.
CProgressDlg::ProgressObserver& Observer() {
    static CProgressDlg::ProgressObserver observer;
    return observer;
}

CProgressDlg::TimerObserverFn& TimerObserver() {
    static CProgressDlg::TimerObserverFn observer;
    return observer;
}

}  // namespace

void CProgressDlg::SetProgressObserver(ProgressObserver observer) { Observer() = std::move(observer); }
void CProgressDlg::SetTimerObserver(TimerObserverFn observer) { TimerObserver() = std::move(observer); }

CProgressDlg::CProgressDlg() {
    // A manual-reset event, unset at first. Once a cancel or the end of the modal loop sets it, it
    // stays set, so a worker let go from one hold is not caught again at its next report.
    m_resume = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, this, FALSE);
}

CProgressDlg::~CProgressDlg() {
    // The order matters: the timer thread works on this object's members, and the worker posts to
    // the relay window, so both have to end before anything they use goes. Run has normally joined
    // the worker already and left m_worker null.
    StopTimer();
    if (m_worker) {
        WaitForSingleObject(m_worker, INFINITE);
        CloseHandle(m_worker);
    }
    if (m_relay) DestroyWindow(m_relay);
    if (m_resume) CloseHandle(m_resume);
    if (m_found) m_found->Release();
}

void CProgressDlg::SetTimerPeriodsForTests(int searchMs, int loginMs) {
    g_searchPeriod = searchMs > 0 ? searchMs : 600;
    g_loginPeriod = loginMs > 0 ? loginMs : 30;
}

// A range test on the first and last enum values. A code added after the last one is refused by
// Run until this bound moves with it.
bool CProgressDlg::KnownOperation(int code) { return code >= eProgressEmptyLiteratureBin && code <= eProgressLogin; }

void CProgressDlg::ReleaseScript() {
    // The flag pairs each hold with one release. A worker held by the observer releases the script
    // early through the relay, and the call at the end of Run then finds nothing to do.
    if (!m_scriptHeld) return;
    m_scriptHeld = false;
    vemo::platform::window::ReleaseUiScript();
}

std::wstring CProgressDlg::FirstText(int code, int itemKind) {
    const SOperationTexts* t = TextsOf(code, itemKind);
    return t ? t->first : L"";
}

std::wstring CProgressDlg::ProgressText(int code, int itemKind, int count, int percent) {
    const SOperationTexts* t = TextsOf(code, itemKind);
    if (!t) return L"";
    return t->percentOnly ? Format(t->progress, percent) : Format(t->progress, count, percent);
}

std::wstring CProgressDlg::FinalText(int code, int itemKind, int count, int percent) {
    const SOperationTexts* t = TextsOf(code, itemKind);
    // With code 0, count 1 and percent 40 give the cancel text, count 1 and percent 99 give
    // "已删除1项资料。", and count 5 and percent 40 still give the count text. A count of zero or less
    // gives no text at all.
    if (!t || count <= 0) return L"";
    if (percent != 99 && count == 1) return t->cancel;
    return t->percentOnly ? std::wstring(t->final) : Format(t->final, count);
}

std::wstring CProgressDlg::FailureText(const SBatchOutcome& outcome) {
    if (outcome.failures.empty()) return L"";
    std::wstring text = Format(L"%d项未能完成：", static_cast<int>(outcome.failures.size()));
    // With 12 failures the heading says 12, the first ten are named and the tail says 2 more; with
    // exactly ten there is no tail. A failure without a text of its own shows its code as eight
    // hex digits.
    for (size_t i = 0; i < outcome.failures.size() && i < kFailuresNamed; ++i) {
        const SBatchFailure& f = outcome.failures[i];
        text += L"\r\n“" + f.name + L"”：" + (f.text.empty() ? Format(L"错误 0x%08X", f.code) : f.text);
    }
    if (outcome.failures.size() > kFailuresNamed)
        text += Format(L"\r\n……另有%d项", static_cast<int>(outcome.failures.size() - kFailuresNamed));
    return text;
}

LRESULT CALLBACK CProgressDlg::RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive while the window is being created, because Run stores the
    // pointer only afterwards. Every case that uses it has to test it first.
    auto* self = reinterpret_cast<CProgressDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case kRelayProgress:
        case kRelayFlush:
            if (self) self->ShowLatest();
            return 0;
        case kRelayCancel:
            if (self) self->OnNotifyEvent(Oru::UIEVENT_LBUTTONUP, self->m_cancel, 0, 0);
            return 0;
        case kRelayCancelButton:
            if (self) self->ShowCancelButton(wParam != 0);
            return 0;
        case kRelayShrink:
            if (self && self->m_window && self->m_window->GetHWND()) {
                self->Repaint(true);
                SetWindowPos(self->m_window->GetHWND(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
            }
            return 0;
        case WM_TIMER:
            if (self && wParam == kPaintTimer) {
                // SetTimer repeats until it is killed, so this makes the delayed repaint happen
                // once. The waiting flag is cleared with it so that Repaint can ask for another.
                KillTimer(hwnd, kPaintTimer);
                self->m_paintWaiting = false;
                self->Repaint(true);
            } else if (self && wParam == kPollTimer && self->m_reportUnshown.exchange(false)) {
                // Read after the flag was cleared. A report stored in between is either picked up
                // here or sets the flag again for the next turn; the other order could lose the
                // last one.
                const uint64_t latest = self->m_latest.load();
                self->ShowProgress(static_cast<int>(static_cast<uint32_t>(latest >> 32)),
                                   static_cast<int>(static_cast<uint32_t>(latest)));
            }
            return 0;
        case kRelayClash: {
            // Points to the string of the worker that sent the message. It stays valid because
            // SendMessageW keeps the worker waiting until this returns, so this message must never
            // be posted. An answer of 0 means skip.
            const auto* name = reinterpret_cast<const std::wstring*>(lParam);
            return self && name ? self->ClashOnWindowThread(*name) : 0;
        }
        case kRelayHeld:
            if (self) self->ReleaseScript();
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void CProgressDlg::ShowLatest() {
    m_reportUnshown = false;
    const uint64_t latest = m_latest.load();
    // Drawn at once: the window closes next, or an observer looks at it.
    ShowProgress(static_cast<int>(static_cast<uint32_t>(latest >> 32)), static_cast<int>(static_cast<uint32_t>(latest)),
                 true);
}

void CProgressDlg::Repaint(bool force) {
    HWND w = m_window ? m_window->GetHWND() : nullptr;
    if (!w) return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps. Last paint at 1000 and now at
    // 1010 gives 10, so a timer is set instead; at 1016 it paints. The timer is not set again
    // while one waits, since setting it anew would restart it and frequent reports could put the
    // repaint off endlessly.
    if (!force && now - m_lastPaint < kPaintIntervalMs) {
        // Painted a moment ago: the last state is painted when the interval is over.
        if (!m_paintWaiting && m_relay) m_paintWaiting = SetTimer(m_relay, kPaintTimer, kPaintIntervalMs, nullptr) != 0;
        return;
    }
    if (m_paintWaiting && m_relay) {
        KillTimer(m_relay, kPaintTimer);
        m_paintWaiting = false;
    }
    m_lastPaint = now;
    ++m_repaints;
    InvalidateRect(w, nullptr, TRUE);
    // Sends WM_PAINT straight to the window instead of leaving it in the queue, where paint
    // messages give way to other posted messages.
    UpdateWindow(w);
}

void CProgressDlg::ShowProgress(int percent, int count, bool paintNow) {
    if (m_bar) m_bar->SetPercent(percent);
    std::wstring text;
    if (m_code == eProgressExportVun) {
        // The export's text is read when the report is shown, not when it was made, so it can be
        // newer than the percent beside it. The lock keeps the worker from changing the string
        // during the copy.
        std::lock_guard<std::mutex> lock(m_stepLock);
        text = m_stepText;
    } else {
        text = ProgressText(m_code, m_itemKind, count, percent);
    }
    if (m_text) m_text->SetText(text.c_str());
    m_shownReports.push_back({percent, count, text});
    // The window vanishes before the closing message (the file import shows its last report,
    // 99, until it closes).
    const bool last = percent >= 98 && m_code != eProgressFileImport;
    Repaint(last || paintNow);
    if (last && m_window && m_window->GetHWND())
        SetWindowPos(m_window->GetHWND(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
}

void CProgressDlg::PostCancel() {
    if (m_relay) PostMessageW(m_relay, kRelayCancel, 0, 0);
}

void CProgressDlg::PostShrink() {
    if (m_relay) PostMessageW(m_relay, kRelayShrink, 0, 0);
}

void CProgressDlg::PostReport(int percent, int count) {
    // The window's poll (every repaint interval) shows the latest report, and the worker's end
    // shows its last: the worker pays two stores per report and never wakes the window.
    m_latest = Pack(percent, count);
    // Set after the value is stored, so whoever sees the flag also finds the report. Reports that
    // follow each other faster than the poll overwrite one another, and only the latest is shown.
    m_reportUnshown = true;
}

void CProgressDlg::PostUnshownReport() {
    // Taking the flag here keeps the poll from showing the same report a second time. If the poll
    // was quicker, nothing is left to post.
    if (m_relay && m_reportUnshown.exchange(false)) {
        PostMessageW(m_relay, kRelayProgress, 0, 0);
    }
}

int CProgressDlg::OnProgress(int percent, int count) {
    m_done = count;
    m_percent = percent;
    PostReport(percent, count);
    if (Observer()) {
        // The observer is told once the report is shown.
        if (m_relay) SendMessageW(m_relay, kRelayFlush, 0, 0);
        // Both calls to the relay are sent, not posted: the report has been drawn before the
        // observer is asked, and the script is released before the worker starts to wait.
        if (Observer()(m_window ? m_window->GetHWND() : nullptr, m_code, percent) && m_resume) {
            if (m_relay) SendMessageW(m_relay, kRelayHeld, 0, 0);
            WaitForSingleObject(m_resume, INFINITE);
        }
    }
    // The answer is the same after a cancel. An operation learns of the stop from m_running, not
    // from this value.
    return 0;
}

void CProgressDlg::OnTimer() {
    int next = m_timerPercent.load();
    // 96 becomes 97, and 97 stays 97 for as long as the work lasts. This runs on the timer thread,
    // so it only stores the report and leaves the drawing to the poll.
    if (next < kTimerCap) next = ++m_timerPercent;
    if (next > kTimerCap) next = kTimerCap;
    m_done = 1;
    m_percent = next;
    PostReport(next, 1);
    if (TimerObserver()) TimerObserver()(m_code, next);
}

BOOL CProgressDlg::OnClose(int* result) {
    (void)result;
    // Not while the worker runs: it ends the window itself.
    return m_workerDone ? TRUE : FALSE;
}

void CProgressDlg::ShowCancelButton(bool show) {
    // Called from another thread, it sends itself to the window's thread and returns once the
    // button has changed.
    if (m_relay && GetWindowThreadProcessId(m_relay, nullptr) != GetCurrentThreadId()) {
        SendMessageW(m_relay, kRelayCancelButton, show ? 1 : 0, 0);
        return;
    }
    if (m_cancel) m_cancel->Show(show ? TRUE : FALSE, TRUE, TRUE);
    if (m_window) m_window->PostRelayout(1);
}

HWND CProgressDlg::WindowHandle() const { return m_window ? m_window->GetHWND() : nullptr; }

std::set<std::wstring> CProgressDlg::ReactivatedUnits() {
    std::lock_guard<std::mutex> lock(m_reactivatedLock);
    return m_reactivated;
}

SBatchContext CProgressDlg::Context() {
    return SBatchContext::Current([this](int percent, int count) { return OnProgress(percent, count); }, &m_running);
}

void CProgressDlg::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    HWND w = window ? window->GetHWND() : nullptr;
    if (w) {
        RECT rc;
        GetWindowRect(w, &rc);
        const int width = rc.right - rc.left, height = rc.bottom - rc.top;
        // Centres the window on the primary display's full-screen client area. A 300 by 100 window
        // in an area of 1920 by 1040 goes to (810, 470).
        SetWindowPos(w, nullptr, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    std::shared_ptr<Oru::ICtrlUnit> bar;
    if (window) {
        window->FindCtrl(bar, kBarId);
        window->FindCtrl(m_text, kTextId);
        window->FindCtrl(m_cancel, kCancelId);
    }
    // Null when the control is absent or is not a progress bar. Each use of m_bar tests for that,
    // and Run then takes the percent from m_percent.
    m_bar = std::dynamic_pointer_cast<Oru::ICtrlProcessBar>(bar);
    if (m_bar) m_bar->SetPercent(0);
    if (m_cancel) m_cancel->Show(TRUE, TRUE, TRUE);
    InterlockedExchange(&m_running, 1);
    m_cancelled = 0;
    m_loginFlags = 0;
    m_timerPercent = 0;
    StopTimer();
    // These two operations report no items of their own, so the timer moves the bar and the cancel
    // button is hidden.
    if (m_code == eProgressSearch || m_code == eProgressLogin) {
        if (m_cancel) m_cancel->Show(FALSE, TRUE, TRUE);
        StartTimer(m_code == eProgressSearch ? g_searchPeriod.load() : g_loginPeriod.load());
    }
    if ((m_code == eProgressExportVun || m_code == eProgressFileImport) && !m_scriptHeld) {
        vemo::platform::window::HoldUiScript();
        m_scriptHeld = true;
    }
    const std::wstring first = FirstText(m_code, m_itemKind);
    // Cleared before the thread starts. Set afterwards, it could overwrite the true of a worker
    // that had already finished, and OnClose would refuse the close for good. The running flag is
    // raised earlier for a like reason: the body may read it at once.
    m_workerDone = false;
    m_worker = CreateThread(
        nullptr, 0,
        [](LPVOID self) -> DWORD {
            static_cast<CProgressDlg*>(self)->Worker();
            return 0;
        },
        this, 0, nullptr);
    if (m_text) m_text->SetText(first.c_str());
    if (window) window->PostRelayout(1);
}

int CProgressDlg::OnNotifyEvent(Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
    if (ctrl && ctrl->GetID() == kCancelId) {
        // Cleared before the event is set, so a worker released from the observer's hold already
        // reads 0 when it goes on.
        InterlockedExchange(&m_running, 0);
        // Waits for the timer thread on the window's thread. OnTimer must therefore never send a
        // message to this window, or the two would wait for each other.
        StopTimer();
        m_cancelled = 1;
        if (m_resume) SetEvent(m_resume);
    }
    return 0;
}

void CProgressDlg::Worker() {
    if (m_body) m_body();
    // The last report is shown before the window closes.
    PostUnshownReport();
    // Has to come before WM_CLOSE is posted, because OnClose refuses while it is false. The last
    // report was posted earlier to a window of the same thread and is handled first.
    m_workerDone = true;
    if (m_window && m_window->GetHWND()) PostMessageW(m_window->GetHWND(), WM_CLOSE, 0, 0);
}

int CProgressDlg::Run(HWND parent) {
    // An operation outside the table: no window, no message.
    if (!KnownOperation(m_code)) return -1;
    m_parent = parent;
    m_shownReports.clear();
    m_repaints = 0;
    m_outcome = SBatchOutcome{};
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CProgressDlg::RelayProc;
        wc.lpszClassName = kRelayClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (registered && !m_relay) {
        // A message-only window belonging to the calling thread, so what the worker sends to it
        // runs there. It is kept for later runs of the same object and destroyed by the
        // destructor.
        m_relay = CreateWindowExW(0, kRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (m_relay) SetWindowLongPtrW(m_relay, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    if (m_relay) SetTimer(m_relay, kPollTimer, kPaintIntervalMs, nullptr);
    if (m_window) {
        RECT rect{0, 0, 300, 70};
        m_window->DoModal(parent, WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, WS_EX_TOPMOST, &rect);
    } else {
        // Without the skin window the operation still runs, without progress shown.
        InterlockedExchange(&m_running, 1);
        // Runs on the calling thread, so m_worker stays null and the join below is skipped.
        Worker();
    }
    InterlockedExchange(&m_running, 0);
    StopTimer();
    if (m_resume) SetEvent(m_resume);
    if (m_worker) {
        // A worker still at work reports to the relay window of this thread: what it sends is
        // served while it ends (posted messages wait for the caller's loop).
        for (;;) {
            // Wakes for the worker's end or for a sent message. A plain wait could deadlock: the
            // worker may sit in SendMessageW for a flush or a name clash until this thread
            // answers. If the wait itself fails, the plain wait is what remains.
            const DWORD r = MsgWaitForMultipleObjects(1, &m_worker, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0) break;
            if (r != WAIT_OBJECT_0 + 1) {
                WaitForSingleObject(m_worker, INFINITE);
                break;
            }
            MSG msg;
            // Called for its side effect: PeekMessageW delivers pending sent messages to their
            // window procedures. PM_NOREMOVE leaves posted ones in the queue.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        CloseHandle(m_worker);
        m_worker = nullptr;
    }
    m_workerDone = true;
    if (m_relay) KillTimer(m_relay, kPollTimer);
    if (m_paintWaiting && m_relay) {
        KillTimer(m_relay, kPaintTimer);
        m_paintWaiting = false;
    }
    ReleaseScript();
    // The restored units still closed are loaded by the frame, once.
    if (m_code == eProgressRestoreAllLiterature) HandReactivatedUnits();
    const int percent = m_bar ? m_bar->GetPercent() : m_percent.load();
    // After a cancel with exactly one item done, 0 is passed instead of the bar's percent, so
    // FinalText picks the cancel text even if the bar had reached 99.
    std::wstring text = m_cancelled && m_done == 1 ? FinalText(m_code, m_itemKind, 1, 0)
                                                   : FinalText(m_code, m_itemKind, m_done, percent);
    // Replaces the text chosen above. Here a cancel gives the cancel text whatever the count: five
    // entries pasted before the stop still show "取消粘贴", where other operations would name the
    // five.
    if (m_code == eProgressPasteToTree && m_done > 0)
        text = m_cancelled || (percent != 99 && m_done == 1) ? L"取消粘贴"
               : m_paste.firstIsFolder                          ? L"文献夹粘贴完毕"
                                                                : Format(L"已粘贴%d项资料。", m_done);
    const std::wstring failures = FailureText(m_outcome);
    // Failures alone are enough to open the box, even when the operation has no closing text;
    // otherwise they follow it on a new line.
    if (!failures.empty()) text += (text.empty() ? L"" : L"\r\n") + failures;
    if (!text.empty()) MessageBoxW(parent, text.c_str(), L"提示", MB_TASKMODAL | MB_ICONINFORMATION);
    // Cleared so that a later run which reports nothing does not close with this run's count.
    m_done = 0;
    return 0;
}

int CProgressDlg::DeleteToRecycleBin(int code, const GridKeyMap& selection, int count, int itemKind,
                                     const std::wstring& objGuid, HWND parent) {
    if (SelectionEmpty(selection, count)) return 0;
    m_code = code;
    m_selection = selection;
    m_count = count;
    m_itemKind = itemKind;
    m_objGuid = objGuid;
    // The body captures only this object, so its inputs are copied into members first. The worker
    // reads them without a lock; they must not change until Run returns.
    SetBody([this] {
        DeleteAllLiterature(m_selection, m_count, m_itemKind, m_objGuid,
                            [this](int percent, int count) { return OnProgress(percent, count); }, &m_running);
    });
    return Run(parent);
}

int CProgressDlg::PasteToList(int code, const ClipBrdItems& items, std::shared_ptr<IGridView> list,
                              const std::wstring& vunGuid, const std::wstring& folderGuid, HWND parent) {
    m_code = code;
    m_items = items;
    m_vunGuid = vunGuid;
    m_objGuid = folderGuid;
    SetBody([this] {
        m_paste = PasteLiterature(Context(), m_items, m_vunGuid, m_objGuid);
        m_outcome = m_paste.outcome;
    });
    Run(parent);
    if (list) {
        // The list shows what the paste added; rows already there are selected.
        list->SetLiteratureList(vunGuid, folderGuid);
        // Selected after the list was filled anew, so that the selection falls on the fresh rows.
        if (!m_paste.existing.empty()) list->SelectItems(vunGuid, m_paste.existing);
    }
    // The clipboard keeps what is left.
    if (m_paste.left.size() != items.size()) CopyLiteratureToClipboard(parent, m_paste.left);
    return 0;
}

int CProgressDlg::PasteToTree(int code, const ClipBrdItems& items, const std::wstring& folderGuid,
                              const std::wstring& vunGuid, HWND parent) {
    m_code = code;
    m_items = items;
    m_vunGuid = vunGuid;
    m_objGuid = folderGuid;
    SetBody([this] {
        const ClashFn clash = [this](const std::wstring& name) {
            // The question is a window of the progress window's thread.
            if (m_relay) return static_cast<int>(SendMessageW(m_relay, kRelayClash, 0, reinterpret_cast<LPARAM>(&name)));
            // Without the relay the question is asked on the thread that runs the body.
            return AskNameClash(WindowHandle(), name);
        };
        m_paste = PasteItems(Context(), m_items, m_vunGuid, m_objGuid, clash);
        m_outcome = m_paste.outcome;
    });
    Run(parent);
    // Equal sizes mean that nothing left the clipboard, and it is not rewritten. Three entries of
    // which one was moved leave two, and those two replace its contents.
    if (m_paste.left.size() != items.size()) CopyLiteratureToClipboard(parent, m_paste.left);
    return 0;
}

int CProgressDlg::ClashOnWindowThread(const std::wstring& folderName) {
    // The worker is blocked in its send while the question is open and could not react to a
    // cancel, so the button is hidden until the answer is there.
    if (m_cancel) m_cancel->Show(FALSE, TRUE, TRUE);
    if (m_window) m_window->PostRelayout(1);
    const int answer = AskNameClash(WindowHandle(), folderName);
    if (m_cancel) m_cancel->Show(TRUE, TRUE, TRUE);
    if (m_window) m_window->PostRelayout(1);
    return answer;
}

int CProgressDlg::AskNameClash(HWND owner, const std::wstring& folderName) {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    std::shared_ptr<Oru::IUIWindow> window = factory ? factory->CreateUIWindow(kClashWindowId, nullptr, TRUE) : nullptr;
    // Without the skin window the answer is 0, which skips the folder instead of merging it
    // unasked.
    if (!window) return 0;
    if (owner) SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    window->SetTitle((L"文献夹粘贴：" + folderName).c_str());
    const int answer = window->DoModal(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOPMOST, nullptr);
    if (owner) SetForegroundWindow(owner);
    return answer;
}

uint32_t CProgressDlg::ExportVun(int code, const std::wstring& chosenPath, const std::wstring& vunGuid,
                                 const std::wstring& user, HWND parent, VunExportReport* report, std::wstring* finalPath) {
    m_code = code;
    m_chosenPath = chosenPath;
    m_vunGuid = vunGuid;
    m_user = user;
    m_exportResult = 0;
    m_exportReport = VunExportReport();
    SetBody([this] {
        const VunProgress progress = [this](int percent, int, const std::wstring& text) {
            {
                // Stored before OnProgress, so the report never appears with an older text. The
                // lock must end with this block: with an observer set, OnProgress waits for the
                // window's thread, which takes the same lock in ShowProgress.
                std::lock_guard<std::mutex> lock(m_stepLock);
                m_stepText = text;
            }
            OnProgress(percent, 0);
            return m_running ? 0 : 1;  // stopped: the export ends at this step
        };
        m_exportResult = ExportVunFile(ISwitchboard::Instance(), m_chosenPath, m_vunGuid, m_user, progress, &m_finalPath,
                                       &m_exportReport);
    });
    Run(parent);
    // Run has joined the worker by now, so the report and the path are final and can be copied
    // without a lock.
    if (report) *report = m_exportReport;
    if (finalPath) *finalPath = m_finalPath;
    return m_exportResult;
}

int CProgressDlg::RunFileImport(int code, const std::list<std::wstring>& files, const std::wstring& vunGuid,
                                const std::wstring& folderGuid, int copy, int open, HWND parent) {
    m_code = code;
    m_files = files;
    m_vunGuid = vunGuid;
    m_objGuid = folderGuid;
    m_copy = copy;
    m_open = open;
    SetBody([this] {
        // The import passes its numbers by reference; they are only read here and go back
        // unchanged. Stopping works through the pointer to m_running handed over below.
        const std::function<void(int&, int&)> progress = [this](int& percent, int& count) { OnProgress(percent, count); };
        CGlobalRes::Instance().NewLiteratureFromFile(m_files, static_cast<int>(m_files.size()), m_vunGuid, m_objGuid,
                                                     m_copy, progress, &m_running, m_open);
    });
    return Run(parent);
}
