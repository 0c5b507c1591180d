/*
 * Grants shared and exclusive holds per thread, with one mutex around all the bookkeeping. A
 * thread's map entry packs its shared count in the low 16 bits and its exclusive count above them,
 * and is erased once both are zero. Threads that must wait sleep on one of two condition
 * variables, and a final exclusive release wakes readers only when no writer is left.
 */
#include "Common/Sync/ReadWriteLock.h"

#include "Platform/System/Thread.h"

void CReadWriteLock::LockRead() {
    DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_guard);
    auto it = m_holders.find(me);
    // A holder must not wait here: a queued writer may itself be waiting for this thread to let
    // go, and both would hang.
    if (it != m_holders.end()) {
        ++it->second;
        return;
    }
    m_readerEvent.wait(g, [&] { return m_writers == 0; });
    ++m_readers;
    m_holders[me] = 1;
}

void CReadWriteLock::UnlockRead() {
    DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_guard);
    auto it = m_holders.find(me);
    // An entry of 0x10000 has no shared part; without the mask the decrement would borrow and
    // leave 0xFFFF.
    if (it == m_holders.end() || (it->second & 0xFFFF) == 0) return;
    if (--it->second != 0) return;
    m_holders.erase(it);
    if (--m_readers == 0 && m_writers > 0) m_writerEvent.notify_all();
}

void CReadWriteLock::LockWrite() {
    DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_guard);
    auto it = m_holders.find(me);
    if (it != m_holders.end() && it->second >= kWriteUnit) {
        it->second += kWriteUnit;  // holds it exclusive already
        return;
    }
    if (it != m_holders.end()) {
        // Holds it shared only: give up the reader place, then wait as a writer (at once when
        // it was the only reader).
        --m_readers;
        ++m_writers;
        // The wait releases m_guard, so another writer may run first and change what this thread
        // read under its shared hold.
        m_writerEvent.wait(g, [&] { return CanWrite(); });
        m_owner = me;
        m_holders[me] += kWriteUnit;
        return;
    }
    // Counted before the wait, because LockRead holds new readers back on m_writers.
    ++m_writers;
    m_writerEvent.wait(g, [&] { return CanWrite(); });
    m_owner = me;
    m_holders[me] = kWriteUnit;
}

void CReadWriteLock::UnlockWrite() {
    DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> g(m_guard);
    auto it = m_holders.find(me);
    if (it == m_holders.end() || it->second < kWriteUnit) return;
    it->second -= kWriteUnit;
    if (it->second >= kWriteUnit) return;
    m_owner = 0;
    --m_writers;
    if (it->second == 0) {
        m_holders.erase(it);
    } else {
        ++m_readers;  // still holds it shared: a reader again
    }
    // If this thread became a reader again, the woken writers go back to sleep until its last
    // UnlockRead.
    if (m_writers > 0) {
        m_writerEvent.notify_all();
    } else {
        m_readerEvent.notify_all();
    }
}

uint32_t CReadWriteLock::HoldCount() {
    std::lock_guard<std::mutex> g(m_guard);
    auto it = m_holders.find(GetCurrentThreadId());
    return it == m_holders.end() ? 0 : it->second;
}

int32_t CReadWriteLock::Writers() {
    std::lock_guard<std::mutex> g(m_guard);
    return m_writers;
}
