/*
 * Sends ICMP echo requests to an IPv4 host and judges from the answers whether it can be reached.
 * PingHost starts the sockets layer, resolves the name, opens a socket and then, for each try,
 * builds a request, sends it and polls until a datagram or the deadline settles that try. The
 * packet functions above it work on plain bytes and touch no socket. ConnectionCheck runs the
 * probe with the default options on the configured site's host and falls back to a connection test
 * of the whole URL.
 */
#include "Code/VemoLumio/Login/PingHost.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "Code/VemoLumio/Services/LateServices.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Http/WinInet.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"

namespace vemo::lumio {

namespace {

// Room for the longest valid reply, a 60-byte IPv4 header and the 40-byte echo.
constexpr size_t kReceiveBytes = 1500;
constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kDataByte = 0x78;

// Folds carries back into the low 16 bits: FF FF 00 02 adds up to 0x10001 and folds to 0x0002. The
// fold is a loop because one pass can carry again, as 0x1FFFF gives 0x10000 and then 1.
uint32_t FoldedSum(const uint8_t* bytes, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte is the high half of its word, so 0x12 counts as 0x1200.
    if (length % 2) sum += static_cast<uint32_t>(bytes[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
}

void Failure(const char* operation, int code) {
    std::fprintf(stderr, "\nAn error occured in %s operation: WSAGetLastError () = %d\n", operation, code);
}

// The sockets layer, started once per probe and released on every way out.
struct SocketsLayer {
    // Set only after WSAStartup succeeds, because WSACleanup must be paired with a successful
    // start.
    bool started = false;
    SocketsLayer() {
        WSADATA data{};
        int rc = WSAStartup(MAKEWORD(2, 2), &data);
        // WSAStartup returns its error code directly; WSAGetLastError cannot be relied on before
        // the layer is running.
        if (rc != 0) {
            std::fprintf(stderr, "\nAn error occured in WSAStartup operation: WSAGetLastError () = %d\n", rc);
            return;
        }
        started = true;
    }
    ~SocketsLayer() {
        if (started && WSACleanup() != 0) Failure("WSACleanup", WSAGetLastError());
    }
};

// Closes the handle on every return. PingHost declares it after SocketsLayer, so it is destroyed
// first and closesocket still runs before WSACleanup.
struct Socket {
    SOCKET s = INVALID_SOCKET;
    ~Socket() {
        if (s != INVALID_SOCKET) closesocket(s);
    }
};

bool ResolveHost(const char* host, SOCKADDR_IN* target, std::string* dotted) {
    ADDRINFOA hints{};
    hints.ai_family = AF_INET;
    PADDRINFOA found = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || !found) {
        std::fprintf(stderr, "\nAn error occured in gethostbyname operation: WSAGetLastError () = %d\n", rc);
        std::fprintf(stderr, "\nUnable to resolve hostname\n");
        return false;
    }
    // The AF_INET hint makes the first result a SOCKADDR_IN, so this size fits. The copy has to
    // come before freeaddrinfo releases the list.
    std::memcpy(target, found->ai_addr, sizeof(*target));
    freeaddrinfo(found);
    const auto& b = target->sin_addr.S_un.S_un_b;
    *dotted = std::to_string(b.s_b1) + "." + std::to_string(b.s_b2) + "." + std::to_string(b.s_b3) + "." +
              std::to_string(b.s_b4);
    return true;
}

// The probe's own request, as a raw socket of this machine's loopback hands it back.
bool IsOwnRequest(const uint8_t* datagram, size_t length, bool withIpHeader, const uint8_t* request) {
    // The low four bits of the first byte give the header length in 32-bit words: 0x45 means 5 * 4
    // = 20, so the looped-back request is 60 bytes long. The exact length test runs before memcmp
    // and keeps it inside the datagram.
    size_t offset = withIpHeader && length >= 20 ? static_cast<size_t>(datagram[0] & 0x0F) * 4 : 0;
    return withIpHeader && length == offset + kEchoRequestBytes &&
           std::memcmp(datagram + offset, request, kEchoRequestBytes) == 0;
}

}  // namespace

uint16_t InternetChecksum(const uint8_t* bytes, size_t length) {
    return static_cast<uint16_t>(~FoldedSum(bytes, length));
}

// No need to blank the checksum field first: a sum plus its own complement is 0xFFFF.
bool VerifyChecksum(const uint8_t* message, size_t length) { return FoldedSum(message, length) == 0xFFFF; }

void BuildEchoRequest(uint16_t identifier, uint16_t sequence, uint8_t* out) {
    std::memset(out, 0, kEchoRequestBytes);
    out[0] = kEchoRequest;
    out[4] = static_cast<uint8_t>(identifier >> 8);
    out[5] = static_cast<uint8_t>(identifier);
    out[6] = static_cast<uint8_t>(sequence >> 8);
    out[7] = static_cast<uint8_t>(sequence);
    std::memset(out + 8, kDataByte, kEchoDataBytes);
    // Must come after all other bytes are set and while bytes 2 and 3 are still zero. Identifier
    // 0x1234 and sequence 1 add up to 0x7A1B5, fold to 0xA1BC and give 0x5E43, stored as 5E 43.
    uint16_t sum = InternetChecksum(out, kEchoRequestBytes);
    out[2] = static_cast<uint8_t>(sum >> 8);
    out[3] = static_cast<uint8_t>(sum);
}

bool IsEchoReply(const uint8_t* datagram, size_t length, bool withIpHeader, const uint8_t* request,
                 bool checkIdentifier) {
    size_t offset = 0;
    if (withIpHeader) {
        if (length < 20 || (datagram[0] >> 4) != 4) return false;
        offset = static_cast<size_t>(datagram[0] & 0x0F) * 4;
        if (offset < 20) return false;
    }
    // From here the 8 ICMP header bytes can be read, and icmpLength - 8 below cannot wrap under
    // zero.
    if (length < offset + 8) return false;
    const uint8_t* icmp = datagram + offset;
    const size_t icmpLength = length - offset;
    if (icmp[0] != kEchoReply || icmp[1] != 0) return false;
    if (checkIdentifier && std::memcmp(icmp + 4, request + 4, 2) != 0) return false;
    // Tells the tries of one probe apart: a late answer to sequence 0 is not accepted for sequence
    // 1.
    if (std::memcmp(icmp + 6, request + 6, 2) != 0) return false;
    if (!VerifyChecksum(icmp, icmpLength)) return false;
    return icmpLength - 8 == kEchoDataBytes && std::memcmp(icmp + 8, request + 8, kEchoDataBytes) == 0;
}

bool PingHost(const char* host, const ProbeOptions& options, ProbeFailure* failure) {
    ProbeFailure ignored;
    ProbeFailure& why = failure ? *failure : ignored;
    // The reason is set ahead of each stage, so a plain return false reports the stage it happened
    // in. A null or empty host counts as Resolve.
    why = ProbeFailure::Resolve;
    if (!host || !*host) return false;
    SocketsLayer layer;
    why = ProbeFailure::Socket;
    if (!layer.started) return false;
    SYSTEMTIME now{};
    GetSystemTime(&now);
    std::minstd_rand random(now.wMilliseconds);

    SOCKADDR_IN target{};
    std::string dotted;
    if (!ResolveHost(host, &target, &dotted)) {
        why = ProbeFailure::Resolve;
        return false;
    }
    why = ProbeFailure::Socket;
    std::printf("Pinging %s [%s] with %zu bytes of data.\n\n", host, dotted.c_str(), kEchoDataBytes);
    std::fflush(stdout);

    Socket sock;
    bool withIpHeader = true;
    sock.s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (sock.s == INVALID_SOCKET) {
        std::fprintf(stderr, "\nNo raw ICMP socket (WSAGetLastError () = %d); using an ICMP datagram socket\n",
                     WSAGetLastError());
        withIpHeader = false;
        sock.s = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (sock.s == INVALID_SOCKET) {
            Failure("socket", WSAGetLastError());
            return false;
        }
    }
    // The cast keeps the low 16 bits: a seed of 2 yields 96542, which becomes 31006. All tries of
    // the probe share this identifier.
    const uint16_t identifier = static_cast<uint16_t>(random());
    // Stays in force to the end unless a try is answered, so errors from sendto, WSAPoll and
    // recvfrom are reported as NoReply too.
    why = ProbeFailure::NoReply;

    uint8_t request[kEchoRequestBytes];
    uint8_t reply[kReceiveBytes];
    const int tries = options.tries > 0 ? options.tries : 1;
    for (int sequence = 0; sequence < tries; ++sequence) {
        BuildEchoRequest(identifier, static_cast<uint16_t>(sequence), request);
        if (sendto(sock.s, reinterpret_cast<const char*>(request), static_cast<int>(kEchoRequestBytes), 0,
                   reinterpret_cast<const SOCKADDR*>(&target), sizeof(target)) == SOCKET_ERROR) {
            Failure("sendto", WSAGetLastError());
            return false;
        }
        // Fixed once per try, so skipping the looped-back request below does not lengthen the
        // wait.
        const ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
        bool answered = false, timedOut = false;
        for (;;) {
            ULONGLONG nowTicks = GetTickCount64();
            WSAPOLLFD wait{sock.s, POLLRDNORM, 0};
            // The comparison comes first because the ticks are unsigned: with the deadline at
            // 10000 and the clock at 10005 the difference would wrap to a huge value. A passed
            // deadline counts as a timeout.
            int ready = nowTicks >= deadline ? 0 : WSAPoll(&wait, 1, static_cast<INT>(deadline - nowTicks));
            if (ready == SOCKET_ERROR) {
                Failure("select", WSAGetLastError());
                return false;
            }
            if (ready == 0) {
                timedOut = true;
                break;
            }
            SOCKADDR_IN from{};
            int fromLength = sizeof(from);
            int received = recvfrom(sock.s, reinterpret_cast<char*>(reply), sizeof(reply), 0,
                                    reinterpret_cast<SOCKADDR*>(&from), &fromLength);
            if (received == SOCKET_ERROR) {
                Failure("recvfrom", WSAGetLastError());
                return false;
            }
            // A raw socket also sees the request itself when the host is this machine.
            if (IsOwnRequest(reply, static_cast<size_t>(received), withIpHeader, request)) continue;
            // withIpHeader is passed twice on purpose: only the raw socket has both a header to
            // skip and the identifier chosen here.
            answered = IsEchoReply(reply, static_cast<size_t>(received), withIpHeader, request, withIpHeader);
            break;
        }
        if (answered) {
            why = ProbeFailure::None;
            return true;
        }
        if (timedOut) {
            std::printf("Request timed out.\n");
            std::fflush(stdout);
            continue;
        }
        std::printf("The echo reply is not correct!\n");
        std::fflush(stdout);
    }
    // Reached only when every try was sent and none was answered, hence the fixed 0 received and
    // Lost equal to Sent.
    std::printf("\nPing statistics for %s:\n\tPackets: Sent = %d, Received = 0, Lost = %d (100%% loss)\n\t\r\n",
                dotted.c_str(), tries, tries);
    std::fflush(stdout);
    return false;
}

bool ConnectionCheck() {
    ISiteSettings* settings = ISiteSettings::Instance();
    if (settings && !settings->NeedCheckInternet()) return true;
    IHostBook* book = LateHostBook();
    std::wstring site = book ? book->GetValue(L"WebApiIp") : std::wstring();
    size_t start = site.find(L"://");
    start = start == std::wstring::npos ? 0 : start + 3;
    size_t end = site.find_first_of(L":/?#", start);
    std::string host = vemo::text::WideToUtf8(site.substr(start, end == std::wstring::npos ? end : end - start));
    if (!host.empty() && PingHost(host.c_str())) return true;
    // Uses the whole URL, scheme and port included; an empty site answers false without a test.
    return !site.empty() && LateCheckConnection(site.c_str(), FLAG_ICC_FORCE_CONNECTION, 0);
}

}  // namespace vemo::lumio
