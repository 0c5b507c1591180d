// Test main: a fresh VEMO_ROOT and a free VEMO_PORT_OFFSET for this test process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/OwnRoot.h"
#include "tests/support/TestSupport.h"

namespace {

// The environment entry of this process's root, for the signal handler below.
char g_rootMark[4096];
size_t g_rootMarkLength = 0;
pid_t g_testProcess = 0;  // a child forked by a test inherits the handler and leaves the others be

// Ends (SIGKILL) every other process whose environment holds g_rootMark, with system calls
// alone (it runs in a signal handler). A pass repeats while it found one: a program ended in
// the pass may have started another just before.
void EndRootProcessesFromHandler() {
    static char environment[1 << 16];
    static char entries[1 << 14];
    for (int pass = 0; pass < 8; ++pass) {
        const int dir = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        bool found = false;
        for (;;) {
            const long n = syscall(SYS_getdents64, dir, entries, sizeof(entries));
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* name = entries + at + 19;  // d_ino 8, d_off 8, d_reclen 2, d_type 1
                unsigned short length = 0;
                std::memcpy(&length, entries + at + 16, sizeof(length));
                at += length;
                pid_t pid = 0;
                const char* c = name;
                for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
                if (*c != '\0' || pid <= 0 || pid == getpid()) continue;
                char path[64] = "/proc/";
                std::memcpy(path + 6, name, static_cast<size_t>(c - name));
                std::memcpy(path + 6 + (c - name), "/environ", 9);
                const int fd = open(path, O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                const ssize_t got = read(fd, environment + 1, sizeof(environment) - 2);
                close(fd);
                if (got <= 0) continue;
                environment[0] = '\0';
                if (memmem(environment, static_cast<size_t>(got) + 1, g_rootMark, g_rootMarkLength)) {
                    kill(pid, SIGKILL);
                    found = true;
                }
            }
        }
        close(dir);
        if (!found) return;
    }
}

// A test process ended by a signal (a crash, a failed check that aborts, ctest or a user ending
// it) never reaches the end of main: its programs would stay and hold the test's output open.
void OnEndingSignal(int sig) {
    if (getpid() == g_testProcess) EndRootProcessesFromHandler();
    signal(sig, SIG_DFL);
    raise(sig);
}

void EndRootProcessesOnSignals(const std::string& root) {
    const std::string mark = std::string(1, '\0') + "VEMO_ROOT=" + root + '\0';
    if (mark.size() > sizeof(g_rootMark)) return;
    std::memcpy(g_rootMark, mark.data(), mark.size());
    g_rootMarkLength = mark.size();
    g_testProcess = getpid();
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &action, nullptr);
    }
}

// A process ended with SIGKILL (ctest does that to a test past its time) runs no handler: a
// watcher forked at the start ends the root's programs when the test process is gone. It
// holds none of the test's descriptors (its output stays ctest's to close), and its own
// environment entry of the root is renamed, so that it is no process of the root to the tests
// that count those.
void WatchRootProcessesAfterTheTest() {
    const pid_t test = getpid();
    const pid_t watcher = fork();
    if (watcher != 0) return;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VEMO_ROOT=", 10) == 0) (*e)[0] = '_';
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    syscall(SYS_close_range, 3u, ~0u, 0u);
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGUSR1);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGUSR1);
    if (getppid() == test) {
        int sig = 0;
        sigwait(&wanted, &sig);
    }
    EndRootProcessesFromHandler();
    _exit(0);
}

}  // namespace

// The root this process was started with (see main). It is removed at exit after the objects
// made while the tests ran are gone: a log writer that ends with the process writes its last
// lines under the root, and a root removed before that would be made again and stay.
static std::string g_ownRoot;

static void RemoveOwnRoot() { vemo::test::RemoveTree(g_ownRoot); }

int main(int argc, char** argv) {
    // Libraries may use the root while they load, before main runs (a skin engine registering
    // its window messages fixes the window layer's root), so the process runs with its root in
    // its environment from the start (tests/harness/OwnRoot.h): ctest's launcher made it, or
    // else a first start makes it and starts the program again under it; the run under the
    // root removes it at the end.
    std::atexit(RemoveOwnRoot);
    if (!std::getenv("VEMO_TEST_KEEP_ROOT")) {
        const char* own = std::getenv("VEMO_TEST_OWN_ROOT");
        const char* current = std::getenv("VEMO_ROOT");
        if (own && current && std::string(own) == current) {
            g_ownRoot = own;
            unsetenv("VEMO_TEST_OWN_ROOT");
            EndRootProcessesOnSignals(g_ownRoot);
            WatchRootProcessesAfterTheTest();
        } else {
            vemo::test::ExecUnderOwnRoot("/proc/self/exe", argv);
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("VEMO_PORT_OFFSET")) {
        setenv("VEMO_PORT_OFFSET", std::to_string(vemo::test::ReservePortOffset()).c_str(), 1);
    }
    int rc = RUN_ALL_TESTS();
    if (!g_ownRoot.empty()) vemo::test::EndProcessesOfRoot(g_ownRoot);
    if (vemo::test::QuickExitRequested()) {
        std::fflush(nullptr);
        RemoveOwnRoot();
        _exit(rc);
    }
    return rc;
}
