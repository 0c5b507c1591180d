#include "tests/harness/FrameClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace recordvault_test {

std::string Int32Bytes(int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

int32_t Int32At(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string RequestBytes(int32_t id, int32_t sequence, int32_t clientKind, const std::string& args,
                         int32_t zeroWord) {
    std::string rest = Int32Bytes(id) + Int32Bytes(zeroWord) + Int32Bytes(sequence) + Int32Bytes(clientKind) + args;
    return Int32Bytes(static_cast<int32_t>(rest.size())) + rest;
}

FrameClient::~FrameClient() { Close(); }

bool FrameClient::Connect(int port) {
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        Close();
        return false;
    }
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_in.clear();
    m_closed = false;
    return true;
}

void FrameClient::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

bool FrameClient::SendRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FrameClient::Fill(size_t want, std::chrono::steady_clock::time_point deadline) {
    char buf[65536];
    while (m_in.size() < want) {
        if (m_closed || m_fd < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_in.append(buf, static_cast<size_t>(n));
    }
    return true;
}

bool FrameClient::Read(SFrame& frame, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!Fill(4, deadline)) return false;
    uint32_t length = static_cast<uint32_t>(Int32At(m_in, 0));
    if (length < 12 || !Fill(4 + static_cast<size_t>(length), deadline)) return false;
    frame.id = Int32At(m_in, 4);
    frame.result = Int32At(m_in, 8);
    frame.sequence = Int32At(m_in, 12);
    frame.body = m_in.substr(16, length - 12);
    m_in.erase(0, 4 + static_cast<size_t>(length));
    return true;
}

bool FrameClient::ClosedWithoutData(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!m_in.empty()) return false;
    Fill(1, deadline);
    return m_closed && m_in.empty();
}

bool FrameClient::Ping(int32_t sequence, int32_t clientKind) {
    if (!Send(10001, sequence, clientKind)) return false;
    SFrame f;
    return Read(f) && f.id == 10001 && f.result == 0 && f.sequence == sequence && f.body.empty();
}

}  // namespace recordvault_test
