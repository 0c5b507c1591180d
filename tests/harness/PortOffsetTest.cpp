// The port offsets tests reserve: one held by a process this one shares no /tmp with (a
// chroot's or a container's on the same network), or one with a port taken, is never handed
// out.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// The abstract socket name of an offset, held as another test's reservation holds it.
int HoldName(int offset) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "vemo-port-offset-" + std::to_string(offset);
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) !=
        0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A loopback port taken (bound, not listening), as a program of another test takes it.
int TakePort(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(PortOffsets, OnesHeldElsewhereAreNotHandedOutAndTheStandardStreamsStay) {
    struct stat before[3];
    for (int fd = 0; fd < 3; ++fd) ASSERT_EQ(fstat(fd, &before[fd]), 0) << fd;
    // Nine in ten of the offsets (10000, 10020, ... 23220) held by name alone, with no lock
    // file; of the others every second one with its data server's port taken.
    std::set<int> held;
    std::vector<int> descriptors;
    for (int i = 0; i < 662; ++i) {
        const int offset = 10000 + 20 * i;
        const int fd = i % 20 == 0 ? -1 : i % 10 == 0 ? TakePort(7995 + offset) : HoldName(offset);
        if (fd < 0) continue;  // another test's reservation
        descriptors.push_back(fd);
        held.insert(offset);
    }
    ASSERT_GT(held.size(), 500u);
    for (int n = 0; n < 5; ++n) {
        const int offset = vemo::test::ReservePortOffset();
        ASSERT_NE(offset, 0) << n;
        EXPECT_EQ(held.count(offset), 0u) << offset;
    }
    for (int fd : descriptors) close(fd);
    for (int fd = 0; fd < 3; ++fd) {
        struct stat now;
        ASSERT_EQ(fstat(fd, &now), 0) << fd;
        EXPECT_EQ(now.st_ino, before[fd].st_ino) << fd;
        EXPECT_EQ(now.st_dev, before[fd].st_dev) << fd;
    }
}

}  // namespace
