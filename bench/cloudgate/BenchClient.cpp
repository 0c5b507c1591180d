#include "bench/cloudgate/BenchClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cloudgate::bench {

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

void Put(uint8_t* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

BenchClient::~BenchClient() {
    if (m_fd >= 0) close(m_fd);
}

bool BenchClient::Connect(int port) {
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

bool BenchClient::Send(const void* bytes, size_t count) {
    return send(m_fd, bytes, count, MSG_NOSIGNAL) == static_cast<ssize_t>(count);
}

bool BenchClient::RoundTrip(int32_t sequence, int32_t command) {
    uint8_t request[16];
    Put(request, 12);
    Put(request + 4, 1);
    Put(request + 8, sequence);
    Put(request + 12, command);
    if (send(m_fd, request, sizeof(request), MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(request)))
        return false;
    uint8_t head[4];
    if (!ReadAll(m_fd, head, 4)) return false;
    uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
    uint8_t body[256];
    if (length > sizeof(body)) return false;
    return ReadAll(m_fd, body, length);
}

int BenchClient::RoundTrip(int32_t sequence, int32_t command, const std::vector<uint8_t>& args) {
    std::vector<uint8_t> request(16 + args.size());
    Put(request.data(), static_cast<int32_t>(12 + args.size()));
    Put(request.data() + 4, 1);
    Put(request.data() + 8, sequence);
    Put(request.data() + 12, command);
    std::copy(args.begin(), args.end(), request.begin() + 16);
    if (send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return -1;
    uint8_t head[4];
    if (!ReadAll(m_fd, head, 4)) return -1;
    uint32_t length = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
    if (length < 16 || length > (64u << 20)) return -1;
    m_reply.resize(length);
    if (!ReadAll(m_fd, m_reply.data(), length)) return -1;
    const uint8_t* status = m_reply.data() + 12;
    return static_cast<int>(status[0] | status[1] << 8 | status[2] << 16 | static_cast<uint32_t>(status[3]) << 24);
}

std::string MakeTempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemo-bench-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

}  // namespace cloudgate::bench
