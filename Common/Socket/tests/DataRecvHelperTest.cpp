// CDataRecvHelper: frames cut from a byte stream however it is split.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/tests/SocketTestSupport.h"

using namespace sockettest;

namespace {

struct Collector : IDataRecvNotify {
    std::vector<std::string> frames;  // payloads, without the length word
    std::vector<DWORD> cursors;
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET) override {
        cursors.push_back(frame.GetCursor());
        // The payload is copied out because the helper reuses the frame's buffer for later frames.
        frames.emplace_back(reinterpret_cast<const char*>(frame.GetData()) + 4,
                            frame.GetLength() - 4);
    }
};

std::vector<BYTE> Concat(const std::vector<std::string>& payloads) {
    std::vector<BYTE> out;
    for (const auto& p : payloads) {
        auto f = Frame(p);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

}  // namespace

TEST(DataRecvHelper, FramesSurviveEverySplit) {
    // The fixed seed gives the same bytes and cuts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string big(300000, '\0');
    for (auto& c : big) c = static_cast<char>(rng());
    // With its length word the 2047-byte payload makes a 2051-byte frame, so frame ends drift
    // against the 2048-byte chunks. The empty payload cannot stand last: its frame is handed over
    // only when further bytes arrive.
    const std::vector<std::string> payloads = {"a", std::string(2047, 'b'), "", "ccc",
                                               std::string(2048, 'd'), big, "tail"};
    const std::vector<BYTE> stream = Concat(payloads);

    // Chunk size patterns: one byte at a time (splitting every length word), three bytes,
    // the receive block, everything at once, and random cuts.
    std::vector<std::vector<size_t>> patterns = {{1}, {3}, {2048}, {stream.size()}};
    std::vector<size_t> random;
    for (int i = 0; i < 64; ++i) random.push_back(1 + rng() % 5000);
    patterns.push_back(random);

    for (const auto& pattern : patterns) {
        Collector c;
        CDataRecvHelper h(&c);
        size_t pos = 0, k = 0;
        while (pos < stream.size()) {
            // The pattern repeats from its start when used up, and the last chunk is trimmed to
            // what the stream still holds.
            size_t n = std::min(pattern[k++ % pattern.size()], stream.size() - pos);
            ASSERT_TRUE(h.Append(stream.data() + pos, static_cast<DWORD>(n), INVALID_SOCKET));
            pos += n;
        }
        ASSERT_EQ(c.frames, payloads) << "chunk " << pattern[0];
        for (DWORD cur : c.cursors) EXPECT_EQ(cur, 4u);
    }
}

TEST(DataRecvHelper, EmptyFrameWaitsForTheNextBytes) {
    Collector c;
    CDataRecvHelper h(&c);
    const BYTE zero[4] = {0, 0, 0, 0};
    ASSERT_TRUE(h.Append(zero, 4, INVALID_SOCKET));
    EXPECT_TRUE(c.frames.empty());
    auto next = Frame("x");
    // One byte of the next frame's length word is enough to release the waiting empty frame; that
    // byte must then still count towards the next frame.
    ASSERT_TRUE(h.Append(next.data(), 1, INVALID_SOCKET));
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0], "");
    ASSERT_TRUE(h.Append(next.data() + 1, static_cast<DWORD>(next.size() - 1), INVALID_SOCKET));
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames[1], "x");
}

TEST(DataRecvHelper, LargeFrameGrowsByHalvesAndIsDispatchedOnce) {
    Collector c;
    CDataRecvHelper h(&c);
    // 5 MiB plus the length word arrives in 2561 blocks. Growing by half each time, 20 steps
    // multiply the capacity about 3300 times, while growth by a fixed block would need far more
    // steps than the limit below allows.
    std::vector<BYTE> f = Frame(std::string(5 << 20, 'z'));
    int growths = 0;
    DWORD cap = h.BufferCapacity();
    for (size_t pos = 0; pos < f.size(); pos += 2048) {
        DWORD n = static_cast<DWORD>(std::min<size_t>(2048, f.size() - pos));
        ASSERT_TRUE(h.Append(f.data() + pos, n, INVALID_SOCKET));
        if (h.BufferCapacity() != cap) ++growths, cap = h.BufferCapacity();
    }
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0].size(), size_t(5) << 20);
    EXPECT_LE(growths, 20);  // logarithmic, not one per block
    // The buffer is kept for the connection's next frames.
    EXPECT_GE(h.BufferCapacity(), f.size());
}

TEST(DataRecvHelper, OversizedLengthWordClosesTheConnectionWithoutAllocating) {
    constexpr uint32_t kRequests = CDataRecvHelper::kMaxFrameBytes, kReplies = CDataRecvHelper::kMaxReplyFrameBytes;
    const struct {
        // The bound covers the length word too: bound - 3 announced plus 4 is one byte too many.
        // The other values catch arithmetic slips: 0x80000000 is negative as a signed 32-bit
        // number, and 0xFFFFFFFF + 4 wraps round to 3.
        uint32_t bound, announced;
    } cases[] = {{kRequests, kRequests - 3}, {kRequests, 0x80000000u}, {kRequests, 0xFFFFFFFFu},
                 {kReplies, kReplies - 3}, {kReplies, 0xFFFFFFFFu}};
    for (const auto& k : cases) {
        const uint32_t announced = k.announced;
        SCOPED_TRACE(std::to_string(k.bound) + " " + std::to_string(announced));
        // A refused length acts on the socket passed to Append, so this test needs a real
        // connection where the others pass INVALID_SOCKET.
        Pair p;
        Collector c;
        CDataRecvHelper h(&c, CDataRecvHelper::kInitialCapacity, k.bound);
        // The good frame travels in the same Append as the bad word: it must still be delivered
        // although the call as a whole returns false.
        std::vector<BYTE> bytes = Frame("ok");
        const BYTE word[4] = {BYTE(announced), BYTE(announced >> 8), BYTE(announced >> 16),
                              BYTE(announced >> 24)};
        bytes.insert(bytes.end(), word, word + 4);
        bytes.insert(bytes.end(), 100, 'x');
        EXPECT_FALSE(h.Append(bytes.data(), static_cast<DWORD>(bytes.size()), p.server.GetSocket()));
        EXPECT_TRUE(h.IsBroken());
        EXPECT_EQ(c.frames, std::vector<std::string>{"ok"});
        EXPECT_LT(h.BufferCapacity(), 1u << 20);
        // Later bytes are dropped, and the peer sees the connection end.
        auto more = Frame("late");
        EXPECT_FALSE(h.Append(more.data(), static_cast<DWORD>(more.size()), p.server.GetSocket()));
        EXPECT_EQ(c.frames.size(), 1u);
        BYTE buf[8];
        // -1 means the connection ended; a receive that only ran out of time returns 0.
        EXPECT_EQ(p.client.Receive(buf, sizeof(buf), nullptr, 10000), -1);
    }
    // The largest frame a server takes is still taken, and a client's bound takes a reply past
    // the requests' bound.
    const std::vector<BYTE> body(1 << 20, 'q');
    // The first pair makes a frame of exactly the bound, since kRequests - 4 plus the length word
    // is kRequests. The second is 1 MiB past the requests' bound and passes only because the
    // helper was given the larger one.
    for (const auto& [bound, length] : {std::pair{kRequests, kRequests - 4}, std::pair{kReplies, kRequests + (1u << 20)}}) {
        SCOPED_TRACE(std::to_string(bound) + " " + std::to_string(length));
        Collector c;
        CDataRecvHelper h(&c, CDataRecvHelper::kInitialCapacity, bound);
        const BYTE word[4] = {BYTE(length), BYTE(length >> 8), BYTE(length >> 16), BYTE(length >> 24)};
        ASSERT_TRUE(h.Append(word, 4, INVALID_SOCKET));
        // The body goes in 1 MiB pieces with the last one trimmed, so the frame completes exactly
        // at the final Append and nothing is left over to start another.
        for (uint32_t sent = 0; sent < length; sent += static_cast<uint32_t>(body.size()))
            ASSERT_TRUE(h.Append(body.data(), std::min<uint32_t>(length - sent, body.size()), INVALID_SOCKET));
        ASSERT_EQ(c.frames.size(), 1u);
        EXPECT_EQ(c.frames[0].size(), length);
    }
}

TEST(DataRecvHelper, ConsumerExceptionLeavesTheHelperReady) {
    // Records the frame before throwing, so "bad" is in the list even though its callback never
    // returns normally.
    struct Thrower : Collector {
        void OnFullDataReceived(CMsgBuffer& f, SOCKET s) override {
            Collector::OnFullDataReceived(f, s);
            if (frames.back() == "bad") throw CMsgBufferError(MSGBUF_ERR_READ);
        }
    } c;
    CDataRecvHelper h(&c);
    auto bad = Frame("bad"), good = Frame("good");
    // The exception passes through Append to the caller. The frame must count as consumed by then:
    // were it still buffered, the next Append would deliver "bad" again and throw once more
    // instead of reaching "good".
    EXPECT_THROW(h.Append(bad.data(), static_cast<DWORD>(bad.size()), INVALID_SOCKET), CMsgBufferError);
    ASSERT_TRUE(h.Append(good.data(), static_cast<DWORD>(good.size()), INVALID_SOCKET));
    EXPECT_EQ(c.frames.back(), "good");
}
