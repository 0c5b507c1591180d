// The download pool's worker (UrlDownload.h).
#include "Code/FetchHub/UrlDownload.h"

#include <algorithm>

#include "Code/FetchHub/DownloadWnd.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"

namespace fetchhub {

std::atomic<LONG> g_lDownloadRun{1};

namespace {

bool Running() { return g_lDownloadRun.load(std::memory_order_relaxed) == 1; }
bool Stopped() { return g_lDownloadRun.load(std::memory_order_relaxed) == 0; }

}  // namespace

void StopDownloadRun() { g_lDownloadRun.store(0, std::memory_order_relaxed); }
void ResumeDownloadRun() {
    LONG stopped = 0;
    g_lDownloadRun.compare_exchange_strong(stopped, 1, std::memory_order_relaxed);
}

UrlDownload::UrlDownload() { m_done = CreateEventW(nullptr, FALSE, FALSE, nullptr); }

UrlDownload::~UrlDownload() {
    if (m_done) CloseHandle(m_done);
}

BOOL UrlDownload::Initialize(void* window) {
    m_window = static_cast<DownloadWnd*>(window);
    if (!m_window) return FALSE;
    m_engine.SetNotifyWindow(m_window->m_hWnd);
    return TRUE;
}

int UrlDownload::NeedDownload(const std::shared_ptr<DownloadTask>& task) {
    return task && (task->nStatus == kWaiting || task->nStatus == kDownloading) ? 1 : 0;
}

std::shared_ptr<DownloadTask> UrlDownload::GetExecutableTask(int startId) {
    std::lock_guard<std::recursive_mutex> hold(m_window->TaskLock());
    const auto& tasks = m_window->Tasks();
    if (tasks.empty()) return nullptr;
    auto it = tasks.find(startId);
    if (it == tasks.end()) it = tasks.begin();
    for (; it != tasks.end(); ++it) {
        const auto& task = it->second;
        if (task->isRunning == 0 && NeedDownload(task)) {
            task->isRunning = 1;
            task->hDoneEvent = m_done;
            if (task->lExit > 0) task->lExit = 0;
            return task;
        }
    }
    return nullptr;
}

void UrlDownload::Drop(const std::shared_ptr<DownloadTask>& task) {
    if (task) task->isRunning = 0;
}

bool UrlDownload::Pause() {
    const DWORD pace = PaceMs(kTaskPaceMs);
    for (DWORD slept = 0; slept < pace; slept += std::min<DWORD>(1000, pace - slept)) {
        if (!Running()) return false;
        Sleep(std::min<DWORD>(1000, pace - slept));
    }
    return Running();
}

void UrlDownload::Execute(int id, void*, OVERLAPPED*) {
    if (Stopped()) return;
    for (;;) {
        std::shared_ptr<DownloadTask> task = GetExecutableTask(id);
        if (!task) return;
        if (task->lExit > 0 || task->iTryTimes > 2 || Stopped()) return Drop(task);
        id = task->iUItemID;
        PostMessageW(m_window->m_hWnd, WM_DOWNLOAD_START, static_cast<WPARAM>(id), 0);
        ++task->iTryTimes;
        if (Stopped()) return Drop(task);
        m_engine.Download(task);
        if (!Pause()) return;
    }
}

}  // namespace fetchhub
