// CNotifyClient against a real listener on the notify port.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "Common/Notify/CNotifyClient.h"
#include "Common/Socket/CSocketServer.h"
#include "Platform/Base/Root.h"

namespace {

// Collects what each connection sent until it closed.
class TextListener : public ISocketServerHandler {
public:
    CSocketServer server;
    std::mutex m;
    std::condition_variable cv;
    std::string current;
    std::vector<std::string> texts;

    TextListener() { server.SetHandler(this); }
    ~TextListener() { server.Stop(INFINITE); }
    bool Start() {
        std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(9530));
        return server.Start(L"127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, 0);
    }
    void OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET) override {
        std::lock_guard<std::mutex> g(m);
        current.append(reinterpret_cast<const char*>(bytes), count);
    }
    void OnConnectionClosed(CSocketWrap&) override {
        std::lock_guard<std::mutex> g(m);
        texts.push_back(current);
        current.clear();
        cv.notify_all();
    }
    bool WaitTexts(size_t n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(20), [&] { return texts.size() >= n; });
    }
};

}  // namespace

TEST(NotifyClient, SendsTheTextUnframedAndCloses) {
    TextListener listener;
    ASSERT_TRUE(listener.Start());
    {
        CNotifyClient client;
        EXPECT_EQ(client.SendText(L"FetchHub Regist"), 1);
        // The connection is closed after the text: a second text opens a new one.
        EXPECT_EQ(client.SendText(L"登记"), 1);
    }
    ASSERT_TRUE(listener.WaitTexts(2));
    EXPECT_EQ(listener.texts[0], "FetchHub Regist");
    EXPECT_EQ(listener.texts[1], "登记");
}

TEST(NotifyClient, NoListenerGivesZero) {
    CNotifyClient client;
    EXPECT_EQ(client.SendText(L"FetchHub Regist"), 0);
}
