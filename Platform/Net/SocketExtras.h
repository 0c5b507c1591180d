#pragma once
// What the local servers need beyond Winsock: who is on the other end of a loopback TCP
// connection, sends and receives that never block, and one watcher for many sockets.
//
// The owner of a local TCP peer is read from the kernel's socket diagnostics (NETLINK_SOCK_DIAG,
// inet_diag): the uid of the process that created the connecting socket. A peer that has
// already closed its socket has no owner any more (the kernel reports such sockets as root's),
// so it is reported as unknown, never as root.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Net/WinSockBase.h"

namespace vemo::platform::net {

// Results of PeerUid besides a uid.
constexpr long kPeerUnknown = -1;  // local peer whose owner cannot be told (closed, query failed)
constexpr long kPeerRemote = -2;   // no socket of this machine is the other end

// The uid owning the other end of a connected TCP socket (IPv4 or IPv6).
long PeerUid(SOCKET s);

// The effective uid of this process.
long CurrentUid();

// The account rule of the local servers: the peer belongs to this process's account, or to
// root (which may connect to any account's servers).
bool IsPeerOfThisAccount(SOCKET s);

// True when the peer's (or the socket's own) address is a loopback one (127/8, ::1, or
// 127/8 mapped into IPv6).
bool IsLoopbackPeer(SOCKET s);
bool IsLoopbackBound(SOCKET s);

// For a loopback TCP connection that this process opened with connect(): ends the sending
// direction and waits up to waitMs for the server to close its end, so that the socket keeps
// its owner while the server checks it. Does nothing for other sockets.
void AwaitServerClose(SOCKET s, DWORD waitMs);

// One send that takes what fits into the socket's buffer without blocking: the byte count,
// 0 when nothing fits now (last error WSAEWOULDBLOCK), or -1 on error.
long SendNoWait(SOCKET s, const void* bytes, size_t count);

// Raises this process's limit of open descriptors to the most its account may have, for a
// server of many connections (the usual soft limit is 1,024).
void RaiseOpenFileLimit();

// One receive of what is there without waiting: the byte count, 0 when the peer has closed, or
// -1 with the error as last error (WSAEWOULDBLOCK: nothing there now).
long ReceiveNoWait(SOCKET s, void* bytes, size_t count);

// Watches many sockets with one thread for bytes to read, their peer's close or an error, so
// that a server needs no thread for a connection that is silent. Each socket is watched with a
// key of its watcher's choosing and reported once: after Wait has named it, it is not named
// again until Watch arms it anew, so whoever took it reads it alone. Watch, Forget and Wake may
// be called from any thread while another waits.
class SocketPoller {
public:
    SocketPoller();
    ~SocketPoller();
    SocketPoller(const SocketPoller&) = delete;
    SocketPoller& operator=(const SocketPoller&) = delete;

    // False when the system gave no poller (the last error says why).
    bool IsOpen() const { return m_poll >= 0 && m_wake >= 0; }
    // Arms the socket (again) under its key; false with the last error when it cannot be watched.
    bool Watch(SOCKET s, uint64_t key);
    // Watches the socket no more (before it is closed).
    void Forget(SOCKET s);
    // Waits up to timeoutMs (INFINITE: no limit) until sockets are ready and appends their keys;
    // returns how many, 0 when the time ran out or Wake was called, -1 on error.
    int Wait(std::vector<uint64_t>& ready, DWORD timeoutMs);
    // Ends the Wait under way, or the next one, at once.
    void Wake();

private:
    int m_poll = -1;
    int m_wake = -1;
};

}  // namespace vemo::platform::net
