// Requests on port 7995 against the real data server, from a client written from the frame
// layouts: the connection test, ids without a handler, frames cut anywhere or sent together,
// frames that end the connection, and many connections at once.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"

using namespace recordvault_test;

class RequestServer : public QuickServerTest {
protected:
    void SetUp() override {
        QuickServerTest::SetUp();
        ASSERT_TRUE(StartReady(server));
    }
    ChildProcess server;
};

TEST_F(RequestServer, ConnectionTestAndIdsWithoutHandlerAnswerWithTheirZeroWord) {
    struct Case {
        int32_t id;
        int32_t zeroWord;
    };
    // 10001 is the connection test; 10013 and the notice ids have no row; the others lie
    // outside the table.
    const Case cases[] = {{10001, 0}, {10001, 5}, {10013, 7}, {10137, -3}, {10150, 1},
                          {10232, 2}, {0, 4}, {-1, 0}, {99999, 0x20001F49}};
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    int32_t seq = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        ASSERT_TRUE(c.Send(k.id, ++seq, 1, "ignored arguments", k.zeroWord));
        SFrame f;
        ASSERT_TRUE(c.Read(f));
        EXPECT_EQ(f.id, k.id);
        EXPECT_EQ(f.result, k.zeroWord);
        EXPECT_EQ(f.sequence, seq);
        EXPECT_TRUE(f.body.empty());
    }
}

TEST_F(RequestServer, FramesCutIntoBytesOrSentTogetherAreAnsweredInOrder) {
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    // One frame a byte at a time (its length word cut too).
    const std::string one = RequestBytes(10001, 1, 1);
    for (char b : one) ASSERT_TRUE(c.SendRaw(std::string(1, b)));
    // Three frames in one write, the last with arguments.
    ASSERT_TRUE(c.SendRaw(RequestBytes(10001, 2, 1) + RequestBytes(10013, 3, 2, "", 8) +
                          RequestBytes(10001, 4, 4, std::string(5000, 'x'))));
    // And two frames whose boundary lies inside a write.
    const std::string pair = RequestBytes(10001, 5, 1) + RequestBytes(10001, 6, 1);
    ASSERT_TRUE(c.SendRaw(pair.substr(0, 27)));
    ASSERT_TRUE(c.SendRaw(pair.substr(27)));
    for (int32_t seq = 1; seq <= 6; ++seq) {
        SFrame f;
        ASSERT_TRUE(c.Read(f)) << seq;
        EXPECT_EQ(f.sequence, seq);
        EXPECT_EQ(f.result, seq == 3 ? 8 : 0);
    }
}

TEST_F(RequestServer, FramesThatCannotBeServedEndTheConnectionWithoutReply) {
    const std::string cases[] = {
        // The header stops after the zero word.
        Int32Bytes(8) + Int32Bytes(10001) + Int32Bytes(0),
        // Nothing but a length word of 0.
        Int32Bytes(0) + RequestBytes(10001, 1, 1),
        // A length beyond the bound of 64 MiB.
        Int32Bytes(64 << 20) + std::string(64, 'x'),
    };
    for (const std::string& bytes : cases) {
        FrameClient c;
        ASSERT_TRUE(Connect(c));
        ASSERT_TRUE(c.Ping(1));
        ASSERT_TRUE(c.SendRaw(bytes));
        EXPECT_TRUE(c.ClosedWithoutData());
    }
    // The server goes on serving.
    FrameClient c;
    ASSERT_TRUE(Connect(c));
    EXPECT_TRUE(c.Ping(2));
}

TEST_F(RequestServer, MoreThanFiftyConnectionsAreServedTogether) {
    constexpr int kConnections = 64;
    std::vector<std::unique_ptr<FrameClient>> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<FrameClient>());
        ASSERT_TRUE(Connect(*clients.back())) << i;
    }
    // Every connection stays open while all of them wait for an answer.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kConnections; ++i) ASSERT_TRUE(clients[i]->Send(10001, round * 1000 + i, 1 << (i % 4)));
        for (int i = kConnections - 1; i >= 0; --i) {
            SFrame f;
            ASSERT_TRUE(clients[i]->Read(f)) << "connection " << i;
            EXPECT_EQ(f.sequence, round * 1000 + i);
        }
    }
}
