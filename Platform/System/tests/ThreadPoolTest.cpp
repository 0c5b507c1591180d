/*
 * Drives the process-wide work queue, completion ports and the per-worker thread pool built on
 * such a port. The work items and workers record what happens in a structure guarded by a mutex
 * and signal a condition variable, and the test thread waits on that record instead of sleeping.
 * Gates in the same structures hold items in place while the test looks at counts, then let them
 * go. For the worker pool the order is initialize, queue, shut down; after a shutdown the log can
 * be compared as a whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Platform/System/CompletionPort.h"
#include "Platform/System/Handle.h"
#include "Platform/System/ThreadPool.h"

using namespace std::chrono_literals;
using vemo::platform::LastErrorValue;

namespace {

// Waits on a condition with a generous deadline.
template <class Pred>
bool WaitFor(std::mutex& m, std::condition_variable& cv, Pred pred,
             std::chrono::milliseconds deadline = 30s) {
    // `pred` runs with the mutex held, so it may read the guarded fields, and whoever changes them
    // has to do so under `m` and notify `cv`. The result is the value of `pred` at the end, false
    // if the deadline passed. The lock is released on return, so callers take it again before
    // further reads.
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, deadline, pred);
}

// Shared by all queued items and the test; every field is guarded by `m`. `open` is a gate that
// stays open once set.
struct LongItems {
    std::mutex m;
    std::condition_variable cv;
    int running = 0;
    int maxRunning = 0;
    int done = 0;
    bool open = false;
};

DWORD WINAPI LongItem(LPVOID p) {
    auto* s = static_cast<LongItems*>(p);
    std::unique_lock<std::mutex> g(s->m);
    ++s->running;
    // Keeps the peak, so a moment with too many threads is still visible after all items have
    // finished.
    if (s->running > s->maxRunning) s->maxRunning = s->running;
    s->cv.notify_all();
    // Waiting gives up the mutex, so other items can enter and count themselves while this one
    // blocks a pool thread.
    s->cv.wait(g, [s] { return s->open; });
    --s->running;
    ++s->done;
    s->cv.notify_all();
    return 0;
}

}  // namespace

TEST(SystemThreadPool, LongItemsRunUpToTheCapAtOnceAndAllFinish) {
    vemo::platform::SetThreadPoolMaxThreads(8);
    LongItems s;
    ULONG flags = WT_EXECUTELONGFUNCTION;
    // The macro packs the limit of 50 into the flags. The counts below show that the cap of 8 set
    // above holds all the same.
    WT_SET_MAX_THREADPOOL_THREADS(flags, 50);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(QueueUserWorkItem(LongItem, &s, flags));

    // Every busy thread makes room for a new one until the cap: 8 items block at once.
    ASSERT_TRUE(WaitFor(s.m, s.cv, [&] { return s.running == 8; }));
    EXPECT_LE(vemo::platform::ThreadPoolThreadCount(), 8);
    {
        // The gate is changed under the mutex so that no item can miss it between testing `open`
        // and going to sleep. The block ends before WaitFor, which locks the same mutex.
        std::lock_guard<std::mutex> g(s.m);
        EXPECT_EQ(s.maxRunning, 8);
        EXPECT_EQ(s.done, 0);
        s.open = true;
    }
    s.cv.notify_all();
    // The other 92 items find the gate open and do not block, so the 8 threads work through them.
    ASSERT_TRUE(WaitFor(s.m, s.cv, [&] { return s.done == 100; }));
    std::lock_guard<std::mutex> g(s.m);
    EXPECT_EQ(s.maxRunning, 8);
    EXPECT_LE(vemo::platform::ThreadPoolThreadCount(), 8);
}

TEST(SystemThreadPool, ItemQueuedBehindALongOneRunsOnAnotherThread) {
    // The first item waits for the second: with one thread only this would never finish.
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool secondRan = false;
        bool firstDone = false;
    } s;
    // A lambda without captures converts to the plain function pointer the queue takes, so the
    // state travels through the void pointer.
    auto first = [](LPVOID p) -> DWORD {
        auto* st = static_cast<State*>(p);
        std::unique_lock<std::mutex> g(st->m);
        st->cv.wait(g, [st] { return st->secondRan; });
        st->firstDone = true;
        st->cv.notify_all();
        return 0;
    };
    auto second = [](LPVOID p) -> DWORD {
        auto* st = static_cast<State*>(p);
        std::lock_guard<std::mutex> g(st->m);
        st->secondRan = true;
        st->cv.notify_all();
        return 0;
    };
    // The blocking item is queued with the default flag, without a hint that it runs long. The
    // pool must still find a thread for the second item.
    ASSERT_TRUE(QueueUserWorkItem(first, &s, WT_EXECUTEDEFAULT));
    ASSERT_TRUE(QueueUserWorkItem(second, &s, WT_EXECUTELONGFUNCTION));
    EXPECT_TRUE(WaitFor(s.m, s.cv, [&] { return s.firstDone; }));
}

TEST(SystemThreadPool, RefusesAMissingFunction) {
    EXPECT_FALSE(QueueUserWorkItem(nullptr, nullptr, 0));
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CompletionPort, PacketsInOrderTimeOutAndErrors) {
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 2);
    ASSERT_NE(port, nullptr);
    OVERLAPPED ov{};
    // Both packets are queued before any is read, so the reads below test the order, and neither
    // has to wait. Bytes, key and pointer come back as they were posted.
    ASSERT_TRUE(PostQueuedCompletionStatus(port, 7, 0x1111, nullptr));
    ASSERT_TRUE(PostQueuedCompletionStatus(port, 0, 0x2222, &ov));

    DWORD bytes = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED got = nullptr;
    ASSERT_TRUE(GetQueuedCompletionStatus(port, &bytes, &key, &got, 0));
    EXPECT_EQ(bytes, 7u);
    EXPECT_EQ(key, 0x1111u);
    EXPECT_EQ(got, nullptr);
    ASSERT_TRUE(GetQueuedCompletionStatus(port, &bytes, &key, &got, INFINITE));
    EXPECT_EQ(key, 0x2222u);
    EXPECT_EQ(got, &ov);

    // Preset to a real address, so that finding null afterwards proves the call cleared it. A null
    // pointer with a false result means that no packet was taken.
    got = &ov;
    EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &got, 20));
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(got, nullptr);

    ASSERT_TRUE(CloseHandle(port));
    // After the close the handle value is dead for posting and reading alike, and the read reports
    // an invalid handle.
    EXPECT_FALSE(PostQueuedCompletionStatus(port, 0, 1, nullptr));
    EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &got, 0));
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Associating a file is not supported; an existing port cannot be reused either.
    HANDLE other = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    EXPECT_EQ(CreateIoCompletionPort(INVALID_HANDLE_VALUE, other, 0, 1), nullptr);
    EXPECT_EQ(LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(other);
}

TEST(CompletionPort, ClosingThePortWakesEveryWaiter) {
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
    ASSERT_NE(port, nullptr);
    std::mutex m;
    std::condition_variable cv;
    int waiting = 0;
    std::vector<DWORD> errors;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            {
                // Counted before the blocking call, so a count of 3 means only that the threads
                // are about to wait. One that gets there after the close sees an invalid handle,
                // which is why two errors are accepted below.
                std::lock_guard<std::mutex> g(m);
                ++waiting;
            }
            cv.notify_all();
            DWORD bytes;
            ULONG_PTR key;
            LPOVERLAPPED ov;
            BOOL ok = GetQueuedCompletionStatus(port, &bytes, &key, &ov, INFINITE);
            // The last error belongs to this thread and is read at once, before another call could
            // replace it.
            DWORD e = ok ? 0 : LastErrorValue();
            std::lock_guard<std::mutex> g(m);
            errors.push_back(e);
            cv.notify_all();
        });
    }
    ASSERT_TRUE(WaitFor(m, cv, [&] { return waiting == 3; }));
    ASSERT_TRUE(CloseHandle(port));
    ASSERT_TRUE(WaitFor(m, cv, [&] { return errors.size() == 3; }));
    for (auto& t : threads) t.join();
    for (DWORD e : errors)
        EXPECT_TRUE(e == static_cast<DWORD>(ERROR_ABANDONED_WAIT_0) ||
                    e == static_cast<DWORD>(ERROR_INVALID_HANDLE))
            << e;
    // A thread that was already waiting when the port closed reports the abandoned wait.
    EXPECT_NE(std::count(errors.begin(), errors.end(), static_cast<DWORD>(ERROR_ABANDONED_WAIT_0)),
              0);
}

namespace {

// Allocated by whoever queues it and deleted by the worker that executes it; a request that was
// refused stays with the caller.
struct Request {
    int id;
};

// Guarded by `m`. The maps pair a thread with the address of its worker, so equal maps mean that
// the same workers on the same threads passed through each stage.
struct PoolLog {
    std::mutex m;
    std::condition_variable cv;
    std::map<std::thread::id, const void*> initialized;  // thread -> worker
    std::map<std::thread::id, const void*> terminated;
    std::map<std::thread::id, const void*> destroyed;
    std::map<int, int> executed;            // request -> times
    std::set<std::thread::id> wrongWorker;  // Execute on a thread with another worker
    int paramMismatches = 0;
    bool hold = false;
    int inExecute = 0;
};

// Supplies what the pool template asks of a worker: a request type and three methods. The pool
// creates the objects, so all they learn reaches the test through the log passed as `pv`.
class TestWorker {
public:
    typedef Request* RequestType;
    BOOL Initialize(void* pv) {
        auto* log = static_cast<PoolLog*>(pv);
        std::lock_guard<std::mutex> g(log->m);
        log->initialized[std::this_thread::get_id()] = this;
        m_log = log;
        // TRUE tells the pool that this worker is usable; a FALSE makes the start of the whole
        // pool fail, as the failing worker further down shows.
        return TRUE;
    }
    void Execute(RequestType r, void* pv, OVERLAPPED* ov) {
        std::unique_lock<std::mutex> g(m_log->m);
        // The pointer must be the one given to the pool's Initialize, and both ways of posting
        // used here pass a null OVERLAPPED.
        if (pv != m_log || ov != nullptr) ++m_log->paramMismatches;
        // The lookup adds a null entry for an unknown thread, so running on a thread that never
        // initialized a worker counts as wrong too.
        if (m_log->initialized[std::this_thread::get_id()] != this)
            m_log->wrongWorker.insert(std::this_thread::get_id());
        ++m_log->executed[r->id];
        ++m_log->inExecute;
        m_log->cv.notify_all();
        // The request is recorded before this wait, and waiting releases the mutex, so the test
        // can see `inExecute` rise while the worker is held.
        m_log->cv.wait(g, [this] { return !m_log->hold; });
        --m_log->inExecute;
        m_log->cv.notify_all();
        delete r;
    }
    void Terminate(void* pv) {
        auto* log = static_cast<PoolLog*>(pv);
        std::lock_guard<std::mutex> g(log->m);
        log->terminated[std::this_thread::get_id()] = this;
    }
    ~TestWorker() {
        // A worker whose Initialize never ran has no log to write to.
        if (!m_log) return;
        std::lock_guard<std::mutex> g(m_log->m);
        m_log->destroyed[std::this_thread::get_id()] = this;
    }

private:
    PoolLog* m_log = nullptr;
};

}  // namespace

TEST(WorkerPool, EachThreadOwnsItsWorkerAndEveryRequestRunsOnce) {
    PoolLog log;
    CThreadPool<TestWorker, CRTThreadTraits, Win32WaitTraits> pool;
    ASSERT_EQ(pool.Initialize(&log, 3), S_OK);
    EXPECT_EQ(pool.GetNumThreads(), 3);
    {
        // Initialize has returned only once every worker is up, each on its own thread.
        std::lock_guard<std::mutex> g(log.m);
        EXPECT_EQ(log.initialized.size(), 3u);
        // The calling thread must not have been used to host a worker.
        EXPECT_EQ(log.initialized.count(std::this_thread::get_id()), 0u);
    }
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(pool.QueueRequest(new Request{i}));
    // Posting on the port directly is the same as QueueRequest.
    ASSERT_TRUE(PostQueuedCompletionStatus(pool.GetQueueHandle(), 0,
                                           reinterpret_cast<ULONG_PTR>(new Request{200}), nullptr));

    // Shutdown queues behind the work: everything posted before it runs first.
    pool.Shutdown();
    EXPECT_EQ(pool.GetNumThreads(), 0);
    std::lock_guard<std::mutex> g(log.m);
    // Ids 0 to 199 from the loop and 200 posted directly make 201, each executed once. A second
    // run would also delete the same request twice.
    ASSERT_EQ(log.executed.size(), 201u);
    for (auto& [id, times] : log.executed) EXPECT_EQ(times, 1) << id;
    EXPECT_TRUE(log.wrongWorker.empty());
    EXPECT_EQ(log.paramMismatches, 0);
    EXPECT_EQ(log.terminated, log.initialized);
    EXPECT_EQ(log.destroyed, log.initialized);
    // On the stack, since a refused request is never handed to a worker that would delete it.
    Request late{-1};
    EXPECT_FALSE(pool.QueueRequest(&late));  // no port after shutdown
}

TEST(WorkerPool, ShutdownGivesUpOnABusyThreadAfterTheWait) {
    PoolLog log;
    // Set before the pool has any threads, so no lock is needed here.
    log.hold = true;
    {
        CThreadPool<TestWorker> pool;
        ASSERT_EQ(pool.Initialize(&log, 1), S_OK);
        ASSERT_TRUE(pool.QueueRequest(new Request{1}));
        // Shutdown must meet a worker that is already inside Execute. Otherwise the test would not
        // show the case of a thread too busy to end in time.
        ASSERT_TRUE(WaitFor(log.m, log.cv, [&] { return log.inExecute == 1; }));
        pool.Shutdown(50);  // returns although the worker is still busy
        EXPECT_EQ(pool.GetNumThreads(), 0);
        std::lock_guard<std::mutex> g(log.m);
        // The worker is still held in Execute, so its Terminate cannot have run yet.
        EXPECT_TRUE(log.terminated.empty());
    }
    // The pool is gone; the detached thread finishes its request and ends quietly.
    {
        std::lock_guard<std::mutex> g(log.m);
        log.hold = false;
    }
    log.cv.notify_all();
    ASSERT_TRUE(WaitFor(log.m, log.cv, [&] { return log.inExecute == 0; }));
    // A new pool works although the old thread may still be on its way out.
    PoolLog log2;
    CThreadPool<TestWorker> pool2;
    ASSERT_EQ(pool2.Initialize(&log2, 2), S_OK);
    ASSERT_TRUE(pool2.QueueRequest(new Request{5}));
    pool2.Shutdown();
    EXPECT_EQ(log2.executed[5], 1);
}

namespace {
// Refuses to start, to show that Initialize then returns E_FAIL, leaves no threads behind and
// queues nothing.
struct FailingWorker {
    typedef int RequestType;
    BOOL Initialize(void*) { return FALSE; }
    void Execute(int, void*, OVERLAPPED*) {}
    void Terminate(void*) {}
};

struct IntWorker {
    typedef int RequestType;
    // Static because the pool builds the workers itself and the test cannot reach them. It needs
    // no lock, as the pool using it has one thread and the vector is read after Shutdown. It must
    // be set before requests are queued.
    static std::vector<int>* seen;
    BOOL Initialize(void*) { return TRUE; }
    void Execute(int r, void*, OVERLAPPED*) { seen->push_back(r); }
    void Terminate(void*) {}
};
std::vector<int>* IntWorker::seen = nullptr;
}  // namespace

TEST(WorkerPool, FailedWorkerStartAndIntegerRequests) {
    CThreadPool<FailingWorker> failing;
    EXPECT_EQ(failing.Initialize(nullptr, 2), E_FAIL);
    EXPECT_EQ(failing.GetNumThreads(), 0);
    EXPECT_FALSE(failing.QueueRequest(1));

    std::vector<int> seen;
    IntWorker::seen = &seen;
    CThreadPool<IntWorker> pool;
    ASSERT_EQ(pool.Initialize(nullptr, 1), S_OK);
    // A second start is refused and leaves the running pool intact: the two requests after it are
    // still executed.
    EXPECT_EQ(pool.Initialize(nullptr, 1), E_UNEXPECTED);
    ASSERT_TRUE(pool.QueueRequest(42));
    ASSERT_TRUE(pool.QueueRequest(-1));  // "any task": not the shutdown marker
    pool.Shutdown();
    // One thread takes the requests in the order they were queued, so the sequence can be compared
    // exactly.
    EXPECT_EQ(seen, (std::vector<int>{42, -1}));
    DWORD wait = 0;
    pool.GetTimeout(&wait);
    // No timeout was set on this pool, so the default wait in milliseconds comes back.
    EXPECT_EQ(wait, 36000u);
}
