#pragma once
// A client of port 7995 written from the frame layouts: request = length, request id, zero
// word, sequence number, client kind, arguments; reply and notice = length, id, result,
// sequence number, outputs (all int32 little-endian).

#include <chrono>
#include <cstdint>
#include <string>

namespace recordvault_test {

struct SFrame {
    int32_t id = 0;
    int32_t result = 0;
    int32_t sequence = 0;
    std::string body;  // outputs or payload
};

// The bytes of one request frame.
std::string RequestBytes(int32_t id, int32_t sequence, int32_t clientKind, const std::string& args = "",
                         int32_t zeroWord = 0);
// Little-endian words and UTF-16LE wide strings of the record stream.
std::string Int32Bytes(int32_t v);
int32_t Int32At(const std::string& bytes, size_t offset);

class FrameClient {
public:
    FrameClient() = default;
    ~FrameClient();
    FrameClient(const FrameClient&) = delete;
    FrameClient& operator=(const FrameClient&) = delete;

    // Connects to 127.0.0.1:port.
    bool Connect(int port);
    void Close();
    int Fd() const { return m_fd; }

    bool SendRaw(const std::string& bytes);
    bool Send(int32_t id, int32_t sequence, int32_t clientKind, const std::string& args = "",
              int32_t zeroWord = 0) {
        return SendRaw(RequestBytes(id, sequence, clientKind, args, zeroWord));
    }
    // One whole frame; false at the deadline or when the connection ends first.
    bool Read(SFrame& frame, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    // True when the server closes the connection before any further byte arrives.
    bool ClosedWithoutData(std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    // A round trip of request 10001.
    bool Ping(int32_t sequence, int32_t clientKind = 1);

private:
    bool Fill(size_t want, std::chrono::steady_clock::time_point deadline);

    int m_fd = -1;
    std::string m_in;
    bool m_closed = false;
};

}  // namespace recordvault_test
