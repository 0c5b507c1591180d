#pragma once
// Whole messages on a socket: the per-socket send lock and the complete write with a stall
// time-out.
//
// A connection may be written from several threads (replies on its receive thread,
// notifications from worker threads, broadcasts). Whoever writes one message to a socket
// holds that socket's SocketSendLock for the whole message, so messages never interleave;
// CMsgBuffer::SendFrame takes it itself, so frame senders need nothing more. The lock is
// re-entrant, so a sender may hold it around several SendFrame calls that must stay together.
// Nothing has to be registered or released when a connection ends: the lock of a socket value
// below kKeptLocks is made on first use and kept (the system hands the smallest free values out
// again, so they stay as many as the most sockets open at once), and takes no shared lock; the
// lock of a larger value is kept while someone holds or waits for it.

#include <cstddef>

#include "Platform/Base/WinTypes.h"
#include "Platform/Net/WinSockBase.h"

namespace vemo::socket {

class SocketSendLock {
public:
    static constexpr SOCKET kKeptLocks = 16384;

    explicit SocketSendLock(SOCKET s);
    ~SocketSendLock();
    SocketSendLock(const SocketSendLock&) = delete;
    SocketSendLock& operator=(const SocketSendLock&) = delete;

private:
    SOCKET m_socket;
    void* m_entry;
    bool m_kept;
};

// Writes every byte: as much as the socket takes at once, then waits for room again. Fails
// (false, last error set; WSAETIMEDOUT for a stall) on an error, or when no byte could be
// written for stallMs (INFINITE: no limit). When it fails after part of the bytes went out it
// shuts the connection down, so that the peer never reads the next message as the rest of
// this one. Takes no lock.
bool SendWhole(SOCKET s, const void* bytes, size_t count, DWORD stallMs);

// The stall time-out of SendFrame: 10 s unless changed.
DWORD SendStallTimeout();
void SetSendStallTimeout(DWORD ms);

}  // namespace vemo::socket
