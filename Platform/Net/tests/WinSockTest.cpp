// Winsock over POSIX: values and errors across real loopback sockets, and the peer account.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"
#include "tests/support/NeededTools.h"

namespace net = vemo::platform::net;

namespace {

// A listening socket on 127.0.0.1 with a free port.
SOCKET Listener(WORD* port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)), 0);
    EXPECT_EQ(listen(s, SOMAXCONN), 0);
    int len = sizeof(a);
    EXPECT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&a), &len), 0);
    *port = ntohs(a.sin_port);
    return s;
}

SOCKET Connect(WORD port) {
    SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    if (connect(c, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) != 0) {
        closesocket(c);
        return INVALID_SOCKET;
    }
    return c;
}

}  // namespace

TEST(WinSock, ErrorsAreWinsockCodes) {
    WORD port;
    SOCKET l = Listener(&port);
    closesocket(l);  // nothing listens there now
    SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(c, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(c);

    EXPECT_EQ(closesocket(c), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(socket(99, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);

    SOCKET u = socket(AF_INET, SOCK_DGRAM, 0);
    int v = 1;
    EXPECT_EQ(setsockopt(u, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&v), sizeof(v)),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    int type = 0, len = sizeof(type);
    ASSERT_EQ(getsockopt(u, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len), 0);
    EXPECT_EQ(type, SOCK_DGRAM);
    closesocket(u);
}

TEST(WinSock, IPv6AddressesCarryTheWinsockFamily) {
    SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    SOCKADDR_IN6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr.u.Byte[15] = 1;  // ::1
    if (!vemo::test::Needs(bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0, "no IPv6 loopback here")) {
        closesocket(s);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    SOCKADDR_STORAGE got{};
    int len = sizeof(got);
    ASSERT_EQ(getsockname(s, reinterpret_cast<SOCKADDR*>(&got), &len), 0);
    EXPECT_EQ(got.ss_family, AF_INET6);
    EXPECT_EQ(len, static_cast<int>(sizeof(SOCKADDR_IN6)));
    char host[NI_MAXHOST];
    ASSERT_EQ(getnameinfo(reinterpret_cast<SOCKADDR*>(&got), len, host, sizeof(host), nullptr, 0,
                          NI_NUMERICHOST),
              0);
    EXPECT_STREQ(host, "::1");
    closesocket(s);
}

TEST(WinSock, ResolvesAndPolls) {
    ADDRINFOA hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    PADDRINFOA res = nullptr;
    ASSERT_EQ(getaddrinfo("localhost", "7991", &hints, &res), 0);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->ai_family, AF_INET);
    auto* in = reinterpret_cast<SOCKADDR_IN*>(res->ai_addr);
    EXPECT_EQ(in->sin_family, AF_INET);
    EXPECT_EQ(ntohs(in->sin_port), 7991);
    EXPECT_EQ(ntohl(in->sin_addr.S_un.S_addr), INADDR_LOOPBACK);
    freeaddrinfo(res);
    EXPECT_EQ(getaddrinfo("no-such-host.invalid", nullptr, &hints, &res), WSAHOST_NOT_FOUND);

    WORD port;
    SOCKET l = Listener(&port);
    SOCKET c = Connect(port);
    ASSERT_NE(c, INVALID_SOCKET);
    SOCKET s = accept(l, nullptr, nullptr);
    ASSERT_NE(s, INVALID_SOCKET);
    WSAPOLLFD p{s, POLLRDNORM, 0};
    EXPECT_EQ(WSAPoll(&p, 1, 0), 0);  // nothing to read yet
    ASSERT_EQ(send(c, "abc", 3, 0), 3);
    EXPECT_EQ(WSAPoll(&p, 1, 10000), 1);
    EXPECT_TRUE(p.revents & POLLRDNORM);
    ULONG avail = 0;
    ASSERT_EQ(ioctlsocket(s, FIONREAD, &avail), 0);
    EXPECT_EQ(avail, 3u);
    closesocket(c);
    char buf[8];
    EXPECT_EQ(recv(s, buf, sizeof(buf), 0), 3);
    EXPECT_EQ(recv(s, buf, sizeof(buf), 0), 0);  // peer closed
    // Sending to a closed peer fails with a code, never with SIGPIPE.
    int rc = 0;
    for (int i = 0; i < 100 && rc != SOCKET_ERROR; ++i) rc = send(s, "x", 1, 0);
    EXPECT_EQ(rc, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(s);
    closesocket(l);
}

TEST(PeerAccount, LivePeerOfThisProcessIsThisAccount) {
    WORD port;
    SOCKET l = Listener(&port);
    SOCKET c = Connect(port);
    SOCKET s = accept(l, nullptr, nullptr);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(net::PeerUid(s), net::CurrentUid());
    EXPECT_TRUE(net::IsPeerOfThisAccount(s));
    EXPECT_TRUE(net::IsLoopbackPeer(s));
    EXPECT_TRUE(net::IsLoopbackBound(l));

    // Once the peer has closed, its socket has no owner any more: unknown, never root.
    closesocket(c);
    EXPECT_EQ(net::PeerUid(s), net::kPeerUnknown);
    EXPECT_FALSE(net::IsPeerOfThisAccount(s));
    closesocket(s);
    closesocket(l);
}

TEST(PeerAccount, IPv4PeerOfADualStackListener) {
    SOCKET l = socket(AF_INET6, SOCK_STREAM, 0);
    int off = 0;
    setsockopt(l, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<char*>(&off), sizeof(off));
    SOCKADDR_IN6 a{};
    a.sin6_family = AF_INET6;
    if (!vemo::test::Needs(bind(l, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 && listen(l, 4) == 0,
                           "no IPv6 here")) {
        closesocket(l);
        GTEST_SKIP() << "no IPv6 here";
    }
    int len = sizeof(a);
    ASSERT_EQ(getsockname(l, reinterpret_cast<SOCKADDR*>(&a), &len), 0);
    SOCKET c = Connect(ntohs(a.sin6_port));  // an IPv4 client
    ASSERT_NE(c, INVALID_SOCKET);
    SOCKET s = accept(l, nullptr, nullptr);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(net::PeerUid(s), net::CurrentUid());
    EXPECT_TRUE(net::IsLoopbackPeer(s));
    closesocket(s);
    closesocket(c);
    closesocket(l);
}

TEST(PeerAccount, PeerOfAnotherAccountIsSeenAsSuch) {
    if (!vemo::test::Needs(geteuid() == 0, "needs root to start a process as another user"))
        GTEST_SKIP() << "needs root to start a process as another user";
    WORD port;
    SOCKET l = Listener(&port);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only uses the socket layer and plain system calls.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        SOCKET c = Connect(port);
        char b = c == INVALID_SOCKET ? 'n' : 'y';
        if (write(ready[1], &b, 1) != 1) _exit(11);
        if (read(done[0], &b, 1) < 0) _exit(12);  // keeps the socket open until told
        _exit(0);
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 'y');
    SOCKET s = accept(l, nullptr, nullptr);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(net::PeerUid(s), 65534);
    EXPECT_FALSE(net::IsPeerOfThisAccount(s));
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    closesocket(s);
    closesocket(l);
    close(ready[0]), close(ready[1]), close(done[0]), close(done[1]);
}
