// The data server as a client of CloudGate: at start it sends CloudGate the connection
// command (and becomes ready only once that is answered), and the transfer notifications
// CloudGate sends it come out as the notices of its own clients. The test plays CloudGate on
// its port with a plain socket.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/WebRecords.h"
#include "Header/Records/SharedRecords.h"

using namespace recordvault_test;

namespace {

// CloudGate's side of port 7991: frames are length, 1, sequence, command or notification
// kind, then a status word in replies and notifications.
class CloudGatePort {
public:
    CloudGatePort() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(vemo::platform::LoopbackPort(7991)));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 4) != 0) {
            ::close(m_listener);
            m_listener = -1;
        }
    }
    ~CloudGatePort() {
        if (m_peer >= 0) ::close(m_peer);
        if (m_listener >= 0) ::close(m_listener);
    }
    bool Listening() const { return m_listener >= 0; }

    bool Accept(milliseconds deadline) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(deadline.count())) != 1) return false;
        m_peer = ::accept(m_listener, nullptr, nullptr);
        return m_peer >= 0;
    }
    // The next command: its sequence number and id.
    bool ReadCommand(int32_t& seq, int32_t& id, milliseconds deadline) {
        std::string head;
        if (!ReadBytes(head, 16, deadline)) return false;
        const int32_t length = Int32At(head, 0);
        std::string rest;
        if (length < 12 || !ReadBytes(rest, static_cast<size_t>(length) - 12, deadline)) return false;
        seq = Int32At(head, 8);
        id = Int32At(head, 12);
        return Int32At(head, 4) == 1;
    }
    bool Reply(int32_t seq, int32_t id, int32_t status) {
        return Send(seq, id, status, [](CMsgBuffer&) {});
    }
    // An unasked frame (sequence 100) of that kind.
    bool Notify(int32_t kind, const std::function<void(CMsgBuffer&)>& payload) { return Send(100, kind, 1, payload); }

private:
    bool Send(int32_t seq, int32_t kind, int32_t status, const std::function<void(CMsgBuffer&)>& payload) {
        CMsgBuffer b(256);
        b.WriteInt32(0).WriteInt32(1).WriteInt32(seq).WriteInt32(kind).WriteInt32(status);
        payload(b);
        const DWORD end = b.GetCursor();
        b.SetCursor(0);
        b.WriteInt32(static_cast<int32_t>(b.GetLength() - 4));
        b.SetCursor(end);
        return ::send(m_peer, b.GetData(), b.GetLength(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.GetLength());
    }
    bool ReadBytes(std::string& out, size_t want, milliseconds deadline) {
        char buf[4096];
        while (out.size() < want) {
            pollfd p{m_peer, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(deadline.count())) != 1) return false;
            ssize_t n = ::recv(m_peer, buf, std::min(sizeof buf, want - out.size()), 0);
            if (n <= 0) return false;
            out.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    int m_listener = -1;
    int m_peer = -1;
};

class WebServiceClient : public QuickServerTest {};

TEST_F(WebServiceClient, TheServerConnectsToCloudGateAndPassesItsTransferNotificationsOn) {
    CloudGatePort gate;
    ASSERT_TRUE(gate.Listening());
    ChildProcess server;
    ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Output()));
    ASSERT_TRUE(gate.Accept(kStartDeadline));
    int32_t seq = 0, id = -1;
    ASSERT_TRUE(gate.ReadCommand(seq, id, kStartDeadline));
    EXPECT_EQ(id, 0);
    // Not ready while its connection command waits for the answer.
    EXPECT_FALSE(MutexExists(kReadyMutex));
    ASSERT_TRUE(gate.Reply(seq, id, 1));
    ASSERT_TRUE(WaitForMutex(kReadyMutex, kStartDeadline, &server));

    FrameClient mainProgram, wordAddIn;
    ASSERT_TRUE(Connect(mainProgram));
    ASSERT_TRUE(mainProgram.Ping(1, 1));
    ASSERT_TRUE(Connect(wordAddIn));
    ASSERT_TRUE(wordAddIn.Ping(1, 2));

    // Before any sign-in the sync user is the empty user, whose transfers these are.
    const std::wstring path = L"D:\\down\\paper.pdf";
    ASSERT_TRUE(gate.Notify(161, [&](CMsgBuffer& b) {
        // As CloudGate sends them: a vector of each.
        auto result = std::make_shared<SWebApiResult>();
        result->nIsSuccess = 1;
        auto adjunct = std::make_shared<SAdjunctInfo>();
        adjunct->sLiteratureGuid = L"no-such-literature";
        b.WriteString(path);
        WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SWebApiResult>>{result});
        WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SAdjunctInfo>>{adjunct});
        b.WriteInt32(0);
    }));
    SFrame f;
    ASSERT_TRUE(mainProgram.Read(f));
    EXPECT_EQ(f.id, 10200);
    for (FrameClient* c : {&mainProgram, &wordAddIn}) {
        ASSERT_TRUE(c->Read(f));
        EXPECT_EQ(f.id, 10165);
        EXPECT_EQ(f.body, Int32Bytes(0));  // no unit holds it
    }

    ASSERT_TRUE(gate.Notify(159, [&](CMsgBuffer& b) {
        auto result = std::make_shared<SWebApiResult>();
        result->nIsSuccess = 0;
        result->nErrorCode = 1001;
        b.WriteString(path);
        WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SWebApiResult>>{result});
        WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SAdjunctInfo>>{std::make_shared<SAdjunctInfo>()});
        b.WriteInt32(0);
    }));
    ASSERT_TRUE(mainProgram.Read(f));
    EXPECT_EQ(f.id, 10200);
    ASSERT_TRUE(mainProgram.Read(f));
    EXPECT_EQ(f.id, 10211);
    ASSERT_GE(f.body.size(), 4u);
    EXPECT_EQ(Int32At(f.body, 0), 1001);
    server.Kill();
}

}  // namespace
