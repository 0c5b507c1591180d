// CSocketServer with a frame echo handler, against real clients over loopback.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketServer.h"
#include "Common/Socket/tests/SocketTestSupport.h"
#include "Platform/System/Error.h"
#include "tests/support/AccountCopy.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

using namespace sockettest;

namespace {

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// Records every callback, cuts frames with one CDataRecvHelper per connection and echoes
// each frame back with SendFrame.
class EchoServer : public ISocketServerHandler, public IDataRecvNotify {
public:
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::vector<std::string> frames;  // payloads in arrival order
    std::multiset<SOCKET> added, removed;
    std::vector<SOCKET> failures;
    CSocketServer server;

    EchoServer() { server.SetHandler(this); }
    ~EchoServer() { server.Stop(INFINITE); }

    WORD Start(int type = SOCK_STREAM) {
        EXPECT_TRUE(server.Start(L"127.0.0.1", L"0", AF_INET, type, 0));
        return PortOf(server.GetListeningSocket());
    }
    bool WaitFrames(size_t n) {
        return WaitFor(m, cv, [&] { return frames.size() >= n; });
    }
    bool WaitEvent(const std::string& e, size_t count = 1) {
        return WaitFor(m, cv, [&] {
            return static_cast<size_t>(std::count(events.begin(), events.end(), e)) >= count;
        });
    }
    void Event(const std::string& e) {
        std::lock_guard<std::mutex> g(m);
        events.push_back(e);
        cv.notify_all();
    }

    void OnAcceptThreadStart(CSocketWrap&) override { Event("start"); }
    void OnAcceptThreadEnd(CSocketWrap&) override { Event("end"); }
    void OnConnectionLoopStart(CSocketWrap&) override { Event("loopstart"); }
    void OnConnectionLoopEnd(CSocketWrap&) override { Event("loopend"); }
    void OnAddConnection(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m);
        helpers[s] = std::make_shared<CDataRecvHelper>(this);
        added.insert(s);
        events.push_back("add");
        cv.notify_all();
    }
    void OnRemoveConnection(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m);
        helpers.erase(s);
        removed.insert(s);
        events.push_back("remove");
        cv.notify_all();
    }
    void OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET s) override {
        std::shared_ptr<CDataRecvHelper> h;
        {
            std::lock_guard<std::mutex> g(m);
            auto it = helpers.find(s);
            if (it == helpers.end()) {  // a datagram server has no connections
                frames.emplace_back(reinterpret_cast<const char*>(bytes), count);
                cv.notify_all();
                return;
            }
            h = it->second;
        }
        h->Append(bytes, count, s);
    }
    void OnConnectionFailure(CSocketWrap&, SOCKET s) override {
        std::lock_guard<std::mutex> g(m);
        failures.push_back(s);
        events.push_back("failure");
        cv.notify_all();
    }
    void OnConnectionClosed(CSocketWrap&) override { Event("closed"); }
    void OnConnectionError(CSocketWrap&, DWORD) override { Event("error"); }

    void OnFullDataReceived(CMsgBuffer& frame, SOCKET s) override {
        std::string payload(reinterpret_cast<const char*>(frame.GetData()) + 4,
                            frame.GetLength() - 4);
        if (payload == "throw") throw std::runtime_error("handler failure");
        CMsgBuffer reply(2048);
        reply.WriteInt32(0);
        reply.WriteBytes(payload.data(), static_cast<DWORD>(payload.size()));
        reply.SendFrame(s);
        if (payload == "stop") server.Stop(INFINITE);  // a command that ends the server
        std::lock_guard<std::mutex> g(m);
        frames.push_back(payload);
        cv.notify_all();
    }

private:
    std::map<SOCKET, std::shared_ptr<CDataRecvHelper>> helpers;
};

// Reads frames from a client until `count` frames arrived.
std::vector<std::string> ReadFrames(CSocketWrap& c, size_t count) {
    std::vector<std::string> out;
    struct Sink : IDataRecvNotify {
        std::vector<std::string>* out;
        void OnFullDataReceived(CMsgBuffer& f, SOCKET) override {
            out->emplace_back(reinterpret_cast<const char*>(f.GetData()) + 4, f.GetLength() - 4);
        }
    } sink;
    sink.out = &out;
    CDataRecvHelper helper(&sink);
    std::vector<BYTE> buf(65536);
    while (out.size() < count) {
        int n = c.Receive(buf.data(), static_cast<DWORD>(buf.size()), nullptr, 10000);
        if (n <= 0) break;
        helper.Append(buf.data(), static_cast<DWORD>(n), c.GetSocket());
    }
    return out;
}

}  // namespace

TEST(SocketServer, FramesAreHandedOverOnceAndInOrder) {
    EchoServer s;
    WORD port = s.Start();
    CSocketWrap c;
    ASSERT_TRUE(Connect(c, port));
    BOOL on = TRUE;
    setsockopt(c.GetSocket(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
               sizeof(on));

    std::vector<std::string> sent;
    // One byte per write: length words arrive split.
    for (int i = 0; i < 20; ++i) {
        sent.push_back("byte-" + std::to_string(i));
        for (BYTE b : Frame(sent.back())) ASSERT_EQ(c.Send(&b, 1), 1);
    }
    // Many frames in one write.
    std::vector<BYTE> batch;
    for (int i = 0; i < 200; ++i) {
        sent.push_back(i % 10 == 0 ? std::string() : "batch-" + std::to_string(i));
        auto f = Frame(sent.back());
        batch.insert(batch.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(SendAll(c, batch));
    // One 5 MB frame.
    std::string big(5 << 20, '\0');
    std::mt19937 rng(1);
    for (auto& ch : big) ch = static_cast<char>('a' + rng() % 26);
    sent.push_back(big);
    std::thread writer([&] { EXPECT_TRUE(SendAll(c, Frame(big))); });
    std::vector<std::string> echoed = ReadFrames(c, sent.size());
    writer.join();

    ASSERT_TRUE(s.WaitFrames(sent.size()));
    {
        std::lock_guard<std::mutex> g(s.m);
        EXPECT_EQ(s.frames.size(), sent.size());
        EXPECT_TRUE(s.frames == sent);
    }
    ASSERT_EQ(echoed.size(), sent.size());
    EXPECT_TRUE(echoed == sent);
}

TEST(SocketServer, PeerCloseReportsInTheGivenOrder) {
    EchoServer s;
    WORD port = s.Start();
    ASSERT_TRUE(s.WaitEvent("start"));
    CSocketWrap c;
    ASSERT_TRUE(Connect(c, port));
    ASSERT_TRUE(SendAll(c, Frame("hi")));
    EXPECT_EQ(ReadFrames(c, 1), std::vector<std::string>{"hi"});
    c.Close();
    ASSERT_TRUE(s.WaitEvent("loopend"));
    s.server.Stop(INFINITE);
    std::lock_guard<std::mutex> g(s.m);
    EXPECT_EQ(s.events, (std::vector<std::string>{"start", "loopstart", "add", "closed", "remove",
                                                  "loopend", "end"}));
}

TEST(SocketServer, StopEndsEveryConnectionOnceAndCanStartAgain) {
    const int before = OpenDescriptors();
    {
        EchoServer s;
        WORD port = s.Start();
        std::vector<std::unique_ptr<CSocketWrap>> clients;
        for (int i = 0; i < 6; ++i) {
            clients.push_back(std::make_unique<CSocketWrap>());
            ASSERT_TRUE(Connect(*clients.back(), port));
        }
        ASSERT_TRUE(s.WaitEvent("add", 6));
        s.server.Stop(INFINITE);
        {
            std::lock_guard<std::mutex> g(s.m);
            EXPECT_EQ(s.removed, s.added);
            EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "loopend"), 6);
            EXPECT_EQ(s.events.back(), "end");  // after every connection has ended
        }
        for (auto& c : clients) {
            BYTE b;
            EXPECT_EQ(c->Receive(&b, 1, nullptr, 10000), -1);  // closed by the server
            c->Close();
        }
        size_t seen;
        {
            std::lock_guard<std::mutex> g(s.m);
            seen = s.events.size();
        }
        // The same object serves again.
        port = s.Start();
        CSocketWrap c;
        ASSERT_TRUE(Connect(c, port));
        ASSERT_TRUE(SendAll(c, Frame("again")));
        EXPECT_EQ(ReadFrames(c, 1), std::vector<std::string>{"again"});
        c.Close();
        s.server.Stop(INFINITE);
        std::lock_guard<std::mutex> g(s.m);
        EXPECT_GT(s.events.size(), seen);
        EXPECT_EQ(s.events.back(), "end");
    }
    // Every socket of the server and its connections is closed.
    EXPECT_EQ(OpenDescriptors(), before);
}

namespace {
std::atomic<int> g_refuse{0};  // the next work items to refuse
BOOL RefuseOnDemand(LPTHREAD_START_ROUTINE f, PVOID ctx, ULONG flags) {
    for (int n = g_refuse.load(); n > 0;)
        if (g_refuse.compare_exchange_weak(n, n - 1)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    return QueueUserWorkItem(f, ctx, flags);
}
}  // namespace

// A new connection whose first work item the pool refuses is reported and closed, and the
// server goes on accepting; bytes whose work item the pool refuses are read a moment later.
TEST(SocketServer, PoolRefusalIsReportedAndAcceptingGoesOn) {
    EchoServer s;
    s.server.SetWorkQueue(&RefuseOnDemand);
    WORD port = s.Start();
    CSocketWrap a, b, c;
    ASSERT_TRUE(Connect(a, port));
    ASSERT_TRUE(SendAll(a, Frame("first")));
    EXPECT_EQ(ReadFrames(a, 1), std::vector<std::string>{"first"});
    g_refuse = 1;
    ASSERT_TRUE(Connect(b, port));
    ASSERT_TRUE(s.WaitEvent("failure"));
    BYTE byte;
    EXPECT_EQ(b.Receive(&byte, 1, nullptr, 10000), -1);  // closed by the server
    ASSERT_TRUE(Connect(c, port));
    ASSERT_TRUE(SendAll(c, Frame("third")));
    EXPECT_EQ(ReadFrames(c, 1), std::vector<std::string>{"third"});
    g_refuse = 1;
    ASSERT_TRUE(SendAll(a, Frame("refused once")));
    EXPECT_EQ(ReadFrames(a, 1), std::vector<std::string>{"refused once"});
    EXPECT_EQ(g_refuse.load(), 0);
    std::lock_guard<std::mutex> g(s.m);
    ASSERT_EQ(s.failures.size(), 1u);
    EXPECT_NE(s.failures[0], INVALID_SOCKET);
}

// Connections that stay silent, and connections that send a frame's first bytes and then a
// byte now and then, hold no thread: with the system pool cut to a few threads, far more of them
// than it has leave a new connection's frame answered, and each slow frame is answered once its
// last byte comes.
TEST(SocketServer, SilentAndSlowConnectionsHoldNoThread) {
    const int cap = vemo::platform::ThreadPoolMaxThreads();
    vemo::platform::SetThreadPoolMaxThreads(4);
    {
        EchoServer s;
        WORD port = s.Start();
        std::vector<std::unique_ptr<CSocketWrap>> silent, slow;
        const std::vector<BYTE> frame = Frame("slow frame");
        for (int i = 0; i < 40; ++i) {
            silent.push_back(std::make_unique<CSocketWrap>());
            ASSERT_TRUE(Connect(*silent.back(), port));
            slow.push_back(std::make_unique<CSocketWrap>());
            ASSERT_TRUE(Connect(*slow.back(), port));
            ASSERT_TRUE(SendAll(*slow.back(), frame.data(), 3));  // inside the length word
        }
        ASSERT_TRUE(s.WaitEvent("add", 80));
        for (size_t at = 3; at + 1 < frame.size(); ++at)
            for (auto& c : slow) ASSERT_TRUE(SendAll(*c, &frame[at], 1));
        CSocketWrap fresh;
        ASSERT_TRUE(Connect(fresh, port));
        ASSERT_TRUE(SendAll(fresh, Frame("fresh")));
        EXPECT_EQ(ReadFrames(fresh, 1), std::vector<std::string>{"fresh"});
        for (auto& c : slow) {
            ASSERT_TRUE(SendAll(*c, &frame.back(), 1));
            EXPECT_EQ(ReadFrames(*c, 1), std::vector<std::string>{"slow frame"});
        }
    }
    vemo::platform::SetThreadPoolMaxThreads(cap);
}

TEST(SocketServer, ClientsThatSendAndCloseAtOnceAreAllServed) {
    // Fire-and-forget senders: the account check must still see them.
    EchoServer s;
    WORD port = s.Start();
    const int n = 100;
    for (int i = 0; i < n; ++i) {
        CSocketWrap c;
        ASSERT_TRUE(Connect(c, port));
        ASSERT_TRUE(SendAll(c, Frame("note-" + std::to_string(i))));
        c.Close();
    }
    ASSERT_TRUE(s.WaitFrames(n));
    std::lock_guard<std::mutex> g(s.m);
    std::set<std::string> got(s.frames.begin(), s.frames.end());
    EXPECT_EQ(got.size(), static_cast<size_t>(n));
}

TEST(SocketServer, OtherAccountsAreRefusedAndTheOwnServed) {
    EchoServer s;
    WORD port = s.Start();
    std::string client = (vemo::test::TestBinDir() / "host-socket-client").string();
    EXPECT_EQ(vemo::test::RunProgram(client, {std::to_string(port), "own"}), 0);
    ASSERT_TRUE(s.WaitFrames(1));
    if (!vemo::test::Needs(geteuid() == 0, "needs root to start a client as another user")) GTEST_SKIP() << "needs root to start a client as another user";
    const vemo::test::AccountCopy foreign(client, 65534, 65534);
    ASSERT_FALSE(foreign.path().empty()) << foreign.failure();
    EXPECT_EQ(vemo::test::RunProgram("/usr/bin/setpriv",
                                     {"--reuid=65534", "--regid=65534", "--clear-groups", foreign.path(),
                                      std::to_string(port), "foreign"}),
              2);  // closed without a reply
    EXPECT_EQ(vemo::test::RunProgram(client, {std::to_string(port), "own again"}), 0);
    ASSERT_TRUE(s.WaitFrames(2));
    std::lock_guard<std::mutex> g(s.m);
    EXPECT_EQ(s.frames, (std::vector<std::string>{"own", "own again"}));
    EXPECT_EQ(s.added.size(), 2u);  // the refused connection never reached the handler
    EXPECT_TRUE(s.failures.empty());
}

TEST(SocketServer, BadInputNeverStopsTheServer) {
    EchoServer s;
    WORD port = s.Start();
    std::mt19937 rng(3);
    {
        CSocketWrap c;  // garbage
        ASSERT_TRUE(Connect(c, port));
        std::vector<BYTE> junk(65536);
        for (auto& b : junk) b = static_cast<BYTE>(rng());
        SendAll(c, junk);
        c.Close();
    }
    {
        CSocketWrap c;  // a frame cut short by the peer's close
        ASSERT_TRUE(Connect(c, port));
        auto f = Frame(std::string(10000, 't'));
        SendAll(c, f.data(), 5000);
        c.Close();
    }
    {
        CSocketWrap c;  // a length word far beyond the bound: the server closes the connection
        ASSERT_TRUE(Connect(c, port));
        const BYTE word[4] = {0xff, 0xff, 0xff, 0x7f};
        ASSERT_TRUE(SendAll(c, word, 4));
        BYTE b;
        EXPECT_EQ(c.Receive(&b, 1, nullptr, 10000), -1);
    }
    {
        CSocketWrap c;  // a handler that throws ends only its own connection
        ASSERT_TRUE(Connect(c, port));
        ASSERT_TRUE(SendAll(c, Frame("throw")));
        BYTE b;
        EXPECT_EQ(c.Receive(&b, 1, nullptr, 10000), -1);
    }
    CSocketWrap good;
    ASSERT_TRUE(Connect(good, port));
    ASSERT_TRUE(SendAll(good, Frame("still here")));
    EXPECT_EQ(ReadFrames(good, 1), std::vector<std::string>{"still here"});
    good.Close();
    ASSERT_TRUE(s.WaitEvent("remove", 5));
    std::lock_guard<std::mutex> g(s.m);
    EXPECT_EQ(s.removed, s.added);
}

TEST(SocketServer, DatagramServerServesOnTheAcceptThread) {
    EchoServer s;
    WORD port = s.Start(SOCK_DGRAM);
    CSocketWrap c;
    ASSERT_TRUE(c.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_DGRAM, 0));
    SockAddrStore to;
    to.SetIPv4(INADDR_LOOPBACK, port, AF_INET, true);
    ASSERT_EQ(c.Send("datagram", 8, &to), 8);
    ASSERT_TRUE(s.WaitFrames(1));
    s.server.Stop(INFINITE);
    std::lock_guard<std::mutex> g(s.m);
    EXPECT_EQ(s.frames[0], "datagram");
    EXPECT_EQ(s.events, (std::vector<std::string>{"start", "loopstart", "loopend", "end"}));
}

TEST(SocketServer, StopFromItsOwnConnectionDoesNotHang) {
    auto s = std::make_unique<EchoServer>();
    WORD port = s->Start();
    CSocketWrap other, c;
    ASSERT_TRUE(Connect(other, port));
    ASSERT_TRUE(Connect(c, port));
    ASSERT_TRUE(SendAll(c, Frame("stop")));
    EXPECT_EQ(ReadFrames(c, 1), std::vector<std::string>{"stop"});
    ASSERT_TRUE(s->WaitEvent("end"));
    BYTE b;
    EXPECT_EQ(other.Receive(&b, 1, nullptr, 10000), -1);  // every connection was ended
    CSocketWrap late;
    EXPECT_FALSE(Connect(late, port));
    s.reset();  // waits for the accept thread, which has ended
}
