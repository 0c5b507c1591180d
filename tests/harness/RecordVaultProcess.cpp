#include "tests/harness/RecordVaultProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

extern char** environ;

namespace recordvault_test {

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& outputFile) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_pid = -1;
        return false;
    }
    m_status = -1;
    return true;
}

bool ChildProcess::Running() {
    if (m_pid <= 0) return false;
    if (m_status >= 0) return false;
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return r == 0;
}

int ChildProcess::Wait(milliseconds timeout) {
    if (m_pid <= 0) return -1;
    if (!WaitUntil(timeout, [&] { return !Running(); })) return -1;
    return m_status;
}

void ChildProcess::Signal(int sig) {
    if (Running()) kill(m_pid, sig);
}

void ChildProcess::Kill() {
    if (Running()) {
        kill(m_pid, SIGKILL);
        Wait(kDeadline);
    }
}

std::string Program(const std::string& name) {
    std::string bin;
    if (const char* b = std::getenv("VEMO_TEST_BIN")) {
        bin = b;
    } else {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("./x");
        bin = self.substr(0, self.rfind('/'));
        // A test program (build/tests/bin) or a benchmark (build/bench/bin): the programs are
        // in build/bin.
        for (const char* own : {"/tests/bin", "/bench/bin"}) {
            const std::string tail = own;
            if (bin.size() > tail.size() && bin.compare(bin.size() - tail.size(), tail.size(), tail) == 0)
                bin = bin.substr(0, bin.size() - tail.size()) + "/bin";
        }
    }
    // A test host lies in test-bin beside the programs' folder (not the links there to its data).
    const std::string host = bin.substr(0, bin.rfind('/') + 1) + "test-bin/" + name;
    struct stat st {};
    if (lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return host;
    return bin + "/" + name;
}

bool MutexExists(const std::wstring& name) {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!h) return false;
    CloseHandle(h);
    return true;
}

bool WaitForMutex(const std::wstring& name, milliseconds timeout, ChildProcess* process) {
    return WaitUntil(timeout, [&] { return MutexExists(name) || (process && !process->Running()); }) &&
           MutexExists(name);
}

bool WaitUntil(milliseconds timeout, const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

}  // namespace recordvault_test
