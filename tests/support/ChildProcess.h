#pragma once
// A program the test starts and talks to while it runs: its standard output read line by line
// as it comes, its standard error kept, its end waited for or forced. Optionally run as
// another user (the test must run as root for that) or under other environment values.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace vemo::test {

struct ChildOptions {
    std::map<std::string, std::string> env;  // set (or, with an empty value, removed)
    int uid = -1;                            // run as this user (and its group) when >= 0
    int gid = -1;
};

class ChildProcess {
public:
    using Options = ChildOptions;

    // program: a built program's name (ProgramPath: a test host or a program of build/bin) or a path.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const Options& options = {}) {
        std::string path = program.find('/') == std::string::npos ? ProgramPath(program).string() : program;
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            if (!options.env.count(name)) envText.push_back(entry);
        }
        for (const auto& [name, value] : options.env) {
            if (!value.empty()) envText.push_back(name + "=" + value);
        }
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            if (options.gid >= 0 && setgid(static_cast<gid_t>(options.gid)) != 0) _exit(126);
            if (options.uid >= 0 && setuid(static_cast<uid_t>(options.uid)) != 0) _exit(126);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
        if (m_err >= 0) close(m_err);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // The next line of standard output (without its line break); false at its end or after
    // the time limit.
    bool ReadLine(std::string* line, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                *line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0) {
                if (m_buffer.empty()) return false;
                *line = m_buffer;
                m_buffer.clear();
                return true;
            }
            m_buffer.append(buf, static_cast<size_t>(n));
        }
    }

    // Every remaining line of standard output, until the program closes it.
    std::vector<std::string> RemainingLines() {
        std::vector<std::string> lines;
        std::string line;
        while (ReadLine(&line)) lines.push_back(line);
        return lines;
    }

    // Waits for the end: the exit status, 128 + the signal for a killed program, -1 on failure.
    int Wait() {
        if (m_pid <= 0) return -1;
        if (!m_reaped) {
            int status = 0;
            if (waitpid(m_pid, &status, 0) != m_pid) return -1;
            m_reaped = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        return m_status;
    }

    void Kill() {
        if (m_pid > 0 && !m_reaped) kill(m_pid, SIGKILL);
        Wait();
    }

    // Standard error, after the program ended.
    std::string ErrorText() {
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(m_err, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1, m_err = -1;
    bool m_reaped = false;
    int m_status = -1;
    std::string m_buffer;
};

// True while the process runs. A zombie has ended once its other threads have too: the first
// thread of a killed process may be a zombie while the others still end, and the process's
// files (its listening sockets, its locks) are closed only when the last of them has.
inline bool ProcessRunning(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::string stat = ReadFile(dir + "/stat");
    if (stat.empty()) return false;
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    if (stat[close + 2] != 'Z') return true;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(dir + "/task", ec))
        if (task.path().filename() != std::to_string(pid)) return true;
    return false;
}

// Waits (checking every 10 ms) until the process has ended; false when it still runs after ms.
inline bool ProcessEndsWithin(pid_t pid, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (ProcessRunning(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The running processes of a program (by its executable's file name) under this test's root.
inline std::vector<pid_t> ProgramsOfRoot(const std::string& program) {
    std::vector<pid_t> found;
    const std::string want = "VEMO_ROOT=" + Root().string();
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::atoi(name.c_str());
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path() / "exe", ec).filename() != program || !ProcessRunning(pid)) continue;
        const std::string env = ReadFile(e.path() / "environ");
        for (std::size_t at = 0; at < env.size(); at = env.find('\0', at) + 1) {
            if (env.compare(at, want.size() + 1, want + '\0') == 0 ||
                (env.compare(at, want.size(), want) == 0 && at + want.size() == env.size()))
                found.push_back(pid);
            if (env.find('\0', at) == std::string::npos) break;
        }
    }
    return found;
}

}  // namespace vemo::test
