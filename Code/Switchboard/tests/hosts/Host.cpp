// A host program of the library for the tests that need a process of their own (started
// programs, host names, settings beside the program). Prints what it saw; exit code 0 when
// the scenario went as expected.
//   cold        two TestConnect calls (the first may start the data server)
//   killwait    registers, a call waits, the data server is killed, the call fails; the next
//               call starts the data server again, and the registration reaches it
//   kind <n>    Initialize(n), one TestConnect
//   pool        three calls at once, then three calls one after the other
//   user        prints the current user
//   observe [name]
//               registers as the Word add-in (kind 2), attaches an observer and serves its
//               window thread, appending each notice call to VEMO_ROOT/observer.log (a line
//               "wrong thread" when one came on another thread), until VEMO_ROOT/observer.stop
//               exists; "ready" is written once registered. With a name the log is
//               VEMO_ROOT/<name>.log, and three calls at once come first, so that the pool holds
//               several connections the data server sends its notices on
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/Switchboard/tests/support/SwitchboardTestSupport.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Thread.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadRootFile(const std::string& name) {
    std::ifstream in(vemo::platform::RootDir() + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long long Ms(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Waits (up to 20 s) until the file holds the text.
bool WaitForText(const std::string& file, const std::string& text) {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (ReadRootFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int Cold() {
    ISwitchboard::Initialize(-1);
    auto t0 = Clock::now();
    int r1 = ISwitchboard::Instance().TestConnect();
    long long ms = Ms(t0);
    int r2 = ISwitchboard::Instance().TestConnect();
    std::printf("cold r1=0x%X r2=0x%X ms=%lld\n", r1, r2, ms);
    ISwitchboard::Uninitialize();
    return r1 == 0 && r2 == 0 ? 0 : 1;
}

int KillWait() {
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    int r1 = sb.RegistClient(1, L"t1", L"t2", 7);
    if (r1 == 0) r1 = sb.TestConnect();
    int pid1 = std::atoi(ReadRootFile("peer.pid").c_str());
    int waited = -1;
    long long waitedMs = 0;
    std::thread caller([&] {
        auto t0 = Clock::now();
        std::shared_ptr<SNoteInfo> note;
        waited = sb.GetNoteInfo(note, L"U", L"u", L"hold", 0, -1);
        waitedMs = Ms(t0);
    });
    bool held = WaitForText("peer.log", "held");
    if (held && pid1 > 0) {
        // The next call must find the data server gone, not dying: wait until it has ended
        // (its descriptors, the ready mutex's among them, are closed by then).
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid1, 0));
        kill(pid1, SIGKILL);
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, 10000);
            close(pidfd);
        }
    }
    caller.join();
    int r3 = sb.TestConnect();
    int pid2 = std::atoi(ReadRootFile("peer.pid").c_str());
    const bool registered = WaitForText("peer.log", "registered " + std::to_string(pid2) + "\n");
    std::printf("killwait r1=0x%X held=%d waited=0x%X ms=%lld r3=0x%X pid1=%d pid2=%d registered=%d\n", r1, held,
                waited, waitedMs, r3, pid1, pid2, registered);
    ISwitchboard::Uninitialize();
    return r1 == 0 && held && waited == SWB_ERR_WAIT_FAILED && waitedMs < 15000 && r3 == 0 && pid2 != pid1 &&
                   registered
               ? 0
               : 1;
}

int Kind(int kind) {
    ISwitchboard::Initialize(kind);
    int r = ISwitchboard::Instance().TestConnect();
    std::printf("kind r=0x%X\n", r);
    ISwitchboard::Uninitialize();
    return r == 0 ? 0 : 1;
}

int Pool() {
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    std::vector<int> results(3, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            std::shared_ptr<SNoteInfo> note;
            results[i] = sb.GetNoteInfo(note, L"U", L"u", L"gate", 0, -1);
        });
    }
    for (auto& t : threads) t.join();
    int bad = 0;
    for (int r : results) bad += r != 0;
    for (int i = 0; i < 3; ++i) bad += sb.TestConnect() != 0;
    std::printf("pool bad=%d\n", bad);
    ISwitchboard::Uninitialize();
    return bad == 0 ? 0 : 1;
}

int User() {
    std::string name = vemo::text::WideToUtf8(ZySysUser::Instance().GetUser());
    ZySysUser::Instance().SetUser(L"set-by-host");
    std::string after = vemo::text::WideToUtf8(ZySysUser::Instance().GetUser());
    std::printf("user=%s after=%s\n", name.c_str(), after.c_str());
    return 0;
}

int Observe(const std::string& name) {
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    switchboardtest::CallLog log;
    log.thread = GetCurrentThreadId();
    switchboardtest::Recorder observer(&log, "o");
    sb.AttachDataNotice(&observer);
    if (!name.empty()) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&] {
                std::shared_ptr<SNoteInfo> note;
                sb.GetNoteInfo(note, L"U", L"u", L"gate", 0, -1);
            });
        for (auto& t : threads) t.join();
    }
    int rc = sb.RegistClient(2, L"observer", L"", 0);
    const std::string path = vemo::platform::RootDir() + "/" + (name.empty() ? "observer" : name) + ".log";
    std::ofstream out(path, std::ios::app);
    out << (rc == 0 ? "ready\n" : "register failed\n") << std::flush;
    bool wrong = false;
    auto flush = [&] {
        for (const auto& call : log.Take()) out << call << "\n";
        {
            std::lock_guard<std::mutex> g(log.m);
            if (log.wrongThread && !wrong) out << "wrong thread\n";
            wrong = log.wrongThread;
        }
        out << std::flush;
    };
    const std::string stop = vemo::platform::RootDir() + "/observer.stop";
    switchboardtest::PumpUntil(
        [&] {
            flush();
            return std::ifstream(stop).good();
        },
        300000);
    flush();
    sb.DetachDataNotice(&observer);
    ISwitchboard::Uninitialize();
    return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "cold") return Cold();
    if (what == "killwait") return KillWait();
    if (what == "kind" && argc > 2) return Kind(std::atoi(argv[2]));
    if (what == "pool") return Pool();
    if (what == "user") return User();
    if (what == "observe") return Observe(argc > 2 ? argv[2] : "");
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
