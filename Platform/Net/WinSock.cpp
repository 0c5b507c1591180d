// The Winsock functions: thin forwarding to the POSIX side, which translates values.
#include "Platform/Net/WinSock2.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Platform/Net/PosixBridge.h"
#include "Platform/System/Handle.h"

namespace posix = vemo::platform::net::posix;
namespace win = vemo::platform::net::posix::win;

// These checks run at compile time: a constant that differs from the Winsock header stops the
// build instead of sending a wrong value into the translation.
static_assert(win::kAfInet == AF_INET && win::kAfInet6 == AF_INET6 && win::kAfUnspec == AF_UNSPEC);
static_assert(win::kSolSocket == SOL_SOCKET && win::kSoReuseAddr == SO_REUSEADDR &&
              win::kSoBroadcast == SO_BROADCAST && win::kSoType == SO_TYPE &&
              win::kSoError == SO_ERROR && win::kSoLinger == SO_LINGER &&
              win::kSoRcvTimeo == SO_RCVTIMEO && win::kSoSndTimeo == SO_SNDTIMEO &&
              win::kSoSndBuf == SO_SNDBUF && win::kSoRcvBuf == SO_RCVBUF &&
              win::kSoKeepAlive == SO_KEEPALIVE && win::kSoAcceptConn == SO_ACCEPTCONN);
static_assert(win::kIpMulticastIf == IP_MULTICAST_IF && win::kIpMulticastTtl == IP_MULTICAST_TTL &&
              win::kIpAddMembership == IP_ADD_MEMBERSHIP &&
              win::kIpDropMembership == IP_DROP_MEMBERSHIP &&
              win::kIpv6MulticastHops == IPV6_MULTICAST_HOPS &&
              win::kIpv6AddMembership == IPV6_ADD_MEMBERSHIP &&
              win::kIpv6DropMembership == IPV6_DROP_MEMBERSHIP);
static_assert(win::kFionBio == FIONBIO && win::kFionRead == FIONREAD);
static_assert(win::kAiAddrConfig == AI_ADDRCONFIG && win::kAiCanonName == AI_CANONNAME &&
              win::kNiNumericHost == NI_NUMERICHOST);
static_assert(win::kPollRdNorm == POLLRDNORM && win::kPollWrNorm == POLLWRNORM &&
              win::kPollHup == POLLHUP && win::kPollErr == POLLERR);

namespace {

// Counts successful WSAStartup calls not yet matched by WSACleanup. The socket functions below do
// not consult it.
std::atomic<int> g_startups{0};

int Result(long n) { return n < 0 ? SOCKET_ERROR : static_cast<int>(n); }

// Finishes an overlapped stand-in call.
int Complete(long n, LPDWORD count, LPWSAOVERLAPPED ov,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE routine, DWORD flags) {
    // The error code goes into Internal, where WSAGetOverlappedResult finds it later. The caller's
    // byte count is left alone and the routine is not run. The last error must still be that of
    // the transfer, so nothing that sets it may come between the two.
    if (n < 0) {
        if (ov) {
            ov->Internal = static_cast<ULONG_PTR>(WSAGetLastError());
            ov->InternalHigh = 0;
        }
        return SOCKET_ERROR;
    }
    if (count) *count = static_cast<DWORD>(n);
    if (ov) {
        // Zero in Internal means success, and InternalHigh carries the byte count for
        // WSAGetOverlappedResult.
        ov->Internal = 0;
        ov->InternalHigh = static_cast<ULONG_PTR>(n);
    }
    // The routine runs on the calling thread, before the socket function returns. A caller must
    // not hold a lock here that its routine also takes.
    if (routine) routine(0, static_cast<DWORD>(n), ov, flags);
    return 0;
}

// Turns the caller's buffer list into slices that point at the same memory, so the buffers must
// outlive the transfer. A null list is accepted only with a count of 0.
bool Slices(LPWSABUF bufs, DWORD count, std::vector<posix::IoSlice>* out) {
    if (count > 0 && !bufs) {
        posix::SetWsaError(WSAEFAULT);
        return false;
    }
    out->clear();
    for (DWORD i = 0; i < count; ++i) out->push_back({bufs[i].buf, bufs[i].len});
    return true;
}

}  // namespace

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    // Startup errors are given back as the return value and are not stored as the last error.
    if (!lpWSAData) return WSAEFAULT;
    BYTE major = LOBYTE(wVersionRequested), minor = HIBYTE(wVersionRequested);
    if (major < 1) return WSAVERNOTSUPPORTED;
    memset(lpWSAData, 0, sizeof(*lpWSAData));
    WORD supported = MAKEWORD(2, 2);
    lpWSAData->wHighVersion = supported;
    // The low byte is the major version and the high byte the minor. A request for 1.1 or 2.0 gets
    // the same version back, while 2.2 and anything higher, such as 3.0, gets 2.2.
    lpWSAData->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? supported : wVersionRequested;
    lpWSAData->iMaxSockets = 0;
    lpWSAData->iMaxUdpDg = 0;
    strcpy(lpWSAData->szDescription, "WinSock 2.0");
    strcpy(lpWSAData->szSystemStatus, "Running");
    g_startups.fetch_add(1);
    return 0;
}

int WSACleanup() {
    int n = g_startups.load();
    // The count goes down only while it is above 0, and a failed exchange reloads n. If two
    // threads clean up with the count at 1, one takes it to 0 and the other then sees 0 and gets
    // WSANOTINITIALISED. A plain subtraction would leave -1 and spoil the next startup.
    while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0) {
        posix::SetWsaError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

// Winsock errors share the thread's general last-error value, so any call that sets that value
// between a failure and this query replaces the socket error.
int WSAGetLastError() { return static_cast<int>(vemo::platform::LastErrorValue()); }
void WSASetLastError(int iError) { vemo::platform::SetLastErrorValue(static_cast<DWORD>(iError)); }

// As in the wrappers that follow, any nonzero result becomes SOCKET_ERROR, and the last error is
// the one the POSIX side has set.
int closesocket(SOCKET s) { return posix::Close(s) == 0 ? 0 : SOCKET_ERROR; }

SOCKET socket(int af, int type, int protocol) { return posix::Socket(af, type, protocol); }
int shutdown(SOCKET s, int how) { return posix::Shutdown(s, how) == 0 ? 0 : SOCKET_ERROR; }
int bind(SOCKET s, const SOCKADDR* name, int namelen) {
    return posix::Bind(s, name, namelen) == 0 ? 0 : SOCKET_ERROR;
}
int listen(SOCKET s, int backlog) { return posix::Listen(s, backlog) == 0 ? 0 : SOCKET_ERROR; }
SOCKET accept(SOCKET s, SOCKADDR* addr, int* addrlen) { return posix::Accept(s, addr, addrlen); }
int connect(SOCKET s, const SOCKADDR* name, int namelen) {
    return posix::Connect(s, name, namelen) == 0 ? 0 : SOCKET_ERROR;
}

int recv(SOCKET s, char* buf, int len, int flags) {
    // Refused before the cast below, which would turn -1 into the largest size_t. The comma
    // expression sets the error and then yields SOCKET_ERROR.
    if (len < 0) return posix::SetWsaError(WSAEINVAL), SOCKET_ERROR;
    posix::IoSlice p{buf, static_cast<size_t>(len)};
    // Null address arguments ask for a transfer on a connected socket; recvfrom passes the
    // caller's own instead.
    return Result(posix::Receive(s, &p, 1, flags, nullptr, nullptr));
}

int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen) {
    if (len < 0) return posix::SetWsaError(WSAEINVAL), SOCKET_ERROR;
    posix::IoSlice p{buf, static_cast<size_t>(len)};
    return Result(posix::Receive(s, &p, 1, flags, from, fromlen));
}

int send(SOCKET s, const char* buf, int len, int flags) {
    if (len < 0) return posix::SetWsaError(WSAEINVAL), SOCKET_ERROR;
    // The slice type serves both directions and so holds a non-const pointer, which is the reason
    // for the cast.
    posix::IoSlice p{const_cast<char*>(buf), static_cast<size_t>(len)};
    // The final false leaves blocking to the socket's own mode, where SendNoWait passes true.
    return Result(posix::Transmit(s, &p, 1, flags, nullptr, 0, false));
}

int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen) {
    if (len < 0) return posix::SetWsaError(WSAEINVAL), SOCKET_ERROR;
    posix::IoSlice p{const_cast<char*>(buf), static_cast<size_t>(len)};
    return Result(posix::Transmit(s, &p, 1, flags, to, tolen, false));
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    return posix::SetOption(s, level, optname, optval, optlen) == 0 ? 0 : SOCKET_ERROR;
}
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    return posix::GetOption(s, level, optname, optval, optlen) == 0 ? 0 : SOCKET_ERROR;
}
int getsockname(SOCKET s, SOCKADDR* name, int* namelen) {
    // The flag picks the end: false for the socket's own address, true for the peer's in
    // getpeername.
    return posix::SocketName(s, name, namelen, false) == 0 ? 0 : SOCKET_ERROR;
}
int getpeername(SOCKET s, SOCKADDR* name, int* namelen) {
    return posix::SocketName(s, name, namelen, true) == 0 ? 0 : SOCKET_ERROR;
}

int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp) {
    // The value travels through a 32-bit local because Control takes a uint32_t, whatever the
    // width of ULONG. When Control fails, the caller's variable keeps its old value.
    uint32_t v = argp ? *argp : 0;
    if (posix::Control(s, cmd, argp ? &v : nullptr) != 0) return SOCKET_ERROR;
    *argp = v;
    return 0;
}

int WSAPoll(LPWSAPOLLFD fdArray, ULONG fds, INT timeout) {
    if (fds > 0 && !fdArray) return posix::SetWsaError(WSAEFAULT), SOCKET_ERROR;
    // The entries are copied because the two structures are separate types. A null array is fine
    // when fds is 0.
    std::vector<posix::PollEntry> e(fds);
    for (ULONG i = 0; i < fds; ++i) e[i] = {fdArray[i].fd, fdArray[i].events, 0};
    int r = posix::Poll(e.data(), fds, timeout);
    if (r < 0) return SOCKET_ERROR;
    // Each revents is overwritten on success, also when the time ran out, so results of an earlier
    // poll do not linger. After an error they are left as they were.
    for (ULONG i = 0; i < fds; ++i) fdArray[i].revents = e[i].revents;
    return r;
}

int gethostname(char* name, int namelen) {
    return posix::HostName(name, namelen) == 0 ? 0 : SOCKET_ERROR;
}

int getaddrinfo(const char* nodename, const char* servname, const ADDRINFOA* hints,
                PADDRINFOA* res) {
    // The error is both returned and stored as the last error, so a caller may check either one.
    if (!res) return posix::SetWsaError(WSAEINVAL), WSAEINVAL;
    *res = nullptr;
    std::vector<posix::AddrResult> found;
    // Without hints the fields are passed as 0, and the separate flag lets the POSIX side tell
    // that from hints that are all zero.
    int rc = posix::GetAddrInfo(nodename, servname, hints != nullptr, hints ? hints->ai_flags : 0,
                                hints ? hints->ai_family : 0, hints ? hints->ai_socktype : 0,
                                hints ? hints->ai_protocol : 0, &found);
    if (rc != 0) {
        posix::SetWsaError(rc);
        return rc;
    }
    ADDRINFOA* head = nullptr;
    // tail points at the link to fill next, first head and then the ai_next of the newest node.
    // This keeps the order of the results without a special case for the first one.
    ADDRINFOA** tail = &head;
    for (size_t i = 0; i < found.size(); ++i) {
        const auto& f = found[i];
        auto* ai = new (std::nothrow) ADDRINFOA{};
        if (!ai) {
            // Frees the nodes linked so far. The caller's pointer was set to null at the start and
            // is only given the list once it is complete.
            freeaddrinfo(head);
            posix::SetWsaError(WSA_NOT_ENOUGH_MEMORY);
            return WSA_NOT_ENOUGH_MEMORY;
        }
        ai->ai_flags = f.flags;
        ai->ai_family = f.family;
        ai->ai_socktype = f.socktype;
        ai->ai_protocol = f.protocol;
        ai->ai_addrlen = f.addr.size();
        // The address is copied because the results vanish on return. It is allocated as a char
        // array, and freeaddrinfo has to delete it as one.
        auto* bytes = new char[f.addr.size()];
        memcpy(bytes, f.addr.data(), f.addr.size());
        ai->ai_addr = reinterpret_cast<SOCKADDR*>(bytes);
        // Only the first node carries the canonical name, as Winsock callers expect; the others
        // keep the null from their zero initialization.
        if (f.hasCanonName && i == 0) {
            ai->ai_canonname = new char[f.canonName.size() + 1];
            memcpy(ai->ai_canonname, f.canonName.c_str(), f.canonName.size() + 1);
        }
        *tail = ai;
        tail = &ai->ai_next;
    }
    *res = head;
    return 0;
}

void freeaddrinfo(PADDRINFOA ai) {
    while (ai) {
        // The link is read before its node is deleted. Names and addresses that are null need no
        // test, since delete[] ignores null. The list must come from getaddrinfo above, as the
        // deletes match its allocations.
        ADDRINFOA* next = ai->ai_next;
        delete[] reinterpret_cast<char*>(ai->ai_addr);
        delete[] ai->ai_canonname;
        delete ai;
        ai = next;
    }
}

int getnameinfo(const SOCKADDR* sa, int salen, char* host, DWORD hostlen, char* serv,
                DWORD servlen, int flags) {
    int rc = posix::GetNameInfo(sa, salen, host, hostlen, serv, servlen, flags);
    // The POSIX side returns the code here, so it is stored as the last error as well.
    if (rc != 0) posix::SetWsaError(rc);
    return rc;
}

SERVENT* getservbyname(const char* name, const char* proto) {
    struct Slot {
        posix::ServiceEntry entry;
        std::vector<char*> aliases;
        SERVENT se{};
    };
    // Each thread has one slot, so the returned pointer stays usable until the same thread calls
    // again. The caller must not free it.
    thread_local Slot slot;
    if (!posix::ServiceByName(name, proto, &slot.entry)) return nullptr;
    // The pointers are rebuilt on each call, because refilling the entry may have moved or
    // replaced the strings they pointed to.
    slot.aliases.clear();
    for (auto& a : slot.entry.aliases) slot.aliases.push_back(a.data());
    // Callers find the end of the list by this null, which is present even when there are no
    // aliases.
    slot.aliases.push_back(nullptr);
    slot.se.s_name = slot.entry.name.data();
    slot.se.s_aliases = slot.aliases.data();
    slot.se.s_proto = slot.entry.proto.data();
    // The port stays in network order and only its type changes, so it can look negative: 443 is
    // 0xBB01 on a little-endian machine, which reads as -17663 in a short. Callers should go
    // through u_short before ntohs.
    slot.se.s_port = static_cast<short>(slot.entry.portNetworkOrder);
    return &slot.se;
}

ULONG inet_addr(const char* cp) { return posix::InetAddr(cp); }

int WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
            LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    // A null sender address makes this a plain receive, so both functions share one path for
    // buffers, flags and completion.
    return WSARecvFrom(s, lpBuffers, dwBufferCount, lpNumberOfBytesRecvd, lpFlags, nullptr,
                       nullptr, lpOverlapped, lpCompletionRoutine);
}

int WSARecvFrom(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                LPDWORD lpFlags, SOCKADDR* lpFrom, int* lpFromlen, LPWSAOVERLAPPED lpOverlapped,
                LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    std::vector<posix::IoSlice> slices;
    if (!Slices(lpBuffers, dwBufferCount, &slices)) return SOCKET_ERROR;
    int flags = lpFlags ? static_cast<int>(*lpFlags) : 0;
    long n = posix::Receive(s, slices.data(), static_cast<int>(slices.size()), flags, lpFrom,
                            lpFromlen);
    // Cleared after a successful receive, so the caller's input flags are not mistaken for
    // results. After a failure they stay as passed.
    if (lpFlags && n >= 0) *lpFlags = 0;
    return Complete(n, lpNumberOfBytesRecvd, lpOverlapped, lpCompletionRoutine, 0);
}

int WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
            DWORD dwFlags, LPWSAOVERLAPPED lpOverlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    // Null and 0 for the destination mean a send on a connected socket.
    return WSASendTo(s, lpBuffers, dwBufferCount, lpNumberOfBytesSent, dwFlags, nullptr, 0,
                     lpOverlapped, lpCompletionRoutine);
}

int WSASendTo(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
              DWORD dwFlags, const SOCKADDR* lpTo, int iTolen, LPWSAOVERLAPPED lpOverlapped,
              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    std::vector<posix::IoSlice> slices;
    if (!Slices(lpBuffers, dwBufferCount, &slices)) return SOCKET_ERROR;
    // This finishes before Complete runs, so an overlapped send is never left pending and the
    // buffers are free again when the function returns.
    long n = posix::Transmit(s, slices.data(), static_cast<int>(slices.size()),
                             static_cast<int>(dwFlags), lpTo, iTolen, false);
    return Complete(n, lpNumberOfBytesSent, lpOverlapped, lpCompletionRoutine, 0);
}

int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer,
             LPVOID lpvOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbBytesReturned,
             LPWSAOVERLAPPED lpOverlapped,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
    long cmd = static_cast<long>(dwIoControlCode);
    uint32_t v = 0;
    if (cmd == FIONBIO) {
        // The command reads four bytes, so a shorter or absent input buffer is refused before the
        // copy. memcpy also copes with a buffer that is not aligned.
        if (!lpvInBuffer || cbInBuffer < 4) return posix::SetWsaError(WSAEFAULT), SOCKET_ERROR;
        memcpy(&v, lpvInBuffer, 4);
        if (posix::Control(s, cmd, &v) != 0) return SOCKET_ERROR;
        if (lpcbBytesReturned) *lpcbBytesReturned = 0;
        // The count pointer is null because the byte count was already written above; Complete
        // only fills the overlapped structure and runs the routine.
        return Complete(0, nullptr, lpOverlapped, lpCompletionRoutine, 0);
    }
    if (cmd == FIONREAD) {
        if (!lpvOutBuffer || cbOutBuffer < 4) return posix::SetWsaError(WSAEFAULT), SOCKET_ERROR;
        if (posix::Control(s, cmd, &v) != 0) return SOCKET_ERROR;
        memcpy(lpvOutBuffer, &v, 4);
        if (lpcbBytesReturned) *lpcbBytesReturned = 4;
        // The 4 is the size of the answer, not the number of readable bytes, which is in the
        // output buffer.
        return Complete(4, nullptr, lpOverlapped, lpCompletionRoutine, 0);
    }
    // Any control code other than these two ends here with an error.
    posix::SetWsaError(WSAEOPNOTSUPP);
    return SOCKET_ERROR;
}

BOOL WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED lpOverlapped, LPDWORD lpcbTransfer,
                            BOOL fWait, LPDWORD lpdwFlags) {
    (void)fWait;
    if (s == INVALID_SOCKET || !lpOverlapped) {
        posix::SetWsaError(WSA_INVALID_HANDLE);
        return FALSE;
    }
    if (lpdwFlags) *lpdwFlags = 0;
    // Complete stored the outcome before the socket call returned, so there is nothing to wait for
    // and fWait has no effect. A stored error becomes the last error again, and the caller's
    // transfer count is left untouched.
    if (lpOverlapped->Internal != 0) {
        posix::SetWsaError(static_cast<int>(lpOverlapped->Internal));
        return FALSE;
    }
    if (lpcbTransfer) *lpcbTransfer = static_cast<DWORD>(lpOverlapped->InternalHigh);
    return TRUE;
}
