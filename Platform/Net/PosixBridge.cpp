// The POSIX side of the Winsock functions: value translation, errno to WSA codes, EINTR.
#include "Platform/Net/PosixBridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Platform/System/Handle.h"

namespace vemo::platform::net::posix {

namespace {

// Stream sockets this process connected with connect(), until closed (see AwaitServerClose).
std::mutex g_clientLock;
std::unordered_set<int> g_clientSockets;

int Fd(SOCKET s) {
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT_MAX)) return -1;
    return static_cast<int>(s);
}

int Fail(int wsa) {
    SetWsaError(wsa);
    return -1;
}

int FailErrno() { return Fail(WsaFromErrno(errno)); }

int FamilyToLinux(int af) {
    switch (af) {
        case win::kAfUnspec: return AF_UNSPEC;
        case win::kAfInet: return AF_INET;
        case win::kAfInet6: return AF_INET6;
        default: return -1;
    }
}

int FamilyFromLinux(int af) {
    switch (af) {
        case AF_INET: return win::kAfInet;
        case AF_INET6: return win::kAfInet6;
        case AF_UNSPEC: return win::kAfUnspec;
        default: return af;
    }
}

// Winsock address bytes -> Linux address. False with the WSA error set.
bool AddrIn(const void* addr, int len, sockaddr_storage* out, socklen_t* outLen) {
    if (!addr || len < 2) return Fail(WSAEFAULT), false;
    uint16_t family;
    memcpy(&family, addr, 2);
    memset(out, 0, sizeof(*out));
    if (family == win::kAfInet) {
        if (len < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT), false;
        memcpy(out, addr, sizeof(sockaddr_in));
        out->ss_family = AF_INET;
        *outLen = sizeof(sockaddr_in);
        return true;
    }
    if (family == win::kAfInet6) {
        if (len < static_cast<int>(sizeof(sockaddr_in6))) return Fail(WSAEFAULT), false;
        memcpy(out, addr, sizeof(sockaddr_in6));
        out->ss_family = AF_INET6;
        *outLen = sizeof(sockaddr_in6);
        return true;
    }
    return Fail(WSAEAFNOSUPPORT), false;
}

// Linux address -> Winsock bytes into a buffer of *len bytes; *len becomes the size used.
bool AddrOut(const sockaddr_storage& in, socklen_t inLen, void* addr, int* len) {
    if (!addr || !len) return true;
    size_t need = inLen;
    if (in.ss_family == AF_INET) need = sizeof(sockaddr_in);
    else if (in.ss_family == AF_INET6) need = sizeof(sockaddr_in6);
    if (*len < 0 || static_cast<size_t>(*len) < need) return Fail(WSAEFAULT), false;
    memcpy(addr, &in, need);
    uint16_t family = static_cast<uint16_t>(FamilyFromLinux(in.ss_family));
    memcpy(addr, &family, 2);
    *len = static_cast<int>(need);
    return true;
}

int MsgFlagsToLinux(int flags) {
    int f = 0;
    if (flags & win::kMsgOob) f |= MSG_OOB;
    if (flags & win::kMsgPeek) f |= MSG_PEEK;
    if (flags & win::kMsgDontRoute) f |= MSG_DONTROUTE;
    if (flags & win::kMsgWaitAll) f |= MSG_WAITALL;
    return f;
}

short PollToLinux(short ev) {
    short r = 0;
    if (ev & (win::kPollRdNorm | win::kPollRdBand)) r |= POLLIN;
    if (ev & win::kPollPri) r |= POLLPRI;
    if (ev & win::kPollWrNorm) r |= POLLOUT;
    if (ev & win::kPollWrBand) r |= POLLWRBAND;
    return r;
}

short PollFromLinux(short ev, short asked) {
    short r = 0;
    if (ev & POLLIN) r |= asked & (win::kPollRdNorm | win::kPollRdBand);
    if (ev & POLLRDNORM) r |= asked & win::kPollRdNorm;
    if (ev & POLLPRI) r |= win::kPollPri & asked;
    if (ev & POLLOUT) r |= win::kPollWrNorm & asked;
    if (ev & POLLWRBAND) r |= win::kPollWrBand & asked;
    if (ev & POLLERR) r |= win::kPollErr;
    if (ev & POLLHUP) r |= win::kPollHup;
    if (ev & POLLNVAL) r |= win::kPollNval;
    return r;
}

// Winsock (level, option) -> Linux; false when unknown.
bool OptionToLinux(int level, int name, int* lvl, int* opt) {
    if (level == win::kSolSocket) {
        *lvl = SOL_SOCKET;
        switch (name) {
            case win::kSoAcceptConn: *opt = SO_ACCEPTCONN; return true;
            case win::kSoReuseAddr: *opt = SO_REUSEADDR; return true;
            case win::kSoKeepAlive: *opt = SO_KEEPALIVE; return true;
            case win::kSoBroadcast: *opt = SO_BROADCAST; return true;
            case win::kSoLinger: *opt = SO_LINGER; return true;
            case win::kSoSndBuf: *opt = SO_SNDBUF; return true;
            case win::kSoRcvBuf: *opt = SO_RCVBUF; return true;
            case win::kSoSndTimeo: *opt = SO_SNDTIMEO; return true;
            case win::kSoRcvTimeo: *opt = SO_RCVTIMEO; return true;
            case win::kSoError: *opt = SO_ERROR; return true;
            case win::kSoType: *opt = SO_TYPE; return true;
            default: return false;
        }
    }
    if (level == win::kIpprotoTcp) {
        *lvl = IPPROTO_TCP;
        if (name == win::kTcpNoDelay) return *opt = TCP_NODELAY, true;
        return false;
    }
    if (level == win::kIpprotoIp) {
        *lvl = IPPROTO_IP;
        switch (name) {
            case win::kIpTtl: *opt = IP_TTL; return true;
            case win::kIpMulticastIf: *opt = IP_MULTICAST_IF; return true;
            case win::kIpMulticastTtl: *opt = IP_MULTICAST_TTL; return true;
            case win::kIpMulticastLoop: *opt = IP_MULTICAST_LOOP; return true;
            case win::kIpAddMembership: *opt = IP_ADD_MEMBERSHIP; return true;
            case win::kIpDropMembership: *opt = IP_DROP_MEMBERSHIP; return true;
            default: return false;
        }
    }
    if (level == win::kIpprotoIpv6) {
        *lvl = IPPROTO_IPV6;
        switch (name) {
            case win::kIpv6MulticastIf: *opt = IPV6_MULTICAST_IF; return true;
            case win::kIpv6MulticastHops: *opt = IPV6_MULTICAST_HOPS; return true;
            case win::kIpv6MulticastLoop: *opt = IPV6_MULTICAST_LOOP; return true;
            case win::kIpv6AddMembership: *opt = IPV6_ADD_MEMBERSHIP; return true;
            case win::kIpv6DropMembership: *opt = IPV6_DROP_MEMBERSHIP; return true;
            case win::kIpv6V6Only: *opt = IPV6_V6ONLY; return true;
            default: return false;
        }
    }
    return false;
}

int GaiToWsa(int rc) {
    switch (rc) {
        case 0: return 0;
        case EAI_AGAIN: return WSATRY_AGAIN;
        case EAI_BADFLAGS: return WSAEINVAL;
        case EAI_FAIL: return WSANO_RECOVERY;
        case EAI_FAMILY: return WSAEAFNOSUPPORT;
        case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
        case EAI_NONAME: return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
        case EAI_NODATA: return WSAHOST_NOT_FOUND;
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY: return WSAHOST_NOT_FOUND;
#endif
        case EAI_SERVICE: return WSATYPE_NOT_FOUND;
        case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
        case EAI_OVERFLOW: return WSAEFAULT;
        case EAI_SYSTEM: return WsaFromErrno(errno);
        default: return WSANO_RECOVERY;
    }
}

}  // namespace

void SetWsaError(int code) { vemo::platform::SetLastErrorValue(static_cast<DWORD>(code)); }

int WsaFromErrno(int e) {
    switch (e) {
        case 0: return 0;
        case EINTR: return WSAEINTR;
        case EBADF: return WSAENOTSOCK;
        case EACCES: case EPERM: return WSAEACCES;
        case EFAULT: return WSAEFAULT;
        case EINVAL: return WSAEINVAL;
        case EMFILE: case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
        case EAGAIN:
#endif
        case EWOULDBLOCK: return WSAEWOULDBLOCK;
        case EINPROGRESS: return WSAEINPROGRESS;
        case EALREADY: return WSAEALREADY;
        case ENOTSOCK: return WSAENOTSOCK;
        case EDESTADDRREQ: return WSAEDESTADDRREQ;
        case EMSGSIZE: return WSAEMSGSIZE;
        case EPROTOTYPE: return WSAEPROTOTYPE;
        case ENOPROTOOPT: return WSAENOPROTOOPT;
        case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
        case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
        case EOPNOTSUPP: return WSAEOPNOTSUPP;
        case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
        case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
        case EADDRINUSE: return WSAEADDRINUSE;
        case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
        case ENETDOWN: return WSAENETDOWN;
        case ENETUNREACH: return WSAENETUNREACH;
        case ENETRESET: return WSAENETRESET;
        case ECONNABORTED: return WSAECONNABORTED;
        case ECONNRESET: case EPIPE: return WSAECONNRESET;
        case ENOBUFS: case ENOMEM: return WSAENOBUFS;
        case EISCONN: return WSAEISCONN;
        case ENOTCONN: return WSAENOTCONN;
        case ESHUTDOWN: return WSAESHUTDOWN;
        case ETOOMANYREFS: return WSAETOOMANYREFS;
        case ETIMEDOUT: return WSAETIMEDOUT;
        case ECONNREFUSED: return WSAECONNREFUSED;
        case ELOOP: return WSAELOOP;
        case ENAMETOOLONG: return WSAENAMETOOLONG;
        case EHOSTDOWN: return WSAEHOSTDOWN;
        case EHOSTUNREACH: return WSAEHOSTUNREACH;
        case ENOTEMPTY: return WSAENOTEMPTY;
        case EUSERS: return WSAEUSERS;
        case EDQUOT: return WSAEDQUOT;
        case ESTALE: return WSAESTALE;
        case EREMOTE: return WSAEREMOTE;
        default: return WSAEINVAL;
    }
}

SOCKET Socket(int af, int type, int protocol) {
    int laf = FamilyToLinux(af);
    if (laf < 0 || laf == AF_UNSPEC) return Fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
    int fd = ::socket(laf, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) return FailErrno(), INVALID_SOCKET;
    return static_cast<SOCKET>(fd);
}

int Close(SOCKET s) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    {
        std::lock_guard<std::mutex> g(g_clientLock);
        g_clientSockets.erase(fd);
    }
    // close() releases the descriptor even when it reports EINTR: never retry it.
    if (::close(fd) != 0 && errno != EINTR) return FailErrno();
    return 0;
}

int Shutdown(SOCKET s, int how) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    if (::shutdown(fd, how) != 0) return FailErrno();
    return 0;
}

int Bind(SOCKET s, const void* addr, int len) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    sockaddr_storage a;
    socklen_t l;
    if (!AddrIn(addr, len, &a, &l)) return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), l) != 0) return FailErrno();
    return 0;
}

int Listen(SOCKET s, int backlog) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    if (::listen(fd, backlog) != 0) return FailErrno();
    return 0;
}

SOCKET Accept(SOCKET s, void* addr, int* len) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK), INVALID_SOCKET;
    sockaddr_storage a;
    socklen_t l = sizeof(a);
    int c;
    do {
        c = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &l, SOCK_CLOEXEC);
    } while (c < 0 && errno == EINTR);
    if (c < 0) return FailErrno(), INVALID_SOCKET;
    if (addr && len && !AddrOut(a, l, addr, len)) {
        ::close(c);
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(c);
}

int Connect(SOCKET s, const void* addr, int len) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    sockaddr_storage a;
    socklen_t l;
    if (!AddrIn(addr, len, &a, &l)) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), l) != 0) {
        if (errno != EINTR) return FailErrno();
        // Interrupted: the connection goes on in the background; wait for its outcome.
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&p, 1, -1);
        } while (r < 0 && errno == EINTR);
        int err = 0;
        socklen_t el = sizeof(err);
        if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) != 0) return FailErrno();
        if (err != 0) return Fail(WsaFromErrno(err));
    }
    int type = 0;
    socklen_t tl = sizeof(type);
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &tl) == 0 && type == SOCK_STREAM) {
        std::lock_guard<std::mutex> g(g_clientLock);
        g_clientSockets.insert(fd);
    }
    return 0;
}

bool IsClientSocket(SOCKET s) {
    int fd = Fd(s);
    std::lock_guard<std::mutex> g(g_clientLock);
    return fd >= 0 && g_clientSockets.count(fd) != 0;
}

long Receive(SOCKET s, const IoSlice* slices, int count, int flags, void* from, int* fromLen) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    if (count < 0 || (count > 0 && !slices)) return Fail(WSAEFAULT);
    iovec iov[64];
    if (count > 64) return Fail(WSAEINVAL);
    for (int i = 0; i < count; ++i) iov[i] = iovec{slices[i].data, slices[i].size};
    sockaddr_storage a;
    msghdr m{};
    m.msg_iov = iov;
    m.msg_iovlen = static_cast<size_t>(count);
    if (from) {
        m.msg_name = &a;
        m.msg_namelen = sizeof(a);
    }
    ssize_t n;
    do {
        n = ::recvmsg(fd, &m, MsgFlagsToLinux(flags));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FailErrno();
    if (from && fromLen) {
        if (m.msg_namelen == 0) {
            // A connected stream socket names no sender.
            memset(from, 0, static_cast<size_t>(*fromLen > 0 ? *fromLen : 0));
        } else if (!AddrOut(a, m.msg_namelen, from, fromLen)) {
            return -1;
        }
    }
    return static_cast<long>(n);
}

long Transmit(SOCKET s, const IoSlice* slices, int count, int flags, const void* to, int toLen,
              bool dontWait) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    if (count < 0 || (count > 0 && !slices)) return Fail(WSAEFAULT);
    iovec iov[64];
    if (count > 64) return Fail(WSAEINVAL);
    for (int i = 0; i < count; ++i) iov[i] = iovec{slices[i].data, slices[i].size};
    sockaddr_storage a;
    socklen_t l = 0;
    msghdr m{};
    if (to) {
        if (!AddrIn(to, toLen, &a, &l)) return -1;
        m.msg_name = &a;
        m.msg_namelen = l;
    }
    m.msg_iov = iov;
    m.msg_iovlen = static_cast<size_t>(count);
    int f = MsgFlagsToLinux(flags) | MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0);
    ssize_t n;
    do {
        n = ::sendmsg(fd, &m, f);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return FailErrno();
    return static_cast<long>(n);
}

int SetOption(SOCKET s, int level, int name, const void* value, int len) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    int lvl, opt;
    if (!OptionToLinux(level, name, &lvl, &opt)) return Fail(WSAENOPROTOOPT);
    if (!value || len < 0) return Fail(WSAEFAULT);
    int rc;
    if (lvl == SOL_SOCKET && (opt == SO_RCVTIMEO || opt == SO_SNDTIMEO)) {
        if (len < 4) return Fail(WSAEFAULT);
        uint32_t ms;
        memcpy(&ms, value, 4);
        timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
        rc = ::setsockopt(fd, lvl, opt, &tv, sizeof(tv));
    } else if (lvl == SOL_SOCKET && opt == SO_LINGER) {
        if (len < 4) return Fail(WSAEFAULT);
        uint16_t w[2];
        memcpy(w, value, 4);
        linger lg{w[0] ? 1 : 0, w[1]};
        rc = ::setsockopt(fd, lvl, opt, &lg, sizeof(lg));
    } else if ((lvl == IPPROTO_IP && (opt == IP_MULTICAST_IF || opt == IP_ADD_MEMBERSHIP ||
                                      opt == IP_DROP_MEMBERSHIP)) ||
               (lvl == IPPROTO_IPV6 &&
                (opt == IPV6_ADD_MEMBERSHIP || opt == IPV6_DROP_MEMBERSHIP))) {
        // Same layouts on both sides (in_addr, ip_mreq, ipv6_mreq).
        rc = ::setsockopt(fd, lvl, opt, value, static_cast<socklen_t>(len));
    } else {
        // Integer and BOOL options; Winsock also takes a single byte.
        int v = 0;
        if (len >= 4) memcpy(&v, value, 4);
        else if (len >= 1) v = *static_cast<const unsigned char*>(value);
        else return Fail(WSAEFAULT);
        rc = ::setsockopt(fd, lvl, opt, &v, sizeof(v));
    }
    if (rc != 0) return FailErrno();
    return 0;
}

int GetOption(SOCKET s, int level, int name, void* value, int* len) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    int lvl, opt;
    if (!OptionToLinux(level, name, &lvl, &opt)) return Fail(WSAENOPROTOOPT);
    if (!value || !len) return Fail(WSAEFAULT);
    if (lvl == SOL_SOCKET && (opt == SO_RCVTIMEO || opt == SO_SNDTIMEO)) {
        timeval tv{};
        socklen_t l = sizeof(tv);
        if (::getsockopt(fd, lvl, opt, &tv, &l) != 0) return FailErrno();
        if (*len < 4) return Fail(WSAEFAULT);
        uint32_t ms = static_cast<uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
        memcpy(value, &ms, 4);
        *len = 4;
        return 0;
    }
    if (lvl == SOL_SOCKET && opt == SO_LINGER) {
        linger lg{};
        socklen_t l = sizeof(lg);
        if (::getsockopt(fd, lvl, opt, &lg, &l) != 0) return FailErrno();
        if (*len < 4) return Fail(WSAEFAULT);
        uint16_t w[2] = {static_cast<uint16_t>(lg.l_onoff ? 1 : 0),
                         static_cast<uint16_t>(lg.l_linger)};
        memcpy(value, w, 4);
        *len = 4;
        return 0;
    }
    if (lvl == IPPROTO_IP && opt == IP_MULTICAST_IF) {
        in_addr a{};
        socklen_t l = sizeof(a);
        if (::getsockopt(fd, lvl, opt, &a, &l) != 0) return FailErrno();
        if (*len < 4) return Fail(WSAEFAULT);
        memcpy(value, &a, 4);
        *len = 4;
        return 0;
    }
    int v = 0;
    socklen_t l = sizeof(v);
    if (::getsockopt(fd, lvl, opt, &v, &l) != 0) return FailErrno();
    if (lvl == SOL_SOCKET && opt == SO_ERROR) v = WsaFromErrno(v);
    if (*len < 1) return Fail(WSAEFAULT);
    if (*len < 4) {
        *static_cast<unsigned char*>(value) = static_cast<unsigned char>(v);
        *len = 1;
    } else {
        memcpy(value, &v, 4);
        *len = 4;
    }
    return 0;
}

int SocketName(SOCKET s, void* addr, int* len, bool peer) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    if (!addr || !len) return Fail(WSAEFAULT);
    sockaddr_storage a;
    socklen_t l = sizeof(a);
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &l)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    if (rc != 0) return FailErrno();
    if (!AddrOut(a, l, addr, len)) return -1;
    return 0;
}

int Control(SOCKET s, long cmd, uint32_t* arg) {
    int fd = Fd(s);
    if (fd < 0) return Fail(WSAENOTSOCK);
    if (!arg) return Fail(WSAEFAULT);
    if (cmd == win::kFionBio) {
        int fl = ::fcntl(fd, F_GETFL);
        if (fl < 0) return FailErrno();
        fl = *arg ? (fl | O_NONBLOCK) : (fl & ~O_NONBLOCK);
        if (::fcntl(fd, F_SETFL, fl) != 0) return FailErrno();
        return 0;
    }
    if (cmd == win::kFionRead) {
        int n = 0;
        if (::ioctl(fd, FIONREAD, &n) != 0) return FailErrno();
        *arg = static_cast<uint32_t>(n);
        return 0;
    }
    return Fail(WSAEOPNOTSUPP);
}

int Poll(PollEntry* entries, unsigned count, int timeoutMs) {
    if (count > 0 && !entries) return Fail(WSAEFAULT);
    std::vector<pollfd> fds(count);
    for (unsigned i = 0; i < count; ++i) {
        fds[i].fd = Fd(entries[i].fd);  // -1 is ignored by poll
        fds[i].events = PollToLinux(entries[i].events);
        fds[i].revents = 0;
    }
    // Keep the overall time-out across interruptions.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int r;
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        r = ::poll(fds.data(), count, timeoutMs < 0 ? -1 : wait);
        if (r >= 0 || errno != EINTR) break;
    }
    if (r < 0) return FailErrno();
    for (unsigned i = 0; i < count; ++i)
        entries[i].revents = PollFromLinux(fds[i].revents, entries[i].events);
    return r;
}

int HostName(char* name, int len) {
    if (!name || len <= 0) return Fail(WSAEFAULT);
    char buf[HOST_NAME_MAX + 1];
    if (::gethostname(buf, sizeof(buf)) != 0) return FailErrno();
    buf[HOST_NAME_MAX] = 0;
    size_t n = strlen(buf);
    if (n + 1 > static_cast<size_t>(len)) return Fail(WSAEFAULT);
    memcpy(name, buf, n + 1);
    return 0;
}

int GetAddrInfo(const char* node, const char* service, bool hasHints, int flags, int family,
                int socktype, int protocol, std::vector<AddrResult>* out) {
    out->clear();
    addrinfo hints{};
    if (hasHints) {
        int laf = FamilyToLinux(family);
        if (laf < 0) return WSAEAFNOSUPPORT;
        hints.ai_family = laf;
        hints.ai_socktype = socktype;
        hints.ai_protocol = protocol;
        int f = 0;
        if (flags & win::kAiPassive) f |= AI_PASSIVE;
        if (flags & win::kAiCanonName) f |= AI_CANONNAME;
        if (flags & win::kAiNumericHost) f |= AI_NUMERICHOST;
        if (flags & win::kAiNumericServ) f |= AI_NUMERICSERV;
        if (flags & win::kAiAll) f |= AI_ALL;
        if (flags & win::kAiAddrConfig) f |= AI_ADDRCONFIG;
        if (flags & win::kAiV4Mapped) f |= AI_V4MAPPED;
        hints.ai_flags = f;
    }
    addrinfo* res = nullptr;
    int rc = ::getaddrinfo(node, service, hasHints ? &hints : nullptr, &res);
    if (rc != 0 && hasHints && (hints.ai_flags & AI_ADDRCONFIG)) {
        // A machine with only loopback addresses still resolves its own names.
        hints.ai_flags &= ~AI_ADDRCONFIG;
        rc = ::getaddrinfo(node, service, &hints, &res);
    }
    if (rc != 0) return GaiToWsa(rc);
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family != AF_INET && p->ai_family != AF_INET6) continue;
        AddrResult r;
        r.flags = flags;
        r.family = FamilyFromLinux(p->ai_family);
        r.socktype = p->ai_socktype;
        r.protocol = p->ai_protocol;
        if (p->ai_canonname) {
            r.canonName = p->ai_canonname;
            r.hasCanonName = true;
        }
        sockaddr_storage a{};
        memcpy(&a, p->ai_addr, p->ai_addrlen);
        int len = static_cast<int>(sizeof(sockaddr_in6));
        r.addr.resize(static_cast<size_t>(len));
        if (!AddrOut(a, p->ai_addrlen, r.addr.data(), &len)) continue;
        r.addr.resize(static_cast<size_t>(len));
        out->push_back(std::move(r));
    }
    ::freeaddrinfo(res);
    if (out->empty()) return WSAHOST_NOT_FOUND;
    return 0;
}

int GetNameInfo(const void* addr, int len, char* host, uint32_t hostLen, char* serv,
                uint32_t servLen, int flags) {
    sockaddr_storage a;
    socklen_t l;
    if (!AddrIn(addr, len, &a, &l)) return WSAEFAULT;
    int f = 0;
    if (flags & win::kNiNoFqdn) f |= NI_NOFQDN;
    if (flags & win::kNiNumericHost) f |= NI_NUMERICHOST;
    if (flags & win::kNiNameReqd) f |= NI_NAMEREQD;
    if (flags & win::kNiNumericServ) f |= NI_NUMERICSERV;
    if (flags & win::kNiDgram) f |= NI_DGRAM;
    int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&a), l, host, host ? hostLen : 0, serv,
                           serv ? servLen : 0, f);
    return GaiToWsa(rc);
}

bool ServiceByName(const char* name, const char* proto, ServiceEntry* out) {
    if (!name) return Fail(WSAEFAULT), false;
    servent se;
    servent* res = nullptr;
    std::vector<char> buf(4096);
    int rc = ::getservbyname_r(name, proto, &se, buf.data(), buf.size(), &res);
    if (rc != 0 || !res) return Fail(WSANO_DATA), false;
    out->name = res->s_name ? res->s_name : "";
    out->aliases.clear();
    for (char** a = res->s_aliases; a && *a; ++a) out->aliases.emplace_back(*a);
    out->proto = res->s_proto ? res->s_proto : "";
    out->portNetworkOrder = static_cast<uint16_t>(res->s_port);
    return true;
}

uint32_t InetAddr(const char* text) {
    if (!text) return INADDR_NONE;
    return ::inet_addr(text);
}

}  // namespace vemo::platform::net::posix
