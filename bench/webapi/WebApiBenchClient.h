#pragma once
// A blocking client of the command port that sends requests with arguments (POSIX sockets;
// kept apart from the Winsock declarations of the server).

#include <cstdint>
#include <vector>

namespace webapi::bench {

class FrameClient {
public:
    ~FrameClient();
    bool Connect(int port);
    // Sends one request with the argument bytes and reads its reply; the reply's status word,
    // or -1 on any failure.
    int RoundTrip(int32_t sequence, int32_t command, const std::vector<uint8_t>& args);

private:
    int m_fd = -1;
    std::vector<uint8_t> m_reply;
};

}  // namespace webapi::bench
