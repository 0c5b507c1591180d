// A server that closes first: the receive thread and the sender both try to close the
// socket, and it is closed exactly once. Also built with the thread sanitizer
// (CommonNotifyTsanTests), which reports unsynchronised use of the descriptor.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "Common/Notify/CNotifyClient.h"
#include "tests/support/TextListener.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"

namespace {

std::atomic<int> g_closes{0};
std::atomic<int> g_failedCloses{0};

}  // namespace

// Every close of a socket in this program passes here: a socket closed twice (or a closed
// descriptor that was reused and then closed by its new owner) makes a close fail.
int closesocket(SOCKET s) {
    using Close = int (*)(SOCKET);
    static Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "_Z11closesocketm"));
    int rc = real(s);
    g_closes.fetch_add(1);
    if (rc != 0) g_failedCloses.fetch_add(1);
    return rc;
}

TEST(NotifyCloseRace, AServerThatClosesFirstClosesTheSocketOnce) {
    ASSERT_NE(dlsym(RTLD_NEXT, "_Z11closesocketm"), nullptr);
    {
        TextListener listener(vemo::platform::LoopbackPort(9530), true);
        ASSERT_TRUE(listener.ok());
        CNotifyClient client;
        // More than the socket buffers take: the send cannot finish, and fails.
        EXPECT_FALSE(client.SendText(std::wstring(16 << 20, L'x')));
        // Short texts: the server's close races with the sender's.
        int sent = 0;
        for (int i = 0; i < 40; ++i) sent += client.SendText(std::wstring(static_cast<size_t>(i) * 50, L'y')) ? 1 : 0;
        (void)sent;
        EXPECT_EQ(listener.WaitTexts(41).size(), 41u);
        // The sender may learn of the listener's close of the last connection before the
        // listener's thread has counted it: the listener ends (its thread joined) first.
    }
    EXPECT_GE(g_closes.load(), 2 * 41);  // the client's and the listener's ends
    EXPECT_EQ(g_failedCloses.load(), 0);
}
