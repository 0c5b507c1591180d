/*
 * Runs work on two kinds of pool. QueueUserWorkItem puts items in one locked queue, which
 * SystemPoolThread empties from the front; threads are added up to the cap and leave after an idle
 * spell. A WorkerPoolCore has a fixed set of threads on a completion port: Start launches them and
 * waits for their reports, Post sends requests, and Stop sends shutdown packets and closes the
 * port. Its threads share a reference-counted Shared block, which therefore outlives the pool if a
 * thread is detached.
 */
#include "Platform/System/ThreadPool.h"

#include <chrono>
#include <deque>
#include <system_error>
#include <utility>

namespace vemo::platform {
namespace {

// The system pool. Never destroyed: detached threads may still use it while the process ends.
struct SystemPool {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::pair<LPTHREAD_START_ROUTINE, PVOID>> items;
    int threads = 0;
    int idle = 0;
    int cap = 50;
    std::chrono::milliseconds idleTime{10000};
};

SystemPool& Pool() {
    static auto* p = new SystemPool();
    return *p;
}

void SystemPoolThread() {
    SystemPool& p = Pool();
    std::unique_lock<std::mutex> g(p.lock);
    for (;;) {
        if (p.items.empty()) {
            ++p.idle;
            bool got = p.ready.wait_for(g, p.idleTime, [&p] { return !p.items.empty(); });
            --p.idle;
            // The count drops under the same lock that saw the queue empty, so a later item finds
            // it right and can start a new thread.
            if (!got) {
                --p.threads;
                return;
            }
        }
        auto item = p.items.front();
        p.items.pop_front();
        g.unlock();
        item.first(item.second);
        g.lock();
    }
}

}  // namespace

void SetThreadPoolMaxThreads(int maxThreads) {
    std::lock_guard<std::mutex> g(Pool().lock);
    // A lower cap ends no running thread; it only stops new ones until the count falls below it.
    Pool().cap = maxThreads > 0 ? maxThreads : 1;
}

int ThreadPoolMaxThreads() {
    std::lock_guard<std::mutex> g(Pool().lock);
    return Pool().cap;
}

int ThreadPoolThreadCount() {
    std::lock_guard<std::mutex> g(Pool().lock);
    return Pool().threads;
}

// With 4 processors, 0 gives 8 threads, -3 gives 12 and 5 gives 5. An unknown processor count,
// reported as 0, is taken as 1.
int ResolvePoolThreadCount(int requested) {
    int cpus = static_cast<int>(std::thread::hardware_concurrency());
    if (cpus <= 0) cpus = 1;
    if (requested == 0) return ATLS_DEFAULT_THREADSPERPROC * cpus;
    if (requested < 0) return -requested * cpus;
    return requested;
}

// ---- worker pools ----

WorkerPoolCore::WorkerPoolCore() = default;

WorkerPoolCore::~WorkerPoolCore() { Stop(ATLS_DEFAULT_THREADPOOLSHUTDOWNTIMEOUT); }

void WorkerPoolCore::ReportStarted(Shared& s, bool ok) {
    {
        std::lock_guard<std::mutex> g(s.lock);
        ++s.reported;
        if (!ok) ++s.failed;
    }
    s.changed.notify_all();
}

void WorkerPoolCore::ReportEnded(Shared& s) {
    {
        std::lock_guard<std::mutex> g(s.lock);
        ++s.ended;
    }
    s.changed.notify_all();
}

bool WorkerPoolCore::Abandoned(Shared& s) {
    std::lock_guard<std::mutex> g(s.lock);
    return s.abandoned;
}

void WorkerPoolCore::KeepAbandoned(const void* worker) {
    static auto* lock = new std::mutex();  // never destroyed: detached threads may come late
    static auto* kept = new std::vector<const void*>();
    std::lock_guard<std::mutex> g(*lock);
    kept->push_back(worker);
}

HRESULT WorkerPoolCore::Start(ThreadBody body, void* param, int numThreads, HANDLE hCompletion) {
    if (m_shared) return E_UNEXPECTED;
    if (hCompletion != INVALID_HANDLE_VALUE) return E_INVALIDARG;
    int n = ResolvePoolThreadCount(numThreads);
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, static_cast<DWORD>(n));
    if (!port) return E_FAIL;

    auto shared = std::make_shared<Shared>();
    shared->port = port;
    shared->portRef = AcquireObject(port);
    shared->param = param;
    m_shared = shared;

    bool created = true;
    for (int i = 0; i < n; ++i) {
        try {
            m_threads.emplace_back(body, shared);
        } catch (const std::system_error&) {
            created = false;
            break;
        }
    }
    int started = static_cast<int>(m_threads.size());
    m_count = started;
    {
        std::lock_guard<std::mutex> g(m_portLock);
        m_port = port;
    }
    bool failed;
    {
        std::unique_lock<std::mutex> g(shared->lock);
        // Stop counts live threads from these reports, so they must all be in before it runs. If
        // the third of four creations throws, started is 2, two reports are awaited, and Start
        // returns E_OUTOFMEMORY.
        shared->changed.wait(g, [&] { return shared->reported == started; });
        failed = shared->failed > 0;
    }
    if (!created || failed) {
        Stop(ATLS_DEFAULT_THREADPOOLSHUTDOWNTIMEOUT);
        return created ? E_FAIL : E_OUTOFMEMORY;
    }
    return S_OK;
}

HANDLE WorkerPoolCore::Port() const {
    std::lock_guard<std::mutex> g(m_portLock);
    return m_port;
}

BOOL WorkerPoolCore::Post(ULONG_PTR key) {
    // Held across the post, so Stop cannot clear and close the port between the test and the call.
    std::lock_guard<std::mutex> g(m_portLock);
    if (!m_port) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return PostQueuedCompletionStatus(m_port, 0, key, nullptr);
}

void WorkerPoolCore::Stop(DWORD maxWait) {
    if (!m_shared) return;
    std::shared_ptr<Shared> s = std::move(m_shared);

    bool onPoolThread = false;
    for (auto& t : m_threads)
        if (t.get_id() == std::this_thread::get_id()) onPoolThread = true;

    int live;
    {
        std::lock_guard<std::mutex> g(s->lock);
        live = s->reported - s->failed;
    }
    // A pool thread inside Stop cannot take a shutdown packet or report its own end, so waiting
    // for it would only time out.
    int toWait = onPoolThread ? live - 1 : live;
    bool timedOut = false;
    // One packet goes out per round, and round i waits until i + 1 threads have ended. maxWait
    // starts afresh each round, so 3 threads with 36000 may take nearly 108 seconds.
    for (int i = 0; i < toWait; ++i) {
        PostQueuedCompletionStatus(s->port, 0, 0, ATLS_POOL_SHUTDOWN);
        std::unique_lock<std::mutex> g(s->lock);
        bool ok = s->changed.wait_for(g, std::chrono::milliseconds(maxWait),
                                      [&] { return s->ended > i; });
        if (!ok) {
            s->abandoned = true;
            timedOut = true;
            break;
        }
    }
    // After a time-out a join could block without end, so every thread is detached, finished ones
    // too. The calling thread cannot join itself.
    for (auto& t : m_threads) {
        if (timedOut || t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
    m_threads.clear();
    m_count = 0;
    // A thread still running (or the calling pool thread) leaves its loop at its next wait,
    // which fails once the port is closed.
    {
        std::lock_guard<std::mutex> g(m_portLock);
        m_port = nullptr;
    }
    CloseHandle(s->port);
}

}  // namespace vemo::platform

using namespace vemo::platform;

BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE Function, PVOID Context, ULONG) {
    if (!Function) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SystemPool& p = Pool();
    {
        std::lock_guard<std::mutex> g(p.lock);
        p.items.emplace_back(Function, Context);
        // A woken thread counts as idle until it gets the lock back, so the queue length is
        // compared with that count. With idle at 1, a first item starts nothing, while a second
        // one queued before that thread wakes starts a new thread.
        if (static_cast<int>(p.items.size()) > p.idle && p.threads < p.cap) {
            ++p.threads;
            try {
                std::thread(SystemPoolThread).detach();
            } catch (const std::system_error&) {
                --p.threads;
                // With other threads alive the item stays queued for them. Otherwise it is taken
                // back; the lock is still held, so it is the last entry.
                if (p.threads == 0) {
                    p.items.pop_back();
                    SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
                    return FALSE;
                }
            }
        }
    }
    p.ready.notify_one();
    return TRUE;
}
