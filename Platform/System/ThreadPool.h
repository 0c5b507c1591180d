#pragma once
// Thread pools: the process's system pool (QueueUserWorkItem) and worker pools on a
// completion port (ATL::CThreadPool<Worker>).
//
// System pool: threads are made on demand, one more whenever an item arrives and every pool
// thread is busy, up to a process-wide cap of 50 threads; beyond that items wait in order.
// Idle threads stay for a while (10 s) and then end. Each item may run as long as it likes
// (the long-function flag is accepted; every item is treated as long).
//
// Worker pools: a fixed number of threads wait on one completion port; each thread makes its
// own Worker, calls Initialize, then Execute for every packet in posting order, and at the
// shutdown packet Terminate and destroys the worker. Shutdown queues one shutdown packet per
// thread behind the work already posted and waits for the threads. Linux threads cannot be
// killed: a thread that has not ended when the wait runs out is left running detached, and
// it ends without Terminate and without destroying its worker (as a killed thread would).

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/System/CompletionPort.h"
#include "Platform/System/Handle.h"

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define WT_EXECUTEDEFAULT 0x00000000
#define WT_EXECUTEINIOTHREAD 0x00000001
#define WT_EXECUTEINPERSISTENTTHREAD 0x00000080
#define WT_EXECUTELONGFUNCTION 0x00000010
#define WT_TRANSFER_IMPERSONATION 0x00000100
#define WT_SET_MAX_THREADPOOL_THREADS(Flags, Limit) ((Flags) |= (Limit) << 16)

#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif

// Queues Function(Context) to the system pool. FALSE with the last error when the pool
// cannot take the item (no function: ERROR_INVALID_PARAMETER; no thread can be made:
// ERROR_NOT_ENOUGH_MEMORY). A thread limit in Flags is accepted; the process cap applies.
BOOL QueueUserWorkItem(LPTHREAD_START_ROUTINE Function, PVOID Context, ULONG Flags);

namespace vemo::platform {

// The process-wide cap of system pool threads (50 unless changed; tests lower it).
void SetThreadPoolMaxThreads(int maxThreads);
int ThreadPoolMaxThreads();
// Threads of the system pool alive now (busy or idle).
int ThreadPoolThreadCount();

// The part of a worker pool that does not depend on the worker type.
class WorkerPoolCore {
public:
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        int reported = 0;  // threads that finished their start-up (either way)
        int failed = 0;    // threads whose worker did not initialise
        int ended = 0;     // threads that left their loop normally
        bool abandoned = false;
        HANDLE port = nullptr;
        // Keeps the port object (and so its handle value) from being reused while a
        // detached thread may still name it.
        KernelObject* portRef = nullptr;
        void* param = nullptr;
        ~Shared() {
            if (portRef) portRef->Release();
        }
    };
    // Runs on each pool thread: start-up (calls report(true/false)) and the packet loop.
    typedef void (*ThreadBody)(const std::shared_ptr<Shared>& shared);

    WorkerPoolCore();
    ~WorkerPoolCore();
    WorkerPoolCore(const WorkerPoolCore&) = delete;
    WorkerPoolCore& operator=(const WorkerPoolCore&) = delete;

    HRESULT Start(ThreadBody body, void* param, int numThreads, HANDLE hCompletion);
    void Stop(DWORD maxWait);
    // Posts a request packet; FALSE (ERROR_INVALID_HANDLE) when the pool is not running. Safe
    // while another thread shuts the pool down.
    BOOL Post(ULONG_PTR key);
    HANDLE Port() const;
    int Threads() const { return m_count; }

    // Helpers for the thread body.
    static void ReportStarted(Shared& s, bool ok);
    static void ReportEnded(Shared& s);
    static bool Abandoned(Shared& s);
    // Keeps the worker of an abandoned thread for the life of the process: it is not
    // destroyed, as that of a killed thread would not be.
    static void KeepAbandoned(const void* worker);

private:
    std::shared_ptr<Shared> m_shared;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_portLock;
    HANDLE m_port = nullptr;  // while running
    std::atomic<int> m_count{0};
};

// Number of threads for a requested count: 0 = two per processor, -n = n per processor.
int ResolvePoolThreadCount(int requested);

}  // namespace vemo::platform

namespace ATL {

struct CRTThreadTraits {};
struct Win32ThreadTraits {};
struct Win32WaitTraits {};
typedef CRTThreadTraits DefaultThreadTraits;
typedef Win32WaitTraits DefaultWaitTraits;

#define ATLS_POOL_SHUTDOWN (reinterpret_cast<OVERLAPPED*>(static_cast<intptr_t>(-1)))
#define ATLS_DEFAULT_THREADSPERPROC 2
#define ATLS_DEFAULT_THREADPOOLSHUTDOWNTIMEOUT 36000

// Worker requirements:
//   typedef <pointer or integer> RequestType;
//   BOOL Initialize(void* pvWorkerParam);
//   void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
//   void Terminate(void* pvWorkerParam);
template <class Worker, class ThreadTraits = DefaultThreadTraits,
          class WaitTraits = DefaultWaitTraits>
class CThreadPool {
public:
    typedef typename Worker::RequestType RequestType;

    CThreadPool() = default;
    ~CThreadPool() { Shutdown(); }
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // hCompletion must be INVALID_HANDLE_VALUE: the pool makes its own port. Returns when
    // every thread has initialised its worker; E_FAIL (and no threads) when one did not.
    HRESULT Initialize(void* pvWorkerParam = nullptr, int nNumThreads = 0,
                       DWORD dwStackSize = 0, HANDLE hCompletion = INVALID_HANDLE_VALUE) {
        (void)dwStackSize;  // the system's default stack size is always used
        return m_core.Start(&CThreadPool::ThreadBody, pvWorkerParam, nNumThreads, hCompletion);
    }

    // dwMaxWait 0 uses the pool's time-out (36000 ms unless SetTimeout changed it).
    void Shutdown(DWORD dwMaxWait = 0) { m_core.Stop(dwMaxWait ? dwMaxWait : m_dwMaxWait); }

    BOOL QueueRequest(RequestType request) { return m_core.Post(ToKey(request)); }

    HANDLE GetQueueHandle() const { return m_core.Port(); }
    int GetNumThreads() const { return m_core.Threads(); }
    HRESULT GetSize(int* pnNumThreads) const {
        if (!pnNumThreads) return E_INVALIDARG;
        *pnNumThreads = m_core.Threads();
        return S_OK;
    }
    HRESULT SetTimeout(DWORD dwMaxWait) {
        m_dwMaxWait = dwMaxWait;
        return S_OK;
    }
    HRESULT GetTimeout(DWORD* pdwMaxWait) const {
        if (!pdwMaxWait) return E_INVALIDARG;
        *pdwMaxWait = m_dwMaxWait;
        return S_OK;
    }

private:
    typedef vemo::platform::WorkerPoolCore Core;

    static ULONG_PTR ToKey(RequestType r) {
        if constexpr (std::is_pointer_v<RequestType>)
            return reinterpret_cast<ULONG_PTR>(r);
        else
            return static_cast<ULONG_PTR>(r);
    }
    static RequestType FromKey(ULONG_PTR k) {
        if constexpr (std::is_pointer_v<RequestType>)
            return reinterpret_cast<RequestType>(k);
        else
            return static_cast<RequestType>(k);
    }

    static void ThreadBody(const std::shared_ptr<Core::Shared>& shared) {
        std::unique_ptr<Worker> worker(new Worker());
        if (!worker->Initialize(shared->param)) {
            worker.reset();
            Core::ReportStarted(*shared, false);
            return;
        }
        Core::ReportStarted(*shared, true);
        for (;;) {
            DWORD bytes = 0;
            ULONG_PTR key = 0;
            OVERLAPPED* ov = nullptr;
            if (!GetQueuedCompletionStatus(shared->port, &bytes, &key, &ov, INFINITE)) {
                if (ov == nullptr) break;  // the port is gone
                continue;
            }
            if (ov == ATLS_POOL_SHUTDOWN) break;
            worker->Execute(FromKey(key), shared->param, ov);
        }
        if (Core::Abandoned(*shared)) {
            Core::KeepAbandoned(worker.release());
            return;
        }
        worker->Terminate(shared->param);
        worker.reset();
        Core::ReportEnded(*shared);
    }

    Core m_core;
    DWORD m_dwMaxWait = ATLS_DEFAULT_THREADPOOLSHUTDOWNTIMEOUT;
};

}  // namespace ATL

using ATL::CRTThreadTraits;
using ATL::CThreadPool;
using ATL::Win32ThreadTraits;
using ATL::Win32WaitTraits;
