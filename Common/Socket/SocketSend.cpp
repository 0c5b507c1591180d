/*
 * Serialises the writers of one socket and pushes whole messages out through non-blocking sends. A
 * socket's value picks its lock: low values index an array of atomic pointers, larger ones go
 * through a map guarded by g_tableLock, whose entries live as long as their user count. SendWhole
 * takes no lock itself, so a caller holds a SocketSendLock around it, as CMsgBuffer::SendFrame
 * does.
 */
#include "Common/Socket/SocketSend.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <unordered_map>

#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Error.h"

namespace vemo::socket {

namespace {

struct LockEntry {
    std::recursive_mutex lock;
    int users = 0;  // holders and waiters
};

std::mutex g_tableLock;
std::unordered_map<SOCKET, LockEntry*>& Table() {
    static auto* table = new std::unordered_map<SOCKET, LockEntry*>();  // lives to exit
    return *table;
}

std::atomic<DWORD> g_stallMs{10000};

// The kept locks by socket value (made on first use, never freed).
std::atomic<LockEntry*> g_kept[SocketSendLock::kKeptLocks];

}  // namespace

SocketSendLock::SocketSendLock(SOCKET s) : m_socket(s), m_kept(s < kKeptLocks) {
    if (m_kept) {
        LockEntry* e = g_kept[s].load(std::memory_order_acquire);
        if (!e) {
            auto* made = new LockEntry();
            // Two threads may both see null here. Only one exchange succeeds; on failure e
            // receives the winner's pointer, so both end up on the same mutex.
            if (g_kept[s].compare_exchange_strong(e, made, std::memory_order_acq_rel)) {
                e = made;
            } else {
                delete made;  // another thread made it first: e holds its lock
            }
        }
        e->lock.lock();
        m_entry = e;
        return;
    }
    LockEntry* e;
    {
        std::lock_guard<std::mutex> g(g_tableLock);
        LockEntry*& slot = Table()[s];
        if (!slot) slot = new LockEntry();
        e = slot;
        // Counted before blocking on the entry's mutex and under g_tableLock, so a holder that
        // leaves meanwhile cannot delete the entry this thread is about to lock.
        ++e->users;
    }
    e->lock.lock();
    m_entry = e;
}

SocketSendLock::~SocketSendLock() {
    auto* e = static_cast<LockEntry*>(m_entry);
    // Unlock comes before the count drops, because the last user deletes the entry together with
    // its mutex.
    e->lock.unlock();
    if (m_kept) return;
    std::lock_guard<std::mutex> g(g_tableLock);
    if (--e->users == 0) {
        Table().erase(m_socket);
        delete e;
    }
}

bool SendWhole(SOCKET s, const void* bytes, size_t count, DWORD stallMs) {
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!bytes && count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const char* p = static_cast<const char*>(bytes);
    size_t left = count;
    while (left > 0) {
        long n = vemo::platform::net::SendNoWait(s, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0) {
            // The socket's buffer is full: wait for the peer to take some bytes.
            WSAPOLLFD pf{s, POLLWRNORM, 0};
            // The wait starts afresh after each partial write, so stallMs bounds one stall and not
            // the whole message.
            int wait = stallMs == INFINITE ? -1
                       : stallMs > static_cast<DWORD>(INT_MAX) ? INT_MAX
                                                               : static_cast<int>(stallMs);
            int r = WSAPoll(&pf, 1, wait);
            if (r > 0) continue;  // writable, or an error the next send reports
            if (r == 0) WSASetLastError(WSAETIMEDOUT);
        }
        // Failed.
        if (left < count) {
            // shutdown may overwrite the last error, so the cause of the failure is kept across
            // it.
            DWORD e = GetLastError();
            shutdown(s, SD_BOTH);
            SetLastError(e);
        }
        return false;
    }
    return true;
}

DWORD SendStallTimeout() { return g_stallMs.load(); }
void SetSendStallTimeout(DWORD ms) { g_stallMs.store(ms); }

}  // namespace vemo::socket
