// The port offsets tests reserve: one with a port held by another reservation (of a process
// this one may share no /tmp with, a chroot's or a container's on the same network), the
// reservation of another offset whose ports meet this one's included, or one with a port taken,
// is never handed out.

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

// The abstract socket name of a port, held as another test's reservation holds it.
int HoldName(int port) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "vemo-port-" + std::to_string(port);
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
    // Nine in ten of the offsets (10000, 10020, ... 23220) with their data server's port held by
    // name; of the others every second one with that port taken, and every fourth one with its
    // database port held as the reservation of the offset 6,220 below holds its port 9526.
    std::set<int> held;
    std::vector<int> descriptors;
    for (int i = 0; i < 662; ++i) {
        const int offset = 10000 + 20 * i;
        const int fd = i % 40 == 0   ? -1
                       : i % 40 == 20 ? HoldName(9526 + offset - 6220)
                       : i % 10 == 0  ? TakePort(7995 + offset)
                                      : HoldName(7995 + offset);
        if (fd < 0) continue;  // another test's reservation
        descriptors.push_back(fd);
        held.insert(offset);
    }
    ASSERT_GT(held.size(), 500u);  // some are other tests' reservations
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
