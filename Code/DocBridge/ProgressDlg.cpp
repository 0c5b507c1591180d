/*
 * Runs a worker program for one document operation behind a modal dialog that shows its progress.
 * When the dialog opens it starts a pipe reader and then a detached thread, which builds the
 * command line, waits for the worker and posts WM_WORKDONE with the exit code. Progress text from
 * the pipe ends up as a number in one atomic per process, which the window's timer polls and
 * draws. The pipe name must be made before the dialog is shown, because reader and worker both get
 * it. The thread works on copies and the window handle, not on the dialog object.
 */
#include "Code/DocBridge/ProgressDlg.h"

#include <mutex>
#include <thread>

#include "Common/Log/CxLog.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Common/WordJob/DataFile.h"
#include "Common/WordJob/ReportData.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

using namespace docbridge;

namespace {

constexpr UINT_PTR kTimer = 1;
constexpr UINT kTimerMs = 100;
constexpr int kSkinWindow = 900103;
constexpr int kSkinBar = 900104;
constexpr int kMargin = 10;
constexpr DWORD kDrainMs = 2000;
// The exit code standing for a worker that did not run.
constexpr DWORD kNotRun = 0xFFFFFFFFu;

std::mutex& ObserverLock() {
    static std::mutex lock;
    return lock;
}

ProgressObserver& Observer() {
    static ProgressObserver observer;
    return observer;
}

// Copies the observer under the lock and calls it after release, so an observer may itself call
// SetProgressObserver without blocking on the mutex. A percent of -1 tells it that the work has
// ended.
void Notify(HWND window, int percent) {
    ProgressObserver observer;
    {
        std::lock_guard<std::mutex> g(ObserverLock());
        observer = Observer();
    }
    if (observer) observer(window, percent);
}

// Starts the worker program with the command line and waits for it: its exit code, or kNotRun.
DWORD RunWorker(const std::wstring& program, const std::wstring& commandLine) {
    // CreateProcessW may write into its command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = commandLine;
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        VEMO_LOG_AS(L"ProgressDlg", L"CProgressDlg::WordProc", CXLOG_LEVEL_MESSAGE, L"%s 无法启动（%u）",
                    program.c_str(), static_cast<unsigned>(GetLastError()));
        return kNotRun;
    }
    CloseHandle(info.hThread);
    // Waits without a time limit. WordProc does this on its own thread, so the dialog keeps
    // handling messages.
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = kNotRun;
    if (!GetExitCodeProcess(info.hProcess, &code)) code = kNotRun;
    CloseHandle(info.hProcess);
    return code;
}

}  // namespace

namespace docbridge {

// The report data of operation 0: the unit's notes under the skin's three report labels.
std::wstring ReportDataOfUnit(const std::wstring& unit) {
    // A label that is missing or empty, a failed query and an empty list are each passed over and
    // leave no section behind. Without a skin the result is therefore the same XML as for no
    // sections at all.
    ReportSections sections;
    std::shared_ptr<Oru::IUIFactory> factory = SkinFactory();
    const std::wstring user = ZySysUser::Instance().GetUser();
    for (int id : {40092, 40093, 40094}) {
        const wchar_t* text = factory ? factory->GetStringText(id, 0) : nullptr;
        const std::wstring label = text ? text : L"";
        if (label.empty()) continue;
        RecordList<SNoteInfo> notes;
        if (ISwitchboard::Instance().GetNoteInfoByLabel(notes, unit, user, label, -1) != 0 || notes.empty()) continue;
        std::vector<std::wstring>& ids = sections[label][unit];
        for (const auto& note : notes)
            if (note) ids.push_back(note->sNoteGuid);
    }
    return BuildReportDataXml(sections);
}

HINSTANCE BridgeModule() {
    // Asks with the address of this very function, so the answer is the module holding this code,
    // which need not be the program's executable.
    static const HINSTANCE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&BridgeModule));
    return module;
}

std::atomic<int>& ProgressValueOfProcess() {
    static std::atomic<int> value{0};
    return value;
}

void SetProgressObserver(ProgressObserver observer) {
    std::lock_guard<std::mutex> g(ObserverLock());
    Observer() = std::move(observer);
}

}  // namespace docbridge

CProgressDlg::CProgressDlg(const std::wstring& unit, EWordOperaType operation, const std::wstring& text,
                           const std::wstring& caption)
    : m_unit(unit), m_text(text), m_caption(caption), m_operation(operation) {
    ProgressValueOfProcess() = 0;
}

CProgressDlg::~CProgressDlg() {
    // The callback is removed before the reader is stopped. After a normal run this is the second
    // Stop, following the one in OnWorkDone.
    m_collector.SetCallback(nullptr);
    m_collector.Stop(0);
}

void CProgressDlg::GetPipeName() {
    // Shared by all dialogs of the process; together with the process id it gives each call a
    // different input for the name.
    static std::atomic<unsigned> counter{0};
    m_pipeName = UniquePipeName(WordsOf(static_cast<int>(m_operation)).pipe, GetCurrentProcessId(), ++counter);
    m_pipeNameA = vemo::text::WideToAnsi(m_pipeName);
}

// Centres the dialog on its owner, or on the monitor's work area when the owner is missing, hidden
// or minimised. An owner from 100 to 900 and a width of 300 give x = 100 + (800 - 300) / 2 = 350.
void CProgressDlg::Place() {
    RECT mine{};
    ::GetWindowRect(m_hWnd, &mine);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT around = work;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &around);
    int x = around.left + ((around.right - around.left) - w) / 2;
    int y = around.top + ((around.bottom - around.top) - h) / 2;
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    // Left and top are corrected last, so a dialog larger than the work area keeps its upper left
    // corner in view.
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CProgressDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    ::SetWindowTextW(m_hWnd, m_caption.c_str());
    Place();
    ProgressValueOfProcess() = 0;
    // The skin is optional: without it the work still runs and only the progress display is
    // absent.
    if (std::shared_ptr<Oru::IUIFactory> factory = SkinFactory()) m_skin = factory->CreateUIWindow(kSkinWindow, nullptr, FALSE);
    if (m_skin) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        InflateRect(&client, -kMargin, -kMargin);
        m_skinHwnd = m_skin->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &client);
        std::shared_ptr<Oru::ICtrlUnit> bar;
        m_skin->FindCtrl(bar, kSkinBar);
        m_bar = std::dynamic_pointer_cast<Oru::ICtrlProcessBar>(bar);
        if (m_bar) m_bar->SetPercent(ProgressValueOfProcess());
    }
    // The order matters: the callback is set before reading starts, so no text goes by unheard,
    // and the reader starts before the worker that is to write to the pipe. A failed reader is
    // only logged.
    m_collector.SetCallback(&CProgressDlg::OnProgressText);
    if (!m_pipeNameA.empty() && !m_collector.StartReader(m_pipeNameA))
        VEMO_LOG_AS(L"ProgressDlg", L"CProgressDlg::OnInitDialog", CXLOG_LEVEL_MESSAGE, L"进度管道无法创建：%s",
                    m_pipeName.c_str());
    ::SetTimer(m_hWnd, kTimer, kTimerMs, nullptr);
    std::thread(&CProgressDlg::WordProc, m_hWnd, m_unit, m_operation, m_text, m_pipeName).detach();
    return FALSE;
}

void CProgressDlg::ShowProgress(int percent) {
    if (!m_skin) return;
    if (m_bar) m_bar->SetPercent(percent);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    InflateRect(&client, -kMargin, -kMargin);
    ::InvalidateRect(m_hWnd, &client, TRUE);
    // The area is invalidated on each call, but the immediate redraw and the notice to the
    // observer happen only when the number has changed.
    if (percent != m_shown) {
        m_shown = percent;
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Notify(m_hWnd, percent);
    }
}

LRESULT CProgressDlg::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled) {
    if (id != kTimer) {
        handled = FALSE;
        return 0;
    }
    // With nothing to draw, the timer ends itself at its first tick.
    if (!m_skin) {
        ::KillTimer(m_hWnd, kTimer);
        return 0;
    }
    ShowProgress(ProgressValueOfProcess());
    return 0;
}

LRESULT CProgressDlg::OnWorkDone(UINT, WPARAM exitCode, LPARAM, BOOL&) {
    // Only exit code 0 is success and gives 1; any other code, kNotRun included, gives 0.
    m_result = exitCode == 0 ? 1 : 0;
    ::KillTimer(m_hWnd, kTimer);
    // The worker has ended: its last numbers are read, a reader still waiting is woken.
    m_collector.Stop(kDrainMs);
    // Comes after the drain, so the last number read is shown, and before EndDialog, while the
    // window still exists.
    ShowProgress(ProgressValueOfProcess());
    Notify(m_hWnd, -1);
    EndDialog(m_result);
    return 0;
}

// The system uses the low four bits of the command, so they are masked off: 0xF063 becomes 0xF060,
// which is SC_CLOSE. Other commands are left to the default handling.
LRESULT CProgressDlg::OnSysCommand(UINT, WPARAM command, LPARAM, BOOL& handled) {
    // The window has no close box; Alt+F4 does nothing either.
    handled = (command & 0xFFF0) == SC_CLOSE;
    return 0;
}

// Touches the atomic and no window; OnTimer picks the number up later. The bytes must be
// zero-terminated, as OutputDebugStringA gets no length.
int CProgressDlg::OnProgressText(const char* bytes, int count) {
    ProgressValueOfProcess() = ProgressValue(bytes, static_cast<std::size_t>(count));
    OutputDebugStringA(bytes);
    return 1;
}

// The worker answers through its exit code, which WordProc accepts only as 32 or 64. A worker that
// did not run gives 0.
int CProgressDlg::GetWordBitness() {
    const std::wstring program = ProgramFolder() + L"ProposalSmith.exe";
    const DWORD code = RunWorker(program, EncodeCommand(BuildBareCommandXml(L"CheckWordBit")));
    return code == kNotRun ? 0 : static_cast<int>(code);
}

// Each way out posts WM_WORKDONE. The dialog ignores SC_CLOSE and ends itself only on that
// message, so a return without it would leave the dialog open.
void CProgressDlg::WordProc(HWND window, std::wstring unit, EWordOperaType operation, std::wstring text,
                            std::wstring pipeName) {
    const wchar_t* fn = L"CProgressDlg::WordProc";
    const OperationWords& words = WordsOf(static_cast<int>(operation));
    std::wstring data = text;
    if (operation == eProposalSmith) data = ReportDataOfUnit(unit);
    else if (operation == eOpenReportDot) data = BuildReportDataXml({});

    // Stays 32 for operations without the test, which selects ProposalSmith.exe below.
    int bits = 32;
    if (words.bitnessTest) {
        bits = GetWordBitness();
        if (bits != 32 && bits != 64) {
            VEMO_LOG_AS(L"ProgressDlg", fn, CXLOG_LEVEL_MESSAGE, L"获取word位数失败。");
            PostMessageW(window, WM_WORKDONE, kNotRun, 0);
            return;
        }
    }
    std::wstring xml;
    if (!BuildOperationXml(words.command, pipeName, data, L"", &xml)) {
        VEMO_LOG_AS(L"ProgressDlg", fn, CXLOG_LEVEL_MESSAGE, L"数据中含有“</Datas>”，无法交给工作程序");
        PostMessageW(window, WM_WORKDONE, kNotRun, 0);
        return;
    }
    std::wstring commandLine = EncodeCommand(xml);
    std::wstring dataFile;
    if (commandLine.size() > kMaxCommandLine) {
        // Too long for a command line: the data go through a file of the user's own.
        std::wstring why;
        // The second command carries the file's path in place of the data and must itself pass the
        // length limit. If a step fails, a file already written is deleted.
        if (!WriteDataFile(data, &dataFile, &why) || !BuildOperationXml(words.command, pipeName, L"", dataFile, &xml) ||
            (commandLine = EncodeCommand(xml)).size() > kMaxCommandLine) {
            VEMO_LOG_AS(L"ProgressDlg", fn, CXLOG_LEVEL_MESSAGE, L"数据无法交给工作程序：%s", why.c_str());
            if (!dataFile.empty()) DeleteFileW(dataFile.c_str());
            PostMessageW(window, WM_WORKDONE, kNotRun, 0);
            return;
        }
    }
    const std::wstring program = vemo::text::FormatW(bits == 64 ? L"%sProposalSmithX64.exe" : L"%sProposalSmith.exe",
                                                     ProgramFolder().c_str());
    const DWORD code = RunWorker(program, commandLine);
    // A worker that did not run leaves its data file behind.
    if (code == kNotRun && !dataFile.empty()) DeleteFileW(dataFile.c_str());
    PostMessageW(window, WM_WORKDONE, code, 0);
}
