// Replies and notices, against the data server with test handlers in some slots
// (Server/tests/helpers/TestHandlers.cpp): which connections a notice reaches (every one that
// has sent a request, two of one client kind alike), in which order
// it comes, failing and aborted requests, a client that stops reading, and frames of several
// senders on one connection.

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"

using namespace recordvault_test;

namespace {

constexpr int32_t kRelay = 10138;         // notice 10214 with the rest of the request
constexpr int32_t kRelayNotice = 10214;
constexpr int32_t kClientNotice = 10136;  // notice 10194 before its reply
constexpr int32_t kWhoAmI = 10132;        // socket value and the clients of a kind mask
constexpr int32_t kFails = 10030;         // output 77, result 0x20001F49
constexpr int32_t kAborts = 10039;        // prepares a notice, then reads past its request

struct SWho {
    int32_t socket = -1;
    std::vector<SClientInfo> clients;
};

// Asks who the connection is, and which other connections share a bit with `mask`; the
// request also gives the connection its client kind.
SWho WhoAmI(FrameClient& c, int32_t kind, int32_t mask = 0) {
    static int32_t seq = 50000;
    SWho who;
    if (!c.Send(kWhoAmI, ++seq, kind, Int32Bytes(mask))) return who;
    SFrame f;
    if (!c.Read(f) || f.id != kWhoAmI || f.result != 0) return who;
    CMsgBuffer b;
    b.WriteBytes(f.body.data(), static_cast<DWORD>(f.body.size()));
    b.SetCursor(0);
    who.socket = b.ReadInt32();
    std::vector<std::shared_ptr<SClientInfo>> list;
    ReadRecordVector(b, list);
    for (auto& p : list) who.clients.push_back(*p);
    return who;
}

// The next frame is the answer to a connection test: no notice was waiting for this client.
::testing::AssertionResult NothingWaiting(FrameClient& c, int32_t kind) {
    static int32_t seq = 70000;
    ++seq;
    if (!c.Send(10001, seq, kind)) return ::testing::AssertionFailure() << "send failed";
    SFrame f;
    if (!c.Read(f)) return ::testing::AssertionFailure() << "no frame";
    if (f.id != 10001 || f.sequence != seq) return ::testing::AssertionFailure() << "a frame " << f.id << " came first";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsNotice(const SFrame& f, int32_t id, int32_t seq, const std::string& body) {
    if (f.id != id || f.result != 0 || f.sequence != seq || f.body != body)
        return ::testing::AssertionFailure() << "frame " << f.id << " result " << f.result << " seq " << f.sequence
                                             << " body of " << f.body.size() << " bytes";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsReply(const SFrame& f, int32_t id, int32_t seq, int32_t result = 0,
                                   const std::string& body = "") {
    if (f.id != id || f.result != result || f.sequence != seq || f.body != body)
        return ::testing::AssertionFailure() << "frame " << f.id << " result " << f.result << " seq " << f.sequence
                                             << " body of " << f.body.size() << " bytes";
    return ::testing::AssertionSuccess();
}

// The payload a relay request of this sequence number carries.
std::string Payload(int32_t seq, size_t size) {
    std::string p(size, '\0');
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<char>((seq * 31 + i * 7) & 0xFF);
    return p;
}

}  // namespace

class Notices : public QuickServerTest {
protected:
    void SetUp() override {
        QuickServerTest::SetUp();
        ASSERT_TRUE(StartReady(server, Program("host-recordvault-test-handlers")));
    }
    ChildProcess server;
};

TEST_F(Notices, ReachEveryConnectionThatHasSentARequestAfterTheReply) {
    FrameClient main1, main2, word, idle, download;
    for (FrameClient* c : {&main1, &main2, &word, &idle, &download}) ASSERT_TRUE(Connect(*c));
    // Two clients of one kind, and one of another.
    ASSERT_GE(WhoAmI(main1, 1).socket, 0);
    ASSERT_GE(WhoAmI(main2, 1).socket, 0);
    ASSERT_GE(WhoAmI(word, 2).socket, 0);

    ASSERT_TRUE(download.Send(kRelay, 11, 4, "hello"));
    SFrame f;
    // The requester is not skipped: its reply first, then the notice.
    ASSERT_TRUE(download.Read(f));
    EXPECT_TRUE(IsReply(f, kRelay, 11));
    ASSERT_TRUE(download.Read(f));
    EXPECT_TRUE(IsNotice(f, kRelayNotice, 11, "hello"));
    for (FrameClient* c : {&main1, &main2, &word}) {
        ASSERT_TRUE(c->Read(f));
        EXPECT_TRUE(IsNotice(f, kRelayNotice, 11, "hello"));
    }
    // Once each, and none for the connection that has sent no request.
    for (FrameClient* c : {&main1, &main2}) EXPECT_TRUE(NothingWaiting(*c, 1));
    EXPECT_TRUE(NothingWaiting(word, 2));
    EXPECT_TRUE(NothingWaiting(idle, 8));
}

TEST_F(Notices, TheClientKindFollowsTheLatestRequest) {
    FrameClient a, b, requester;
    for (FrameClient* c : {&a, &b, &requester}) ASSERT_TRUE(Connect(*c));
    const int32_t sa = WhoAmI(a, 1).socket, sb = WhoAmI(b, 2).socket;
    ASSERT_GE(sa, 0);
    ASSERT_GE(sb, 0);
    auto kindsOf = [&](int32_t mask) {
        std::vector<std::pair<int32_t, int32_t>> listed;
        for (const SClientInfo& c : WhoAmI(requester, 8, mask).clients) listed.emplace_back(c.nSocket, c.nClientKind);
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    using Listed = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(kindsOf(2), (Listed{{sb, 2}}));

    // b joins kind 1: it is listed as such, and both connections of kind 1 get the notice.
    ASSERT_GE(WhoAmI(b, 1).socket, 0);
    EXPECT_EQ(kindsOf(2), Listed{});
    Listed ones{{sa, 1}, {sb, 1}};
    std::sort(ones.begin(), ones.end());
    EXPECT_EQ(kindsOf(1), ones);
    ASSERT_TRUE(requester.Send(kRelay, 21, 8, "one"));
    SFrame f;
    ASSERT_TRUE(requester.Read(f));
    ASSERT_TRUE(requester.Read(f));
    EXPECT_TRUE(IsNotice(f, kRelayNotice, 21, "one"));
    for (FrameClient* c : {&a, &b}) {
        ASSERT_TRUE(c->Read(f));
        EXPECT_TRUE(IsNotice(f, kRelayNotice, 21, "one"));
        EXPECT_TRUE(NothingWaiting(*c, 1));
    }
}

TEST_F(Notices, SendClientNoticeReachesEveryoneBeforeItsReply) {
    FrameClient observer, requester;
    ASSERT_TRUE(Connect(observer));
    ASSERT_TRUE(Connect(requester));
    ASSERT_TRUE(observer.Ping(1, 1));
    const std::string words = Int32Bytes(5) + Int32Bytes(6);
    for (const std::string& payload : {std::string("xyz"), std::string()}) {
        ASSERT_TRUE(requester.Send(kClientNotice, 31, 2, words + payload));
        SFrame f;
        ASSERT_TRUE(requester.Read(f));
        EXPECT_TRUE(IsNotice(f, 10194, 31, words + payload));
        ASSERT_TRUE(requester.Read(f));
        EXPECT_TRUE(IsReply(f, kClientNotice, 31, 0, words));
        ASSERT_TRUE(observer.Read(f));
        EXPECT_TRUE(IsNotice(f, 10194, 31, words + payload));
    }
}

TEST_F(Notices, AFailedRequestIsAnsweredAndAnAbortedOneEndsItsConnection) {
    FrameClient observer, requester;
    ASSERT_TRUE(Connect(observer));
    ASSERT_TRUE(Connect(requester));
    ASSERT_TRUE(observer.Ping(1, 1));

    ASSERT_TRUE(requester.Send(kFails, 41, 2));
    SFrame f;
    ASSERT_TRUE(requester.Read(f));
    EXPECT_TRUE(IsReply(f, kFails, 41, 0x20001F49, Int32Bytes(77)));

    // Its arguments run out after it prepared a notice: no reply, no notice, connection closed.
    ASSERT_TRUE(requester.Send(kAborts, 42, 2));
    EXPECT_TRUE(requester.ClosedWithoutData());
    EXPECT_TRUE(NothingWaiting(observer, 1));
}

TEST_F(Notices, RegisteredClientsAreListedByKindMask) {
    FrameClient k1, k2, k4, idle, asker;
    for (FrameClient* c : {&k1, &k2, &k4, &idle, &asker}) ASSERT_TRUE(Connect(*c));
    std::vector<std::pair<int32_t, int32_t>> expected;  // socket, kind
    expected.emplace_back(WhoAmI(k1, 1).socket, 1);
    expected.emplace_back(WhoAmI(k2, 2).socket, 2);
    WhoAmI(k4, 4);
    // The idle connection's socket: whatever the asker sees beyond the others. The server may
    // still be taking the idle connection in (it sends nothing that would wait for that).
    SWho who;
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    do {
        who = WhoAmI(asker, 8, 3);
        ASSERT_GE(who.socket, 0);
    } while (who.clients.size() < 3 && std::chrono::steady_clock::now() < until);
    std::vector<std::pair<int32_t, int32_t>> listed;
    for (const SClientInfo& c : who.clients) {
        EXPECT_EQ(c.nVersion, 1);
        EXPECT_TRUE(c.sText1.empty() && c.sText2.empty());
        EXPECT_NE(c.nSocket, who.socket);
        listed.emplace_back(c.nSocket, c.nClientKind);
    }
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(),
                               [](const auto& x, const auto& y) { return static_cast<uint32_t>(x.first) < static_cast<uint32_t>(y.first); }));
    for (const auto& e : expected) EXPECT_NE(std::find(listed.begin(), listed.end(), e), listed.end()) << e.first;
    // The third one is the connection without a request.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const auto& x) { return x.second == -1; }), 1);
}

TEST_F(Notices, AClientThatStopsReadingDelaysNobody) {
    FrameClient stalled, active;
    ASSERT_TRUE(Connect(stalled));
    ASSERT_TRUE(Connect(active));
    ASSERT_GE(WhoAmI(stalled, 2).socket, 0);  // gets every notice from now on, and reads none

    // Far more notice bytes than the stalled connection's buffers and queue can hold.
    const size_t kPayload = 256 << 10;
    for (int32_t seq = 1; seq <= 200; ++seq) {
        ASSERT_TRUE(active.Send(kRelay, seq, 1, Payload(seq, kPayload)));
        SFrame f;
        ASSERT_TRUE(active.Read(f)) << seq;
        ASSERT_TRUE(IsReply(f, kRelay, seq));
        ASSERT_TRUE(active.Read(f)) << seq;
        ASSERT_TRUE(IsNotice(f, kRelayNotice, seq, Payload(seq, kPayload)));
    }
    // The stalled connection was given up: what it has received ends with the connection.
    size_t received = 0;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        char buf[65536];
        pollfd p{stalled.Fd(), POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        ssize_t n = recv(stalled.Fd(), buf, sizeof buf, 0);
        if (n > 0) received += static_cast<size_t>(n);
        closed = n <= 0;
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(received, 200 * (kPayload + 16));
    EXPECT_TRUE(NothingWaiting(active, 1));
}

TEST_F(Notices, RepliesAndNoticesNeverInterleaveOnAConnection) {
    constexpr int kClients = 4;
    constexpr int kRequests = 40;
    FrameClient clients[kClients];
    for (int i = 0; i < kClients; ++i) {
        ASSERT_TRUE(Connect(clients[i]));
        ASSERT_TRUE(clients[i].Ping(1, 1 << i));  // four kinds: every client gets every notice
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            FrameClient& c = clients[i];
            int replies = 0, notices = 0, sent = 0;
            std::vector<int> seen(kClients, 0);
            while (replies < kRequests || notices < kClients * kRequests) {
                if (sent < kRequests && sent == replies) {
                    int32_t seq = (i + 1) * 1000 + sent;
                    if (!c.Send(kRelay, seq, 1 << i, Payload(seq, 60000 + 97 * sent))) break;
                    ++sent;
                }
                SFrame f;
                if (!c.Read(f)) break;
                if (f.id == kRelay) {
                    if (!IsReply(f, kRelay, (i + 1) * 1000 + replies)) ++failures;
                    ++replies;
                } else {
                    int sender = f.sequence / 1000 - 1, n = f.sequence % 1000;
                    // Each sender's notices arrive in its order, each whole.
                    if (sender < 0 || sender >= kClients || n != seen[sender] ||
                        !IsNotice(f, kRelayNotice, f.sequence, Payload(f.sequence, 60000 + 97 * n)))
                        ++failures;
                    else
                        ++seen[sender];
                    ++notices;
                }
            }
            if (replies != kRequests || notices != kClients * kRequests) ++failures;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}
