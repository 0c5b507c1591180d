#pragma once
// CSocketWrap: one Winsock socket handle and the socket operations of the local servers and
// their clients; SockAddrStore: a 128-byte socket address.
//
// Every failing operation leaves the Winsock error (or ERROR_INVALID_HANDLE on an empty
// wrapper, ERROR_ACCESS_DENIED when opening a wrapper that holds a socket) as the thread's
// last error and reports failure by its result; nothing throws. The wrapper has no lock: its
// handle changes only by atomic exchange, so one thread may Close while another is blocked in
// Receive. It does not serialise sends (see Common/Socket/SocketSend.h).
//
// Text is wide on the interface and UTF-8 towards the system, at most 260 bytes.

#include <atomic>

#include "Platform/Base/WinTypes.h"
#include "Platform/Net/WinSock2.h"

// 128 bytes, cleared before use. The first 16-bit field is the address family; IPv4 (family
// 2) uses the first 16 bytes, every other family all 128.
struct SockAddrStore {
    union {
        SOCKADDR_STORAGE storage;
        SOCKADDR addr;
        SOCKADDR_IN in4;
        SOCKADDR_IN6 in6;
        BYTE bytes[128];
    };

    SockAddrStore() { Clear(); }
    void Clear();
    int Family() const { return storage.ss_family; }
    // 16 for IPv4, 128 otherwise (the length passed to the system).
    int Length() const { return storage.ss_family == AF_INET ? 16 : 128; }
    // Differs from the all-zero storage (for IPv4 only family, port and address count).
    bool IsSet() const;
    // Clears, resolves host and service (CSocketWrap::ResolveAddress), returns IsSet.
    bool Resolve(LPCWSTR host, LPCWSTR service, int family);
    // Clears and stores family, address and port, converted from host to network order when
    // `convert`; returns IsSet.
    bool SetIPv4(DWORD address, WORD port, int family, bool convert);
    // Port in host order (IPv4 and IPv6), 0 for other families.
    WORD Port() const;

    SOCKADDR* Addr() { return &addr; }
    const SOCKADDR* Addr() const { return &addr; }
};
static_assert(sizeof(SockAddrStore) == 128);

// Flags of CSocketWrap::CreateSocket.
#define SOCKWRAP_REUSEADDR 0x4
#define SOCKWRAP_BROADCAST 0x20

class CSocketWrap {
public:
    CSocketWrap() : m_socket(INVALID_SOCKET) {}
    // Copies share the raw handle (code that only borrows a connection attaches, uses and
    // detaches); the wrapper never closes on destruction.
    CSocketWrap(const CSocketWrap& other) : m_socket(other.GetSocket()) {}
    CSocketWrap& operator=(const CSocketWrap& other) {
        m_socket.store(other.GetSocket());
        return *this;
    }

    bool IsOpen() const { return GetSocket() != INVALID_SOCKET; }
    SOCKET GetSocket() const { return m_socket.load(std::memory_order_acquire); }
    // SOCK_STREAM (1), SOCK_DGRAM (2); -1 without a socket or when the query fails.
    int GetSocketType() const;

    // Takes over a handle; false when one is already held (or s is invalid).
    bool Attach(SOCKET s);
    // Returns the handle and holds none, without closing.
    SOCKET Detach();
    // When a handle is held: takes it out atomically (exactly one caller gets it), shuts down
    // both directions and closes it.
    void Close();

    bool GetSockName(SockAddrStore& address) const;
    bool GetPeerName(SockAddrStore& address) const;

    // Creates, binds and (stream) listens with SOMAXCONN. Flags: SOCKWRAP_REUSEADDR,
    // SOCKWRAP_BROADCAST (IPv4 datagram only). On failure nothing is held.
    bool CreateSocket(LPCWSTR localHost, LPCWSTR port, int family, int type, DWORD flags);
    // Creates, binds to the local host (empty: this machine's name) with port "0", connects.
    bool ConnectTo(LPCWSTR localHost, LPCWSTR remoteHost, LPCWSTR remotePort, int family,
                   int type);
    // One connection from a listening handle (no peer address); INVALID_SOCKET on failure.
    static SOCKET AcceptConnection(SOCKET listening);
    // Shuts down both directions and closes a raw handle.
    static bool CloseConnection(SOCKET s);
    static bool StartupNetwork(WORD version);
    static bool CleanupNetwork();

    // Receives once. timeoutMs INFINITE (all bits set) waits without limit; otherwise a time-out
    // returns 0 (connection kept). With `sender` it is a datagram receive. A peer that closed
    // gives -1 with WSAECONNRESET. -1 without socket, buffer or size.
    int Receive(void* buffer, DWORD size, SockAddrStore* sender = nullptr,
                DWORD timeoutMs = INFINITE);
    // Sends once; may send fewer bytes than asked. With a time-out: 0 when the socket does not
    // become writable in time, and the send then takes only what fits without blocking.
    int Send(const void* bytes, DWORD count, const SockAddrStore* destination = nullptr,
             DWORD timeoutMs = INFINITE);

    // One-buffer overlapped transfers: bytes transferred at once, 0 when pending, -1 on error.
    int ReceiveOverlapped(void* buffer, DWORD size, SockAddrStore* sender,
                          LPWSAOVERLAPPED overlapped,
                          LPWSAOVERLAPPED_COMPLETION_ROUTINE routine);
    int SendOverlapped(const void* bytes, DWORD count, const SockAddrStore* destination,
                       LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine);
    bool IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                   LPDWORD bytesReturned, LPWSAOVERLAPPED overlapped,
                   LPWSAOVERLAPPED_COMPLETION_ROUTINE routine);
    bool GetOverlappedResult(LPWSAOVERLAPPED overlapped, LPDWORD bytes, BOOL wait,
                             LPDWORD flags);

    // Datagram sockets only (else WSAENOPROTOOPT). IPv4: multicast TTL 5, outgoing interface,
    // join on the interface. IPv6: hop limit 10, join.
    bool AddMembership(LPCWSTR group, LPCWSTR interfaceAddress);
    bool DropMembership(LPCWSTR group, LPCWSTR interfaceAddress);

    // getaddrinfo with the family and AI_ADDRCONFIG; the first result. An empty host is this
    // machine's name, an empty service "0".
    static bool ResolveAddress(LPCWSTR host, LPCWSTR service, int family,
                               SockAddrStore& address);
    // The host name, or its canonical name when the lookup gives one (buffer of MAX_PATH).
    static bool GetLocalHostName(LPWSTR buffer);
    // Numeric text of the local host's first address of the family.
    static bool GetLocalAddressText(LPWSTR buffer, DWORD size, int family);
    // Numeric host text of an IPv4 or IPv6 address; buffers of 8 characters or fewer (or too
    // small for the text) fail with ERROR_INSUFFICIENT_BUFFER.
    static bool AddressToText(LPWSTR buffer, DWORD size, const SockAddrStore& address);
    // "%u.%u.%u.%u" of the four bytes, lowest first (the address in network order, or in host
    // order with `convert`); small buffers as AddressToText.
    static bool FormatIPv4(LPWSTR buffer, DWORD size, DWORD address, bool convert);
    // A number (taken as 16 bits) when the text starts with a digit, else the service
    // database's port for the name (any protocol), 0 when not listed.
    static WORD ParsePort(LPCWSTR text);
    // Address in host order: empty text = this machine's name, a dotted address, else a host
    // lookup's first address; INADDR_NONE when nothing works.
    static DWORD ParseIPv4(LPCWSTR text);
    // For an address in host order: first byte non-zero and below 224 / from 224 to 239.
    static bool IsUnicastAddress(DWORD address);
    static bool IsMulticastAddress(DWORD address);

private:
    bool Open(LPCWSTR localHost, LPCWSTR port, LPCWSTR remoteHost, LPCWSTR remotePort,
              int family, int type, DWORD flags, bool connecting);
    bool ChangeMembership(LPCWSTR group, LPCWSTR interfaceAddress, bool join);

    std::atomic<SOCKET> m_socket;
};
