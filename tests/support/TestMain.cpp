// Test main: a fresh VEMO_ROOT and a free VEMO_PORT_OFFSET for this test process.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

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

// Ports of the system: a test process gets an offset under which all of them are free.
int PickPortOffset() {
    static const int kPorts[] = {7991, 7995, 7998, 9526, 9530, 3306};
    std::mt19937 rng(static_cast<unsigned>(getpid()) * 2654435761u);
    for (int attempt = 0; attempt < 200; ++attempt) {
        int offset = 10000 + static_cast<int>(rng() % 2500) * 20;  // 10000 .. 59980
        bool ok = true;
        for (int p : kPorts) {
            if (p + offset > 65535 || !PortFree(p + offset)) { ok = false; break; }
        }
        if (ok) return offset;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<vemo::test::TempDir> root;
    if (!std::getenv("VEMO_TEST_KEEP_ROOT")) {
        root = std::make_unique<vemo::test::TempDir>("vemo-root");
        setenv("VEMO_ROOT", root->str().c_str(), 1);
    }
    if (!std::getenv("VEMO_PORT_OFFSET")) {
        setenv("VEMO_PORT_OFFSET", std::to_string(PickPortOffset()).c_str(), 1);
    }
    int rc = RUN_ALL_TESTS();
    if (vemo::test::QuickExitRequested()) {
        std::fflush(nullptr);
        root.reset();
        _exit(rc);
    }
    return rc;
}
