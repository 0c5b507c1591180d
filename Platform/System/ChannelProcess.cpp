#include "Platform/System/ChannelProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vemo::platform {

bool StartChannelProcess(const std::string& program, const std::vector<std::string>& args, int requestFd,
                         int answerFd, ChannelProcess* out) {
    int requests[2], answers[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests) != 0) return false;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, answers) != 0) {
        close(requests[0]);
        close(requests[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], requestFd);
    posix_spawn_file_actions_adddup2(&actions, answers[1], answerFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, answerFd + 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(requests[0]);
    close(answers[1]);
    if (rc != 0) {
        close(requests[1]);
        close(answers[0]);
        return false;
    }
    *out = ChannelProcess{pid, requests[1], answers[0]};
    return true;
}

void EndChannelProcess(ChannelProcess& channel) {
    if (channel.to >= 0) close(channel.to);
    if (channel.from >= 0) close(channel.from);
    if (channel.pid > 0) {
        kill(channel.pid, SIGKILL);
        int status = 0;
        while (waitpid(channel.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    channel = ChannelProcess{};
}

}  // namespace vemo::platform
