/*
 * Runs Win32-style threads on detached pthreads. A new thread and its handle share one
 * ThreadState, so either may go away first. CreateThread starts ThreadEntry and waits until it has
 * published its id. ThreadEntry holds there while suspended, then runs the routine, and the
 * FinishThread destructor records the exit code and signals the handle. The state both sides use
 * changes under WaitLock(), and waiters are notified after an end or a resume.
 */
#include "Platform/System/Thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <limits.h>
#include <memory>
#include <mutex>

#include "Platform/System/Error.h"
#include "Platform/System/SyncDetail.h"

namespace vemo::platform {

namespace {

struct ThreadState {
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD result = 0;  // written by the thread itself
    // Under WaitLock():
    DWORD tid = 0;
    int suspendCount = 0;
    // Tells whether the thread has ended; exitCode alone cannot, since a routine may itself return
    // 259, the value of STILL_ACTIVE.
    bool done = false;
    // Keeps the code given to TerminateThread from being overwritten when the routine later
    // returns.
    bool terminated = false;
    DWORD exitCode = STILL_ACTIVE;
};

class ThreadHandle : public detail::ThreadLikeObject {
public:
    explicit ThreadHandle(std::shared_ptr<ThreadState> st) : m_state(std::move(st)) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaledLocked() const override { return m_state->done; }
    DWORD ExitCodeLocked() const override { return m_state->exitCode; }
    DWORD ThreadIdOf() const override { return m_state->tid; }
    ThreadState& State() { return *m_state; }

private:
    std::shared_ptr<ThreadState> m_state;
};

// Set only while a routine started by ThreadEntry runs; null on other threads, where ExitThread
// has no place to store its code.
thread_local ThreadState* t_self = nullptr;
thread_local DWORD t_tid = 0;

HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Runs at the end of a thread of the layer, also when it leaves through ExitThread.
struct FinishThread {
    std::shared_ptr<ThreadState> st;
    ~FinishThread() {
        detail::AbandonMutexesOfCurrentThread();
        {
            std::lock_guard<std::mutex> g(WaitLock());
            if (!st->terminated) st->exitCode = st->result;
            st->done = true;
        }
        NotifyWaiters();
        t_self = nullptr;
    }
};

void* ThreadEntry(void* arg) {
    // Moves the reference out of the heap copy, so the state lives to the end of this function
    // even if the handle is closed early.
    std::shared_ptr<ThreadState> st = std::move(*static_cast<std::shared_ptr<ThreadState>*>(arg));
    delete static_cast<std::shared_ptr<ThreadState>*>(arg);
    {
        std::unique_lock<std::mutex> lk(WaitLock());
        // Must come before the suspend wait: CreateThread blocks until tid is non-zero, so a
        // suspended thread would otherwise hang its creator.
        st->tid = GetCurrentThreadId();
        WaitCondition().notify_all();
        WaitCondition().wait(lk, [&] { return st->suspendCount == 0 || st->terminated; });
        // Terminated while still suspended: the routine never runs, and TerminateThread has
        // already stored the exit code.
        if (st->terminated) {
            st->done = true;
            lk.unlock();
            NotifyWaiters();
            return nullptr;
        }
    }
    t_self = st.get();
    FinishThread finish{st};
    // If the routine leaves through ExitThread this assignment is skipped, and the result stored
    // there is the one FinishThread reads.
    st->result = st->start(st->parameter);
    return nullptr;
}

}  // namespace

}  // namespace vemo::platform

using namespace vemo::platform;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto st = std::make_shared<ThreadState>();
    st->start = start;
    st->parameter = parameter;
    st->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) {
        // pthread_attr_setstacksize refuses less than PTHREAD_STACK_MIN, so a small request is
        // raised to it; 0 keeps the default size.
        size_t size = stackSize < static_cast<SIZE_T>(PTHREAD_STACK_MIN) ? PTHREAD_STACK_MIN : stackSize;
        pthread_attr_setstacksize(&attr, size);
    }
    auto* arg = new std::shared_ptr<ThreadState>(st);
    pthread_t t;
    int rc = pthread_create(&t, &attr, ThreadEntry, arg);
    pthread_attr_destroy(&attr);
    // pthread_create returns the error instead of setting errno. No thread took over arg in this
    // case, so it is freed here.
    if (rc != 0) {
        delete arg;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(rc));
        return nullptr;
    }
    DWORD tid;
    {
        std::unique_lock<std::mutex> lk(WaitLock());
        WaitCondition().wait(lk, [&] { return st->tid != 0; });
        tid = st->tid;
    }
    if (threadId) *threadId = tid;
    return MakeHandle(new ThreadHandle(st));
}

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned(__stdcall* start)(void*), void* arg, unsigned flags,
                         unsigned* threadId) {
    static_assert(sizeof(unsigned) == sizeof(DWORD), "thread routine result");
    DWORD tid = 0;
    HANDLE h = CreateThread(nullptr, stackSize, reinterpret_cast<LPTHREAD_START_ROUTINE>(start), arg, flags, &tid);
    if (!h) {
        errno = EINVAL;
        return 0;
    }
    if (threadId) *threadId = tid;
    return reinterpret_cast<uintptr_t>(h);
}

void _endthreadex(unsigned exitCode) { ExitThread(exitCode); }

void ExitThread(DWORD exitCode) {
    if (t_self) t_self->result = exitCode;
    pthread_exit(nullptr);
}

BOOL TerminateThread(HANDLE thread, DWORD exitCode) {
    if (thread == kCurrentThread) ExitThread(exitCode);
    auto* t = AcquireAs<ThreadHandle>(thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller ends itself through its real handle. ExitThread does not return, so the reference
    // must be given back first.
    if (t->State().tid == GetCurrentThreadId()) {
        t->Release();
        ExitThread(exitCode);
    }
    {
        std::lock_guard<std::mutex> g(WaitLock());
        // A thread that has already ended keeps its own exit code, and the call still succeeds.
        if (!t->State().done) {
            t->State().terminated = true;
            t->State().exitCode = exitCode;
            t->State().done = true;
        }
    }
    NotifyWaiters();
    t->Release();
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == kCurrentThread) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto* t = AcquireAs<detail::ThreadLikeObject>(thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(WaitLock());
        *exitCode = t->ExitCodeLocked();
    }
    t->Release();
    return TRUE;
}

DWORD ResumeThread(HANDLE thread) {
    auto* t = AcquireAs<ThreadHandle>(thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DWORD previous;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        // With CREATE_SUSPENDED the first call returns 1 and lets the thread go; a further call
        // returns 0 and changes nothing.
        previous = static_cast<DWORD>(t->State().suspendCount);
        if (t->State().suspendCount > 0) --t->State().suspendCount;
    }
    NotifyWaiters();
    t->Release();
    return previous;
}

DWORD GetCurrentThreadId() {
    if (t_tid == 0) t_tid = static_cast<DWORD>(syscall(SYS_gettid));
    return t_tid;
}

DWORD GetThreadId(HANDLE thread) {
    if (thread == kCurrentThread) return GetCurrentThreadId();
    auto* t = AcquireAs<detail::ThreadLikeObject>(thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD id = t->ThreadIdOf();
    t->Release();
    return id;
}

HANDLE GetCurrentThread() { return kCurrentThread; }
