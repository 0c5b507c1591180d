#include "Code/NetCourier/ReadWriteLock.h"

void CReadWriteLock::LockShared() {
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> g(m_mutex);
    if (!(m_writeDepth > 0 && m_writer == self) && m_readers.count(self) == 0) {
        m_changed.wait(g, [&] { return m_writeDepth == 0 && m_waitingWriters == 0; });
    }
    ++m_readers[self];
}

void CReadWriteLock::UnlockShared() {
    const auto self = std::this_thread::get_id();
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_readers.find(self);
    if (it == m_readers.end()) return;
    if (--it->second == 0) {
        m_readers.erase(it);
        m_changed.notify_all();
    }
}

void CReadWriteLock::LockExclusive() {
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> g(m_mutex);
    if (m_writeDepth > 0 && m_writer == self) {
        ++m_writeDepth;
        return;
    }
    ++m_waitingWriters;
    m_changed.wait(g, [&] {
        if (m_writeDepth > 0) return false;
        // Readers other than this thread keep it out.
        return m_readers.empty() || (m_readers.size() == 1 && m_readers.begin()->first == self);
    });
    --m_waitingWriters;
    m_writer = self;
    m_writeDepth = 1;
}

void CReadWriteLock::UnlockExclusive() {
    const auto self = std::this_thread::get_id();
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_writeDepth == 0 || m_writer != self) return;
    if (--m_writeDepth == 0) {
        m_writer = std::thread::id();
        m_changed.notify_all();
    }
}
