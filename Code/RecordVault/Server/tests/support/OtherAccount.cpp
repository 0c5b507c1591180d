#include "Code/RecordVault/Server/tests/support/OtherAccount.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace recordvault_test {

std::optional<std::string> ExchangeAsOtherAccount(int port, const std::string& bytes, size_t limit) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // Plain system calls only: the child of a threaded process.
        close(pipeFds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(11);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buf[4096];
        size_t got = 0;
        ssize_t n;
        while (got < limit && (n = ::recv(fd, buf, std::min(sizeof buf, limit - got), 0)) > 0) {
            if (write(pipeFds[1], buf, static_cast<size_t>(n)) != n) _exit(12);
            got += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string received;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) received.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return received;
}

std::optional<int32_t> ResultAsOtherAccount(int port, const std::string& frame) {
    std::optional<std::string> reply = ExchangeAsOtherAccount(port, frame, 16);
    if (!reply || reply->size() < 16) return std::nullopt;
    int32_t code = 0;
    std::memcpy(&code, reply->data() + 8, 4);
    return code;
}

}  // namespace recordvault_test
