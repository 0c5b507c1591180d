// The progress window.

#include "Code/CiteForge/Dialogs/ProgressDlg.h"

#include <thread>

#include "Code/CiteForge/Capture/HTMLDownloader.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Window/UiScript.h"

namespace citeforge {

// The page downloader as the progress task sees it.
class CPageDownloader : public IHTMLDownloader {
public:
    int Download(const std::wstring& url, const std::wstring& folder, const std::wstring& name) override {
        return m_downloader.DownloadPage(url, folder, name);
    }
    double PagePercent() const override { return m_downloader.PagePercent(); }
    int32_t ResourcesTotal() const override { return m_downloader.ResourcesTotal(); }
    int32_t ResourcesRemaining() const override { return m_downloader.ResourcesPending(); }

private:
    CHTMLDownloader m_downloader;
};

namespace {

// The ids of the text control and of the bar, which OnInitDialog creates itself as a child window.
constexpr int kText = 1009, kBar = 1008;

// Posts the worker's results to the window.
class CWindowSink : public IProgressSink {
public:
    explicit CWindowSink(HWND hwnd) : m_hwnd(hwnd) {}
    void PostProgressResult(uintptr_t code, intptr_t value) override {
        // For code 2 the value is a heap-allocated SWebPageResult. A successful post hands it over
        // to the window, and a failed post leaves it here, so it is deleted at once. Other codes
        // carry nothing to free.
        if (!PostMessageW(m_hwnd, kWmProgressResult, code, value) && code == 2)
            delete reinterpret_cast<SWebPageResult*>(value);  // nobody left to own it
    }

private:
    HWND m_hwnd;
};

void CentreOverParent(HWND h) {
    RECT r, around;
    GetWindowRect(h, &r);
    HWND parent = GetParent(h);
    // Without a parent, or if its rectangle cannot be read, the desktop work area takes its place.
    if (!parent || !GetWindowRect(parent, &around)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    const int w = r.right - r.left, ht = r.bottom - r.top;
    // With a parent from x = 100 to 500 and a dialog 200 wide, the left edge is 100 + (400 - 200)
    // / 2 = 200. The size arguments are ignored because of SWP_NOSIZE.
    SetWindowPos(h, nullptr, around.left + (around.right - around.left - w) / 2,
                 around.top + (around.bottom - around.top - ht) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CProgressDlg::CProgressDlg(ISwitchboard& sb, std::wstring user)
    : m_task(std::make_shared<CProgressTask>(sb, std::move(user))) {}

// The worker may still share the task when this object goes, so the task's raw pointer is cleared
// before m_downloader is destroyed.
CProgressDlg::~CProgressDlg() { m_task->SetDownloader(nullptr); }

void CProgressDlg::SetTask(const std::wstring& vunGuid, const std::wstring& folderGuid, int task,
                           const std::wstring& title, const std::wstring& link, const std::wstring& caption,
                           const CProgressTask::Records& records) {
    m_task->SetTask(vunGuid, folderGuid, task, title, link, caption, records);
    // Only a page save makes a downloader. It is made once and kept for later calls, and an import
    // with none made passes null on to the task.
    if (task == eProgressSaveWebPage && !m_downloader) m_downloader = std::make_unique<CPageDownloader>();
    m_task->SetDownloader(m_downloader.get());
}

INT_PTR CProgressDlg::DoModal(HWND owner) {
    // `this` reaches DialogProc as the lParam of WM_INITDIALOG. The call returns only once the
    // dialog has ended, so the pointer holds for the dialog's whole life, and the result is the
    // code given to End.
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CProgressDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CProgressDlg::OnInitDialog() {
    SetWindowTextW(m_hWnd, m_task->Caption().c_str());
    CentreOverParent(m_hWnd);
    RECT c;
    GetClientRect(m_hWnd, &c);
    // A client area of 300 by 100 gives a bar at (10, 30) of 280 by 60, which leaves 30 pixels
    // above it for the text and a margin of 10 on the other sides.
    m_bar = CreateWindowExW(0, L"msctls_progress32", L"", WS_CHILD | WS_VISIBLE, c.left + 10, c.top + 30,
                            c.right - c.left - 20, c.bottom - c.top - 40, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kBar)), nullptr, nullptr);
    SendMessageW(m_bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(m_bar, PBM_SETPOS, 0, 0);
    SetDlgItemTextW(m_hWnd, kText, m_task->ProgressText().c_str());
    // The timer's id is the task number, and UpdateProgress and End must pass the same number to
    // KillTimer.
    SetTimer(m_hWnd, static_cast<UINT_PTR>(m_task->Task()), 100, nullptr);
    // The hold is taken before the worker starts, so no result can come in ahead of it. m_holding
    // makes sure it is released once, by OnProgressResult or by WM_DESTROY, whichever comes first.
    vemo::platform::window::HoldUiScript();
    m_holding = true;
    // The detached thread captures the shared task and the window handle by value and never
    // `this`, because it may outlive the dialog object.
    std::thread([task = m_task, hwnd = m_hWnd] {
        CWindowSink sink(hwnd);
        task->WordProc(sink);
    }).detach();
}

void CProgressDlg::UpdateProgress() {
    if (!m_bar) {
        KillTimer(m_hWnd, static_cast<UINT_PTR>(m_task->Task()));
        return;
    }
    // The cast drops the fraction, so 99.9 percent shows as 99.
    SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(static_cast<int>(m_task->Percent())), 0);
    SetDlgItemTextW(m_hWnd, kText, m_task->ProgressText().c_str());
}

void CProgressDlg::End(int code) {
    KillTimer(m_hWnd, static_cast<UINT_PTR>(m_task->Task()));
    EndDialog(m_hWnd, code);
}

void CProgressDlg::OnProgressResult(uintptr_t code, intptr_t value) {
    // Code 1 does not settle the outcome and keeps the hold. Any other code must release it before
    // the message box below, which blocks here until it is answered.
    if (m_holding && code != 1) {
        // The outcome is known: the script may go on (and answer the result box).
        m_holding = false;
        vemo::platform::window::ReleaseUiScript();
    }
    // The figures are refreshed first, so the bar behind a message box shows the current state.
    m_task->Tick();
    UpdateProgress();
    const SProgressOutcome outcome = m_task->OnProgressResult(code, value);
    if (!outcome.text.empty())
        MessageBoxW(m_hWnd, outcome.text.c_str(), outcome.caption.c_str(),
                    MB_OK | MB_TOPMOST | MB_TASKMODAL | MB_ICONINFORMATION);
    // An end code of 0 leaves the window open for further results.
    if (outcome.endCode) End(outcome.endCode);
}

INT_PTR CALLBACK CProgressDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CProgressDlg>(h, m, l);
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        // OnInitDialog and everything it calls work on m_hWnd, so the handle is stored first.
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    switch (m) {
        case WM_TIMER:
            self->m_task->Tick();
            self->UpdateProgress();
            return TRUE;
        case kWmProgressResult:
            self->OnProgressResult(w, l);
            return TRUE;
        case WM_COMMAND:
            // Enter and Esc: an import cannot be cancelled.
            return LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL;
        case WM_DESTROY:
            // Reached with the hold still set when the window goes before a final result has
            // arrived.
            if (self->m_holding) {
                self->m_holding = false;
                vemo::platform::window::ReleaseUiScript();
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace citeforge
