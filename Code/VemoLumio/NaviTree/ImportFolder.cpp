/*
 * Lets the user pick a disk folder, creates a category named after it and imports the folder's
 * literature there behind a modal progress window. Import drives the sequence: choose the folder,
 * show the window whose OnInitWindow starts the worker, wait for the worker, then report the
 * count. The worker leaves the controls alone; OnProgress stores its figures and posts to a
 * message-only relay window, which draws them on the thread that called Import. m_lRunning is the
 * flag both sides share: the stop control and StopWorker clear it, and the import call is given
 * its address.
 */
#include "Code/VemoLumio/NaviTree/ImportFolder.h"

#include <mutex>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Text/Format.h"

namespace {

constexpr UINT kShowReport = WM_APP + 1;
constexpr wchar_t kRelayClass[] = L"ImportFolderRelay";
constexpr wchar_t kCaption[] = L"提示";

std::mutex g_lastLock;
std::wstring g_lastFolder;  // the process's last disk folder a target folder was made for

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

void Tell(const wchar_t* text, UINT buttons = MB_OK) { MessageBoxW(nullptr, text, kCaption, buttons); }

}  // namespace

ImportFolder::ImportFolder() {
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_pWindow = factory->CreateUIWindow(kWindowId, this, FALSE);
    m_hThread = nullptr;
    InterlockedExchange(&m_lRunning, 0);
}

ImportFolder::~ImportFolder() {
    // The worker uses this object and posts to the relay window, so it must have ended before
    // either goes away.
    StopWorker();
    if (m_relay) DestroyWindow(m_relay);
}

std::wstring ImportFolder::ProgressText(int count, int percent) {
    return vemo::text::FormatW(L"已导入%d篇文献，进度%d%%。", count, percent);
}

std::wstring ImportFolder::LastFolder() {
    std::lock_guard<std::mutex> lock(g_lastLock);
    return g_lastFolder;
}

int ImportFolder::AddCategory(std::shared_ptr<SLiteratureFolder>& folder) {
    return ISwitchboard::Instance().AddCategory(folder, m_sVunGuid, ZySysUser::Instance().GetUser(), 1);
}

int CALLBACK ImportFolder::BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    const auto* start = reinterpret_cast<const std::wstring*>(data);
    // The dialog can take a selection only once it is initialized. data points to the caller's
    // local string, which stays alive because SHBrowseForFolderW returns only when the dialog
    // closes.
    if (msg == BFFM_INITIALIZED && start && !start->empty())
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
    return 0;
}

void ImportFolder::ChooseAndCreateFolder() {
    const std::wstring start = LastFolder();
    BROWSEINFOW info{};
    info.hwndOwner = GetActiveWindow();
    info.lpszTitle = L"请选择一个本地文件夹";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &ImportFolder::BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&start);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return;
    wchar_t buffer[MAX_PATH] = {};
    const BOOL hasPath = SHGetPathFromIDListW(chosen, buffer);
    // The caller owns the item list, so it is freed before the check that may return early.
    ILFree(chosen);
    if (!hasPath || !buffer[0]) return;

    std::wstring path = buffer;
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    // With trailing separators removed, "C:\" is now "C:", the shortest path accepted; a lone "\"
    // has become empty and is refused.
    if (path.size() < 2) {
        Tell(L"路径错误!");
        return;
    }
    std::wstring name;
    // "D:\Papers\New" gives the name "New". "D:" has no separator left, which marks a drive root:
    // the user confirms, the name is "D:" and the path becomes "D:\" again.
    const size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring::npos) {
        if (MessageBoxW(nullptr, L"确认要遍历磁盘跟目录？\r\n如果跟目录下文件较多，导入操作将耗很长时间!", kCaption,
                        MB_OKCANCEL) == IDCANCEL)
            return;
        name = path.substr(0, 2);
        // The drive's own root, as the walk reads it.
        path = name + L"\\";
    } else {
        name = path.substr(last + 1);
    }

    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = name;
    folder->sParentGuid = m_sFolderGuid;
    folder->sVunGuid = m_sVunGuid;
    folder->nMask = -1;
    if (const int rc = AddCategory(folder); rc != 0) {
        Tell(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(rc)).c_str());
        return;
    }
    // Until here m_sFolderGuid was the parent; now it is the new category, so the import goes
    // inside it.
    m_sFolderGuid = folder->sCategoryGuid;
    if (m_sFolderGuid.empty()) {
        Tell(L"导入本地文件夹失败");
        return;
    }
    m_sFolderPath = path;
    // Reached only once the category exists, so a cancelled or failed attempt keeps the earlier
    // start folder for the next dialog.
    std::lock_guard<std::mutex> lock(g_lastLock);
    g_lastFolder = path;
}

int ImportFolder::Import(const std::wstring& vunGuid, const std::wstring& folderGuid, HWND owner) {
    m_sVunGuid = vunGuid;
    m_sFolderGuid = folderGuid;
    m_lastImported = 0;
    ChooseAndCreateFolder();
    // An empty path is how ChooseAndCreateFolder reports a cancel or a failure. This relies on the
    // path being cleared at the end of each import.
    if (!m_sFolderPath.empty()) {
        // The static runs the registration once per process, since registering the same class name
        // again would fail.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &ImportFolder::RelayProc;
            wc.lpszClassName = kRelayClass;
            return RegisterClassExW(&wc) != 0;
        }();
        if (registered && !m_relay) {
            // Created on the calling thread, so its messages are handled there. It is kept for
            // later imports until the destructor destroys it.
            m_relay = CreateWindowExW(0, kRelayClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            if (m_relay) SetWindowLongPtrW(m_relay, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
        if (m_pWindow) {
            RECT rect{0, 0, 300, 70};
            m_pWindow->DoModal(owner, WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, &rect);
        } else {
            // Without the skin window the import still runs, without progress shown.
            InterlockedExchange(&m_lRunning, 1);
            ImportThreadProc(this);
        }
    }
    // The worker writes m_nImported, so it has to end before the count is read and the strings it
    // uses are cleared.
    StopWorker();
    if (m_nImported > 0) {
        const std::wstring text = vemo::text::FormatW(L"成功导入%d篇文献。", m_nImported);
        MessageBoxW(owner, text.c_str(), kCaption, MB_TASKMODAL | MB_ICONINFORMATION);
    }
    m_lastImported = m_nImported;
    m_sVunGuid.clear();
    m_sFolderGuid.clear();
    m_sFolderPath.clear();
    m_nImported = 0;
    return 0;
}

void ImportFolder::StopWorker() {
    InterlockedExchange(&m_lRunning, 0);
    if (m_hThread) {
        // The worker may still report: this thread's messages are served while it ends.
        bool quit = false;
        int quitCode = 0;
        for (;;) {
            const DWORD r = MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0) break;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // WM_QUIT is held back until the worker has ended and posted again after the loop,
                // so the outer message loop still gets it. Posting it again here would only feed
                // it back to this PeekMessageW.
                if (msg.message == WM_QUIT) {
                    quit = true;
                    quitCode = static_cast<int>(msg.wParam);
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (quit) PostQuitMessage(quitCode);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_pWindow && m_pWindow->GetHWND() && IsWindow(m_pWindow->GetHWND()))
        PostMessageW(m_pWindow->GetHWND(), WM_CLOSE, 0, 0);
}

void ImportFolder::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    HWND w = window ? window->GetHWND() : nullptr;
    if (w) {
        RECT rc;
        GetWindowRect(w, &rc);
        const int width = rc.right - rc.left, height = rc.bottom - rc.top;
        // Centres the window at its present size: 300 by 70 in an area of 1920 by 1040 goes to
        // 810, 485.
        MoveWindow(w, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2, (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2,
                   width, height, TRUE);
    }
    if (window) {
        std::shared_ptr<Oru::ICtrlUnit> bar;
        window->FindCtrl(bar, kProgressBarId);
        m_pProgressBar = std::dynamic_pointer_cast<Oru::ICtrlProcessBar>(bar);
        window->FindCtrl(m_pStatusText, kStatusTextId);
    }
    if (m_pProgressBar) m_pProgressBar->SetPercent(0);
    if (m_pStatusText) m_pStatusText->SetText(L"导入本地文件夹");
    if (window) window->PostRelayout(1);
    // Set before the thread starts; done afterwards, the worker could find 0, or a stop request
    // could be overwritten.
    InterlockedExchange(&m_lRunning, 1);
    m_hThread = CreateThread(nullptr, 0, &ImportFolder::ImportThreadProc, this, 0, nullptr);
}

int ImportFolder::OnNotifyEvent(Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
    // Only clears the flag; the window is closed later, by the message the worker posts when its
    // import call returns.
    if (ctrl && ctrl->GetID() == kStopId) InterlockedExchange(&m_lRunning, 0);
    return 0;
}

DWORD WINAPI ImportFolder::ImportThreadProc(LPVOID param) {
    auto* self = static_cast<ImportFolder*>(param);
    CGlobalRes::Instance().ImportLiteratureFromFolder(
        self->m_sVunGuid, self->m_sFolderGuid, self->m_sFolderPath,
        [self](int percent, int count) { return self->OnProgress(percent, count); }, &self->m_lRunning, 1);
    if (self->m_pWindow && self->m_pWindow->GetHWND()) PostMessageW(self->m_pWindow->GetHWND(), WM_CLOSE, 0, 0);
    return 0;
}

int ImportFolder::OnProgress(int percent, int count) {
    m_nImported = count;
    // Both figures travel in one 64-bit value: 45 per cent and 120 items make 0x0000002D00000078.
    // The inner casts to 32 bits keep a negative count from spilling into the percentage.
    m_report = (static_cast<uint64_t>(static_cast<uint32_t>(percent)) << 32) | static_cast<uint32_t>(count);
    // One report waits at a time: the window shows the latest values when it comes to it.
    if (m_relay && !m_reportPending.exchange(true)) PostMessageW(m_relay, kShowReport, 0, 0);
    return 0;
}

LRESULT CALLBACK ImportFolder::RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kShowReport) {
        if (auto* self = reinterpret_cast<ImportFolder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) self->ShowProgress();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void ImportFolder::ShowProgress() {
    // Cleared before the figures are read, so a report arriving from now on posts its own message.
    // In the other order, one stored between the read and the clearing would not be shown.
    m_reportPending = false;
    const uint64_t report = m_report;
    const int percent = static_cast<int>(static_cast<uint32_t>(report >> 32));
    const int count = static_cast<int>(static_cast<uint32_t>(report));
    if (m_pProgressBar) m_pProgressBar->SetPercent(percent);
    if (m_pStatusText) m_pStatusText->SetText(ProgressText(count, percent).c_str());
    if (m_pWindow && m_pWindow->GetHWND()) {
        InvalidateRect(m_pWindow->GetHWND(), nullptr, TRUE);
        // Paints at once instead of waiting until the message queue is otherwise empty.
        UpdateWindow(m_pWindow->GetHWND());
    }
    OnProgressShown(percent, count);
}
