/*
 * Hands work from any thread to the main thread through a hidden window's message queue. PostTask
 * either posts the task to that window as a heap pointer or, while there is no window, keeps it in
 * m_pending for Run. MessageWindowProc later takes the pointer back and runs the task from the
 * host's own message loop. m_lock guards m_window and m_pending together, and the loop must be
 * constructed and Run on the same thread.
 */
#include "Code/WebPane/MainMessageLoop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Platform/System/Thread.h"
#include "Platform/Window/Window.h"

namespace client {
namespace {

std::atomic<MainMessageLoop*> g_current{nullptr};
constexpr wchar_t kMessageWindowClass[] = L"CCefMessageWnd";

// CCefMessageWnd: runs each task it is posted (wParam the task), once its message is known.
LRESULT CALLBACK MessageWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The user data is still 0 while CreateWindowExW sends its first messages, so those go to
    // DefWindowProcW.
    const UINT task = static_cast<UINT>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (task && msg == task) {
        std::unique_ptr<MainMessageLoop::Task> run(reinterpret_cast<MainMessageLoop::Task*>(wp));
        if (run && *run) (*run)();
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

MainMessageLoop* MainMessageLoop::Get() { return g_current.load(); }

MainMessageLoop::MainMessageLoop() { g_current = this; }

MainMessageLoop::~MainMessageLoop() {
    // The exchange overwrites its first argument on failure, hence the local copy; a loop made
    // later stays current.
    MainMessageLoop* me = this;
    g_current.compare_exchange_strong(me, nullptr);
}

// A direct call runs ahead of tasks already waiting in the queue.
void MainMessageLoop::RunOrPost(Task task) {
    if (RunsTasksOnCurrentThread()) task();
    else PostTask(std::move(task));
}

MainMessageLoopMultithreadedWtl::MainMessageLoopMultithreadedWtl(const std::wstring&, int)
    : m_thread(GetCurrentThreadId()), m_taskMessage(RegisterWindowMessageW(L"Lumio_Client_CustomTask")) {}

MainMessageLoopMultithreadedWtl::~MainMessageLoopMultithreadedWtl() {
    // Quit locks m_lock itself and the mutex is not recursive, so it comes before the guard.
    Quit();
    std::lock_guard<std::mutex> g(m_lock);
    m_pending.clear();
}

int MainMessageLoopMultithreadedWtl::Run() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &MessageWindowProc;
        wc.lpszClassName = kMessageWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    std::lock_guard<std::mutex> g(m_lock);
    if (m_window) return 0;
    m_window = registered ? CreateWindowExW(0, kMessageWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                            nullptr, nullptr)
                          : nullptr;
    if (!m_window) {
        std::fputs("Check failed: message_hwnd_. \n", stderr);
        std::abort();
    }
    SetWindowLongPtrW(m_window, GWLP_USERDATA, static_cast<LONG_PTR>(m_taskMessage));
    while (!m_pending.empty()) {
        PostLocked(std::move(m_pending.front()));
        m_pending.pop_front();
    }
    return 0;
}

void MainMessageLoopMultithreadedWtl::Quit() {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        window = m_window;
        m_window = nullptr;
    }
    // Sent after the lock is released: from another thread this waits for the window's thread,
    // which may itself be waiting for m_lock in PostTask.
    if (window && IsWindow(window)) SendMessageW(window, WM_CLOSE, 0, 0);
}

void MainMessageLoopMultithreadedWtl::PostTask(Task task) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_window) PostLocked(std::move(task));
    else m_pending.push_back(std::move(task));
}

void MainMessageLoopMultithreadedWtl::PostLocked(Task task) {
    auto* held = new Task(std::move(task));
    if (!PostMessageW(m_window, m_taskMessage, reinterpret_cast<WPARAM>(held), 0)) {
        // The queue is full or the window went: the task waits for the next Run.
        m_pending.push_back(std::move(*held));
        delete held;
    }
}

bool MainMessageLoopMultithreadedWtl::RunsTasksOnCurrentThread() const { return GetCurrentThreadId() == m_thread; }

}  // namespace client
