// The notify client and host-citeforge-notify against a plain TCP listener on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "Common/Notify/CNotifyClient.h"
#include "tests/support/TextListener.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/System/Error.h"
#include "tests/support/TestSupport.h"

namespace {

size_t ThreadCount() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) (void)e, ++n;
    return n;
}

std::string Notify(const std::vector<std::string>& args, int* status) {
    return vemo::test::ProgramOutput("host-citeforge-notify", args, status);
}

}  // namespace

TEST(NotifyClient, EachTextIsOneConnectionOfItsAnsiBytes) {
    TextListener listener(vemo::platform::LoopbackPort(9526));
    ASSERT_TRUE(listener.ok());
    // Longer than one read of the receiver: the receiver reads until the client closes.
    const std::string big(5000, 'x');
    int status = -1;
    EXPECT_EQ(Notify({"--port", "9526", "-o", "登记 C:\\a.pdf", "", big}, &status), "sent\nsent\nsent\nsent\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listener.WaitTexts(4), (std::vector<std::string>{"-o", "登记 C:\\a.pdf", "", big}));
}

TEST(NotifyClient, TheAnsiCodePageDecidesTheBytes) {
    TextListener listener(vemo::platform::LoopbackPort(9530));
    ASSERT_TRUE(listener.ok());
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    int status = -1;
    // "登记" in GBK, then a character GBK lacks: its default character.
    EXPECT_EQ(Notify({"--bind", "127.0.0.1", "--host", "127.0.0.1", "--port", "9530", "登记😀"}, &status), "sent\n");
    unsetenv("VEMO_ANSI_CODEPAGE");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listener.WaitTexts(1), std::vector<std::string>{"\xB5\xC7\xBC\xC7?"});
}

TEST(NotifyClient, TheShortFormGoesToTheDownloadService) {
    TextListener listener(vemo::platform::LoopbackPort(9530));
    ASSERT_TRUE(listener.ok());
    CNotifyClient client;
    EXPECT_TRUE(client.SendText(L"FetchHub Regist"));
    // A text has been read by the receiver when SendText returns.
    EXPECT_EQ(listener.Texts(), std::vector<std::string>{"FetchHub Regist"});
    EXPECT_TRUE(client.SendText(L"ExitDownload"));
    EXPECT_EQ(listener.Texts(), (std::vector<std::string>{"FetchHub Regist", "ExitDownload"}));
}

TEST(NotifyClient, NothingListeningFailsAndLeavesNoThread) {
    int status = -1;
    EXPECT_EQ(Notify({"--port", "9530", "a", "b"}, &status), "failed 10061\nfailed 10061\n");
    EXPECT_EQ(status, 1);

    CNotifyClient client;
    const size_t before = ThreadCount();
    SetLastError(0);
    EXPECT_FALSE(client.SendText(L"FetchHub Regist", L"localhost", L"localhost", L"9530"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));
    EXPECT_EQ(ThreadCount(), before);
    // Texts stay on this machine.
    EXPECT_FALSE(client.SendText(L"x", L"localhost", L"192.0.2.1", L"9530"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAEACCES));
    EXPECT_EQ(ThreadCount(), before);
}

TEST(NotifyClient, TheSenderIsStillThisAccountWhenTheReceiverHasReadTheWholeText) {
    // A receiver that asks who sent a text only after reading all of it (a busy accept
    // thread): the sender's socket must still be its process's, not already closed.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listening = socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9530)));
    a.sin_addr.S_un.S_addr = htonl(0x7f000001);
    ASSERT_EQ(bind(listening, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(listening, 4), 0);
    bool sent = false;
    std::thread sender([&] {
        CNotifyClient client;
        sent = client.SendText(L"FetchHub Regist");
    });
    SOCKET c = accept(listening, nullptr, nullptr);
    ASSERT_NE(c, INVALID_SOCKET);
    std::string text;
    char buf[256];
    for (int n; (n = recv(c, buf, sizeof(buf), 0)) > 0;) text.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(text, "FetchHub Regist");
    EXPECT_EQ(vemo::platform::net::PeerUid(c), vemo::platform::net::CurrentUid());
    closesocket(c);
    sender.join();  // the sender returns once the receiver has closed
    EXPECT_TRUE(sent);
    closesocket(listening);
    WSACleanup();
}
