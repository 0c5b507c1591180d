#pragma once
// Programs the tests start and watch: the data server and its helpers, started with the test's
// environment (VEMO_ROOT, VEMO_PORT_OFFSET), their output in a file.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

namespace recordvault_test {

using std::chrono::milliseconds;

// Generous limits for waits on other processes (a fresh database takes a few seconds).
inline constexpr milliseconds kStartDeadline{120000};
inline constexpr milliseconds kDeadline{30000};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (a path) with the arguments; standard output and error go to
    // `outputFile` (appended) when given.
    bool Start(const std::string& program, const std::vector<std::string>& args = {},
               const std::string& outputFile = "");
    pid_t Pid() const { return m_pid; }
    bool Running();
    // The exit status (the code, or 128 + the signal), or -1 when it still runs at the deadline.
    int Wait(milliseconds timeout);
    void Signal(int sig);
    // SIGKILL and reap.
    void Kill();

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// CloudGate's two mutexes held by a test or benchmark: the data server it starts takes
// CloudGate for running (though nothing listens on its port), so it starts none (which would
// outlive the test) and its connection attempt fails at once.
class CloudGateStandIn {
public:
    CloudGateStandIn()
        : m_instance(CreateMutexW(nullptr, FALSE, L"Global\\CloudGate.exe")),
          m_ready(CreateMutexW(nullptr, FALSE, L"Global\\WebServerStart")) {}
    ~CloudGateStandIn() {
        if (m_ready) CloseHandle(m_ready);
        if (m_instance) CloseHandle(m_instance);
    }
    CloudGateStandIn(const CloudGateStandIn&) = delete;
    CloudGateStandIn& operator=(const CloudGateStandIn&) = delete;

private:
    HANDLE m_instance;
    HANDLE m_ready;
};

// The built program <name>: the test host of that name in test-bin beside the folder of the
// built programs, else the program of that folder (VEMO_TEST_BIN, else build/bin as seen from
// this program's own folder).
std::string Program(const std::string& name);

// True once the named mutex exists (probed with OpenMutexW); false at the deadline or, with a
// process given, as soon as that process has ended.
bool WaitForMutex(const std::wstring& name, milliseconds timeout, ChildProcess* process = nullptr);
bool MutexExists(const std::wstring& name);

// Polls `condition` until it holds or the deadline passes.
bool WaitUntil(milliseconds timeout, const std::function<bool()>& condition);

}  // namespace recordvault_test
