/*
 * Keeps service records in the registry and links a running service to its manager over a Unix
 * socket. The handle functions create, describe, open and delete records; a service handle holds
 * just a name, so those calls go back to the registry by that name. Inside a service's own
 * process, StartServiceCtrlDispatcherW connects, runs the service's main function on a second
 * thread and hands controls to its handler. RegisterServiceCtrlHandlerW and SetServiceStatus share
 * g_dispatcher with it and fail while no connection is open.
 */
#include "Platform/System/Services.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/DesktopTypes.h"
#include "Platform/System/Error.h"
#include "Platform/System/ProcessInternal.h"
#include "Platform/System/Registry.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

struct SC_HANDLE__ {
    // Tells the two kinds of handle apart: true from OpenSCManagerW, with no name set, and false
    // for a service. The functions check it to refuse a handle of the wrong kind.
    bool manager = false;
    std::wstring name;
};

struct SERVICE_STATUS_HANDLE__ {
    std::wstring name;
};

namespace vemo::platform::services {

std::string UserUnitPath(const std::wstring& name) {
    return vemo::platform::desktop::ConfigHome() + "/systemd/user/" + vemo::text::WideToUtf8(name) + ".service";
}

bool UserManagerRuns() {
    return vemo::platform::process_internal::RunHelper(L"systemctl", {"--user", "show-environment"}, true) == 0;
}

std::string SocketPath(const std::wstring& name) {
    return RootDir() + "/services/" + vemo::text::WideToUtf8(name) + ".sock";
}

std::string StatePath(const std::wstring& name) {
    return RootDir() + "/services/" + vemo::text::WideToUtf8(name) + ".state";
}

}  // namespace vemo::platform::services

namespace {

std::wstring KeyOf(const std::wstring& name) { return std::wstring(vemo::platform::services::kServicesKey) + L"\\" + name; }

bool SetString(HKEY key, const wchar_t* value, const std::wstring& text, DWORD type = REG_SZ) {
    // The size is in bytes and includes the terminator: with the 4-byte wchar_t of Linux, "abc" is
    // stored as (3 + 1) * 4 = 16 bytes.
    return RegSetValueExW(key, value, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const wchar_t* value, DWORD n) {
    return RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n) == ERROR_SUCCESS;
}

std::wstring ReadString(HKEY key, const wchar_t* value) {
    wchar_t text[1024] = {};
    // One character less than the buffer is offered, so the zeroed last element ends the text even
    // if the stored value has no terminator. A missing value, or one that does not fit, reads as
    // empty.
    DWORD size = sizeof text - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS) return {};
    return text;
}

// One word of a unit's command line or environment, quoted as systemd reads it.
std::string UnitWord(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%' || c == '$') out += c;  // "%%" and "$$" are the characters themselves
        out += c;
    }
    return out + "\"";
}

// The user manager's unit of an automatically started service: it runs the service under the
// stand-in's manager (`vemo-sc run NAME`, beside this program) with this root, at the start of
// the user's session. Written again when the record's texts change.
void WriteUserUnit(const std::wstring& name) {
    // Everything is read back from the registry, so callers must have stored the values before
    // calling this.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD start = SERVICE_DEMAND_START, size = sizeof start;
    RegQueryValueExW(key, L"Start", nullptr, nullptr, reinterpret_cast<BYTE*>(&start), &size);
    std::wstring description = ReadString(key, L"Description");
    if (description.empty()) description = ReadString(key, L"DisplayName");
    RegCloseKey(key);
    // The start type is tested first, so systemctl is not run at all for services started on
    // demand.
    if (start != SERVICE_AUTO_START || !vemo::platform::services::UserManagerRuns()) return;
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string manager =
        std::filesystem::path(vemo::text::WideToUtf8(self)).parent_path().string() + "/vemo-sc";
    std::string unit = "[Unit]\nDescription=" + vemo::text::WideToUtf8(description) + "\n\n[Service]\nType=simple\nExecStart=" +
                       UnitWord(manager) + " run " + UnitWord(vemo::text::WideToUtf8(name)) + "\nEnvironment=" +
                       UnitWord("VEMO_ROOT=" + vemo::platform::RootDir()) + "\n\n[Install]\nWantedBy=default.target\n";
    const std::string path = vemo::platform::services::UserUnitPath(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    {
        // The unit is written under another name and then renamed over the old one, so a reader
        // finds either the old text or the new one. The inner block closes the stream, and so
        // writes out its buffer, before the rename.
        std::ofstream out(path + ".new", std::ios::trunc);
        out << unit;
    }
    std::rename((path + ".new").c_str(), path.c_str());
    using vemo::platform::process_internal::RunHelper;
    // The manager has to reload before it knows the new text; enabling then links the unit to the
    // target named in its [Install] section.
    RunHelper(L"systemctl", {"--user", "daemon-reload"}, true);
    RunHelper(L"systemctl", {"--user", "enable", vemo::text::WideToUtf8(name) + ".service"}, true);
}

// The user manager forgets the service's unit, when it has one.
void RemoveUserUnit(const std::wstring& name) {
    const std::string path = vemo::platform::services::UserUnitPath(name);
    std::error_code ec;
    // Services that never had a unit end here, without any call to systemctl.
    if (!std::filesystem::exists(path, ec)) return;
    using vemo::platform::process_internal::RunHelper;
    // Disabling comes first, while the unit file is still there to be looked up; the reload comes
    // last, so that the manager notices the file is gone.
    RunHelper(L"systemctl", {"--user", "disable", vemo::text::WideToUtf8(name) + ".service"}, true);
    std::filesystem::remove(path, ec);
    RunHelper(L"systemctl", {"--user", "daemon-reload"}, true);
}

// The dispatcher of this process: the connection to the manager and the service's handler.
struct Dispatcher {
    // The connection, or -1 when there is none. SendLine and the closing at the end take the lock,
    // so a line is never sent on a descriptor that has been closed meanwhile.
    int fd = -1;
    std::mutex lock;
    LPHANDLER_FUNCTION handler = nullptr;
    // Atomic because the thread that reports the stop need not be the one running the control
    // loop.
    std::atomic<bool> stopped{false};
    std::wstring name;
};
Dispatcher g_dispatcher;

bool SendLine(const std::string& line) {
    // Held for the whole line, so that lines sent from two threads cannot mix when send takes only
    // part of one.
    std::lock_guard<std::mutex> hold(g_dispatcher.lock);
    if (g_dispatcher.fd < 0) return false;
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        // With MSG_NOSIGNAL a connection closed by the manager shows up as an error here instead
        // of a SIGPIPE, which would by default end the process.
        const ssize_t n = send(g_dispatcher.fd, p, left, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR /*machine*/, LPCWSTR /*database*/, DWORD /*access*/) {
    auto* h = new SC_HANDLE__;
    h->manager = true;
    return h;
}

SC_HANDLE CreateServiceW(SC_HANDLE manager, LPCWSTR name, LPCWSTR displayName, DWORD /*access*/, DWORD serviceType,
                         DWORD startType, DWORD errorControl, LPCWSTR binaryPath, LPCWSTR /*loadOrderGroup*/,
                         LPDWORD /*tagId*/, LPCWSTR /*dependencies*/, LPCWSTR account, LPCWSTR /*password*/) {
    if (!manager || !manager->manager || !name || !*name || !binaryPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HKEY key = nullptr;
    // Looked for first, because RegCreateKeyExW would simply open an existing key and the new
    // values would overwrite that service's record.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        SetLastError(ERROR_SERVICE_EXISTS);
        return nullptr;
    }
    DWORD disposition = 0;
    const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &key, &disposition);
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return nullptr;
    }
    // The chain stops at the first value that cannot be stored, and the whole key is then removed,
    // so no half-written record is left to block a later attempt with ERROR_SERVICE_EXISTS.
    const bool ok = SetString(key, L"ImagePath", binaryPath, REG_EXPAND_SZ) && SetNumber(key, L"Start", startType) &&
                    SetNumber(key, L"Type", serviceType) && SetNumber(key, L"ErrorControl", errorControl) &&
                    SetString(key, L"ObjectName", account && *account ? account : L"LocalSystem") &&
                    SetString(key, L"DisplayName", displayName ? displayName : name);
    RegCloseKey(key);
    if (!ok) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    WriteUserUnit(name);
    auto* h = new SC_HANDLE__;
    h->name = name;
    return h;
}

BOOL ChangeServiceConfig2W(SC_HANDLE service, DWORD infoLevel, LPVOID info) {
    if (!service || service->manager || infoLevel != SERVICE_CONFIG_DESCRIPTION || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(service->name).c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    const auto* description = static_cast<const SERVICE_DESCRIPTIONW*>(info);
    const bool ok = SetString(key, L"Description", description->lpDescription ? description->lpDescription : L"");
    RegCloseKey(key);
    // The unit holds the description as well, so it is written again to match the record.
    if (ok) WriteUserUnit(service->name);
    return ok ? TRUE : FALSE;
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR name, DWORD /*access*/) {
    if (!manager || !manager->manager || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    RegCloseKey(key);
    auto* h = new SC_HANDLE__;
    h->name = name;
    return h;
}

BOOL DeleteServiceW(SC_HANDLE service) {
    if (!service || service->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The record goes first: if that fails, the unit stays as it was and the service remains
    // complete.
    const LSTATUS rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, KeyOf(service->name).c_str());
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc == ERROR_FILE_NOT_FOUND ? ERROR_SERVICE_DOES_NOT_EXIST : static_cast<DWORD>(rc));
        return FALSE;
    }
    RemoveUserUnit(service->name);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete handle;
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status) {
    if (!service || service->manager || !status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *status = SERVICE_STATUS{};
    status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status->dwCurrentState = SERVICE_STOPPED;
    std::ifstream in(vemo::platform::services::StatePath(service->name));
    std::string word;
    DWORD state = SERVICE_STOPPED, exitCode = 0;
    // The file is read as word, number, word, number; the words are skipped. "a 4 b 0" gives state
    // 4 (running) and exit code 0. The numbers go into locals first, so a missing or incomplete
    // file leaves the status at stopped with code 0.
    if (in >> word >> state >> word >> exitCode) {
        status->dwCurrentState = state;
        status->dwWin32ExitCode = exitCode;
    }
    return TRUE;
}

BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table) {
    // The socket's path comes from the environment. Without it the program was not started as a
    // service, and the caller gets the same error Windows gives to a service program run by hand.
    const char* socketPath = std::getenv("VEMO_SC_SOCKET");
    if (!table || !table[0].lpServiceProc || !socketPath || !*socketPath) {
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return FALSE;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminator, or the strcpy below would run past sun_path.
    // With the 108 bytes of Linux, 107 characters is the longest that fits.
    if (fd < 0 || std::strlen(socketPath) >= sizeof address.sun_path) {
        if (fd >= 0) close(fd);
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return FALSE;
    }
    std::strcpy(address.sun_path, socketPath);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return FALSE;
    }
    // All of this is set before the thread starts, because the service's main function registers
    // its handler and reports its status at once, and both are refused while fd is -1.
    g_dispatcher.fd = fd;
    g_dispatcher.name = table[0].lpServiceName ? table[0].lpServiceName : L"";
    g_dispatcher.stopped = false;
    SendLine("service\n");
    // The service's main function on a thread of its own; controls on this one.
    std::wstring name = g_dispatcher.name;
    // The thread owns its copy of the name, and mutable makes that copy writable, as the argument
    // list expects.
    std::thread main([entry = table[0].lpServiceProc, name]() mutable {
        LPWSTR argv[] = {name.data(), nullptr};
        entry(1, argv);
    });
    std::string pending;
    char buffer[256];
    while (!g_dispatcher.stopped) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        // A stream keeps no message borders, so whole lines are cut from the front and a remainder
        // waits for the next read: "control 1\ncon" passes on control 1 and keeps "con". Controls
        // that arrive before a handler is registered are dropped.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            unsigned control = 0;
            if (std::sscanf(pending.c_str(), "control %u", &control) == 1 && g_dispatcher.handler)
                g_dispatcher.handler(control);
        }
    }
    // Waits until the service's main function has returned, even if the manager closed the
    // connection first, so the dispatcher never returns while that function still runs.
    main.join();
    {
        std::lock_guard<std::mutex> hold(g_dispatcher.lock);
        close(fd);
        g_dispatcher.fd = -1;
    }
    return TRUE;
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerW(LPCWSTR name, LPHANDLER_FUNCTION handler) {
    if (g_dispatcher.fd < 0 || !name || !handler) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    g_dispatcher.handler = handler;
    // One handle serves the whole process: a further call replaces handler and name and returns
    // the same address. The caller must not free it.
    static SERVICE_STATUS_HANDLE__ handle;
    handle.name = name;
    return &handle;
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status) {
    if (!handle || !status) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char line[64];
    // Two values of ten digits make 29 characters with the line feed, well within the buffer.
    std::snprintf(line, sizeof line, "status %lu %lu\n", static_cast<unsigned long>(status->dwCurrentState),
                  static_cast<unsigned long>(status->dwWin32ExitCode));
    // The stop is flagged only after the report has gone out; if sending fails, the control loop
    // is left running.
    if (!SendLine(line)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (status->dwCurrentState == SERVICE_STOPPED) {
        // The dispatcher ends its control loop: the manager closes the connection on "stopped".
        g_dispatcher.stopped = true;
    }
    return TRUE;
}
