#pragma once
// A blocking client of the command port for the benchmarks (POSIX sockets; kept apart from
// the Winsock declarations of the server).

#include <cstdint>
#include <string>

namespace cloudgate::bench {

class BenchClient {
public:
    ~BenchClient();
    bool Connect(int port);
    // Sends one request without arguments and reads its whole reply; false on any failure.
    bool RoundTrip(int32_t sequence, int32_t command);

private:
    int m_fd = -1;
};

// A fresh temporary folder (made with mkdtemp).
std::string MakeTempRoot();

}  // namespace cloudgate::bench
