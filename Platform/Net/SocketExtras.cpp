// Peer accounts from the kernel's socket diagnostics, the client's waiting close, and
// non-blocking sends.
#include "Platform/Net/SocketExtras.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <algorithm>

#include "Platform/Net/PosixBridge.h"

namespace vemo::platform::net {

namespace {

// The handle type is unsigned and wider than a descriptor, so INVALID_SOCKET and values above
// INT_MAX become -1 here. Without the range check the cast could cut a large value down to the
// number of some other open descriptor. Callers must test for a negative result.
int Fd(SOCKET s) {
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT_MAX)) return -1;
    return static_cast<int>(s);
}

bool IsLoopback(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(a);
        return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
    }
    if (a.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
        if (IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) return in6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

bool Name(int fd, sockaddr_storage* a, bool peer) {
    socklen_t l = sizeof(*a);
    memset(a, 0, sizeof(*a));
    int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(a), &l)
                  : getsockname(fd, reinterpret_cast<sockaddr*>(a), &l);
    return rc == 0;
}

// An IPv4 peer of a dual-stack socket appears as ::ffff:a.b.c.d; its own socket is IPv4.
void Unmap(sockaddr_storage* a) {
    if (a->ss_family != AF_INET6) return;
    const auto in6 = reinterpret_cast<const sockaddr_in6&>(*a);
    if (!IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) return;
    // The port moves over unchanged because both families keep it in network order. The storage is
    // cleared before the shorter IPv4 form goes in, so that no IPv6 bytes stay behind it.
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = in6.sin6_port;
    memcpy(&in.sin_addr, in6.sin6_addr.s6_addr + 12, 4);
    memset(a, 0, sizeof(*a));
    memcpy(a, &in, sizeof(in));
}

// Writes port and address in network order, as the diagnostics request wants them. IPv4 fills only
// addr[0] and relies on the caller having zeroed the other three words. Any family but AF_INET is
// read as IPv6, so the caller must have ruled out the rest.
void FillEndpoint(const sockaddr_storage& a, __be16* port, __be32* addr) {
    if (a.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(a);
        *port = in.sin_port;
        addr[0] = in.sin_addr.s_addr;
    } else {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
        *port = in6.sin6_port;
        memcpy(addr, &in6.sin6_addr, 16);
    }
}

}  // namespace

long PeerUid(SOCKET s) {
    int fd = Fd(s);
    if (fd < 0) return kPeerUnknown;
    sockaddr_storage local, peer;
    if (!Name(fd, &local, false) || !Name(fd, &peer, true)) return kPeerUnknown;
    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) return kPeerUnknown;
    // Both ends are converted, since the request carries a single family and both addresses have
    // to be in it.
    Unmap(&local);
    Unmap(&peer);

    // The peer's socket is the one whose own end is our peer address and whose other end is
    // our local address.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 req;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = 1;
    request.req.sdiag_family = static_cast<__u8>(peer.ss_family);
    request.req.sdiag_protocol = IPPROTO_TCP;
    // Every state bit is set, so a peer socket that is already closing is found too; the inode
    // test below then decides whether its uid means anything.
    request.req.idiag_states = ~0u;
    FillEndpoint(peer, &request.req.id.idiag_sport, request.req.id.idiag_src);
    FillEndpoint(local, &request.req.id.idiag_dport, request.req.id.idiag_dst);
    // With no cookie the kernel matches on the addresses and ports alone.
    request.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    int nl = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0) return kPeerUnknown;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    long result = kPeerUnknown;
    ssize_t sent;
    do {
        sent = sendto(nl, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel),
                      sizeof(kernel));
    } while (sent < 0 && errno == EINTR);
    // The receive below blocks, so it is entered only after the whole request went out; otherwise
    // no answer would come and the result stays kPeerUnknown.
    if (sent == static_cast<ssize_t>(sizeof(request))) {
        alignas(nlmsghdr) char buf[8192];
        ssize_t n;
        do {
            n = recv(nl, buf, sizeof(buf), 0);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            auto* h = reinterpret_cast<nlmsghdr*>(buf);
            size_t left = static_cast<size_t>(n);
            // The first error or diagnostics message settles the result and ends the loop;
            // messages of other types are passed over.
            for (; NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_ERROR) {
                    auto* e = static_cast<nlmsgerr*>(NLMSG_DATA(h));
                    // No socket of this machine has that pair of ends.
                    if (e->error == -ENOENT) result = kPeerRemote;
                    break;
                }
                if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY) continue;
                auto* m = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
                // A socket without an inode was closed by its process (orphaned or time-wait):
                // the kernel reports uid 0 for it, which says nothing about its owner.
                result = m->idiag_inode != 0 ? static_cast<long>(m->idiag_uid) : kPeerUnknown;
                break;
            }
        }
    }
    close(nl);
    return result;
}

long CurrentUid() { return static_cast<long>(geteuid()); }

bool IsPeerOfThisAccount(SOCKET s) {
    long uid = PeerUid(s);
    // kPeerUnknown and kPeerRemote are negative and fail the first test, so a peer whose owner
    // cannot be told is refused like a foreign one.
    return uid >= 0 && (uid == CurrentUid() || uid == 0);
}

bool IsLoopbackPeer(SOCKET s) {
    sockaddr_storage a;
    int fd = Fd(s);
    return fd >= 0 && Name(fd, &a, true) && IsLoopback(a);
}

bool IsLoopbackBound(SOCKET s) {
    sockaddr_storage a;
    int fd = Fd(s);
    return fd >= 0 && Name(fd, &a, false) && IsLoopback(a);
}

void AwaitServerClose(SOCKET s, DWORD waitMs) {
    int fd = Fd(s);
    if (fd < 0 || !posix::IsClientSocket(s) || !IsLoopbackPeer(s)) return;
    // Only the sending half is shut: the server can read the end of the stream while this
    // descriptor, and with it the socket's owner, still exists.
    if (shutdown(fd, SHUT_WR) != 0) return;
    // The deadline is fixed once, so a wait cut short by a signal goes on with what is left: with
    // waitMs 500 and a signal after 200 ms, the next poll gets about 300.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // POLLRDHUP: the server's end is closed (unread data does not count).
        pollfd p{fd, POLLRDHUP, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        // The server's close, a timeout and a poll error all end here alike. The caller learns
        // nothing of which it was and still has to close the socket.
        return;
    }
}

void RaiseOpenFileLimit() {
    struct rlimit limit{};
    // Nothing is changed when the soft limit already equals the hard one. Failure is not reported;
    // the process then keeps its old limit.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

long ReceiveNoWait(SOCKET s, void* bytes, size_t count) {
    const int fd = Fd(s);
    if (fd < 0) {
        posix::SetWsaError(WSAENOTSOCK);
        return -1;
    }
    ssize_t n;
    do {
        // MSG_DONTWAIT holds for this one call, so the socket's own blocking mode stays as it was
        // for other users.
        n = ::recv(fd, bytes, count, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        posix::SetWsaError(posix::WsaFromErrno(errno));
        return -1;
    }
    return static_cast<long>(n);
}

SocketPoller::SocketPoller()
    : m_poll(::epoll_create1(EPOLL_CLOEXEC)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_poll < 0 || m_wake < 0) {
        posix::SetWsaError(posix::WsaFromErrno(errno));
        return;
    }
    // The wake stays readable until a Wait drains it.
    epoll_event e{};
    e.events = EPOLLIN;
    // This key marks the wake descriptor among the events, which is why Watch refuses it for
    // sockets.
    e.data.u64 = ~0ull;
    if (::epoll_ctl(m_poll, EPOLL_CTL_ADD, m_wake, &e) != 0) {
        ::close(m_wake);
        // With m_wake at -1 IsOpen is false, so a poller that could not be woken is never used.
        m_wake = -1;
    }
}

SocketPoller::~SocketPoller() {
    if (m_wake >= 0) ::close(m_wake);
    if (m_poll >= 0) ::close(m_poll);
}

bool SocketPoller::Watch(SOCKET s, uint64_t key) {
    const int fd = Fd(s);
    if (fd < 0 || !IsOpen() || key == ~0ull) {
        posix::SetWsaError(WSAENOTSOCK);
        return false;
    }
    epoll_event e{};
    // EPOLLONESHOT disables the socket after one report but leaves it registered, which keeps two
    // threads from being handed the same socket.
    e.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    e.data.u64 = key;
    // Re-arming is tried first, since a socket that was reported is still registered. ENOENT means
    // it is not registered yet, and only then is it added.
    if (::epoll_ctl(m_poll, EPOLL_CTL_MOD, fd, &e) == 0) return true;
    if (errno == ENOENT && ::epoll_ctl(m_poll, EPOLL_CTL_ADD, fd, &e) == 0) return true;
    posix::SetWsaError(posix::WsaFromErrno(errno));
    return false;
}

void SocketPoller::Forget(SOCKET s) {
    const int fd = Fd(s);
    if (fd >= 0 && IsOpen()) ::epoll_ctl(m_poll, EPOLL_CTL_DEL, fd, nullptr);
}

int SocketPoller::Wait(std::vector<uint64_t>& ready, DWORD timeoutMs) {
    if (!IsOpen()) return -1;
    epoll_event events[64];
    // Epoll takes a negative timeout as no limit. The cap keeps a large finite value, such as
    // 3,000,000,000, from turning negative in the cast and waiting forever.
    const int wait = timeoutMs == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX));
    int n = ::epoll_wait(m_poll, events, 64, wait);
    if (n < 0) {
        // A signal looks like an elapsed timeout, so a caller may see 0 before its time is up.
        if (errno == EINTR) return 0;
        posix::SetWsaError(posix::WsaFromErrno(errno));
        return -1;
    }
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.u64 == ~0ull) {
            uint64_t drained;
            // The first read resets the counter and the next one fails at once because the
            // descriptor is non-blocking. Left undrained, it would end every later Wait
            // immediately.
            while (::read(m_wake, &drained, sizeof drained) > 0) {
            }
            continue;
        }
        // Keys are added behind whatever the vector already holds, and the wake is not counted:
        // two sockets and a wake give 2.
        ready.push_back(events[i].data.u64);
        ++count;
    }
    return count;
}

void SocketPoller::Wake() {
    const uint64_t one = 1;
    // Wakes add up in the counter, so several before one Wait end just that one. The write's
    // result is dropped because a counter too full to add to is readable anyway.
    if (m_wake >= 0) (void)!::write(m_wake, &one, sizeof one);
}

long SendNoWait(SOCKET s, const void* bytes, size_t count) {
    posix::IoSlice slice{const_cast<void*>(bytes), count};
    long n = posix::Transmit(s, &slice, 1, 0, nullptr, 0, true);
    // Only a full buffer becomes 0; the last error is left in place, and other failures still
    // return -1.
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
    return n;
}

}  // namespace vemo::platform::net
