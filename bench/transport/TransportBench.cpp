// Frames per second through CSocketServer over loopback: clients send frames with SendFrame,
// the server cuts them with CDataRecvHelper and counts them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketServer.h"

namespace {

// Server handler and frame receiver in one. A new connection gets a helper, received bytes go into
// it, and the helper calls back for each complete frame, which is counted. `m` guards the helper
// map and goes with `cv`; the count is atomic, so most frames are counted without the lock.
class CountingServer : public ISocketServerHandler, public IDataRecvNotify {
public:
    CSocketServer server;
    std::atomic<long> frames{0};
    std::mutex m;
    std::condition_variable cv;
    // Set before a round's senders start, so its frames are measured against the new total.
    long target = 0;

    CountingServer() { server.SetHandler(this); }
    // Stops the server while the map, mutex and condition its callbacks use still exist; members
    // are destroyed only after this body.
    ~CountingServer() { server.Stop(INFINITE); }

    // Port 0 lets the system choose a free port, which is read back from the listening socket.
    // Returns 0 if the server does not start.
    WORD Start() {
        if (!server.Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0)) return 0;
        SockAddrStore a;
        a.in4.sin_family = AF_INET;
        server.GetListeningSocket().GetSockName(a);
        return a.Port();
    }
    void WaitFor(long n) {
        std::unique_lock<std::mutex> g(m);
        // The predicate is tested before sleeping, so frames that arrived earlier are not waited
        // for again.
        cv.wait(g, [&] { return frames.load() >= n; });
    }

    void OnAddConnection(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m);
        helpers[s] = std::make_shared<CDataRecvHelper>(this);
    }
    void OnRemoveConnection(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m);
        helpers.erase(s);
    }
    void OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET s) override {
        // One helper per connection, used only on that connection's thread.
        thread_local SOCKET cachedSocket = INVALID_SOCKET;
        // Saves locking the map on each receive. The shared pointer also keeps the helper alive
        // after its map entry is erased.
        thread_local std::shared_ptr<CDataRecvHelper> cached;
        if (cachedSocket != s || !cached) {
            std::lock_guard<std::mutex> g(m);
            cached = helpers[s];
            cachedSocket = s;
        }
        cached->Append(bytes, count, s);
    }
    void OnFullDataReceived(CMsgBuffer&, SOCKET) override {
        long n = frames.fetch_add(1) + 1;
        // Waking the waiter for each frame would distort the figure. The second condition is
        // needed because a target need not be a multiple of 256: 20000 leaves 32.
        if (n % 256 == 0 || n >= target) {
            // Taken so that the notice cannot fall between the waiter's test and its sleep.
            std::lock_guard<std::mutex> g(m);
            cv.notify_all();
        }
    }

private:
    std::map<SOCKET, std::shared_ptr<CDataRecvHelper>> helpers;
};

void BM_Frames(benchmark::State& state) {
    const DWORD frameBytes = static_cast<DWORD>(state.range(0));
    const int connections = static_cast<int>(state.range(1));
    // Keeps the rounds comparable to run: 20000 small frames, but 400 of 65536 bytes, which is
    // already 25 MiB per connection.
    const long perConnection = frameBytes <= 1024 ? 20000 : 400;

    CountingServer srv;
    WORD port = srv.Start();
    if (!port) {
        state.SkipWithError("server did not start");
        return;
    }
    std::wstring portText = std::to_wstring(port);
    std::vector<std::unique_ptr<CSocketWrap>> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<CSocketWrap>());
        if (!clients.back()->ConnectTo(L"127.0.0.1", L"127.0.0.1", portText.c_str(), AF_INET,
                                       SOCK_STREAM)) {
            state.SkipWithError("connect failed");
            return;
        }
    }
    // With the four-byte integer written first this makes frameBytes, which therefore must be at
    // least 4.
    std::vector<BYTE> body(frameBytes - 4, 0x5a);

    long sentTotal = 0;
    for (auto _ : state) {
        // The server's count is not reset between rounds, so the target is a running total:
        // 160000, then 320000 for 8 connections of small frames.
        sentTotal += perConnection * connections;
        srv.target = sentTotal;
        std::vector<std::thread> senders;
        for (auto& c : clients) {
            senders.emplace_back([&, s = c->GetSocket()] {
                CMsgBuffer frame(2048);
                frame.WriteInt32(0);
                frame.WriteBytes(body.data(), static_cast<DWORD>(body.size()));
                for (long k = 0; k < perConnection; ++k) frame.SendFrame(s);
            });
        }
        for (auto& t : senders) t.join();
        // Joined senders have only handed over their bytes; waiting here brings receiving and
        // cutting into the round.
        srv.WaitFor(sentTotal);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(sentTotal), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(sentTotal) * frameBytes);
    for (auto& c : clients) c->Close();
}

// The assembler alone: a stream of frames fed in 2048-byte blocks, as a receive loop does.
void BM_Assemble(benchmark::State& state) {
    const DWORD frameBytes = static_cast<DWORD>(state.range(0));
    struct Sink : IDataRecvNotify {
        long frames = 0;
        void OnFullDataReceived(CMsgBuffer&, SOCKET) override { ++frames; }
    } sink;
    const size_t streamBytes = 8u << 20;
    std::vector<BYTE> stream;
    // Room for one more frame, as the last may pass 8 MiB: 20-byte frames end at 8388620 bytes.
    stream.reserve(streamBytes + frameBytes);
    long perPass = 0;
    while (stream.size() < streamBytes) {
        DWORD body = frameBytes - 4;
        // The length word is little-endian and does not count itself: a 20-byte frame starts with
        // 16, 0, 0, 0.
        const BYTE word[4] = {BYTE(body), BYTE(body >> 8), BYTE(body >> 16), BYTE(body >> 24)};
        stream.insert(stream.end(), word, word + 4);
        stream.insert(stream.end(), body, 0x33);
        ++perPass;
    }
    // One helper serves all passes, which works because the stream ends exactly at a frame's end.
    CDataRecvHelper helper(&sink);
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += 2048) {
            size_t n = stream.size() - pos < 2048 ? stream.size() - pos : 2048;
            helper.Append(stream.data() + pos, static_cast<DWORD>(n), INVALID_SOCKET);
        }
    }
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(perPass) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
}

}  // namespace

// The two extremes: a block holds 102 frames of 20 bytes and part of another, while a 1 MiB frame
// spans 512 blocks.
BENCHMARK(BM_Assemble)->ArgName("frame_bytes")->Arg(20)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The work happens on sender and server threads while the measuring thread mostly waits, so rates
// are taken from real time.
BENCHMARK(BM_Frames)
    ->ArgNames({"frame_bytes", "connections"})
    ->Args({64, 1})
    ->Args({64, 8})
    ->Args({65536, 1})
    ->Args({65536, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
