#pragma once
// Starting and ending the stand-in for CloudGate (helpers/NetCourierPeer.cpp) and the real
// CloudGate in the NetCourier tests.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Code/NetCourier/DataRecvClient.h"
#include "Common/Socket/CSocketWrap.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace netcourier_test {

using namespace std::chrono_literals;

inline bool MutexExists(const wchar_t* name) {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (h) CloseHandle(h);
    return h != nullptr;
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Serves this thread's messages until `done` holds.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    MSG msg;
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Command 26 ends CloudGate (and the peer) without an answer.
inline void SendTerminate() {
    CSocketWrap s;
    const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7991));
    if (!s.ConnectTo(L"127.0.0.1", L"127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM)) return;
    CMsgBuffer b(32);
    b.WriteInt32(0).WriteInt32(1).WriteInt32(7).WriteInt32(26);
    b.SendFrame(s.GetSocket());
    s.Close();
}

// Also while it is still starting (it may not listen yet).
inline void EndCloudGate() {
    auto next = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] {
        if (!MutexExists(L"Global\\CloudGate.exe")) return true;
        if (std::chrono::steady_clock::now() >= next) {
            SendTerminate();
            next = std::chrono::steady_clock::now() + 100ms;
        }
        return false;
    }));
}

// The stand-in, ready (listening) or ended.
inline pid_t StartPeer(bool& ready) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string path = (vemo::test::TestBinDir() / "host-netcourier-peer").string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ready = WaitFor([pid] {
        return MutexExists(L"Global\\WebServerStart") || waitpid(pid, nullptr, WNOHANG) == pid;
    }) && MutexExists(L"Global\\WebServerStart");
    return pid;
}

inline void StopPeer(pid_t pid, bool ready) {
    if (pid <= 0) return;
    if (ready) SendTerminate();
    else kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A test with the stand-in running and the process's client initialised.
class PeerClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_peer = StartPeer(m_peerReady);
        // Without it the library would start the real CloudGate.
        ASSERT_TRUE(m_peerReady) << "the stand-in for CloudGate did not start";
        INetCourier::Initialize();
        m_client = static_cast<CDataRecvClient*>(&INetCourier::Instance());
    }
    void TearDown() override {
        if (m_client) INetCourier::Uninitialize();
        StopPeer(m_peer, m_peerReady);
    }

    pid_t m_peer = -1;
    bool m_peerReady = false;
    CDataRecvClient* m_client = nullptr;
};

}  // namespace netcourier_test
