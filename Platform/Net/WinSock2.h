#pragma once
// Winsock 2 over POSIX sockets: the BSD-style functions, structures and constants under their
// Winsock names and values (AF_INET6 is 23, SOL_SOCKET 0xffff, POLLIN 0x300...). Values and
// address families are translated at the boundary, errno becomes the WSA code in the thread's
// last error, SIGPIPE is never raised, sockets are not inherited by child processes, and
// blocking calls are not cut short by signals.
//
// Because the values differ from Linux's, this header must not be included in one file
// together with <sys/socket.h>, <netinet/in.h>, <poll.h> and their kin.
//
// Structures are those of Winsock with their own tags (SOCKADDR, SOCKADDR_IN, ADDRINFOA...).
// The overlapped functions are stand-ins that complete at once (see WSARecv).

#include "Platform/Base/WinTypes.h"
#include "Platform/Net/WinSockBase.h"


typedef unsigned short ADDRESS_FAMILY;

#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET
#define PF_INET6 AF_INET6

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define IPPROTO_IPV6 41

#define SOL_SOCKET 0xffff
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008

#define TCP_NODELAY 0x0001

#define IP_TTL 4
#define IP_MULTICAST_IF 9
#define IP_MULTICAST_TTL 10
#define IP_MULTICAST_LOOP 11
#define IP_ADD_MEMBERSHIP 12
#define IP_DROP_MEMBERSHIP 13

#define IPV6_MULTICAST_IF 9
#define IPV6_MULTICAST_HOPS 10
#define IPV6_MULTICAST_LOOP 11
#define IPV6_ADD_MEMBERSHIP 12
#define IPV6_DROP_MEMBERSHIP 13
#define IPV6_JOIN_GROUP IPV6_ADD_MEMBERSHIP
#define IPV6_LEAVE_GROUP IPV6_DROP_MEMBERSHIP
#define IPV6_V6ONLY 27

#define SOMAXCONN 0x7fffffff

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_WAITALL 0x8

#define INADDR_ANY 0x00000000UL
#define INADDR_LOOPBACK 0x7f000001UL
#define INADDR_BROADCAST 0xffffffffUL
#define INADDR_NONE 0xffffffffUL

#define FIONREAD 0x4004667FL
#define FIONBIO 0x8004667EL

#define AI_PASSIVE 0x00000001
#define AI_CANONNAME 0x00000002
#define AI_NUMERICHOST 0x00000004
#define AI_NUMERICSERV 0x00000008
#define AI_ALL 0x00000100
#define AI_ADDRCONFIG 0x00000400
#define AI_V4MAPPED 0x00000800

#define NI_NOFQDN 0x01
#define NI_NUMERICHOST 0x02
#define NI_NAMEREQD 0x04
#define NI_NUMERICSERV 0x08
#define NI_DGRAM 0x10
#define NI_MAXHOST 1025
#define NI_MAXSERV 32

#define EAI_AGAIN WSATRY_AGAIN
#define EAI_BADFLAGS WSAEINVAL
#define EAI_FAIL WSANO_RECOVERY
#define EAI_FAMILY WSAEAFNOSUPPORT
#define EAI_MEMORY WSA_NOT_ENOUGH_MEMORY
#define EAI_NONAME WSAHOST_NOT_FOUND
#define EAI_NODATA EAI_NONAME
#define EAI_SERVICE WSATYPE_NOT_FOUND
#define EAI_SOCKTYPE WSAESOCKTNOSUPPORT

#define POLLERR 0x0001
#define POLLHUP 0x0002
#define POLLNVAL 0x0004
#define POLLWRNORM 0x0010
#define POLLWRBAND 0x0020
#define POLLRDNORM 0x0100
#define POLLRDBAND 0x0200
#define POLLPRI 0x0400
#define POLLIN (POLLRDNORM | POLLRDBAND)
#define POLLOUT (POLLWRNORM)

typedef struct WsInAddr {
    union {
        struct {
            BYTE s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            WORD s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
} IN_ADDR, *PIN_ADDR;

typedef struct WsIn6Addr {
    union {
        BYTE Byte[16];
        WORD Word[8];
    } u;
} IN6_ADDR, *PIN6_ADDR;

typedef struct WsSockAddr {
    ADDRESS_FAMILY sa_family;
    char sa_data[14];
} SOCKADDR, *PSOCKADDR, *LPSOCKADDR;

typedef struct WsSockAddrIn {
    ADDRESS_FAMILY sin_family;
    WORD sin_port;
    IN_ADDR sin_addr;
    char sin_zero[8];
} SOCKADDR_IN, *PSOCKADDR_IN;

typedef struct WsSockAddrIn6 {
    ADDRESS_FAMILY sin6_family;
    WORD sin6_port;
    ULONG sin6_flowinfo;
    IN6_ADDR sin6_addr;
    ULONG sin6_scope_id;
} SOCKADDR_IN6, *PSOCKADDR_IN6;

typedef struct WsSockAddrStorage {
    ADDRESS_FAMILY ss_family;
    char ss_pad1[6];
    LONGLONG ss_align;
    char ss_pad2[112];
} SOCKADDR_STORAGE, *PSOCKADDR_STORAGE;

typedef struct WsIpMreq {
    IN_ADDR imr_multiaddr;
    IN_ADDR imr_interface;
} IP_MREQ;

typedef struct WsIpv6Mreq {
    IN6_ADDR ipv6mr_multiaddr;
    ULONG ipv6mr_interface;
} IPV6_MREQ;

typedef struct WsLinger {
    WORD l_onoff;
    WORD l_linger;
} LINGER;

typedef struct WsAddrInfoA {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char* ai_canonname;
    SOCKADDR* ai_addr;
    struct WsAddrInfoA* ai_next;
} ADDRINFOA, *PADDRINFOA;

typedef struct WsServEnt {
    char* s_name;
    char** s_aliases;
    char* s_proto;
    short s_port;  // network order
} SERVENT, *PSERVENT;

typedef struct WsPollFd {
    SOCKET fd;
    short events;
    short revents;
} WSAPOLLFD, *LPWSAPOLLFD;

typedef struct _WSABUF {
    ULONG len;
    CHAR* buf;
} WSABUF, *LPWSABUF;

typedef OVERLAPPED WSAOVERLAPPED;
typedef LPOVERLAPPED LPWSAOVERLAPPED;
typedef void(CALLBACK* LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwError, DWORD cbTransferred,
                                                           LPWSAOVERLAPPED lpOverlapped,
                                                           DWORD dwFlags);

static_assert(sizeof(SOCKADDR_IN) == 16, "IPv4 addresses are 16 bytes");
static_assert(sizeof(SOCKADDR_IN6) == 28, "IPv6 addresses are 28 bytes");
static_assert(sizeof(SOCKADDR_STORAGE) == 128, "address storage is 128 bytes");

SOCKET socket(int af, int type, int protocol);
int shutdown(SOCKET s, int how);
int bind(SOCKET s, const SOCKADDR* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, SOCKADDR* addr, int* addrlen);
int connect(SOCKET s, const SOCKADDR* name, int namelen);
int recv(SOCKET s, char* buf, int len, int flags);
int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen);
int send(SOCKET s, const char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getsockname(SOCKET s, SOCKADDR* name, int* namelen);
int getpeername(SOCKET s, SOCKADDR* name, int* namelen);
// FIONBIO and FIONREAD.
int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp);
// Time-out in milliseconds, negative waits without limit. Returns the number of entries with
// events, 0 on time-out, SOCKET_ERROR on failure. Takes any number of sockets (no FD_SETSIZE).
int WSAPoll(LPWSAPOLLFD fdArray, ULONG fds, INT timeout);

int gethostname(char* name, int namelen);
// Returns 0 or the WSA error code (also left as the last error).
int getaddrinfo(const char* nodename, const char* servname, const ADDRINFOA* hints,
                PADDRINFOA* res);
void freeaddrinfo(PADDRINFOA ai);
int getnameinfo(const SOCKADDR* sa, int salen, char* host, DWORD hostlen, char* serv,
                DWORD servlen, int flags);
// A per-thread entry, valid until the thread's next call; null when the name is not listed.
SERVENT* getservbyname(const char* name, const char* proto);
// INADDR_NONE when the text is not a dotted address.
ULONG inet_addr(const char* cp);

inline WORD htons(WORD v) { return static_cast<WORD>((v << 8) | (v >> 8)); }
inline WORD ntohs(WORD v) { return htons(v); }
inline ULONG htonl(ULONG v) {
    return ((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
}
inline ULONG ntohl(ULONG v) { return htonl(v); }

// Stand-ins of the overlapped calls: the transfer is made at once, as a blocking call on the
// socket (one WSABUF array as one gather/scatter transfer). On success they return 0 with the
// byte count in *lpNumberOfBytes..., fill lpOverlapped (Internal = 0, InternalHigh = bytes)
// and call the completion routine, when given, before returning. WSA_IO_PENDING never occurs.
int WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
            LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
int WSARecvFrom(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                LPDWORD lpFlags, SOCKADDR* lpFrom, int* lpFromlen, LPWSAOVERLAPPED lpOverlapped,
                LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
int WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
            DWORD dwFlags, LPWSAOVERLAPPED lpOverlapped,
            LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
int WSASendTo(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
              DWORD dwFlags, const SOCKADDR* lpTo, int iTolen, LPWSAOVERLAPPED lpOverlapped,
              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
// FIONBIO and FIONREAD (4-byte values); other codes fail with WSAEOPNOTSUPP.
int WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer,
             LPVOID lpvOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbBytesReturned,
             LPWSAOVERLAPPED lpOverlapped,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
// Reads the result the stand-ins left in the overlapped block.
BOOL WSAGetOverlappedResult(SOCKET s, LPWSAOVERLAPPED lpOverlapped, LPDWORD lpcbTransfer,
                            BOOL fWait, LPDWORD lpdwFlags);
