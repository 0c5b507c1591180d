#include "Platform/Net/Icmp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace vemo::platform::net {

namespace {

uint16_t Checksum(const uint8_t* data, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (n % 2) sum += static_cast<uint32_t>(data[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(static_cast<uint16_t>(~sum));
}

std::atomic<uint16_t> g_sequence{1};

}  // namespace

bool IcmpEcho(const char* host, DWORD payloadBytes, DWORD timeoutMs) {
    if (!host || !*host) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    sockaddr_in target{};
    std::memcpy(&target, found->ai_addr, sizeof(target));
    freeaddrinfo(found);

    bool raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0) return false;

    const uint16_t id = static_cast<uint16_t>(getpid());
    const uint16_t sequence = g_sequence++;
    std::vector<uint8_t> packet(sizeof(icmphdr) + payloadBytes, 0);
    auto* header = reinterpret_cast<icmphdr*>(packet.data());
    header->type = ICMP_ECHO;
    header->un.echo.id = htons(id);
    header->un.echo.sequence = htons(sequence);
    for (DWORD i = 0; i < payloadBytes; ++i) packet[sizeof(icmphdr) + i] = static_cast<uint8_t>('a' + i % 23);
    header->checksum = Checksum(packet.data(), packet.size());
    if (sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)) < 0) {
        close(fd);
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    std::vector<uint8_t> in(65536);
    while (!answered) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        ssize_t n = recvfrom(fd, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0) continue;
        size_t offset = 0;
        if (raw) {
            // A raw socket hands over the IP header too.
            offset = static_cast<size_t>(reinterpret_cast<iphdr*>(in.data())->ihl) * 4;
        }
        if (static_cast<size_t>(n) < offset + sizeof(icmphdr)) continue;
        const auto* reply = reinterpret_cast<const icmphdr*>(in.data() + offset);
        if (reply->type != ICMP_ECHOREPLY || ntohs(reply->un.echo.sequence) != sequence) continue;
        // The kernel rewrites the id of a ping socket's echo to its own port.
        if (raw && ntohs(reply->un.echo.id) != id) continue;
        answered = from.sin_addr.s_addr == target.sin_addr.s_addr;
    }
    close(fd);
    return answered;
}

}  // namespace vemo::platform::net
