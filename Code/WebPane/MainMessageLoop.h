#pragma once
// The main message loop of the library: work for the main thread (the host's user-interface
// thread, the one that called CefInit) posted from any thread.
//
// Contract:
// - One loop per process at a time; MainMessageLoop::Get() is the current one (null before
//   it is made and after it is destroyed).
// - MainMessageLoopMultithreadedWtl does not run a loop of its own: Run makes a hidden window
//   that takes the registered message "Lumio_Client_CustomTask" and returns 0 at once; the
//   host's own message loop then runs the tasks. Tasks posted before Run wait and are posted
//   in their order when it runs; every task runs once, on the main thread, in posting order.
// - Quit destroys the window; tasks posted afterwards wait (until the loop is destroyed).
// - A window that cannot be made ends the process ("Check failed: message_hwnd_. ").

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "Platform/Window/WindowTypes.h"

namespace client {

class MainMessageLoop {
public:
    using Task = std::function<void()>;
    static MainMessageLoop* Get();

    virtual ~MainMessageLoop();
    virtual int Run() = 0;
    virtual void Quit() = 0;
    virtual void PostTask(Task task) = 0;
    virtual bool RunsTasksOnCurrentThread() const = 0;
    virtual void SetCurrentModelessDialog(HWND dialog) = 0;

    // The task at once when called on the main thread, else posted.
    void RunOrPost(Task task);

protected:
    MainMessageLoop();
};

class MainMessageLoopMultithreadedWtl final : public MainMessageLoop {
public:
    MainMessageLoopMultithreadedWtl(const std::wstring& commandLine, int show);
    ~MainMessageLoopMultithreadedWtl() override;

    int Run() override;
    void Quit() override;
    void PostTask(Task task) override;
    bool RunsTasksOnCurrentThread() const override;
    void SetCurrentModelessDialog(HWND dialog) override { m_dialog = dialog; }

    HWND Window() const { return m_window; }

private:
    void PostLocked(Task task);

    unsigned long m_thread;
    unsigned m_taskMessage = 0;
    HWND m_dialog = nullptr;
    std::mutex m_lock;
    HWND m_window = nullptr;
    std::deque<Task> m_pending;
};

}  // namespace client
