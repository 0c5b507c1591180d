#pragma once
// CReadWriteLock: the reader-writer lock of the observer set. Recursive for readers and for
// the writer, writer-preferring (a thread that does not hold it yet waits while a writer
// waits), upgradable (a thread that holds it shared as its only holder may take it
// exclusively; the writer may also take it shared). Every wait is without limit.

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class CReadWriteLock {
public:
    void LockShared();
    void UnlockShared();
    void LockExclusive();
    void UnlockExclusive();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::thread::id, int> m_readers;  // shared holds per thread
    std::thread::id m_writer;
    int m_writeDepth = 0;
    int m_waitingWriters = 0;
};

class CSharedLockGuard {
public:
    explicit CSharedLockGuard(CReadWriteLock& lock) : m_lock(lock) { m_lock.LockShared(); }
    ~CSharedLockGuard() { m_lock.UnlockShared(); }
    CSharedLockGuard(const CSharedLockGuard&) = delete;
    CSharedLockGuard& operator=(const CSharedLockGuard&) = delete;

private:
    CReadWriteLock& m_lock;
};

class CExclusiveLockGuard {
public:
    explicit CExclusiveLockGuard(CReadWriteLock& lock) : m_lock(lock) { m_lock.LockExclusive(); }
    ~CExclusiveLockGuard() { m_lock.UnlockExclusive(); }
    CExclusiveLockGuard(const CExclusiveLockGuard&) = delete;
    CExclusiveLockGuard& operator=(const CExclusiveLockGuard&) = delete;

private:
    CReadWriteLock& m_lock;
};
