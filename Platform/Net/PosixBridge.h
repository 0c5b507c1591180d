#pragma once
// Internal to Platform/Net: the POSIX side of the Winsock functions. Everything here takes and
// gives Winsock values (families, levels, options, flags, poll events, error codes) and
// Winsock address layouts as raw bytes; failures return -1 (or the error code where noted)
// and leave the WSA code as the thread's last error. Uses only types that are safe beside
// both WinSock2.h and the Linux headers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/WinSockBase.h"

namespace vemo::platform::net::posix {

// The Winsock values the POSIX side translates (WinSock.cpp checks them against WinSock2.h).
namespace win {
constexpr int kAfUnspec = 0, kAfInet = 2, kAfInet6 = 23;
constexpr int kSolSocket = 0xffff, kIpprotoIp = 0, kIpprotoTcp = 6, kIpprotoIpv6 = 41;
constexpr int kSoAcceptConn = 0x0002, kSoReuseAddr = 0x0004, kSoKeepAlive = 0x0008,
              kSoBroadcast = 0x0020, kSoLinger = 0x0080, kSoSndBuf = 0x1001,
              kSoRcvBuf = 0x1002, kSoSndTimeo = 0x1005, kSoRcvTimeo = 0x1006,
              kSoError = 0x1007, kSoType = 0x1008;
constexpr int kTcpNoDelay = 1;
constexpr int kIpTtl = 4, kIpMulticastIf = 9, kIpMulticastTtl = 10, kIpMulticastLoop = 11,
              kIpAddMembership = 12, kIpDropMembership = 13;
constexpr int kIpv6MulticastIf = 9, kIpv6MulticastHops = 10, kIpv6MulticastLoop = 11,
              kIpv6AddMembership = 12, kIpv6DropMembership = 13, kIpv6V6Only = 27;
constexpr int kMsgOob = 0x1, kMsgPeek = 0x2, kMsgDontRoute = 0x4, kMsgWaitAll = 0x8;
constexpr long kFionRead = 0x4004667FL, kFionBio = 0x8004667EL;
constexpr int kAiPassive = 0x1, kAiCanonName = 0x2, kAiNumericHost = 0x4,
              kAiNumericServ = 0x8, kAiAll = 0x100, kAiAddrConfig = 0x400,
              kAiV4Mapped = 0x800;
constexpr int kNiNoFqdn = 0x01, kNiNumericHost = 0x02, kNiNameReqd = 0x04,
              kNiNumericServ = 0x08, kNiDgram = 0x10;
constexpr short kPollErr = 0x0001, kPollHup = 0x0002, kPollNval = 0x0004,
                kPollWrNorm = 0x0010, kPollWrBand = 0x0020, kPollRdNorm = 0x0100,
                kPollRdBand = 0x0200, kPollPri = 0x0400;
}  // namespace win

void SetWsaError(int code);
int WsaFromErrno(int e);

SOCKET Socket(int af, int type, int protocol);
int Close(SOCKET s);
int Shutdown(SOCKET s, int how);
int Bind(SOCKET s, const void* addr, int len);
int Listen(SOCKET s, int backlog);
SOCKET Accept(SOCKET s, void* addr, int* len);
int Connect(SOCKET s, const void* addr, int len);
// True for a stream socket connected by Connect and not closed since.
bool IsClientSocket(SOCKET s);

struct IoSlice {
    void* data;
    size_t size;
};
// from / to null: a connected transfer. Returns the byte count or -1.
long Receive(SOCKET s, const IoSlice* slices, int count, int flags, void* from, int* fromLen);
long Transmit(SOCKET s, const IoSlice* slices, int count, int flags, const void* to, int toLen,
              bool dontWait);

int SetOption(SOCKET s, int level, int name, const void* value, int len);
int GetOption(SOCKET s, int level, int name, void* value, int* len);
int SocketName(SOCKET s, void* addr, int* len, bool peer);
int Control(SOCKET s, long cmd, uint32_t* arg);

struct PollEntry {
    SOCKET fd;
    short events;
    short revents;
};
int Poll(PollEntry* entries, unsigned count, int timeoutMs);

int HostName(char* name, int len);

struct AddrResult {
    int flags = 0;
    int family = 0;
    int socktype = 0;
    int protocol = 0;
    std::string canonName;
    bool hasCanonName = false;
    std::vector<uint8_t> addr;  // Winsock layout
};
// Returns 0 or the WSA error code.
int GetAddrInfo(const char* node, const char* service, bool hasHints, int flags, int family,
                int socktype, int protocol, std::vector<AddrResult>* out);
int GetNameInfo(const void* addr, int len, char* host, uint32_t hostLen, char* serv,
                uint32_t servLen, int flags);

struct ServiceEntry {
    std::string name;
    std::vector<std::string> aliases;
    std::string proto;
    uint16_t portNetworkOrder = 0;
};
bool ServiceByName(const char* name, const char* proto, ServiceEntry* out);
uint32_t InetAddr(const char* text);

}  // namespace vemo::platform::net::posix
