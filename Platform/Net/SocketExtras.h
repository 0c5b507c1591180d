#pragma once
// What the local servers need beyond Winsock: who is on the other end of a loopback TCP
// connection, and sends that never block.
//
// The owner of a local TCP peer is read from the kernel's socket diagnostics (NETLINK_SOCK_DIAG,
// inet_diag): the uid of the process that created the connecting socket. A peer that has
// already closed its socket has no owner any more (the kernel reports such sockets as root's),
// so it is reported as unknown, never as root.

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

}  // namespace vemo::platform::net
