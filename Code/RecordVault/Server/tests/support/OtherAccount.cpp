#include "Code/RecordVault/Server/tests/support/OtherAccount.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace recordvault_test {

std::optional<int32_t> ResultAsOtherAccount(int port, const std::string& frame) {
    int result[2];
    if (pipe(result) != 0) return std::nullopt;
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // Plain system calls only: the child of a threaded process.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(11);
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        char reply[16];
        size_t got = 0;
        ssize_t n;
        while (got < sizeof reply && (n = ::recv(fd, reply + got, sizeof reply - got, 0)) > 0) got += n;
        if (got < sizeof reply || write(result[1], reply + 8, 4) != 4) _exit(12);
        _exit(0);
    }
    close(result[1]);
    int32_t code = 0;
    bool read4 = read(result[0], &code, 4) == 4;
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read4 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return code;
}

}  // namespace recordvault_test
