// Starting the tool programs beside the add-in's module, and the bridge dialog.

#include "Code/WordLinkX64/ToolBridge.h"

#include "Code/WordLinkX64/ModuleText.h"
#include "Platform/System/Process.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowTypes.h"

namespace wordlink {

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMs = 100;

// Starts the program with exactly `commandLine` as its command line; the process handle goes
// to *process when asked for (the caller closes it), else it is closed.
bool StartTool(const std::wstring& program, const std::wstring& commandLine, HANDLE* process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    if (process) *process = info.hProcess;
    else CloseHandle(info.hProcess);
    return true;
}

std::wstring HandleText(HWND hwnd) {
    return std::to_wstring(static_cast<unsigned long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd))));
}

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

}  // namespace

std::wstring GetRestylerPath() { return ModuleFolder() + L"Restyler.exe"; }
std::wstring GetHandInPath() { return ModuleFolder() + L"HandIn.exe"; }

bool StartHandIn(const std::wstring& commandLine) { return StartTool(GetHandInPath(), commandLine, nullptr); }

CHideDialog::CHideDialog()
    : m_uCloseMsg(RegisterWindowMessageW(L"ClosePaperSubmitWnd")), m_uInitMsg(RegisterWindowMessageW(L"InitPaperSubmitWnd")) {}

HINSTANCE CHideDialog::GetResourceInstance() { return ModuleInstance(); }

void CHideDialog::SetCommand(const std::wstring& operation, const std::wstring& argument, int code) {
    m_bstrOperation = operation;
    m_bstrArgument = argument;
    m_nCode = code;
}

LRESULT CHideDialog::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_hPartnerWnd = reinterpret_cast<HWND>(-1);
    m_bstrReply.clear();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER);
    const std::wstring self = HandleText(m_hWnd);
    std::wstring program;
    if (Contains(m_bstrOperation, L"编辑样式") || Contains(m_bstrOperation, L"插入引文") ||
        Contains(m_bstrOperation, L"SubmitOperation")) {
        program = GetRestylerPath();
        m_commandLine = m_bstrOperation + L"@" + self + L"#" + m_bstrArgument + L"|" + std::to_wstring(m_nCode);
    } else if (Contains(m_bstrOperation, L"closeAll")) {
        program = GetHandInPath();
        m_commandLine = L"closeAll";
    } else {
        program = GetHandInPath();
        m_requestWord = kStyleFileRequest;
        m_commandLine = L"show|" + m_bstrOperation + L"@" + self + L"#" + std::to_wstring(m_requestWord);
    }
    // A tool that cannot be started, or that ends without answering, ends the run as a cancel
    // (the command then behaves as after one) instead of leaving the host on this dialog.
    if (!StartTool(program, m_commandLine, &m_process)) {
        m_process = nullptr;
        ::PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
    } else {
        ::SetTimer(m_hWnd, kWatchTimer, kWatchMs, nullptr);
        // A UI script waits for the tool's answer, as the user does.
        vemo::platform::window::HoldUiScript();
        m_holdingScript = true;
    }
    handled = TRUE;
    return TRUE;
}

LRESULT CHideDialog::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kWatchTimer || !m_process) {
        handled = FALSE;
        return 0;
    }
    if (m_toolEnded) {
        // A tick after the tool's end its last messages have been served: it did not answer.
        ::KillTimer(m_hWnd, kWatchTimer);
        ::PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    DWORD code = 0;
    if (GetExitCodeProcess(m_process, &code) && code != 259 /* STILL_ACTIVE */) m_toolEnded = true;
    return 0;
}

LRESULT CHideDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::KillTimer(m_hWnd, kWatchTimer);
    if (m_holdingScript) {
        m_holdingScript = false;
        vemo::platform::window::ReleaseUiScript();
    }
    if (m_process) {
        CloseHandle(m_process);
        m_process = nullptr;
    }
    handled = FALSE;
    return 0;
}

LRESULT CHideDialog::OnCloseSubmitWnd(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (m_requestWord == 0 || static_cast<unsigned>(wParam) != m_requestWord) return 0;  // not ours: ignored
    ::PostMessageW(m_hWnd, WM_COMMAND, static_cast<WPARAM>(lParam == IDOK ? IDOK : IDCANCEL), 0);
    handled = TRUE;
    return 0;
}

LRESULT CHideDialog::OnInitSubmitWnd(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (m_requestWord != 0 && static_cast<unsigned>(wParam) == m_requestWord) {
        m_hPartnerWnd = reinterpret_cast<HWND>(lParam);
        // A reply sent before this posted notice was served is taken now, if it was that window's.
        if (m_earlyReplySender == m_hPartnerWnd) m_bstrReply = m_earlyReply;
        m_earlyReplySender = nullptr;
        m_earlyReply.clear();
    }
    handled = TRUE;
    return 0;
}

LRESULT CHideDialog::OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (m_hPartnerWnd != reinterpret_cast<HWND>(-1) && ::IsWindow(m_hPartnerWnd) && LOWORD(wParam) != 0)
        ::BringWindowToTop(m_hPartnerWnd);
    handled = TRUE;
    return 0;
}

LRESULT CHideDialog::OnCopyData(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    handled = TRUE;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Only the submission window of this run, with this run's request word. The window's
    // posted "InitPaperSubmitWnd" may still wait in the queue while its sent reply is served:
    // such a reply is kept until the notice names its sender.
    if (!data || m_requestWord == 0 || static_cast<unsigned>(data->dwData) != m_requestWord || !data->lpData) return FALSE;
    const HWND sender = reinterpret_cast<HWND>(wParam);
    const bool known = m_hPartnerWnd != reinterpret_cast<HWND>(-1);
    if (known && sender != m_hPartnerWnd) return FALSE;
    const char* text = static_cast<const char*>(data->lpData);
    size_t n = 0;
    while (n < data->cbData && text[n]) ++n;
    const std::wstring reply = vemo::text::AnsiToWide(std::string(text, n));
    if (known) {
        m_bstrReply = reply;
    } else {
        m_earlyReplySender = sender;
        m_earlyReply = reply;
    }
    return TRUE;
}

LRESULT CHideDialog::OnEnd(WORD, WORD id, HWND, BOOL& handled) {
    EndDialog(id);
    handled = TRUE;
    return 0;
}

// ---- Usage reports -------------------------------------------------------------------------

namespace {

// The hidden window Restyler's closing WM_CLOSE goes to after a report; it ignores it.
LRESULT CALLBACK ReportWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND ReportWindow() {
    static HWND window = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ReportWindowProc;
        wc.lpszClassName = L"WordLinkX64Report";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, L"WordLinkX64Report", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

}  // namespace

void ReportOperation(int code) {
    const std::wstring line = L"SubmitOperation@" + HandleText(ReportWindow()) + L"#WordAddin|" + std::to_wstring(code);
    StartTool(GetRestylerPath(), line, nullptr);
}

}  // namespace wordlink
