/*
 * Opens, uses and closes one socket at a time, and turns host names, service names and IPv4 text
 * into addresses and back. Servers and clients share one opening path, which works on a local
 * handle and stores it in the wrapper only once the socket is fully set up. Each transfer or query
 * loads the handle once and uses that copy throughout, so another thread can take the handle out
 * in the meantime. Names pass through one UTF-8 conversion with a length limit before they reach
 * the resolver, and a null or empty host stands for this machine's name. Clean-up that follows a
 * failure restores the thread's last error, because callers read the cause from there.
 */
#include "Common/Socket/CSocketWrap.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

#include "Platform/Net/SocketExtras.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

namespace {

// Counts UTF-8 bytes, not characters: 130 two-byte characters make 260 bytes and pass, 131 make
// 262 and are refused.
constexpr size_t kMaxNameBytes = 260;
// How long a loopback client's close waits for the server to close its end first.
constexpr DWORD kClientCloseWaitMs = 500;

// Wide text -> UTF-8 of at most 260 bytes; null and empty give "".
bool ToName(LPCWSTR text, std::string* out) {
    // Cleared first so that null and empty input succeed with "", which the callers then replace
    // with a default. After a length failure the over-long text is still in out, so it must not be
    // used when the result is false.
    out->clear();
    if (!text || !*text) return true;
    *out = vemo::text::WideToUtf8(text);
    if (out->size() > kMaxNameBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

// Copies text into a wide buffer of `size` characters with its terminator.
bool PutText(const std::wstring& text, LPWSTR buffer, DWORD size) {
    if (!buffer || size <= 8 || text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    wmemcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Frames go out as soon as they are written: a small frame written while the one before is not
// yet acknowledged would otherwise wait for the peer's delayed acknowledgement (tens of
// milliseconds for every request of the data middle layer).
void SendAtOnce(SOCKET s) {
    // The result is not checked: if the option cannot be set, the connection still works, only
    // with the delay.
    BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
}

// Keeps the thread's last error across clean-up calls.
class KeepLastError {
public:
    // Reads the error at construction and puts it back at the end of the scope, so the object must
    // be created after the call whose error matters and before the first clean-up call.
    KeepLastError() : m_error(GetLastError()) {}
    ~KeepLastError() { SetLastError(m_error); }

private:
    DWORD m_error;
};

// Leaves name untouched on failure. GetLocalHostName, ResolveAddress and ParseIPv4 all get their
// default host here.
bool LocalHostName(std::string* name) {
    char buf[kMaxNameBytes + 1];
    if (gethostname(buf, static_cast<int>(sizeof(buf))) != 0) return false;
    *name = buf;
    return true;
}

}  // namespace

// ---- SockAddrStore ----

void SockAddrStore::Clear() { memset(bytes, 0, sizeof(bytes)); }

bool SockAddrStore::IsSet() const {
    // For IPv4 the family field alone already differs from the zero storage.
    if (storage.ss_family == AF_INET) return true;
    // For other families any non-zero byte counts, so an address with family 0 but a port or
    // address stored still counts as set.
    for (BYTE b : bytes)
        if (b) return true;
    return false;
}

bool SockAddrStore::Resolve(LPCWSTR host, LPCWSTR service, int family) {
    Clear();
    // The result can be dropped because ResolveAddress writes to the store only on success: after
    // a failure it still holds the zeros from Clear, and IsSet gives false.
    CSocketWrap::ResolveAddress(host, service, family, *this);
    return IsSet();
}

// With convert, address 0x7F000001 and port 80 are stored as the bytes 127, 0, 0, 1 and 0, 80.
// Without it both values must already be in network order, since they are stored as they are.
bool SockAddrStore::SetIPv4(DWORD address, WORD port, int family, bool convert) {
    Clear();
    in4.sin_family = static_cast<ADDRESS_FAMILY>(family);
    in4.sin_port = convert ? htons(port) : port;
    in4.sin_addr.S_un.S_addr = convert ? htonl(address) : address;
    return IsSet();
}

WORD SockAddrStore::Port() const {
    if (storage.ss_family == AF_INET) return ntohs(in4.sin_port);
    if (storage.ss_family == AF_INET6) return ntohs(in6.sin6_port);
    return 0;
}

// ---- handle management ----

int CSocketWrap::GetSocketType() const {
    // The handle is loaded once into a local; reading the member again for the call could give a
    // different value if another thread closes the wrapper in between.
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) return -1;
    int type = 0;
    int len = sizeof(type);
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) != 0) return -1;
    return type;
}

bool CSocketWrap::Attach(SOCKET s) {
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    SOCKET expected = INVALID_SOCKET;
    // Compare and exchange rather than a plain store: overwriting a held handle would lose it
    // without closing it. On failure the caller still owns s.
    if (!m_socket.compare_exchange_strong(expected, s)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// From here on the caller must close the handle; a later Close on this wrapper does nothing.
SOCKET CSocketWrap::Detach() { return m_socket.exchange(INVALID_SOCKET); }

void CSocketWrap::Close() {
    // The handle is taken out before it is closed, so of two threads calling Close only one gets
    // it. This also keeps a handle number that the system has since given to a new socket from
    // being closed by mistake.
    SOCKET s = m_socket.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) CloseConnection(s);
}

bool CSocketWrap::GetSockName(SockAddrStore& address) const {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The room offered to the system follows the family already in the store: a cleared store
    // offers 128 bytes, one that holds an IPv4 address offers 16.
    int len = address.Length();
    return getsockname(s, address.Addr(), &len) == 0;
}

bool CSocketWrap::GetPeerName(SockAddrStore& address) const {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    int len = address.Length();
    return getpeername(s, address.Addr(), &len) == 0;
}

// ---- opening ----

bool CSocketWrap::Open(LPCWSTR localHost, LPCWSTR port, LPCWSTR remoteHost, LPCWSTR remotePort,
                       int family, int type, DWORD flags, bool connecting) {
    // An early refusal that saves the work; the exchange at the end is what decides between two
    // threads opening at once.
    if (IsOpen()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    SOCKET s = socket(family, type, 0);
    if (s == INVALID_SOCKET) return false;
    // Used for every failure once the socket exists. The cause is saved before the close and
    // restored after it, so the caller sees why the bind or connect failed and not what the
    // clean-up left behind.
    auto fail = [s]() {
        KeepLastError keep;
        CloseConnection(s);
        return false;
    };
    // The options must be set before bind, because address reuse is decided when the address is
    // bound.
    BOOL one = TRUE;
    if ((flags & SOCKWRAP_REUSEADDR) &&
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one),
                   sizeof(one)) != 0)
        return fail();
    if ((flags & SOCKWRAP_BROADCAST) && family == AF_INET && type == SOCK_DGRAM &&
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&one),
                   sizeof(one)) != 0)
        return fail();
    SockAddrStore local;
    if (!local.Resolve(localHost, port, family)) return fail();
    if (bind(s, local.Addr(), local.Length()) != 0) return fail();
    // A client is bound first as well, so its connection leaves from the chosen local address.
    // Datagram sockets that are not connecting need nothing after bind.
    if (connecting) {
        SockAddrStore remote;
        if (!remote.Resolve(remoteHost, remotePort, family)) return fail();
        if (connect(s, remote.Addr(), remote.Length()) != 0) return fail();
        if (type == SOCK_STREAM) SendAtOnce(s);
    } else if (type == SOCK_STREAM && listen(s, SOMAXCONN) != 0) {
        return fail();
    }
    // The handle is published only now, so other threads never see a socket that is not yet bound,
    // listening or connected.
    SOCKET expected = INVALID_SOCKET;
    if (!m_socket.compare_exchange_strong(expected, s)) {
        // Another thread opened this wrapper meanwhile; keep its socket.
        CloseConnection(s);
        // Set after the close, which may change the last error itself.
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool CSocketWrap::CreateSocket(LPCWSTR localHost, LPCWSTR port, int family, int type,
                               DWORD flags) {
    return Open(localHost, port, nullptr, nullptr, family, type, flags, false);
}

// Local port "0" lets the system pick a free port.
bool CSocketWrap::ConnectTo(LPCWSTR localHost, LPCWSTR remoteHost, LPCWSTR remotePort,
                            int family, int type) {
    return Open(localHost, L"0", remoteHost, remotePort, family, type, 0, true);
}

// Static and working on a raw handle: the new connection belongs to the caller and is not stored
// in a wrapper.
SOCKET CSocketWrap::AcceptConnection(SOCKET listening) {
    if (listening == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SOCKET;
    }
    SOCKET c = accept(listening, nullptr, nullptr);
    if (c != INVALID_SOCKET) {
        // Setting the option may change the last error even though the accept succeeded, so the
        // earlier value is kept.
        KeepLastError keep;
        SendAtOnce(c);
    }
    return c;
}

bool CSocketWrap::CloseConnection(SOCKET s) {
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Must come before the shutdown, which ends this side's stream and would make this side the
    // first to close.
    vemo::platform::net::AwaitServerClose(s, kClientCloseWaitMs);
    {
        // The inner block ends before closesocket, so errors from the shutdown are hidden while
        // one from the close itself reaches the caller.
        KeepLastError keep;  // a socket that was never connected cannot be shut down
        shutdown(s, SD_BOTH);
    }
    return closesocket(s) == 0;
}

bool CSocketWrap::StartupNetwork(WORD version) {
    WSADATA data;
    // WSAStartup returns its error code directly, so it is stored as the last error to match the
    // other operations.
    int rc = WSAStartup(version, &data);
    if (rc != 0) WSASetLastError(rc);
    return rc == 0;
}

bool CSocketWrap::CleanupNetwork() { return WSACleanup() == 0; }

// ---- transfer ----

int CSocketWrap::Receive(void* buffer, DWORD size, SockAddrStore* sender, DWORD timeoutMs) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // WSAPoll takes a signed time-out in which a negative value means no limit. Without the cap a
    // wait of 0x80000000 ms would turn negative and never end. A time-out of 0 only checks whether
    // data is there.
    if (timeoutMs != INFINITE) {
        WSAPOLLFD p{s, POLLRDNORM, 0};
        int r = WSAPoll(&p, 1, timeoutMs > static_cast<DWORD>(INT_MAX) ? INT_MAX
                                                                       : static_cast<int>(timeoutMs));
        if (r == 0) return 0;
        // A positive result may also mean an error or a hang-up; the receive below then reports
        // which.
        if (r < 0) return -1;
    }
    int len = static_cast<int>(size > static_cast<DWORD>(INT_MAX) ? INT_MAX : size);
    int n;
    if (sender) {
        sender->Clear();
        int from = sizeof(sender->bytes);
        n = recvfrom(s, static_cast<char*>(buffer), len, 0, sender->Addr(), &from);
    } else {
        n = recv(s, static_cast<char*>(buffer), len, 0);
    }
    // An orderly close makes recv return 0, which here already means a time-out. It is turned into
    // an error so that a caller looping on 0 stops when the peer has gone.
    if (n == 0) {
        WSASetLastError(WSAECONNRESET);
        return -1;
    }
    return n < 0 ? -1 : n;
}

int CSocketWrap::Send(const void* bytes, DWORD count, const SockAddrStore* destination,
                      DWORD timeoutMs) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!bytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The system call takes an int, so a larger count is cut to INT_MAX; the caller continues from
    // the returned number of bytes.
    int len = static_cast<int>(count > static_cast<DWORD>(INT_MAX) ? INT_MAX : count);
    // Polling tells only that some room exists, not that all bytes fit, so a plain send could
    // still block after it. That is why the branch without a destination uses the non-blocking
    // send.
    if (timeoutMs != INFINITE) {
        WSAPOLLFD p{s, POLLWRNORM, 0};
        int r = WSAPoll(&p, 1, timeoutMs > static_cast<DWORD>(INT_MAX) ? INT_MAX
                                                                       : static_cast<int>(timeoutMs));
        if (r == 0) return 0;
        if (r < 0) return -1;
        if (!destination) {
            // Writable: take what fits now rather than block past the time-out.
            long n = vemo::platform::net::SendNoWait(s, bytes, static_cast<size_t>(len));
            return n < 0 ? -1 : static_cast<int>(n);
        }
    }
    int n = destination ? sendto(s, static_cast<const char*>(bytes), len, 0, destination->Addr(),
                                 static_cast<int>(sizeof(destination->bytes)))
                        : send(s, static_cast<const char*>(bytes), len, 0);
    return n < 0 ? -1 : n;
}

int CSocketWrap::ReceiveOverlapped(void* buffer, DWORD size, SockAddrStore* sender,
                                   LPWSAOVERLAPPED overlapped,
                                   LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // A pending transfer keeps using the caller's buffer and overlapped structure, so both must
    // stay valid until it completes.
    WSABUF buf{size, static_cast<CHAR*>(buffer)};
    DWORD got = 0, flags = 0;
    int rc;
    if (sender) {
        sender->Clear();
        int from = sizeof(sender->bytes);
        rc = WSARecvFrom(s, &buf, 1, &got, &flags, sender->Addr(), &from, overlapped, routine);
    } else {
        rc = WSARecv(s, &buf, 1, &got, &flags, overlapped, routine);
    }
    if (rc == 0) return static_cast<int>(got);
    // WSA_IO_PENDING is no failure: the transfer has started, and its byte count comes later
    // through GetOverlappedResult or the completion routine.
    return WSAGetLastError() == WSA_IO_PENDING ? 0 : -1;
}

int CSocketWrap::SendOverlapped(const void* bytes, DWORD count, const SockAddrStore* destination,
                                LPWSAOVERLAPPED overlapped,
                                LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!bytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // WSABUF has only a non-const pointer; the cast is needed for the type, and sending does not
    // write to the bytes.
    WSABUF buf{count, const_cast<CHAR*>(static_cast<const CHAR*>(bytes))};
    DWORD sent = 0;
    int rc = destination ? WSASendTo(s, &buf, 1, &sent, 0, destination->Addr(),
                                     destination->Length(), overlapped, routine)
                         : WSASend(s, &buf, 1, &sent, 0, overlapped, routine);
    if (rc == 0) return static_cast<int>(sent);
    return WSAGetLastError() == WSA_IO_PENDING ? 0 : -1;
}

bool CSocketWrap::IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                            LPDWORD bytesReturned, LPWSAOVERLAPPED overlapped,
                            LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // True only when the request completed at once. One started as overlapped and still pending
    // gives false with WSA_IO_PENDING as the last error, so callers that pass an overlapped
    // structure must check for it.
    return WSAIoctl(s, code, in, inSize, out, outSize, bytesReturned, overlapped, routine) == 0;
}

bool CSocketWrap::GetOverlappedResult(LPWSAOVERLAPPED overlapped, LPDWORD bytes, BOOL wait,
                                      LPDWORD flags) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET || !overlapped) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Without wait, an operation that is still running gives false with WSA_IO_INCOMPLETE, which
    // is not a failed transfer.
    return WSAGetOverlappedResult(s, overlapped, bytes, wait, flags) != FALSE;
}

// ---- multicast ----

bool CSocketWrap::ChangeMembership(LPCWSTR group, LPCWSTR interfaceAddress, bool join) {
    SOCKET s = GetSocket();
    if (s == INVALID_SOCKET) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (GetSocketType() != SOCK_DGRAM) {
        WSASetLastError(WSAENOPROTOOPT);
        return false;
    }
    // The family comes from the address the socket is bound to, and it decides which structure and
    // options apply; the group must resolve in that same family.
    SockAddrStore own;
    if (!GetSockName(own)) return false;
    if (own.Family() == AF_INET) {
        SockAddrStore g, i;
        // An empty interface address resolves to this machine's own address. A drop must name the
        // same group and interface as the join, since the two together identify the membership.
        if (!ResolveAddress(group, L"0", AF_INET, g) || !ResolveAddress(interfaceAddress, L"0", AF_INET, i))
            return false;
        IP_MREQ m{};
        m.imr_multiaddr = g.in4.sin_addr;
        m.imr_interface = i.in4.sin_addr;
        // The sending options are set before the membership, so if one of them fails the group has
        // not been joined. A drop leaves them as they are.
        if (join) {
            int ttl = 5;
            if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl),
                           sizeof(ttl)) != 0 ||
                setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF,
                           reinterpret_cast<const char*>(&m.imr_interface),
                           sizeof(m.imr_interface)) != 0)
                return false;
        }
        return setsockopt(s, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP,
                          reinterpret_cast<const char*>(&m), sizeof(m)) == 0;
    }
    if (own.Family() == AF_INET6) {
        SockAddrStore g;
        if (!ResolveAddress(group, L"0", AF_INET6, g)) return false;
        IPV6_MREQ m{};
        m.ipv6mr_multiaddr = g.in6.sin6_addr;
        // Index 0 leaves the choice of interface to the system; interfaceAddress is not used for
        // IPv6.
        m.ipv6mr_interface = 0;
        if (join) {
            int hops = 10;
            if (setsockopt(s, IPPROTO_IPV6, IPV6_MULTICAST_HOPS,
                           reinterpret_cast<const char*>(&hops), sizeof(hops)) != 0)
                return false;
        }
        return setsockopt(s, IPPROTO_IPV6, join ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP,
                          reinterpret_cast<const char*>(&m), sizeof(m)) == 0;
    }
    WSASetLastError(WSAENOPROTOOPT);
    return false;
}

bool CSocketWrap::AddMembership(LPCWSTR group, LPCWSTR interfaceAddress) {
    return ChangeMembership(group, interfaceAddress, true);
}

bool CSocketWrap::DropMembership(LPCWSTR group, LPCWSTR interfaceAddress) {
    return ChangeMembership(group, interfaceAddress, false);
}

// ---- names and addresses ----

bool CSocketWrap::ResolveAddress(LPCWSTR host, LPCWSTR service, int family,
                                 SockAddrStore& address) {
    // The output address is touched only after every step has succeeded, which
    // SockAddrStore::Resolve relies on to detect failure.
    std::string h, svc;
    if (!ToName(host, &h) || !ToName(service, &svc)) return false;
    if (h.empty() && !LocalHostName(&h)) return false;
    if (svc.empty()) svc = "0";
    ADDRINFOA hints{};
    hints.ai_family = family;
    hints.ai_flags = AI_ADDRCONFIG;
    PADDRINFOA res = nullptr;
    if (getaddrinfo(h.c_str(), svc.c_str(), &hints, &res) != 0 || !res) return false;
    // The copy is limited to the 128 bytes of the store. An IPv4 result fills 16 of them, and the
    // rest stay zero from the Clear.
    size_t n = res->ai_addrlen < sizeof(address.bytes) ? res->ai_addrlen : sizeof(address.bytes);
    address.Clear();
    memcpy(address.bytes, res->ai_addr, n);
    freeaddrinfo(res);
    return true;
}

// The buffer's size is not passed in, so the caller must provide MAX_PATH characters; the longest
// name that fits has one fewer, leaving room for the terminator.
bool CSocketWrap::GetLocalHostName(LPWSTR buffer) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string name;
    if (!LocalHostName(&name)) return false;
    ADDRINFOA hints{};
    hints.ai_flags = AI_CANONNAME;
    PADDRINFOA res = nullptr;
    // A failed lookup is not an error here: the plain host name found above is returned instead.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) == 0 && res) {
        if (res->ai_canonname && *res->ai_canonname) name = res->ai_canonname;
        freeaddrinfo(res);
    }
    std::wstring w = vemo::text::Utf8ToWide(name);
    if (w.size() + 1 > MAX_PATH) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    wmemcpy(buffer, w.c_str(), w.size() + 1);
    return true;
}

bool CSocketWrap::GetLocalAddressText(LPWSTR buffer, DWORD size, int family) {
    SockAddrStore a;
    if (!ResolveAddress(L"", L"0", family, a)) return false;
    return AddressToText(buffer, size, a);
}

bool CSocketWrap::AddressToText(LPWSTR buffer, DWORD size, const SockAddrStore& address) {
    if (!buffer || size <= 8) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    int family = address.Family();
    if (family != AF_INET && family != AF_INET6) {
        WSASetLastError(WSAEAFNOSUPPORT);
        return false;
    }
    char host[NI_MAXHOST];
    // The exact size of the family's structure is passed rather than Length(), which gives 128 for
    // IPv6.
    int len = family == AF_INET ? static_cast<int>(sizeof(SOCKADDR_IN))
                                : static_cast<int>(sizeof(SOCKADDR_IN6));
    // NI_NUMERICHOST formats the address itself, so no name lookup takes place and the call does
    // not wait for a name server.
    if (getnameinfo(address.Addr(), len, host, sizeof(host), nullptr, 0, NI_NUMERICHOST) != 0)
        return false;
    return PutText(vemo::text::Utf8ToWide(host), buffer, size);
}

bool CSocketWrap::FormatIPv4(LPWSTR buffer, DWORD size, DWORD address, bool convert) {
    if (!buffer || size <= 8) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    // The lowest byte is printed first, so the value must have the first address byte lowest. On a
    // little-endian machine 0x7F000001 in host order becomes 0x0100007F and prints as 127.0.0.1.
    DWORD a = convert ? htonl(address) : address;
    wchar_t text[16];
    swprintf(text, 16, L"%u.%u.%u.%u", a & 0xff, (a >> 8) & 0xff, (a >> 16) & 0xff,
             (a >> 24) & 0xff);
    return PutText(text, buffer, size);
}

WORD CSocketWrap::ParsePort(LPCWSTR text) {
    if (!text || !*text) return 0;
    // Only the first character decides: "8080x" gives 8080, while text starting with a space or a
    // sign is looked up as a service name. Numbers wrap at 16 bits, so "65616" gives 80.
    if (iswdigit(static_cast<wint_t>(text[0]))) {
        unsigned long v = wcstoul(text, nullptr, 10);
        return static_cast<WORD>(v & 0xffff);
    }
    std::string name;
    if (!ToName(text, &name)) return 0;
    SERVENT* se = getservbyname(name.c_str(), nullptr);
    // The service database holds the port in network order, hence the conversion; "http" gives 80
    // where it is listed.
    return se ? ntohs(static_cast<WORD>(se->s_port)) : 0;
}

DWORD CSocketWrap::ParseIPv4(LPCWSTR text) {
    std::string name;
    if (!ToName(text, &name)) return INADDR_NONE;
    if (name.empty() && !LocalHostName(&name)) return INADDR_NONE;
    ULONG a = inet_addr(name.c_str());
    if (a != INADDR_NONE || name == "255.255.255.255") return ntohl(a);
    ADDRINFOA hints{};
    hints.ai_family = AF_INET;
    PADDRINFOA res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) return INADDR_NONE;
    DWORD host = ntohl(reinterpret_cast<SOCKADDR_IN*>(res->ai_addr)->sin_addr.S_un.S_addr);
    freeaddrinfo(res);
    return host;
}

bool CSocketWrap::IsUnicastAddress(DWORD address) {
    DWORD first = address >> 24;
    return first != 0 && first < 224;
}

bool CSocketWrap::IsMulticastAddress(DWORD address) {
    DWORD first = address >> 24;
    return first >= 224 && first <= 239;
}
