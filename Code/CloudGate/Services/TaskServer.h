#pragma once
// The shape every task server shares: a fixed pool of worker threads on one completion port,
// a running flag its workers check, and a cooperative stop of the web requests in flight.
//
// A server keeps its task list under its own CRITICAL_SECTION (CTaskLock) and queues the
// completion key of a task with Queue; each pool thread owns one Worker for its whole life
// (Initialize / Execute / Terminate). Stop clears the running flag first, so that queued
// requests of a family that checks it are dropped and transfers watching StopFlag() end,
// then shuts the pool down (36 s wait per thread). No thread is ever killed.

#include <atomic>
#include <cstdint>

#include "Platform/System/Sync.h"
#include "Platform/System/ThreadPool.h"

// Holds a critical section for its scope.
class CTaskLock {
public:
    explicit CTaskLock(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~CTaskLock() { LeaveCriticalSection(&m_cs); }
    CTaskLock(const CTaskLock&) = delete;
    CTaskLock& operator=(const CTaskLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// The error code of a task that was cancelled while a worker held it.
constexpr int32_t kTaskCancelled = 1005;

template <class Worker>
class CTaskServerPool {
public:
    typedef typename Worker::RequestType RequestType;

    explicit CTaskServerPool(int threads) : m_threads(threads) {}
    ~CTaskServerPool() { Stop(); }
    CTaskServerPool(const CTaskServerPool&) = delete;
    CTaskServerPool& operator=(const CTaskServerPool&) = delete;

    // Starts the pool once (a second Start while it runs changes nothing), with `server` as
    // the workers' parameter; the running flag becomes 1. False when the pool cannot start.
    bool Start(void* server) {
        if (m_started) return true;
        m_running.store(true);
        m_stopping.store(false);
        m_started = m_pool.Initialize(server, m_threads) == S_OK;
        return m_started;
    }
    // Clears the running flag, then shuts the pool down (the queue ahead of the shutdown
    // packets is still handed to the workers, which drop it when they check the flag).
    void Stop() {
        m_running.store(false);
        m_stopping.store(true);
        if (!m_started) return;
        m_pool.Shutdown(ATLS_DEFAULT_THREADPOOLSHUTDOWNTIMEOUT);
        m_started = false;
    }
    // Posts one request; false when the pool is not started (the caller still owns it).
    BOOL Queue(RequestType request) { return m_started ? m_pool.QueueRequest(request) : FALSE; }

    bool Started() const { return m_started; }
    bool Running() const { return m_running.load(); }
    // Set from the start of Stop until the next Start: a transfer in flight should end.
    const std::atomic<bool>* StopFlag() const { return &m_stopping; }
    int Threads() const { return m_threads; }

private:
    CThreadPool<Worker> m_pool;
    const int m_threads;
    bool m_started = false;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_stopping{false};
};

// What a web transfer watches so that it ends early: the server's stop flag and the task's
// error code (kTaskCancelled). Either pointer may be null. The object must outlive the
// transfer.
struct STransferStop {
    const std::atomic<bool>* stop = nullptr;
    const volatile int32_t* errorCode = nullptr;
    bool ShouldStop() const {
        return (stop && stop->load()) || (errorCode && *errorCode == kTaskCancelled);
    }
};

// Installs libcurl's progress callback on `curl` (a CURL*) so that the transfer is aborted
// (CURLE_ABORTED_BY_CALLBACK) as soon as `watch` says stop; null `watch` removes it.
void ApplyTransferStop(void* curl, const STransferStop* watch);
