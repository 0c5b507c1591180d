// SendFrame and the per-socket send lock: whole frames on the wire, never interleaved.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/SocketSend.h"
#include "Common/Socket/tests/SocketTestSupport.h"
#include "Platform/System/Error.h"

using namespace sockettest;

namespace {

void SetBuffer(CSocketWrap& s, int option, int bytes) {
    setsockopt(s.GetSocket(), SOL_SOCKET, option, reinterpret_cast<const char*>(&bytes),
               sizeof(bytes));
}

}  // namespace

TEST(SendFrame, WritesTheLengthWordAndEveryByte) {
    Pair p;
    CMsgBuffer f(2048);
    f.WriteInt32(0);
    std::string body(3 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    f.WriteBytes(body.data(), static_cast<DWORD>(body.size()));
    std::vector<BYTE> got;
    std::thread reader([&] { got = ReadUntilClosed(p.server, 4 + body.size()); });
    ASSERT_TRUE(f.SendFrame(p.client.GetSocket()));
    reader.join();
    ASSERT_EQ(got.size(), 4 + body.size());
    EXPECT_EQ(got[0] | got[1] << 8 | got[2] << 16 | static_cast<uint32_t>(got[3]) << 24,
              body.size());
    EXPECT_EQ(0, memcmp(got.data() + 4, body.data(), body.size()));
    EXPECT_EQ(f.GetLength(), 4 + body.size());
    EXPECT_TRUE(p.client.IsOpen());  // the socket stays open

    CMsgBuffer tooShort(16);
    tooShort.WriteBytes("ab", 2);
    EXPECT_FALSE(tooShort.SendFrame(p.client.GetSocket()));
    EXPECT_EQ(p.server.Receive(got.data(), 16, nullptr, 50), 0);  // nothing was sent
}

TEST(SendFrame, FramesFromManyThreadsNeverInterleave) {
    Pair p;
    // A small send buffer forces partial writes, where an interleaving would show.
    SetBuffer(p.client, SO_SNDBUF, 65536);
    const int threads = 8, perThread = 60;
    struct Check : IDataRecvNotify {
        int frames = 0, bad = 0;
        void OnFullDataReceived(CMsgBuffer& f, SOCKET) override {
            ++frames;
            // Each frame holds its own size in every byte pair: writer id, sequence, filler.
            const BYTE* d = f.GetData() + 4;
            DWORD n = f.GetLength() - 4;
            for (DWORD i = 2; i < n; ++i)
                if (d[i] != static_cast<BYTE>(d[0] + d[1] + i)) {
                    ++bad;
                    break;
                }
        }
    } check;
    std::thread reader([&] {
        CDataRecvHelper h(&check);
        std::vector<BYTE> buf(65536);
        int n;
        while ((n = p.server.Receive(buf.data(), static_cast<DWORD>(buf.size()), nullptr, 10000)) > 0)
            h.Append(buf.data(), static_cast<DWORD>(n), p.server.GetSocket());
    });
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int k = 0; k < perThread; ++k) {
                DWORD n = 3 + static_cast<DWORD>((t * 7919 + k * 104729) % 200000);
                CMsgBuffer f(2048);
                f.WriteInt32(0);
                std::vector<BYTE> body(n);
                body[0] = static_cast<BYTE>(t);
                body[1] = static_cast<BYTE>(k);
                for (DWORD i = 2; i < n; ++i) body[i] = static_cast<BYTE>(body[0] + body[1] + i);
                f.WriteBytes(body.data(), n);
                if (!f.SendFrame(p.client.GetSocket())) ++failures;
            }
        });
    }
    for (auto& w : writers) w.join();
    p.client.Close();
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(check.frames, threads * perThread);
    EXPECT_EQ(check.bad, 0);
}

TEST(SendFrame, AStalledReaderTimesOutAndTheConnectionIsShutDown) {
    Pair p;
    SetBuffer(p.client, SO_SNDBUF, 4096);
    SetBuffer(p.server, SO_RCVBUF, 4096);
    std::vector<BYTE> frame(4 << 20, 'x');
    // The peer reads nothing: the write stalls once the buffers are full.
    EXPECT_FALSE(vemo::socket::SendWhole(p.client.GetSocket(), frame.data(), frame.size(), 200));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
    // Half a frame went out; the peer then sees the end of the stream, not a next frame.
    std::vector<BYTE> got = ReadUntilClosed(p.server);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), frame.size());

    // A frame to a closed peer fails instead of blocking.
    Pair q;
    q.server.Close();
    CMsgBuffer f(2048);
    f.WriteInt32(0);
    f.WriteBytes(frame.data(), static_cast<DWORD>(frame.size()));
    EXPECT_FALSE(f.SendFrame(q.client.GetSocket()));
}

TEST(SendFrame, SendLockIsReentrantAndPerSocket) {
    Pair p, q;
    vemo::socket::SocketSendLock outer(p.client.GetSocket());
    {
        vemo::socket::SocketSendLock inner(p.client.GetSocket());  // same thread: no deadlock
    }
    // Another socket's lock is not held up by this one.
    std::atomic<bool> done{false};
    std::thread other([&] {
        vemo::socket::SocketSendLock l(q.client.GetSocket());
        done = true;
    });
    other.join();
    EXPECT_TRUE(done.load());
    // Frames sent while a caller holds the lock around several of them stay together.
    CMsgBuffer a(64), b(64);
    a.WriteInt32(0).WriteInt32(1);
    b.WriteInt32(0).WriteInt32(2);
    EXPECT_TRUE(a.SendFrame(p.client.GetSocket()));
    EXPECT_TRUE(b.SendFrame(p.client.GetSocket()));
    std::vector<BYTE> got = ReadUntilClosed(p.server, 16);
    EXPECT_EQ(got, (std::vector<BYTE>{4, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0}));
}
