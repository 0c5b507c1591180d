#pragma once
// Helpers of the CloudGate tests: a client of the command port written from the frame layout
// (length, 1, sequence, command id, arguments), the CloudGate program started as a child,
// and the program's log.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Platform/Base/WinTypes.h"

namespace cloudgate::test {

using namespace std::chrono_literals;

void PauseBriefly();

// Polls a condition until it holds or the deadline passed.
template <class F>
bool Eventually(F&& condition, std::chrono::milliseconds deadline = std::chrono::milliseconds(20000)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        PauseBriefly();
    }
    return condition();
}

// A received frame: the four words after the length, then the rest.
struct Frame {
    int32_t word1 = 0;
    int32_t sequence = 0;        // 100 for notifications
    int32_t command = 0;         // the command id, or the notification kind
    int32_t status = 0;          // the status of a reply, 1 in a notification
    CMsgBuffer rest;             // the bytes after those words, cursor at 0
    std::vector<uint8_t> bytes;  // the whole frame, length word included
};

class CommandClient {
public:
    CommandClient() = default;
    ~CommandClient();
    CommandClient(const CommandClient&) = delete;
    CommandClient& operator=(const CommandClient&) = delete;

    // Connects to 127.0.0.1:port, retrying until the deadline.
    bool Connect(int port, std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));
    void Close();
    bool SendBytes(const void* bytes, size_t count);
    // A request whose arguments are the written bytes of `args` (none when null).
    bool SendRequest(int32_t sequence, int32_t command, const CMsgBuffer* args = nullptr);
    // The request frame's bytes.
    static std::vector<uint8_t> RequestBytes(int32_t sequence, int32_t command,
                                             const CMsgBuffer* args = nullptr);
    // The next whole frame; nothing when the connection closed or the deadline passed.
    std::optional<Frame> ReadFrame(std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));
    // True when the server closed the connection before the deadline; bytes that came first are
    // counted in `received`.
    bool WaitClosed(std::chrono::milliseconds deadline, size_t* received = nullptr);

private:
    int m_fd = -1;
    std::vector<uint8_t> m_pending;
};

// The command port of this test process (7991 plus the offset).
int CommandPort();

// True while some process holds "Global\<name>".
bool MutexExists(const std::wstring& name);

// The CloudGate program of build/bin, started as a child of the test.
class CloudGateProgram {
public:
    CloudGateProgram();
    ~CloudGateProgram();  // ends it when it still runs
    CloudGateProgram(const CloudGateProgram&) = delete;
    CloudGateProgram& operator=(const CloudGateProgram&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD Pid() const { return m_pid; }
    // Waits for "Global\WebServerStart".
    bool WaitReady(std::chrono::milliseconds deadline = std::chrono::milliseconds(30000));
    // Waits for the end of the process; its exit code in `code`.
    bool WaitExit(std::chrono::milliseconds deadline, DWORD* code = nullptr);
    void Kill();

private:
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
};

// Sends the logs of the processes of this root to <root>/logs (log.cfg in the product folder).
void UseLogFolder();
// Every log file of <root>/logs, concatenated (UTF-8).
std::string ReadLogs();
bool WaitForLog(const std::string& text,
                std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));

}  // namespace cloudgate::test
