#pragma once
// The download service started from build/bin (or a program folder of the test's own) under
// the test's root, with the data server running there, its trace read back by the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fetchhub_test {

namespace fs = std::filesystem;
using recordvault_test::ChildProcess;
using recordvault_test::kDeadline;

// A program folder of the test's own below its root ("bin"): the service (a copy) with its
// skin and pictures (hard links to build/bin's). Programs that end the service by name end those of their
// own folder only, so a service started from here is this test's alone.
inline fs::path ServiceFolder() {
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir / "download");
    auto link = [&](const fs::path& name) {
        if (!fs::exists(dir / name)) fs::create_hard_link(vemo::test::ProgramPath(name), dir / name);
    };
    // The program itself is a copy: a link would be the same file as build/bin's, which the
    // main program's companion test ends.
    if (!fs::exists(dir / "FetchHub")) fs::copy_file(vemo::test::BinDir() / "FetchHub", dir / "FetchHub");
    link("DownloadUIDes.xml");
    for (const char* picture : {"close", "maximize", "minimize", "restore", "logo"})
        link(fs::path("download") / (std::string(picture) + ".png"));
    link(fs::path("download") / "wait.gif");
    return dir;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        m_trace = (vemo::test::Root() / "fetchhub-trace.txt").string();
        setenv("VEMO_FETCHHUB_TRACE", m_trace.c_str(), 1);
        std::error_code ec;
        fs::remove(m_trace, ec);
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    void TearDown() override {
        for (auto* p : m_started)
            if (p->Running()) p->Kill();
    }

    // Starts the service (of ServiceFolder() unless another program is given) with the
    // arguments (a task: one argument), its output in the root.
    ChildProcess& Start(const std::vector<std::string>& args, const std::string& program = "") {
        m_services.emplace_back(std::make_unique<ChildProcess>());
        ChildProcess& p = *m_services.back();
        EXPECT_TRUE(p.Start(program.empty() ? (ServiceFolder() / "FetchHub").string() : program, args,
                            (vemo::test::Root() / "fetchhub-output.txt").string()));
        m_started.push_back(&p);
        return p;
    }

    std::vector<std::string> TraceLines() {
        std::vector<std::string> lines;
        std::istringstream in(vemo::test::ReadFile(m_trace));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    bool HasLine(const std::string& line) {
        for (const auto& l : TraceLines())
            if (l == line) return true;
        return false;
    }
    int Count(const std::string& prefix) {
        int n = 0;
        for (const auto& l : TraceLines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    // Waits until the trace holds the line.
    bool WaitLine(const std::string& line) {
        return recordvault_test::WaitUntil(kDeadline, [&] { return HasLine(line); });
    }
    bool WaitCount(const std::string& prefix, int n) {
        return recordvault_test::WaitUntil(kDeadline, [&] { return Count(prefix) >= n; });
    }

    ISwitchboard& sb() { return m_vault.sb(); }

    std::string m_trace;
    recordvault_test::VaultWithSwitchboard m_vault;
    std::vector<std::unique_ptr<ChildProcess>> m_services;
    std::vector<ChildProcess*> m_started;
};

// The tab-separated fields of a trace or dump line.
inline std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    return f;
}

inline bool WinsockReady() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Sends bytes to the notify port on a connection of its own, in pieces with a pause between
// them, shuts its side down and waits until the service has closed the connection.
inline bool SendPieces(const std::string& bytes, size_t pieces = 1, int pauseMs = 0) {
    if (!WinsockReady()) return false;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(vemo::platform::LoopbackPort(9530)));
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0;
    const size_t step = (bytes.size() + pieces - 1) / (pieces ? pieces : 1);
    for (size_t at = 0; ok && at < bytes.size(); at += step) {
        if (at && pauseMs) Sleep(static_cast<DWORD>(pauseMs));
        const int n = static_cast<int>(std::min(step, bytes.size() - at));
        ok = send(s, bytes.data() + at, n, 0) == n;
    }
    // As the programs' notify client does: the end of the text, then the service's close.
    vemo::platform::net::AwaitServerClose(s, 15000);
    closesocket(s);
    return ok;
}

// "ExitDownload" once the port takes connections (the frame can be found a moment before its
// port listens).
inline bool OrderExit() {
    return recordvault_test::WaitUntil(kDeadline, [] { return SendPieces("ExitDownload"); });
}

}  // namespace fetchhub_test
