#pragma once
// A helper program joined to this process by two stream sockets, one for each direction.
//
// - StartChannelProcess starts `program` with `args` (argv[1] on) and this process's
//   environment. In the child the far end of the request socket is descriptor `requestFd`, the
//   far end of the answer socket descriptor `answerFd` (requestFd < answerFd); it inherits no
//   other descriptor above `answerFd`, and descriptors 0 to 2 as this process has them. This
//   side's ends are close-on-exec, so no later child inherits them. False (nothing left open)
//   when the sockets or the process cannot be made.
// - EndChannelProcess closes both ends, kills the child (SIGKILL) and reaps it, then leaves
//   `channel` empty; an empty channel is left as it is. Safe from any thread, once per channel.

#include <string>
#include <vector>

namespace vemo::platform {

struct ChannelProcess {
    int pid = 0;
    int to = -1;    // writes reach the child's requestFd
    int from = -1;  // reads come from the child's answerFd
};

[[nodiscard]] bool StartChannelProcess(const std::string& program, const std::vector<std::string>& args,
                                       int requestFd, int answerFd, ChannelProcess* out);
void EndChannelProcess(ChannelProcess& channel);

}  // namespace vemo::platform
