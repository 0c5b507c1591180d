// Test main: a fresh VEMO_ROOT and a free VEMO_PORT_OFFSET for this test process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

bool PortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(fd);
    return ok;
}

// Ports of the system: a test process gets an offset under which all of them are free. The
// offset is reserved with a lock file held for the life of the process, so concurrent test
// processes never share one even before they bind their ports.
int PickPortOffset() {
    static const int kPorts[] = {7991, 7995, 7998, 9526, 9530, 3306};
    const std::string lockDir = "/tmp/vemo-port-offsets";
    mkdir(lockDir.c_str(), 01777);
    std::mt19937 rng(static_cast<unsigned>(getpid()) * 2654435761u);
    for (int attempt = 0; attempt < 500; ++attempt) {
        // Every port stays below the kernel's ephemeral range (from 32768 by default): a port
        // there can be taken as the local end of any outgoing connection between the check
        // below and the test's own bind.
        int offset = 10000 + static_cast<int>(rng() % 662) * 20;  // 10000 .. 23220; 9530 + 23220 < 32768
        std::string lock = lockDir + "/" + std::to_string(offset);
        int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        bool ok = true;
        for (int p : kPorts) {
            if (p + offset > 65535 || !PortFree(p + offset)) { ok = false; break; }
        }
        if (ok) return offset;  // the descriptor stays open: the reservation lasts until exit
        close(fd);
    }
    return 0;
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
    // its environment from the start: the first start makes the root and starts the program
    // again with it, and that second run removes it at the end.
    std::atexit(RemoveOwnRoot);
    if (!std::getenv("VEMO_TEST_KEEP_ROOT")) {
        const char* own = std::getenv("VEMO_TEST_OWN_ROOT");
        const char* current = std::getenv("VEMO_ROOT");
        if (own && current && std::string(own) == current) {
            g_ownRoot = own;
            unsetenv("VEMO_TEST_OWN_ROOT");
        } else {
            std::string templ = (std::filesystem::temp_directory_path() / "vemo-root-XXXXXX").string();
            std::vector<char> buf(templ.begin(), templ.end());
            buf.push_back('\0');
            if (!mkdtemp(buf.data())) {
                std::perror("mkdtemp");
                return 1;
            }
            setenv("VEMO_ROOT", buf.data(), 1);
            setenv("VEMO_TEST_OWN_ROOT", buf.data(), 1);
            // The desktop's data folder is the root too: what a test moves to the trash lands
            // in the root's Trash, never in the trash of the account running the tests.
            setenv("XDG_DATA_HOME", buf.data(), 1);
            execv("/proc/self/exe", argv);
            std::perror("execv");
            std::filesystem::remove_all(buf.data());
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("VEMO_PORT_OFFSET")) {
        setenv("VEMO_PORT_OFFSET", std::to_string(PickPortOffset()).c_str(), 1);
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
