#pragma once
// UrlDownload: the worker of the task list's download pool (one thread on a completion port).
// A request is a task id, or -1 for any task that needs a download. Execute picks the next
// task from the request's id upwards (ascending ids, no wrap-around) that is not running and
// waits (state 0) or downloads (5), hands it to the engine and pauses (kTaskPaceMs, or
// VEMO_FETCHHUB_PACE_MS) before it picks again; the loop ends when nothing is left, when the
// picked task has a stop request or more than two attempts (its running mark then cleared, so
// that it can be started or removed again), or when the process's run flag is cleared.
//
// g_lDownloadRun: 1 at start; StopDownloadRun clears it (the worker ends its loop within a
// pause step; a transfer ends on the task's own flags), ResumeDownloadRun sets it again. The
// flag guards no other data: it is read and written relaxed, any thread at any time.

#include <atomic>
#include <memory>

#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/FileDownload.h"
#include "Platform/System/ThreadPool.h"

namespace fetchhub {

class DownloadWnd;

// The pause between two tasks.
constexpr DWORD kTaskPaceMs = 15000;

extern std::atomic<LONG> g_lDownloadRun;
void StopDownloadRun();
void ResumeDownloadRun();

class UrlDownload {
public:
    typedef int RequestType;

    UrlDownload();
    ~UrlDownload();
    BOOL Initialize(void* window);
    void Execute(int id, void* window, OVERLAPPED* overlapped);
    void Terminate(void*) {}

    std::shared_ptr<DownloadTask> GetExecutableTask(int startId);
    static int NeedDownload(const std::shared_ptr<DownloadTask>& task);

private:
    // Clears the running mark of a task the loop drops without a transfer.
    void Drop(const std::shared_ptr<DownloadTask>& task);
    // Sleeps the pause in steps; false when the run flag was cleared meanwhile.
    static bool Pause();

    DownloadWnd* m_window = nullptr;
    FileDownload m_engine;
    HANDLE m_done = nullptr;
};

using DownloadPool = ATL::CThreadPool<UrlDownload, CRTThreadTraits, Win32WaitTraits>;

}  // namespace fetchhub
