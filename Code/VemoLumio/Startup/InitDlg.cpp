/*
 * Runs the start-up dialog. A services thread waits for the web service and the data server,
 * probes the reader control, loads the skin and waits for the login check, while the dialog's
 * thread draws the progress. The services thread changes texts and the bar by posting messages,
 * and the buttons stop it by clearing m_running, which it tests between steps. Several ends may be
 * posted; the first one handled closes the dialog. With the fake clock, pauses follow a virtual
 * time and the UI script is held while the services can run.
 */
#include "Code/VemoLumio/Startup/InitDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Code/VemoLumio/Services/LateServices.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Startup/Companions.h"
#include "Code/VemoLumio/Startup/DialogObject.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Window/UiScript.h"
#include "Common/Log/DetailLog.h"

namespace {

// Messages of the dialog's own, posted by the services thread.
constexpr UINT kMsgText = WM_APP + 1;        // wParam: the control whose text changed
constexpr UINT kMsgBarReset = WM_APP + 2;    // range 0..100, position 0
// The timer is started and stopped by message because it belongs to the dialog's window and has to
// be set from that window's thread.
constexpr UINT kMsgStartTick = WM_APP + 3;
constexpr UINT kMsgStopTick = WM_APP + 4;
constexpr UINT kMsgServicesWait = WM_APP + 5;  // the services thread waits (clock, login check) or ended
constexpr UINT kMsgPaced = WM_APP + 6;         // wParam: the mark of a pause between steps
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kClockWatchTimer = 2;       // fake clock: fires at each advance of the clock
constexpr DWORD kTickMs = 1000;
// Counted from the start of the login check, not from the opening of the dialog.
constexpr ULONGLONG kSkipAfterMs = 29000;
constexpr int kDataServerAttempts = 11;
// One attempt makes 201 looks with 50 ms after each, about 10 seconds; 11 attempts come to roughly
// 110 seconds before giving up.
constexpr int kDataServerPolls = 201;

// The "Global\" prefix makes the mutex visible across sessions, so a server started in another
// session counts as ready.
constexpr wchar_t kWebReady[] = L"Global\\WebServerStart";
constexpr wchar_t kDataReady[] = L"Global\\DataSrvDBStart";
constexpr wchar_t kReaderClsid[] = L"{78e87acb-656e-4257-961d-3fadbe77a626}";

// Any value other than exactly "1" leaves the real clock in use. The constructor reads this once,
// so a later change of the variable does not affect an existing dialog.
bool FakeClock() {
    const char* fake = std::getenv("VEMO_FAKE_CLOCK");
    return fake && std::strcmp(fake, "1") == 0;
}

std::wstring ClockText(const wchar_t* format) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return vemo::text::FormatW(format, t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

// The login state may be null; each use tests it, and the dialog then runs without a login check.
CInitDlg::CInitDlg(std::shared_ptr<SLoginCheckState> login) : m_login(std::move(login)), m_fake(FakeClock()) {}

CInitDlg::~CInitDlg() {
    m_running = 0;
    // A std::thread that is still joinable when destroyed ends the whole process, and this one
    // also uses the members of this object.
    if (m_services.joinable()) m_services.join();
}

INT_PTR CInitDlg::DoModal(HWND owner) {
    // Cleared for each run, since OnEnd ignores every end while it is set and the dialog could not
    // be closed a second time.
    m_ended = false;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CInitDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CInitDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemolumio::DialogObject<CInitDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case WM_COMMAND: self->OnCommand(LOWORD(w)); return TRUE;
        case kMsgSetPos: self->OnSetPos(static_cast<int>(w)); return TRUE;
        case kMsgEnd: self->OnEnd(static_cast<int>(w)); return TRUE;
        case kMsgDataServer: self->OnDataServer(w, l); return TRUE;
        case kMsgText: {
            const int id = static_cast<int>(w);
            std::wstring text;
            {
                // The lock covers just the copy, so the services thread is not held up in SetText
                // while the control repaints. The message carries no text: after two quick changes
                // of one control, both messages may show the later text.
                std::lock_guard<std::mutex> g(self->m_textLock);
                text = self->m_texts[id - kIdStep];
            }
            SetDlgItemTextW(h, id, text.c_str());
            return TRUE;
        }
        case kMsgBarReset:
            SendMessageW(self->m_bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            SendMessageW(self->m_bar, PBM_SETPOS, 0, 0);
            return TRUE;
        case kMsgStartTick:
            // A start message can still be in the queue when the dialog ends; it must not set a
            // new timer then.
            if (!self->m_ended) self->m_timerOn = SetTimer(h, kTickTimer, kTickMs, nullptr) != 0;
            return TRUE;
        case kMsgStopTick:
            if (self->m_timerOn) KillTimer(h, kTickTimer);
            self->m_timerOn = false;
            return TRUE;
        case WM_TIMER:
            // KillTimer does not remove a WM_TIMER already in the queue, so the flag is what
            // really stops the ticks.
            if (w == kTickTimer && self->m_timerOn) self->OnTick();
            if (w == kClockWatchTimer && self->ServicesCanRun()) self->HoldScript(true);
            return TRUE;
        case kMsgServicesWait:
            // The state is examined again on arrival, because the services thread may have become
            // able to run since it posted this.
            if (!self->ServicesCanRun()) self->HoldScript(false);
            return TRUE;
        case kMsgPaced: self->OnPaced(static_cast<unsigned long long>(w)); return TRUE;
        default: return FALSE;
    }
}

void CInitDlg::OnInitDialog() {
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init1");
    // Centred on the owner (on the screen without one); shown without moving or sizing.
    RECT mine{}, area{};
    GetWindowRect(m_hWnd, &mine);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // A hidden owner gives no useful position, so the work area is used. With an area from 100 to
    // 900 and a dialog 400 wide, the left edge is 100 + (800 - 400) / 2 = 300.
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int w = mine.right - mine.left, hgt = mine.bottom - mine.top;
    SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - hgt) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(m_hWnd, SW_SHOW);
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init2");
    m_bar = GetDlgItem(m_hWnd, kIdBar);
    m_running = 0;
    // The old thread must be gone before m_running is set again below; otherwise it would take the
    // new 1 for its own and carry on beside the new thread.
    if (m_services.joinable()) m_services.join();  // left from an earlier run of the dialog
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init3");
    m_running = 1;
    if (m_fake) {
        // Held before the thread exists, so the script cannot advance ahead of the first step.
        HoldScript(true);
        SetTimer(m_hWnd, kClockWatchTimer, 1, nullptr);
    }
    m_virtual = GetTickCount64();
    // Set before the thread starts. The thread clears it when it ends, and setting it afterwards
    // could overwrite that and leave the services looking alive.
    m_servicesAlive = true;
    m_services = std::thread([this] { ServicesThread(); });
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init4");
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128))) {
        SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init5");
}

void CInitDlg::OnCommand(int id) {
    switch (id) {
        // Only the flag is cleared; the services thread notices it at its next test and posts the
        // end itself.
        case IDOK: m_running = 0; break;
        case IDCANCEL:
            m_running = 0;
            // Once the login check has begun, the services thread may be blocked in the gate where
            // it cannot see the flag, so the end is posted from here and the gate is abandoned to
            // wake it.
            if (m_userCheckStart != 0) {
                PostMessageW(m_hWnd, kMsgEnd, 0, 0);
                if (m_login) m_login->gate->Abandon();
            }
            break;
        case kIdSkip:
            // The end is queued before the check is let go: the services thread, woken by it,
            // queues its own end (2) only after this one.
            m_running = 0;
            PostMessageW(m_hWnd, kMsgEnd, 1, 0);
            if (m_login) m_login->gate->Abandon();
            break;
        default: break;
    }
}

void CInitDlg::OnSetPos(int value) {
    // The bar moves forward only, as the ticks may have gone past a value that was posted earlier.
    // m_shown follows so that the next tick continues from the new position.
    if (static_cast<int>(SendMessageW(m_bar, PBM_GETPOS, 0, 0)) < value) {
        m_shown = value;
        SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    }
}

void CInitDlg::OnEnd(int skipped) {
    // A skip or cancel can be followed by a further end from the services thread; the first has
    // settled the result, so the rest are dropped.
    if (m_ended) return;
    m_ended = true;
    if (m_timerOn) KillTimer(m_hWnd, kTickTimer);
    m_timerOn = false;
    if (m_fake) KillTimer(m_hWnd, kClockWatchTimer);
    // Releases a hold that is still active, which would otherwise block the UI script after the
    // dialog has gone.
    HoldScript(false);
    const int result = skipped == 1 ? 1 : 2;
    // Called while the window still exists, so the callback can use the handle.
    if (m_onEnd) m_onEnd(m_hWnd, result);
    EndDialog(m_hWnd, result);
}

void CInitDlg::OnDataServer(WPARAM kind, LPARAM detail) {
    const wchar_t* text = nullptr;
    if (kind == 2) text = L"正在升级本地数据,预计40秒左右，请耐心等待...";
    else if (kind == 3 && detail == 0) text = L"正在恢复本地数据,预计40秒左右，请耐心等待...";
    else if (kind == 3 && detail == 9) text = L"数据库文件缺失！";
    // Other combinations leave the present step text standing.
    if (!text) return;
    vemo::platform::window::TraceUiLine({L"text", L"1018", text});
    SetDlgItemTextW(m_hWnd, kIdStep, text);
}

void CInitDlg::OnTick() {
    const ULONGLONG now = GetTickCount64();
    const int seconds = static_cast<int>((now - m_startTime) / 1000);
    SYSTEMTIME t;
    GetLocalTime(&t);
    SetDlgItemTextW(m_hWnd, kIdNow,
                    vemo::text::FormatW(L"当前时间：%02d:%02d:%02d，已耗时：%d秒", t.wHour, t.wMinute, t.wSecond, seconds)
                        .c_str());
    const int d = m_target - m_shown;
    // Moves fast at first and slower near the target. With target 20, step 20 and nothing shown, d
    // = 20 is above 15 and adds 5; then d = 15 adds 3 (8) and d = 12 adds 3 (11); from d = 9 on
    // each tick adds 1.
    if (d >= 10) m_shown += d > m_step - 5 ? 5 : 3;
    else if (d >= 1) m_shown += 1;
    if (m_target <= m_maximum) {
        SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(m_shown.load()), 0);
        // Read once, so the zero test and the subtraction use the same value. Zero means that the
        // login check has not begun.
        const ULONGLONG since = m_userCheckStart;
        if (since != 0 && now - since >= kSkipAfterMs) ShowWindow(GetDlgItem(m_hWnd, kIdSkip), SW_SHOW);
    }
}

// True when nothing holds the services thread back: it has not ended, is not waiting at the gate,
// and its virtual time is not ahead of the clock.
bool CInitDlg::ServicesCanRun() const {
    return m_servicesAlive && !m_gateWaiting && m_virtual <= GetTickCount64();
}

void CInitDlg::HoldScript(bool hold) {
    // Repeated requests are dropped, so holds and releases of the script stay paired. All callers
    // run on the dialog's thread, so the flag needs no lock.
    if (hold == m_scriptHeld) return;
    m_scriptHeld = hold;
    if (hold) vemo::platform::window::HoldUiScript();
    else vemo::platform::window::ReleaseUiScript();
}

// ---- The services thread ------------------------------------------------------------------

void CInitDlg::ServicesThread() {
    StartServices();
    // Cleared before the message is posted, so that its handler finds the services ended and
    // releases the script.
    m_servicesAlive = false;
    PostMessageW(m_hWnd, kMsgServicesWait, 0, 0);
}

ULONGLONG CInitDlg::Now() const { return m_fake ? m_virtual.load() : GetTickCount64(); }

// False means that the dialog is to stop. With the fake clock the virtual time moves on by ms and
// the thread waits until the clock has caught up: from 5000, Pause(40) waits for 5040. If the
// clock has already jumped to 9000, this and the next pauses return at once until the virtual time
// passes 9000.
bool CInitDlg::Pause(DWORD ms) {
    if (!m_fake) {
        Sleep(ms);
        return m_running != 0;
    }
    const ULONGLONG end = m_virtual += ms;
    if (GetTickCount64() < end) {
        PostMessageW(m_hWnd, kMsgServicesWait, 0, 0);
        while (m_running && GetTickCount64() < end) Sleep(1);
    }
    return m_running != 0;
}

// The 10 ms between steps are there for the dialog to show the step: with the real clock the
// pause lasts until the dialog's thread has handled what was posted before it (at most 10 ms).
void CInitDlg::StepPause() {
    if (m_fake) {
        Pause(10);
        return;
    }
    std::unique_lock<std::mutex> g(m_paceLock);
    // Posted messages are handled in order, so once this mark comes back, the texts and positions
    // posted before it have been dealt with.
    const unsigned long long mark = ++m_pacePosted;
    // Without a message in the queue nobody would answer the mark, so there is nothing to wait
    // for.
    if (!PostMessageW(m_hWnd, kMsgPaced, static_cast<WPARAM>(mark), 0)) return;
    // The wait gives up the lock, which lets OnPaced take it. The mark is compared with >=, so an
    // answer that arrives before the wait begins is not missed.
    m_paced.wait_for(g, std::chrono::milliseconds(10), [&] { return m_paceHandled >= mark || !m_running; });
}

void CInitDlg::OnPaced(unsigned long long mark) {
    {
        std::lock_guard<std::mutex> g(m_paceLock);
        m_paceHandled = std::max(m_paceHandled, mark);
    }
    m_paced.notify_all();
}

// Ends a step: gives the dialog time to show it, or posts the end when a stop was asked for.
// Callers must return on false without posting another.
bool CInitDlg::Test() {
    if (m_running) {
        StepPause();
        return true;
    }
    PostMessageW(m_hWnd, kMsgEnd, 0, 0);
    return false;
}

void CInitDlg::SetText(int id, const std::wstring& text) {
    if (id == kIdStep) vemo::platform::window::TraceUiLine({L"text", L"1018", text});
    {
        std::lock_guard<std::mutex> g(m_textLock);
        // Stored before the message is posted, so the handler finds this text or a later one. The
        // array starts at kIdStep, which must therefore be the lowest of the text controls' ids.
        m_texts[id - kIdStep] = text;
    }
    PostMessageW(m_hWnd, kMsgText, static_cast<WPARAM>(id), 0);
}

// Marks a step as done by moving the bar to m_target, so the step's own target has to be set
// before this is called.
void CInitDlg::Report(const std::wstring& text) {
    PostMessageW(m_hWnd, kMsgSetPos, static_cast<WPARAM>(m_target.load()), 0);
    SetText(kIdStep, text);
}

bool CInitDlg::WaitForWebAccess() {
    SetText(kIdStep, L"正在启动后台WebService服务...");
    if (!NamedMutexExists(kWebReady)) StartCompanionProcess(0, L"CloudGate.exe");
    // There is no limit on this wait: it ends when the mutex appears or m_running is cleared. The
    // 50 ms between looks are split so that a stop is also noticed after the first 10.
    while (!NamedMutexExists(kWebReady)) {
        if (!m_running || !Pause(10) || !Pause(40)) {
            PostMessageW(m_hWnd, kMsgEnd, 0, 0);
            return false;
        }
    }
    Report(L"WebService服务启动成功...");
    return true;
}

bool CInitDlg::WaitForDataServer() {
    SetText(kIdStep, L"正在启动后台数据服务...");
    for (int attempt = 1;; ++attempt) {
        if (!m_running) {
            PostMessageW(m_hWnd, kMsgEnd, 0, 0);
            return false;
        }
        StepPause();
        // Asked anew in each attempt, so a server that failed to start or ended early is started
        // again, while one that is ready is left alone.
        if (!NamedMutexExists(kDataReady)) StartCompanionProcess(0, L"RecordVault.exe");
        bool ready = false;
        for (int poll = 0; poll < kDataServerPolls && !ready; ++poll) {
            ready = NamedMutexExists(kDataReady);
            if (ready) break;
            if (!m_running || !Pause(10) || !Pause(40)) {
                PostMessageW(m_hWnd, kMsgEnd, 0, 0);
                return false;
            }
        }
        if (ready) break;
        CXLOG_WARN(L"the data server is not ready after attempt %d", attempt);
        if (attempt >= kDataServerAttempts) {
            // A last look, for a server that became ready just after the final poll.
            if (NamedMutexExists(kDataReady)) break;
            const std::wstring support =
                RegReadAppString(L"MainSetting", L"SupportContact", L"技术支持：Vemo Lumio 客户服务");
            const std::wstring text = L"数据服务启动失败，程序将退出，请稍后重试或与我们联系。\r\n" + support;
            CXLOG_ERR(L"the data server did not come up after %d attempts", attempt);
            // The message box holds the services thread until the user closes it; the end is
            // posted after that, so the dialog stays open behind the message.
            CGlobalRes::Instance().MessageBox(m_hWnd, text.c_str(), L"提示", MB_OK);
            m_running = 0;
            PostMessageW(m_hWnd, kMsgEnd, 0, 0);
            return false;
        }
    }
    Report(L"后台数据服务启动成功...");
    return Test();
}

void CInitDlg::ProbeReaderControl() {
    // The document reader's module is loaded here (the program does not link it) and its
    // control made once in a hidden host and let go, before the first reading view needs it.
    // Its absence is not reported.
    vemo::lumio::LateRegisterReaderControl();
    // Registers the "AtlAxWin140" window class, without which the creation below fails.
    AtlAxWinInit();
    // This class takes its window text as the control to create. The host has no size and no
    // WS_VISIBLE, so nothing appears in the dialog.
    HWND host = CreateWindowExW(0, L"AtlAxWin140", kReaderClsid, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                0, 0, m_hWnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (host) DestroyWindow(host);
}

void CInitDlg::PreloadSkin() {
    // The text is not used: asking for it makes the factory read the skin description now.
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) factory->GetStringText(40020, 0);
}

// Runs the steps in order on the services thread. Each early return has posted the end, here or
// inside the call that answered false; a path without it would leave the dialog open with no
// thread behind it.
void CInitDlg::StartServices() {
    m_shown = 0;
    m_maximum = 100;
    m_target = 20;
    m_step = 20;
    m_userCheckStart = 0;
    if (!m_running) {
        PostMessageW(m_hWnd, kMsgEnd, 0, 0);
        return;
    }
    StepPause();
    // Set before the ticks are started, since OnTick computes the elapsed seconds from it.
    m_startTime = Now();
    SetText(kIdStart, ClockText(L"开始时间：%02d:%02d:%02d"));
    SetText(kIdNow, ClockText(L"当前时间：%02d:%02d:%02d，已耗时：0秒"));
    PostMessageW(m_hWnd, kMsgBarReset, 0, 0);
    SetText(kIdStep, L"启动中...");
    PostMessageW(m_hWnd, kMsgStartTick, 0, 0);
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init6");

    if (!m_running) {
        PostMessageW(m_hWnd, kMsgEnd, 0, 0);
        return;
    }
    StepPause();
    if (!WaitForWebAccess()) return;

    if (!m_running) {
        PostMessageW(m_hWnd, kMsgEnd, 0, 0);
        return;
    }
    StepPause();
    m_target = 50;
    m_step = 50 - m_step;
    if (!WaitForDataServer()) return;
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init7");

    m_target = 60;
    m_step = 60 - m_step;
    SetText(kIdStep, L"正在加载阅读插件...");
    ProbeReaderControl();
    if (!Test()) return;
    Report(L"加载阅读插件完毕...");

    m_target = 85;
    m_step = 85 - m_step;
    SetText(kIdStep, L"正在加载配置文件...");
    PreloadSkin();
    if (!Test()) return;
    Report(L"配置文件加载成功...");

    // From here a cancel also abandons the gate, and OnTick begins counting towards showing the
    // skip button.
    m_userCheckStart = Now();
    m_target = 96;
    m_step = 96 - m_step;
    SetText(kIdStep, L"正在校验用户信息...");
    // A cancel that came before the wait began (and so did not abandon the check) ends here.
    if (!m_running) {
        PostMessageW(m_hWnd, kMsgEnd, 0, 0);
        return;
    }
    // A check that was never started would have nothing to wake this thread, so the wait is left
    // out.
    if (m_login && m_login->gate->Started()) {
        // Set before the message is posted, so that the handler sees the thread as waiting and
        // lets the UI script go on; the script may be what completes the login.
        m_gateWaiting = true;
        PostMessageW(m_hWnd, kMsgServicesWait, 0, 0);
        m_login->gate->Wait();
        m_gateWaiting = false;
    }
    // After a skip or cancel this posts one more end, which OnEnd ignores because the button's own
    // was queued first.
    if (!Test()) return;
    Report(L"校验用户信息完成...");
    VEMO_DETAIL_AT(L"InitDlg", L"CInitDlg::OnInitDialog", 0, L"CInitDlg Init8");

    PostMessageW(m_hWnd, kMsgStopTick, 0, 0);
    // The value 1 makes DoModal return 1, the same result as a skip; the ends posted with 0 give
    // 2.
    PostMessageW(m_hWnd, kMsgEnd, 1, 0);
}
