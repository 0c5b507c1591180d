#include "bench/webapi/WebApiBenchClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace webapi::bench {

namespace {

bool ReadAll(int fd, uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void Put(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

uint32_t Get(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

FrameClient::~FrameClient() {
    if (m_fd >= 0) close(m_fd);
}

bool FrameClient::Connect(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return false;
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return true;
}

int FrameClient::RoundTrip(int32_t sequence, int32_t command, const std::vector<uint8_t>& args) {
    std::vector<uint8_t> request;
    request.reserve(16 + args.size());
    Put(request, static_cast<int32_t>(12 + args.size()));
    Put(request, 1);
    Put(request, sequence);
    Put(request, command);
    request.insert(request.end(), args.begin(), args.end());
    if (send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return -1;
    uint8_t head[4];
    if (!ReadAll(m_fd, head, 4)) return -1;
    uint32_t length = Get(head);
    if (length < 16 || length > (64u << 20)) return -1;
    m_reply.resize(length);
    if (!ReadAll(m_fd, m_reply.data(), length)) return -1;
    return static_cast<int>(Get(m_reply.data() + 12));
}

}  // namespace webapi::bench
