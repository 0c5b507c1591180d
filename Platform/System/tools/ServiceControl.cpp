// vemo-sc: the service manager's stand-in (docs/tools.md). `start NAME` runs the service's
// program as a process of the current user under a manager process of its own, which keeps
// the service's reported state in VEMO_ROOT/services/<name>.state; `stop NAME` sends the stop
// control; `query NAME` prints `state N exit N`; `boot` starts every service whose Start is 2;
// `run NAME` is the manager of one run in the foreground (the user manager's unit runs it). A
// service with a user manager's unit is started and stopped through `systemctl --user`.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Services.h"
#include "Platform/Text/Unicode.h"

namespace {

const char kUsage[] =
    "usage: vemo-sc start NAME\n"
    "       vemo-sc stop NAME\n"
    "       vemo-sc query NAME\n"
    "       vemo-sc boot\n"
    "       vemo-sc run NAME\n";

using vemo::platform::services::SocketPath;
using vemo::platform::services::StatePath;

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool ReadValue(const std::wstring& name, const wchar_t* value, std::wstring& text, DWORD& number) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(vemo::platform::services::kServicesKey) + L"\\" + name;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::vector<BYTE> data(8192);
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    const bool ok = RegQueryValueExW(key, value, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) return false;
    if (type == REG_DWORD && size == 4) std::memcpy(&number, data.data(), 4);
    else text.assign(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t)), text.resize(std::wcslen(text.c_str()));
    return true;
}

// The program of a command line: the quoted first part, or up to the first blank.
std::string ProgramOf(const std::wstring& imagePath) {
    std::wstring p = imagePath;
    if (!p.empty() && p[0] == L'"') {
        const size_t end = p.find(L'"', 1);
        p = p.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    } else {
        p = p.substr(0, p.find(L' '));
    }
    return vemo::platform::NativePath(p);
}

void WriteState(const std::wstring& name, unsigned state, unsigned exitCode) {
    const std::string path = StatePath(name), temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "state " << state << " exit " << exitCode << "\n";
    }
    std::rename(temp.c_str(), path.c_str());
}

std::pair<unsigned, unsigned> ReadState(const std::wstring& name) {
    std::ifstream in(StatePath(name));
    std::string word;
    unsigned state = SERVICE_STOPPED, exitCode = 0;
    if (!(in >> word >> state >> word >> exitCode)) return {SERVICE_STOPPED, 0};
    return {state, exitCode};
}

bool WaitForState(const std::wstring& name, bool (*done)(unsigned), int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done(ReadState(name).first)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done(ReadState(name).first);
}

// The manager of one running service: spawns it, relays controls, records its states.
[[noreturn]] void Manage(const std::wstring& name, const std::string& program, int listener, bool detach = true) {
    if (detach) {
        setsid();
        // The manager outlives `vemo-sc start`: it keeps none of its caller's streams open.
        if (const int null = open("/dev/null", O_RDWR); null >= 0) {
            for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
            if (null > 2) close(null);
        }
    }
    const std::string socketPath = SocketPath(name);
    const pid_t child = fork();
    if (child == 0) {
        close(listener);
        setenv("VEMO_SC_SOCKET", socketPath.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int service = -1;
    std::string pending;
    bool stopped = false;
    while (!stopped) {
        std::vector<pollfd> fds = {{listener, POLLIN, 0}};
        if (service >= 0) fds.push_back({service, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 200) < 0) break;
        int status = 0;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
            // The program ended without reporting stopped: a failed service.
            if (ReadState(name).first != SERVICE_STOPPED) WriteState(name, SERVICE_STOPPED, 1067);
            break;
        }
        if (fds[0].revents & POLLIN) {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer >= 0) {
                char first[64] = {};
                const ssize_t n = recv(peer, first, sizeof first - 1, 0);
                if (n > 0 && std::strncmp(first, "service", 7) == 0 && service < 0) {
                    service = peer;
                    pending.assign(first + 8, static_cast<size_t>(n) > 8 ? static_cast<size_t>(n) - 8 : 0);
                } else {
                    if (n > 0 && std::strncmp(first, "stop", 4) == 0 && service >= 0) {
                        WriteState(name, SERVICE_STOP_PENDING, 0);
                        send(service, "control 1\n", 10, MSG_NOSIGNAL);
                    }
                    close(peer);
                }
            }
        }
        if (fds.size() > 1 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            const ssize_t n = recv(service, buffer, sizeof buffer, 0);
            if (n <= 0) {
                close(service);
                service = -1;
            } else {
                pending.append(buffer, static_cast<size_t>(n));
            }
        }
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            unsigned state = 0, exitCode = 0;
            if (std::sscanf(pending.c_str(), "status %u %u", &state, &exitCode) == 2) {
                WriteState(name, state, exitCode);
                if (state == SERVICE_STOPPED) stopped = true;
            }
        }
    }
    if (service >= 0) close(service);
    close(listener);
    unlink(socketPath.c_str());
    if (child > 0) waitpid(child, nullptr, 0);
    _exit(0);
}

// The service's program and the manager's listening socket; -1 when it cannot run.
int Prepare(const std::wstring& name, std::string& program) {
    std::wstring imagePath;
    DWORD unused = 0;
    if (!ReadValue(name, L"ImagePath", imagePath, unused) || imagePath.empty()) {
        std::fprintf(stderr, "no service %s with a program\n", vemo::text::WideToUtf8(name).c_str());
        return -1;
    }
    program = ProgramOf(imagePath);
    std::filesystem::create_directories(vemo::platform::RootDir() + "/services");
    const std::string socketPath = SocketPath(name);
    if (ReadState(name).first == SERVICE_RUNNING && std::filesystem::exists(socketPath)) {
        std::fprintf(stderr, "the service %s runs already\n", vemo::text::WideToUtf8(name).c_str());
        return -1;
    }
    unlink(socketPath.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (listener < 0 || socketPath.size() >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, socketPath.c_str());
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) return -1;
    WriteState(name, SERVICE_START_PENDING, 0);
    return listener;
}

bool HasUserUnit(const std::wstring& name) {
    return std::filesystem::exists(vemo::platform::services::UserUnitPath(name)) &&
           vemo::platform::services::UserManagerRuns();
}

int Systemctl(const char* verb, const std::wstring& name) {
    const std::string unit = vemo::text::WideToUtf8(name) + ".service";
    const pid_t child = fork();
    if (child == 0) {
        execlp("systemctl", "systemctl", "--user", verb, unit.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Start(const std::wstring& name) {
    if (HasUserUnit(name)) return Systemctl("start", name);
    std::string program;
    const int listener = Prepare(name, program);
    if (listener < 0) return 1;
    const pid_t manager = fork();
    if (manager == 0) Manage(name, program, listener);
    close(listener);
    if (manager < 0) return 1;
    // Back once the service has reported (running, or stopped at once).
    return WaitForState(name, [](unsigned s) { return s == SERVICE_RUNNING || s == SERVICE_STOPPED; }, 10000) ? 0 : 1;
}

// One run managed in the foreground: back when the service has stopped.
int Run(const std::wstring& name) {
    std::string program;
    const int listener = Prepare(name, program);
    if (listener < 0) return 1;
    Manage(name, program, listener, false);
}

int Stop(const std::wstring& name) {
    if (HasUserUnit(name)) return Systemctl("stop", name);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = SocketPath(name);
    if (fd < 0 || socketPath.size() >= sizeof address.sun_path) return 1;
    std::strcpy(address.sun_path, socketPath.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return ReadState(name).first == SERVICE_STOPPED ? 0 : 1;
    }
    send(fd, "stop\n", 5, MSG_NOSIGNAL);
    close(fd);
    return WaitForState(name, [](unsigned s) { return s == SERVICE_STOPPED; }, 10000) ? 0 : 1;
}

int Boot() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, vemo::platform::services::kServicesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD size = 256;
        if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    RegCloseKey(key);
    int result = 0;
    for (const std::wstring& name : names) {
        std::wstring text;
        DWORD start = SERVICE_DEMAND_START;
        if (ReadValue(name, L"Start", text, start) && start == SERVICE_AUTO_START && Start(name) != 0) result = 1;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "boot") return Boot();
    if (argc != 3) return Usage();
    const std::string verb = argv[1];
    const std::wstring name = vemo::text::Utf8ToWide(argv[2]);
    if (verb == "start") return Start(name);
    if (verb == "stop") return Stop(name);
    if (verb == "run") return Run(name);
    if (verb == "query") {
        const auto [state, exitCode] = ReadState(name);
        std::printf("state %u exit %u\n", state, exitCode);
        return 0;
    }
    return Usage();
}
