#pragma once
// Loopback helpers of the socket tests.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Socket/CSocketWrap.h"

namespace sockettest {

inline std::wstring PortText(WORD port) { return std::to_wstring(port); }

inline WORD PortOf(const CSocketWrap& s) {
    SockAddrStore a;
    a.in4.sin_family = AF_INET;
    EXPECT_TRUE(s.GetSockName(a));
    return a.Port();
}

// A listening wrapper on 127.0.0.1 with a free port.
inline WORD Listen(CSocketWrap& listener) {
    EXPECT_TRUE(listener.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
    return PortOf(listener);
}

inline bool Connect(CSocketWrap& client, WORD port) {
    return client.ConnectTo(L"127.0.0.1", L"127.0.0.1", PortText(port).c_str(), AF_INET,
                            SOCK_STREAM);
}

// Client and accepted server end of one loopback connection.
struct Pair {
    CSocketWrap listener, client, server;
    Pair() {
        WORD port = Listen(listener);
        EXPECT_TRUE(Connect(client, port));
        EXPECT_TRUE(server.Attach(CSocketWrap::AcceptConnection(listener.GetSocket())));
    }
    ~Pair() {
        server.Close();
        client.Close();
        listener.Close();
    }
};

inline std::vector<BYTE> Frame(const std::string& payload) {
    std::vector<BYTE> f(4 + payload.size());
    uint32_t n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) f[i] = static_cast<BYTE>(n >> (8 * i));
    std::copy(payload.begin(), payload.end(), f.begin() + 4);
    return f;
}

// Sends every byte (test clients only).
inline bool SendAll(CSocketWrap& s, const BYTE* p, size_t n) {
    while (n > 0) {
        int k = s.Send(p, static_cast<DWORD>(n > (1u << 20) ? (1u << 20) : n));
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}
inline bool SendAll(CSocketWrap& s, const std::vector<BYTE>& v) {
    return SendAll(s, v.data(), v.size());
}

// Reads until the peer closes or `limit` bytes arrived (10 s per read at most).
inline std::vector<BYTE> ReadUntilClosed(CSocketWrap& s, size_t limit = SIZE_MAX) {
    std::vector<BYTE> out;
    BYTE buf[65536];
    while (out.size() < limit) {
        int n = s.Receive(buf, sizeof(buf), nullptr, 10000);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// Waits (with a generous deadline) until pred holds under the lock.
inline bool WaitFor(std::mutex& m, std::condition_variable& cv, const std::function<bool()>& pred,
                    int seconds = 20) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::seconds(seconds), pred);
}

}  // namespace sockettest
