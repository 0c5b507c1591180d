// CSocketWrap and SockAddrStore over real loopback sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Common/Socket/tests/SocketTestSupport.h"
#include "Platform/System/Error.h"

using namespace sockettest;

TEST(SocketWrap, ReceiveTimeOutKeepsConnectionAndPeerCloseIsReset) {
    Pair p;
    BYTE buf[16];
    EXPECT_EQ(p.server.Receive(buf, sizeof(buf), nullptr, 50), 0);
    EXPECT_TRUE(p.server.IsOpen());
    ASSERT_EQ(p.client.Send("hello", 5), 5);
    EXPECT_EQ(p.server.Receive(buf, sizeof(buf), nullptr, 10000), 5);
    p.client.Close();
    EXPECT_EQ(p.server.Receive(buf, sizeof(buf), nullptr, 10000), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNRESET));
}

TEST(SocketWrap, EmptyWrapperAndBadArgumentsFailAtOnce) {
    CSocketWrap w;
    BYTE buf[4];
    EXPECT_EQ(w.Receive(buf, sizeof(buf)), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(w.Send(buf, sizeof(buf)), -1);
    EXPECT_EQ(w.GetSocketType(), -1);
    SockAddrStore a;
    EXPECT_FALSE(w.GetPeerName(a));
    EXPECT_FALSE(w.IoControl(FIONREAD, nullptr, 0, buf, 4, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    Pair p;
    EXPECT_EQ(p.server.Receive(nullptr, 4), -1);
    EXPECT_EQ(p.server.Receive(buf, 0), -1);
    EXPECT_EQ(p.server.GetSocketType(), SOCK_STREAM);
}

TEST(SocketWrap, SecondCreateSocketIsDeniedAndKeepsTheFirst) {
    CSocketWrap l;
    WORD port = Listen(l);
    SOCKET held = l.GetSocket();
    EXPECT_FALSE(l.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(l.ConnectTo(L"127.0.0.1", L"127.0.0.1", PortText(port).c_str(), AF_INET,
                             SOCK_STREAM));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(l.GetSocket(), held);
    CSocketWrap c;
    EXPECT_TRUE(Connect(c, port));  // still listening
    EXPECT_FALSE(l.Attach(c.GetSocket()));
    l.Close();
}

TEST(SocketWrap, OpeningFailuresLeaveNothingHeld) {
    CSocketWrap a, b;
    WORD port = Listen(a);
    // The port is taken: bind fails and the new socket is closed again.
    EXPECT_FALSE(b.CreateSocket(L"127.0.0.1", PortText(port).c_str(), AF_INET, SOCK_STREAM, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAEADDRINUSE));
    EXPECT_FALSE(b.IsOpen());
    EXPECT_FALSE(b.CreateSocket(L"no-such-host.invalid", L"0", AF_INET, SOCK_STREAM, 0));
    EXPECT_FALSE(b.IsOpen());
    a.Close();
    EXPECT_FALSE(b.ConnectTo(L"127.0.0.1", L"127.0.0.1", PortText(port).c_str(), AF_INET,
                             SOCK_STREAM));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));
    EXPECT_FALSE(b.IsOpen());
}

TEST(SocketWrap, CloseTwiceClosesOnce) {
    Pair p;
    CSocketWrap copy = p.server;  // a borrowed copy of the same handle
    SOCKET old = p.server.GetSocket();
    p.server.Close();
    EXPECT_FALSE(p.server.IsOpen());
    // The descriptor number is free again; a new socket takes it.
    CSocketWrap other;
    ASSERT_TRUE(other.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_DGRAM, 0));
    ASSERT_EQ(other.GetSocket(), old);
    p.server.Close();  // nothing held: nothing closed
    EXPECT_EQ(other.GetSocketType(), SOCK_DGRAM);
    EXPECT_EQ(copy.Detach(), old);  // the copy never closes by itself
    other.Close();
}

TEST(SocketWrap, CloseFromTwoThreadsClosesOnceAndEndsABlockedReceive) {
    for (int round = 0; round < 20; ++round) {
        Pair p;
        std::atomic<int> result{1};
        std::thread reader([&] {
            BYTE buf[8];
            result = p.server.Receive(buf, sizeof(buf));
        });
        std::atomic<bool> go{false};
        std::thread a([&] {
            while (!go) {
            }
            p.server.Close();
        });
        std::thread b([&] {
            while (!go) {
            }
            p.server.Close();
        });
        go = true;
        a.join();
        b.join();
        reader.join();
        EXPECT_EQ(result.load(), -1);
        EXPECT_FALSE(p.server.IsOpen());
        // Exactly one close: a socket opened now is not closed behind our back.
        CSocketWrap other;
        ASSERT_TRUE(other.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_DGRAM, 0));
        EXPECT_EQ(other.GetSocketType(), SOCK_DGRAM);
        other.Close();
    }
}

TEST(SocketWrap, DatagramsCarryTheSenderAddress) {
    CSocketWrap a, b;
    ASSERT_TRUE(a.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_DGRAM, SOCKWRAP_BROADCAST));
    ASSERT_TRUE(b.CreateSocket(L"127.0.0.1", L"0", AF_INET, SOCK_DGRAM, SOCKWRAP_REUSEADDR));
    SockAddrStore to;
    ASSERT_TRUE(to.SetIPv4(INADDR_LOOPBACK, PortOf(b), AF_INET, true));
    EXPECT_EQ(to.Length(), 16);
    ASSERT_EQ(a.Send("dgram", 5, &to), 5);
    BYTE buf[16];
    SockAddrStore from;
    ASSERT_EQ(b.Receive(buf, sizeof(buf), &from, 10000), 5);
    EXPECT_EQ(from.Family(), AF_INET);
    EXPECT_EQ(from.Port(), PortOf(a));
    wchar_t text[32];
    ASSERT_TRUE(CSocketWrap::AddressToText(text, 32, from));
    EXPECT_STREQ(text, L"127.0.0.1");

    EXPECT_TRUE(b.AddMembership(L"239.255.10.10", L"127.0.0.1"));
    EXPECT_TRUE(b.DropMembership(L"239.255.10.10", L"127.0.0.1"));
    Pair p;
    EXPECT_FALSE(p.client.AddMembership(L"239.255.10.10", L"127.0.0.1"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAENOPROTOOPT));

    // The overlapped stand-ins complete at once.
    OVERLAPPED ov{};
    ASSERT_EQ(a.SendOverlapped("ov", 2, &to, &ov, nullptr), 2);
    EXPECT_EQ(b.ReceiveOverlapped(buf, sizeof(buf), &from, &ov, nullptr), 2);
    DWORD bytes = 0, flags = 0;
    EXPECT_TRUE(b.GetOverlappedResult(&ov, &bytes, FALSE, &flags));
    EXPECT_EQ(bytes, 2u);
}

TEST(SocketWrap, AddressTextsAndPorts) {
    struct {
        const wchar_t* text;
        DWORD expected;
    } ipv4[] = {
        {L"127.0.0.1", 0x7f000001u},
        {L"10.1.2.3", 0x0a010203u},
        {L"255.255.255.255", 0xffffffffu},  // taken as it is, no name lookup
        {L"localhost", 0x7f000001u},
        {L"no-such-host.invalid", INADDR_NONE},
    };
    for (const auto& c : ipv4) EXPECT_EQ(CSocketWrap::ParseIPv4(c.text), c.expected) << c.text;
    // The empty text is this machine's host name, with the address the resolver gives it: none
    // on a machine whose name resolves to nothing (a bare chroot, a container with loopback
    // only), else the first.
    wchar_t host[MAX_PATH];
    ASSERT_TRUE(CSocketWrap::GetLocalHostName(host));
    EXPECT_GT(wcslen(host), 0u);
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    ADDRINFOA hints{};
    hints.ai_family = AF_INET;
    PADDRINFOA found = nullptr;
    const bool resolves = getaddrinfo(name, nullptr, &hints, &found) == 0 && found;
    const DWORD own = resolves ? ntohl(reinterpret_cast<SOCKADDR_IN*>(found->ai_addr)->sin_addr.S_un.S_addr) : INADDR_NONE;
    if (found) freeaddrinfo(found);
    EXPECT_EQ(CSocketWrap::ParseIPv4(L""), own);
    wchar_t local[64] = {}, ownText[32] = {};
    EXPECT_EQ(CSocketWrap::GetLocalAddressText(local, 64, AF_INET), resolves);
    if (resolves) {
        ASSERT_TRUE(CSocketWrap::FormatIPv4(ownText, 32, own, true));
        EXPECT_STREQ(local, ownText);
    }

    struct {
        const wchar_t* text;
        WORD expected;
    } ports[] = {{L"7991", 7991}, {L"65537", 1}, {L"http", 80}, {L"ssh", 22},
                 {L"no-such-service", 0}, {L"", 0}};
    for (const auto& c : ports) EXPECT_EQ(CSocketWrap::ParsePort(c.text), c.expected) << c.text;

    wchar_t buf[32];
    EXPECT_FALSE(CSocketWrap::FormatIPv4(buf, 8, 0x0100007fu, false));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(CSocketWrap::FormatIPv4(buf, 9, 0x04030201u, false));  // network order
    EXPECT_STREQ(buf, L"1.2.3.4");
    EXPECT_FALSE(CSocketWrap::FormatIPv4(buf, 9, 0x0100007fu, false));  // text does not fit
    ASSERT_TRUE(CSocketWrap::FormatIPv4(buf, 32, 0xc0a80a14u, true));  // host order
    EXPECT_STREQ(buf, L"192.168.10.20");
    EXPECT_FALSE(CSocketWrap::FormatIPv4(buf, 12, 0xc0a80a14u, true));  // text does not fit
    SockAddrStore a;
    a.SetIPv4(INADDR_LOOPBACK, 1, AF_INET, true);
    EXPECT_FALSE(CSocketWrap::AddressToText(buf, 8, a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    EXPECT_TRUE(CSocketWrap::IsUnicastAddress(0x7f000001u));
    EXPECT_FALSE(CSocketWrap::IsUnicastAddress(0x00000001u));
    EXPECT_FALSE(CSocketWrap::IsUnicastAddress(0xe0000001u));
    EXPECT_TRUE(CSocketWrap::IsMulticastAddress(0xefffffffu));
    EXPECT_FALSE(CSocketWrap::IsMulticastAddress(0xf0000000u));
}

TEST(SocketWrap, AddressStoreIsSetAndSized) {
    SockAddrStore a;
    EXPECT_FALSE(a.IsSet());
    EXPECT_EQ(a.Length(), 128);
    EXPECT_TRUE(a.SetIPv4(0, 0, AF_INET, false));  // the family alone makes it set
    EXPECT_EQ(a.Length(), 16);
    EXPECT_TRUE(a.Resolve(L"localhost", L"7991", AF_INET));
    EXPECT_EQ(a.Port(), 7991);
    EXPECT_FALSE(a.Resolve(L"no-such-host.invalid", L"1", AF_INET));
    EXPECT_FALSE(a.IsSet());
    if (a.Resolve(L"::1", L"7", AF_INET6)) {
        EXPECT_EQ(a.Family(), AF_INET6);
        EXPECT_EQ(a.Length(), 128);
        wchar_t buf[64];
        ASSERT_TRUE(CSocketWrap::AddressToText(buf, 64, a));
        EXPECT_STREQ(buf, L"::1");
    }
}
