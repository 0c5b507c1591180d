// The byte stream a client sends to a local server (the socket server serving its connections
// by events, cutting frames by their length word): the input, from its second byte on, goes
// over a loopback connection in pieces of 1 to 256 bytes (the first byte's value plus one),
// then the client ends its sending. The server echoes every frame it cuts, so what comes back
// must be the frames a plain reading of the stream gives: each length word with as many bytes
// behind it, a frame of none only once more bytes follow, and nothing after a length word
// beyond the frame bound (the server then closes the connection, and echoes still on their way
// may be lost with it). Never a crash, a hang or a frame cut otherwise.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketServer.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/ThreadPool.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Echoes each frame whole on its connection.
class Echo : public ISocketServerHandler, public IDataRecvNotify {
public:
    void OnAddConnection(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_helpers[s] = std::make_unique<CDataRecvHelper>(this);
    }
    void OnRemoveConnection(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_helpers.erase(s);
    }
    void OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET s) override {
        CDataRecvHelper* h;
        {
            std::lock_guard<std::mutex> g(m_lock);
            h = m_helpers[s].get();
        }
        if (h) h->Append(bytes, count, s);
    }
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET s) override { frame.SendFrame(s); }

private:
    std::mutex m_lock;
    std::map<SOCKET, std::unique_ptr<CDataRecvHelper>> m_helpers;
};

WORD g_port = 0;

// The frames a plain reading of the stream gives, length words included; `refused` when a
// length word passes the frame bound.
std::string Expected(const std::string& stream, bool& refused) {
    std::string out;
    refused = false;
    size_t at = 0;
    while (stream.size() - at >= 4) {
        const auto* w = reinterpret_cast<const unsigned char*>(stream.data() + at);
        const uint32_t length = w[0] | w[1] << 8 | w[2] << 16 | static_cast<uint32_t>(w[3]) << 24;
        if (length > CDataRecvHelper::kMaxFrameBytes - 4) {
            refused = true;
            break;
        }
        if (stream.size() - at - 4 < length) break;
        if (length == 0 && stream.size() - at == 4) break;  // dispatched only when more bytes come
        out.append(stream, at, 4 + length);
        at += 4 + length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A few threads serve every connection: the cases' processes are held to an address space
    // that the stacks and heaps of fifty would fill.
    vemo::platform::SetThreadPoolMaxThreads(4);
    WSADATA data;
    WSAStartup(0x0202, &data);
    static Echo echo;
    static CSocketServer server;
    server.SetHandler(&echo);
    if (!server.Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0)) std::abort();
    SockAddrStore a;
    a.in4.sin_family = AF_INET;
    if (!server.GetListeningSocket().GetSockName(a)) std::abort();
    g_port = a.Port();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = static_cast<size_t>(data[0]) + 1;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    CSocketWrap client;
    if (!client.ConnectTo(L"127.0.0.1", L"127.0.0.1", std::to_wstring(g_port).c_str(), AF_INET, SOCK_STREAM))
        std::abort();
    // The echoes that have come are read after each piece, so that the server never waits for
    // this client to take them (one thread: the cases' processes are held to a small address
    // space, which a thread's heap of its own would fill).
    std::string echoed;
    std::vector<char> buffer(65536);
    auto take = [&](DWORD waitMs) {  // false once the server has closed the connection
        for (;;) {
            const int n = client.Receive(buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, waitMs);
            if (n <= 0) return n == 0;
            echoed.append(buffer.data(), static_cast<size_t>(n));
        }
    };
    bool open = true;
    for (size_t at = 0; open && at < stream.size(); at += piece) {
        const int n = static_cast<int>(std::min(piece, stream.size() - at));
        // A send fails once the server has refused the stream and closed the connection.
        open = client.Send(stream.data() + at, n) == n && take(0);
    }
    shutdown(client.GetSocket(), SD_SEND);
    if (open && take(20000)) std::abort();  // the server neither echoed nor closed
    // A refused stream ends its connection while bytes of it are still coming, which may cost
    // the echoes on their way: those that come are the first ones.
    bool refused;
    const std::string expected = Expected(stream, refused);
    if (refused ? expected.compare(0, echoed.size(), echoed) != 0 || echoed.size() > expected.size()
                : echoed != expected)
        std::abort();
    return 0;
}

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
    auto frame = [](const std::string& payload) {
        std::string f(4, '\0');
        for (int i = 0; i < 4; ++i) f[i] = static_cast<char>(payload.size() >> (8 * i));
        return f + payload;
    };
    const std::string seeds[] = {
        std::string(1, '\x00') + frame("one byte at a time"),
        std::string(1, '\x06') + frame("") + frame("after an empty frame") + frame(std::string(3000, 'x')),
        std::string(1, '\xff') + frame(std::string(70000, 'y')) + frame("behind a long one"),
        std::string(1, '\x10') + frame("cut") .substr(0, 6),
        std::string(1, '\x03') + std::string("\xff\xff\xff\x7f", 4) + frame("after a refused length"),
    };
    for (const std::string& s : seeds) add(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
