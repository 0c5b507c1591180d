#pragma once
// CReadWriteLock: a recursive, upgradable reader-writer lock that prefers writers. It guards
// the observer sets of Switchboard and NetCourier. The calling thread is the holder of every operation.
//
// A thread that holds the lock (either way) takes it shared again at once. A thread that holds
// it shared only and is the only reader becomes the writer at once; with other readers it gives
// up its reader place and waits like any writer. Readers that do not hold the lock wait while a
// writer holds it or waits for it.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "Platform/Base/WinTypes.h"

class CReadWriteLock {
public:
    CReadWriteLock() = default;
    CReadWriteLock(const CReadWriteLock&) = delete;
    CReadWriteLock& operator=(const CReadWriteLock&) = delete;

    void LockRead();
    void UnlockRead();
    void LockWrite();
    void UnlockWrite();

    // For tests: the calling thread's hold count (low 16 bits shared, 0x10000 per exclusive).
    uint32_t HoldCount();
    // For tests: threads holding it exclusive or waiting for that.
    int32_t Writers();

private:
    static constexpr uint32_t kWriteUnit = 0x10000;

    bool CanWrite() const { return m_readers == 0 && m_owner == 0; }

    std::mutex m_guard;
    std::condition_variable m_readerEvent;
    std::condition_variable m_writerEvent;
    int32_t m_readers = 0;  // threads holding it shared (not counting a writer's own shared holds)
    int32_t m_writers = 0;  // threads holding it exclusive or waiting for that
    DWORD m_owner = 0;      // the thread holding it exclusive
    std::map<DWORD, uint32_t> m_holders;
};

// Scoped holds.
class CReadLock {
public:
    explicit CReadLock(CReadWriteLock& l) : m_l(l) { m_l.LockRead(); }
    ~CReadLock() { m_l.UnlockRead(); }
    CReadLock(const CReadLock&) = delete;
    CReadLock& operator=(const CReadLock&) = delete;

private:
    CReadWriteLock& m_l;
};

class CWriteLock {
public:
    explicit CWriteLock(CReadWriteLock& l) : m_l(l) { m_l.LockWrite(); }
    ~CWriteLock() { m_l.UnlockWrite(); }
    CWriteLock(const CWriteLock&) = delete;
    CWriteLock& operator=(const CWriteLock&) = delete;

private:
    CReadWriteLock& m_l;
};
