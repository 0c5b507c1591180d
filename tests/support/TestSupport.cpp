#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vemo::test {

TempDir::TempDir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

TempDir::~TempDir() { RemoveTree(m_path); }

std::filesystem::path Root() {
    const char* r = std::getenv("VEMO_ROOT");
    return r ? std::filesystem::path(r) : std::filesystem::path();
}

bool InstallRoot(std::string* output) {
    const std::string build = BinDir().parent_path().string();
    int status = -1;
    const std::string out = ProgramOutput(
        "/bin/sh", {"-c", "VEMO_BUILD_DIR='" + build + "' exec '" VEMO_TREE "/tools/install-root' 2>&1"}, &status);
    if (output) *output = out;
    return status == 0;
}

std::filesystem::path BinDir() {
    if (const char* b = std::getenv("VEMO_TEST_BIN")) return b;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    // A test program of build/tests/bin started by hand: the programs are in build/bin.
    const std::filesystem::path own = std::filesystem::path(buf).parent_path();
    if (own.filename() == "bin" && own.parent_path().filename() == "tests")
        return own.parent_path().parent_path() / "bin";
    return own;
}

std::filesystem::path TestBinDir() { return BinDir().parent_path() / "test-bin"; }

std::filesystem::path ProgramPath(const std::string& name) {
    const std::filesystem::path host = TestBinDir() / name;
    // Not the links of build/test-bin to the data files of build/bin.
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(host, ec))) return host;
    return BinDir() / name;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

namespace {

// Starts the program with its standard output on `outFd` (or unchanged when negative).
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, int outFd, int closeFd) {
    std::string path = program.find('/') == std::string::npos ? ProgramPath(program).string() : program;
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (outFd >= 0) {
        dup2(outFd, STDOUT_FILENO);
        close(outFd);
    }
    if (closeFd >= 0) close(closeFd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
}

int WaitProgram(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    return WaitProgram(StartProgram(program, args, -1, -1));
}

std::string ProgramOutput(const std::string& program, const std::vector<std::string>& args, int* status) {
    int fds[2];
    if (pipe(fds) != 0) {
        if (status) *status = -1;
        return {};
    }
    pid_t pid = StartProgram(program, args, fds[1], fds[0]);
    close(fds[1]);
    // Read until the program has ended and its output is drained. A process it started (a data
    // server started on demand) inherits the pipe and may hold it open long after: the program's
    // end, not the pipe's, ends the reading.
    std::string out;
    char buf[4096];
    int rc = -1;
    bool ended = pid < 0;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, ended ? 0 : 50);
        if (ready > 0) {
            const ssize_t n = read(fds[0], buf, sizeof(buf));
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || errno != EINTR) break;
            continue;
        }
        if (ready < 0 && errno == EINTR) continue;
        if (ended || ready < 0) break;
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            ended = true;
            rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
    }
    close(fds[0]);
    if (!ended) rc = WaitProgram(pid);
    if (status) *status = rc;
    return out;
}

void EndProcessesOfRoot(const std::filesystem::path& root) {
    if (root.empty()) return;
    const std::string mark = "VEMO_ROOT=" + root.string() + '\0';
    // A pass repeats while it found one: a program ended in it may have started another just
    // before, after the pass had read past it.
    for (int pass = 0, found = 1; found && pass < 50; ++pass) {
        found = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = e.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            if (pid == getpid()) continue;
            const std::string environment = '\0' + ReadFile(e.path() / "environ");
            if (environment.find('\0' + mark) != std::string::npos && kill(pid, SIGKILL) == 0) found = 1;
        }
    }
}

namespace {
std::atomic<bool> g_quickExit{false};
}

void QuickExitAfterTests() { g_quickExit = true; }
bool QuickExitRequested() { return g_quickExit; }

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

// Holds the name "vemo-port-N" among the abstract socket names of this network: every
// process that shares the network's ports shares those names, a chroot's and a container's of
// the same network too, which a lock file in /tmp does not reach. Names are of ports, not of
// offsets, as two offsets can share a port (3306 of one offset is 9526 of the offset 6,220
// below it). The descriptor that holds it (closed on exec: a program the test starts does not
// keep it), or -1 when another process holds it.
int HoldPortName(int port) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "vemo-port-" + std::to_string(port);
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int ReservePortOffset() {
    static const int kPorts[] = {7991, 7995, 7998, 9526, 9530, 3306};
    static std::mt19937 rng(static_cast<unsigned>(getpid()) * 2654435761u);
    for (int attempt = 0; attempt < 500; ++attempt) {
        // Every port stays below the kernel's ephemeral range (from 32768 by default): a port
        // there can be taken as the local end of any outgoing connection between the check
        // below and the test's own bind.
        int offset = 10000 + static_cast<int>(rng() % 662) * 20;  // 10000 .. 23220; 9530 + 23220 < 32768
        std::vector<int> names;
        bool ok = true;
        for (int p : kPorts) {
            const int name = HoldPortName(p + offset);
            if (name < 0 || !PortFree(p + offset)) ok = false;
            if (name >= 0) names.push_back(name);
            if (!ok) break;
        }
        if (ok) return offset;  // the names stay held: the reservation lasts until exit
        for (int name : names) close(name);
    }
    return 0;
}

}  // namespace vemo::test
