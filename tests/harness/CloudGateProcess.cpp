/*
 * Talks to a server over loopback TCP and runs that server as a child process. Requests are packed
 * into little-endian words and sent whole; received bytes gather in m_pending until a full frame
 * can be cut from its front, and what follows stays for the next read. A test starts the program,
 * waits for its named mutex and then connects. The waits take a deadline and report its passing
 * through their return value.
 */
#include "tests/harness/CloudGateProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/CloudGateConfig.h"

namespace fs = std::filesystem;

namespace cloudgate::test {

void PauseBriefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

namespace {

// Low byte first on any host: -2 becomes FE FF FF FF.
void PutWord(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Needs four readable bytes, at any alignment. They are widened to unsigned first, since shifting
// a promoted byte by 24 could overflow int.
int32_t GetWord(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Never negative, because poll takes a negative timeout as no limit. Less than a millisecond left
// counts as 0, which callers treat as passed.
int RemainingMs(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

CommandClient::~CommandClient() {
    Close();
}

bool CommandClient::Connect(int port, std::chrono::milliseconds deadline) {
    Close();
    auto end = std::chrono::steady_clock::now() + deadline;
    do {
        // Each try takes a new socket: after a failed connect the state of the old one is
        // unspecified. The loop tries at least once, even with a deadline of zero.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            m_fd = fd;
            // Close keeps unread bytes, so they are dropped here; otherwise they would be taken
            // for the start of the new connection's first frame.
            m_pending.clear();
            return true;
        }
        close(fd);
        PauseBriefly();
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void CommandClient::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a connection closed by
// the peer a false result instead of a SIGPIPE that ends the test.
bool CommandClient::SendBytes(const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = send(m_fd, p, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

std::vector<uint8_t> CommandClient::RequestBytes(int32_t sequence, int32_t command, const CMsgBuffer* args) {
    std::vector<uint8_t> out;
    DWORD argBytes = args ? args->GetLength() : 0;
    // The length leaves out its own word: 5 argument bytes give 12 + 5 = 17, in a frame of 21
    // bytes.
    PutWord(out, static_cast<int32_t>(12 + argBytes));
    PutWord(out, 1);
    PutWord(out, sequence);
    PutWord(out, command);
    if (argBytes) out.insert(out.end(), args->GetData(), args->GetData() + argBytes);
    return out;
}

bool CommandClient::SendRequest(int32_t sequence, int32_t command, const CMsgBuffer* args) {
    std::vector<uint8_t> bytes = RequestBytes(sequence, command, args);
    return SendBytes(bytes.data(), bytes.size());
}

std::optional<Frame> CommandClient::ReadFrame(std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (m_pending.size() >= 4) {
            uint32_t length = static_cast<uint32_t>(GetWord(m_pending.data()));
            // Widened before the addition, so that a length near the 32-bit limit cannot wrap to a
            // small sum and pass as complete.
            if (m_pending.size() >= 4 + static_cast<size_t>(length)) {
                Frame f;
                f.bytes.assign(m_pending.begin(), m_pending.begin() + 4 + length);
                m_pending.erase(m_pending.begin(), m_pending.begin() + 4 + length);
                const uint8_t* p = f.bytes.data() + 4;
                // A short frame fills only the words it has: length 12 leaves status at 0 and rest
                // empty, length 20 puts 4 bytes in rest.
                if (length >= 4) f.word1 = GetWord(p);
                if (length >= 8) f.sequence = GetWord(p + 4);
                if (length >= 12) f.command = GetWord(p + 8);
                if (length >= 16) f.status = GetWord(p + 12);
                if (length > 16) {
                    f.rest.WriteBytes(p + 16, length - 16);
                    f.rest.SetCursor(0);
                }
                return f;
            }
        }
        // Tested after the buffer, so a whole frame already received is still returned after Close
        // or with no time left.
        if (m_fd < 0) return std::nullopt;
        pollfd pfd{m_fd, POLLIN, 0};
        int left = RemainingMs(end);
        if (left == 0) return std::nullopt;
        int r = poll(&pfd, 1, left);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        uint8_t buf[65536];
        ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        m_pending.insert(m_pending.end(), buf, buf + n);
    }
}

bool CommandClient::WaitClosed(std::chrono::milliseconds deadline, size_t* received) {
    auto end = std::chrono::steady_clock::now() + deadline;
    // Bytes buffered by earlier reads count as well. Those received below are counted and dropped,
    // so ReadFrame will not see them.
    size_t total = m_pending.size();
    for (;;) {
        pollfd pfd{m_fd, POLLIN, 0};
        int left = RemainingMs(end);
        if (left == 0) break;
        int r = poll(&pfd, 1, left);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        uint8_t buf[4096];
        ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR) continue;
        // poll also wakes for a hangup, so recv decides: 0 is an orderly close, and an error such
        // as a reset counts as closed too.
        if (n <= 0) {
            if (received) *received = total;
            return true;
        }
        total += static_cast<size_t>(n);
    }
    if (received) *received = total;
    return false;
}

int CommandPort() {
    return vemo::platform::LoopbackPort(7991);
}

bool MutexExists(const std::wstring& name) {
    std::wstring full = L"Global\\" + name;
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, full.c_str());
    if (!h) return false;
    // A named mutex lives as long as any handle to it is open; keeping this one would make later
    // checks find it after its owner ended.
    CloseHandle(h);
    return true;
}

CloudGateProgram::CloudGateProgram() {
    std::wstring program = vemo::text::Utf8ToWide((vemo::test::BinDir() / "CloudGate").string());
    // Quotes keep a path with spaces as one argument. CreateProcessW wants a writable command
    // line, hence data() on a local string. If it fails, m_process stays null and Started() is
    // false.
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi)) {
        m_process = pi.hProcess;
        m_pid = pi.dwProcessId;
        if (pi.hThread) CloseHandle(pi.hThread);
    }
}

CloudGateProgram::~CloudGateProgram() {
    Kill();
    if (m_process) CloseHandle(m_process);
}

bool CloudGateProgram::WaitReady(std::chrono::milliseconds deadline) {
    return Eventually([] { return MutexExists(L"WebServerStart"); }, deadline);
}

bool CloudGateProgram::WaitExit(std::chrono::milliseconds deadline, DWORD* code) {
    if (!m_process) return false;
    // The exit code is written only when the process has ended; on a timeout the caller's value
    // stays as it was.
    if (WaitForSingleObject(m_process, static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0) return false;
    if (code) GetExitCodeProcess(m_process, code);
    return true;
}

void CloudGateProgram::Kill() {
    if (!m_process) return;
    // A wait of zero only asks whether the process has ended, in which case its own exit code
    // stays. TerminateProcess returns before the end is complete, so up to ten seconds are given
    // for it. The handle stays open, so WaitExit still works afterwards.
    if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 10000);
    }
}

void UseLogFolder() {
    fs::path folder = vemo::test::Root() / "logs";
    fs::create_directories(folder);
    vemo::test::WriteFile(fs::path(vemo::test::ProductFolder()) / "log.cfg",
                          "path|" + folder.string() + "/\r\n");
}

std::string ReadLogs() {
    std::string all;
    std::error_code ec;
    // With the error code, a missing folder gives an empty string instead of an exception, so
    // WaitForLog can start before any log exists.
    for (const auto& entry : fs::directory_iterator(vemo::test::Root() / "logs", ec)) {
        all += vemo::test::ReadFile(entry.path());
    }
    return all;
}

bool WaitForLog(const std::string& text, std::chrono::milliseconds deadline) {
    // Reads all logs again on each try, so files created meanwhile are found; text already there
    // from an earlier run under the same root matches too.
    return Eventually([&] { return ReadLogs().find(text) != std::string::npos; }, deadline);
}

}  // namespace cloudgate::test
