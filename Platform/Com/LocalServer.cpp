// Activation of local servers: the class object of a running server of this VEMO_ROOT, else
// the program registered under HKCR\CLSID\{...}\LocalServer32, started with "-Embedding" and
// waited for until it publishes the class.
//
// The program's standard input and output are /dev/null and its standard error is appended
// to VEMO_ROOT/com/servers.log: a server outlives its first client and must not hold that
// client's pipes open. It runs in a process group of its own. A program that ends before it
// publishes the class, or that has not published it after 30 s (then it is killed), gives
// CO_E_SERVER_EXEC_FAILURE. A running server that is ending (it refuses the opening with
// CO_E_SERVER_STOPPING or drops it) counts as none: another is started, as the system's service
// control manager does.

#include "Platform/System/SpawnAttributes.h"
#include "Platform/Com/Activation.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"

extern char** environ;

namespace {

constexpr auto kStartWait = std::chrono::seconds(30);
// Servers one activation starts at most when the ones it meets are ending.
constexpr int kMaxStarts = 3;

std::wstring LocalServerCommand(REFCLSID clsid) {
    wchar_t id[40];
    StringFromGUID2(clsid, id, 40);
    wchar_t buf[4096];
    DWORD size = sizeof buf;
    const std::wstring key = std::wstring(L"CLSID\\") + id + L"\\LocalServer32";
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return L"";
    return buf;
}

// The program and its arguments of a LocalServer32 value: the whole value when it names a
// file (a path with spaces, unquoted), else the value split as a command line.
std::vector<std::string> ServerArguments(const std::wstring& command) {
    std::vector<std::string> args;
    struct stat st;
    const std::string whole = vemo::platform::NativePath(command);
    if (!whole.empty() && stat(whole.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        args.push_back(whole);
    } else {
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(command.c_str(), &argc);
        for (int i = 0; argv && i < argc; ++i)
            args.push_back(i == 0 ? vemo::platform::NativePath(argv[i]) : vemo::text::WideToUtf8(argv[i]));
        if (argv) LocalFree(argv);
    }
    if (!args.empty()) args.push_back("-Embedding");
    return args;
}

pid_t Start(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty() || access(args[0].c_str(), X_OK) != 0) return -1;
    const std::string log = vemo::platform::RootSubdir("com") + "/servers.log";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t attr;
    vemo::platform::InitChildSpawnAttributes(&attr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

}  // namespace

namespace vemo::platform::com::detail {

bool HasLocalServer(REFCLSID clsid) { return !LocalServerCommand(clsid).empty(); }

HRESULT CreateLocalInstance(REFCLSID clsid, REFIID riid, void** ppv) {
    *ppv = nullptr;
    IDispatch* proxy = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    auto pause = std::chrono::milliseconds(1);
    pid_t started = -1;   // the server this call started, while it runs
    int starts = 0;
    bool stopping = false;  // a server that was ending was met
    HRESULT hr;
    while (true) {
        hr = OpenClassObject(clsid, &proxy);
        // A server that decided to end refuses the opening or drops it; one that ended leaves
        // nothing to open: either way another server is wanted.
        const bool ending = hr == CO_E_SERVER_STOPPING || hr == RPC_E_DISCONNECTED;
        if (hr != MK_E_UNAVAILABLE && !ending) break;
        stopping = stopping || ending;
        if (started > 0 && waitpid(started, nullptr, WNOHANG) == started) {
            // It may have ended because another server of the class was quicker, or one that
            // was ending still held the class's name.
            started = -1;
            hr = OpenClassObject(clsid, &proxy);
            if (hr != MK_E_UNAVAILABLE && hr != CO_E_SERVER_STOPPING && hr != RPC_E_DISCONNECTED) break;
            if (!stopping || starts >= kMaxStarts) return CO_E_SERVER_EXEC_FAILURE;
        }
        if (started <= 0) {
            const std::wstring command = LocalServerCommand(clsid);
            if (command.empty()) return starts ? CO_E_SERVER_EXEC_FAILURE : REGDB_E_CLASSNOTREG;
            started = Start(ServerArguments(command));
            if (started <= 0) return CO_E_SERVER_EXEC_FAILURE;
            ++starts;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(started, SIGKILL);
            waitpid(started, nullptr, 0);
            return CO_E_SERVER_EXEC_FAILURE;
        }
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    // A server started here lives on after this call: its end is collected here, not left a
    // zombie.
    if (started > 0) std::thread([started] { waitpid(started, nullptr, 0); }).detach();
    if (FAILED(hr)) return hr;
    hr = proxy->QueryInterface(riid, ppv);
    proxy->Release();
    return hr;
}

}  // namespace vemo::platform::com::detail
