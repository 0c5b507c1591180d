/*
 * Signals sent with kill to a child process have to reach its handlers as console control events,
 * and the child's event log and exit code tell what happened. Each HandlerProcess starts its own
 * helper with its own files under the test root, and can take signals once the constructor
 * returns. A test then signals it and reads the exit code or the log, and the destructor ends
 * whatever still runs.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vemo::test::ReadFile;
using vemo::test::Root;

namespace {

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of zero.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Starts the handler helper and waits until its handlers are installed.
struct HandlerProcess {
    fs::path events;
    PROCESS_INFORMATION pi{};

    explicit HandlerProcess(bool handled, const std::string& tag) {
        events = Root() / (tag + ".events");
        fs::path ready = Root() / (tag + ".ready");
        std::wstring line = vemo::platform::BuildCommandLine({(vemo::test::TestBinDir() / "host-console-handler").wstring(),
                                                             events.wstring(), ready.wstring(), handled ? L"1" : L"0"});
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &si, &pi));
        // A signal sent before the handlers exist would meet the default action and end the child,
        // so the ready file has to appear first.
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(ready); }));
    }
    ~HandlerProcess() {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    void Signal(int sig) { ASSERT_EQ(kill(static_cast<pid_t>(pi.dwProcessId), sig), 0); }
    DWORD ExitCode() {
        // Without this wait a child still running would report STILL_ACTIVE (259) as its code.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

}  // namespace

TEST(Console, TermAndHupRunTheHandlerThenTheProcessEnds) {
    struct Case {
        int sig;
        const char* events;
        DWORD exitCode;
    } cases[] = {
        {SIGTERM, "6\n", 128 + SIGTERM},  // CTRL_SHUTDOWN_EVENT
        {SIGHUP, "2\n", 128 + SIGHUP},    // CTRL_CLOSE_EVENT
    };
    for (const auto& c : cases) {
        HandlerProcess p(true, "sig" + std::to_string(c.sig));
        p.Signal(c.sig);
        EXPECT_EQ(p.ExitCode(), c.exitCode) << c.sig;
        EXPECT_EQ(ReadFile(p.events), c.events) << c.sig;
    }
}

TEST(Console, HandledCtrlCKeepsTheProcessAndUnhandledEndsIt) {
    HandlerProcess kept(true, "kept");
    kept.Signal(SIGINT);
    // Pending signals of one number merge into one, so the second SIGINT is held back until the
    // first is logged.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(kept.events) == "0\n"; }));
    kept.Signal(SIGINT);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(kept.events) == "0\n0\n"; }));
    // A zero timeout only polls: WAIT_TIMEOUT means the child is still running.
    EXPECT_EQ(WaitForSingleObject(kept.pi.hProcess, 0), WAIT_TIMEOUT);

    // Every handler declines: the earlier one runs after the later one, then the default ends it.
    HandlerProcess declined(false, "declined");
    declined.Signal(SIGINT);
    EXPECT_EQ(declined.ExitCode(), static_cast<DWORD>(128 + SIGINT));
    EXPECT_EQ(ReadFile(declined.events), "0\nfallback 0\n");
}
