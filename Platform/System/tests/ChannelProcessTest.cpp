// A helper joined by two sockets: what it reads on its request descriptor comes back on its
// answer descriptor, it holds no other descriptor of ours, and ending it reaps it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Platform/System/ChannelProcess.h"

using vemo::platform::ChannelProcess;
using vemo::platform::EndChannelProcess;
using vemo::platform::StartChannelProcess;

namespace {

std::string ReadToEnd(int fd) {
    std::string out;
    char buf[256];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return out;
        out.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

TEST(ChannelProcess, RequestsReachTheHelperAndItsAnswersComeBack) {
    // A descriptor of ours that the helper must not hold.
    const int ours = open("/dev/null", O_RDONLY);
    ASSERT_GE(ours, 0);
    ChannelProcess c;
    ASSERT_TRUE(StartChannelProcess("/bin/sh",
                                    {"-c", "read line <&3; echo \"got $line $#\" >&4; ls /proc/self/fd >&4", "zero", "one"},
                                    3, 4, &c));
    EXPECT_GT(c.pid, 0);
    ASSERT_EQ(write(c.to, "hello\n", 6), 6);
    const std::string answer = ReadToEnd(c.from);
    const size_t first = answer.find('\n');
    ASSERT_NE(first, std::string::npos) << answer;
    EXPECT_EQ(answer.substr(0, first), "got hello 1");
    // The helper's descriptors: 0 to 2, the two channels, and the one ls lists them with.
    size_t at = first + 1, listed = 0;
    while (at < answer.size()) {
        const size_t end = answer.find('\n', at);
        const int fd = std::stoi(answer.substr(at, end - at));
        EXPECT_LE(fd, 5) << answer;
        ++listed;
        at = end + 1;
    }
    EXPECT_GE(listed, 3u) << answer;
    // This side's ends are not inherited by later children.
    EXPECT_EQ(fcntl(c.to, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(fcntl(c.from, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EndChannelProcess(c);
    EXPECT_EQ(c.pid, 0);
    EXPECT_EQ(c.to, -1);
    close(ours);
}

TEST(ChannelProcess, EndingKillsAndReapsAHelperThatWaitsOnAndAMissingProgramStartsNothing) {
    ChannelProcess c;
    ASSERT_TRUE(StartChannelProcess("/bin/sleep", {"600"}, 3, 4, &c));
    const int pid = c.pid;
    EndChannelProcess(c);
    EXPECT_EQ(kill(pid, 0), -1);  // reaped: no such process, not even a zombie
    EXPECT_EQ(errno, ESRCH);
    EndChannelProcess(c);  // an empty channel stays empty

    ChannelProcess none;
    EXPECT_FALSE(StartChannelProcess("/no/such/program", {}, 3, 4, &none));
    EXPECT_EQ(none.pid, 0);
    EXPECT_EQ(none.to, -1);
}
