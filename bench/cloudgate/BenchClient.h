#pragma once
// A blocking client of the command port for the benchmarks (POSIX sockets; kept apart from
// the Winsock declarations of the server).

#include <cstdint>
#include <string>
#include <vector>

namespace cloudgate::bench {

class BenchClient {
public:
    ~BenchClient();
    bool Connect(int port);
    // Sends one request without arguments and reads its whole reply; false on any failure.
    bool RoundTrip(int32_t sequence, int32_t command);
    // Sends one request with the argument bytes and reads its reply of any length; the reply's
    // status word, or -1 on any failure.
    int RoundTrip(int32_t sequence, int32_t command, const std::vector<uint8_t>& args);
    // Sends bytes as they stand (a request's first bytes, say); false on failure.
    bool Send(const void* bytes, size_t count);

private:
    int m_fd = -1;
    std::vector<uint8_t> m_reply;
};

// A fresh temporary folder (made with mkdtemp).
std::string MakeTempRoot();

}  // namespace cloudgate::bench
