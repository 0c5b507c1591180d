// host-pipeprobe: a host for tests of named pipes, command lines and bitness across processes.
//
//   host-pipeprobe serve NAME [--instances N] [--reads N]
//       Makes N instances (default 1) of "\\.\pipe\NAME" (inbound, byte mode, blocking, at most
//       255 instances, time-out 200), prints "ready", then for every read of at most 511
//       bytes one line: the byte count, a tab and the bytes escaped (\\, \t, \n, \r and \xHH
//       for other bytes outside printable ASCII); "end ERROR" when a read fails (109 once the
//       client has closed), or "closed" when an instance stops after N reads with --reads.
//       Ends (0) when every instance has; 2 with the error code on stderr when the pipe
//       cannot be made.
//   host-pipeprobe write NAME TEXT...
//       Opens the pipe for writing and writes each TEXT with one WriteFile. 2 with the error
//       code on stderr when the open fails, 3 with it when a write fails.
//   host-pipeprobe argv
//       Prints its command line between brackets and ends with the number N of "--exit N" in
//       it (0 without). A probe started with a whole command line of its starter's does this
//       whatever the line says.
//   host-pipeprobe spawn PROGRAM TEXT
//       Starts PROGRAM with TEXT as its whole command line, waits and prints its exit code; 2
//       with the error code on stderr when it cannot be started.
//   host-pipeprobe bitness PID
//       Prints "wow64 TRUE" or "wow64 FALSE" and "architecture N" (the native processor
//       architecture), both functions found through the system module by name.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Bitness.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Pipe.h"
#include "Platform/System/Process.h"
#include "Platform/System/Resource.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

std::mutex g_out;

void Line(const std::string& text) {
    std::lock_guard<std::mutex> g(g_out);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Escaped(const char* bytes, DWORD n) {
    std::string out;
    for (DWORD i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::wstring PipePath(const char* name) { return L"\\\\.\\pipe\\" + Utf8ToWide(name); }

int Fail(int code, DWORD error) {
    std::fprintf(stderr, "%lu\n", static_cast<unsigned long>(error));
    return code;
}

void ServeInstance(HANDLE pipe, long maxReads) {
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
        Line("end " + std::to_string(GetLastError()));
        CloseHandle(pipe);
        return;
    }
    char buf[512];
    for (long reads = 0;; ++reads) {
        if (maxReads >= 0 && reads >= maxReads) {
            Line("closed");
            break;
        }
        DWORD n = 0;
        if (!ReadFile(pipe, buf, 511, &n, nullptr)) {
            Line("end " + std::to_string(GetLastError()));
            break;
        }
        Line(std::to_string(n) + "\t" + Escaped(buf, n));
    }
    CloseHandle(pipe);
}

int Serve(int argc, char** argv) {
    if (argc < 3) return 1;
    long instances = 1, reads = -1;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--instances")) instances = std::strtol(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--reads")) reads = std::strtol(argv[i + 1], nullptr, 10);
        else return 1;
    }
    std::wstring path = PipePath(argv[2]);
    std::vector<HANDLE> pipes;
    for (long i = 0; i < instances; ++i) {
        HANDLE h = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                    255, 0, 0, 200, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Fail(2, GetLastError());
        pipes.push_back(h);
    }
    Line("ready");
    std::vector<std::thread> threads;
    for (HANDLE h : pipes) threads.emplace_back(ServeInstance, h, reads);
    for (auto& t : threads) t.join();
    return 0;
}

int Write(int argc, char** argv) {
    if (argc < 3) return 1;
    std::wstring path = PipePath(argv[2]);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(2, GetLastError());
    for (int i = 3; i < argc; ++i) {
        DWORD n = 0;
        if (!WriteFile(h, argv[i], static_cast<DWORD>(std::strlen(argv[i])), &n, nullptr)) {
            DWORD e = GetLastError();
            CloseHandle(h);
            return Fail(3, e);
        }
    }
    CloseHandle(h);
    return 0;
}

int Argv() {
    std::wstring line = GetCommandLineW();
    Line("[" + WideToUtf8(line) + "]");
    size_t at = line.find(L"--exit ");
    return at == std::wstring::npos ? 0 : static_cast<int>(std::wcstol(line.c_str() + at + 7, nullptr, 10));
}

int Spawn(int argc, char** argv) {
    if (argc < 4) return 1;
    std::wstring program = Utf8ToWide(argv[2]);
    std::wstring text = Utf8ToWide(argv[3]);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return Fail(2, GetLastError());
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    Line(std::to_string(code));
    return 0;
}

int Bitness(int argc, char** argv) {
    if (argc < 3) return 1;
    using IsWow64Fn = BOOL (*)(HANDLE, PBOOL);
    using SystemInfoFn = void (*)(LPSYSTEM_INFO);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto isWow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "IsWow64Process")));
    auto nativeInfo = reinterpret_cast<SystemInfoFn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetNativeSystemInfo")));
    if (!isWow64 || !nativeInfo) return Fail(2, GetLastError());
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    if (!process) return Fail(2, GetLastError());
    BOOL wow64 = FALSE;
    BOOL ok = isWow64(process, &wow64);
    DWORD error = GetLastError();
    CloseHandle(process);
    if (!ok) return Fail(2, error);
    SYSTEM_INFO si{};
    nativeInfo(&si);
    Line(wow64 ? "wow64 TRUE" : "wow64 FALSE");
    Line("architecture " + std::to_string(si.wProcessorArchitecture));
    return 0;
}

}  // namespace

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-pipeprobe serve NAME [--instances N] [--reads N]\n"
    "       host-pipeprobe write NAME TEXT...\n"
    "       host-pipeprobe argv [--exit N]\n"
    "       host-pipeprobe spawn PROGRAM TEXT\n"
    "       host-pipeprobe bitness PID\n";

int main(int argc, char** argv) {
    if (vemo::platform::CommandLineIsRaw()) return Argv();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve") return Serve(argc, argv);
    if (mode == "write") return Write(argc, argv);
    if (mode == "argv") return Argv();
    if (mode == "spawn") return Spawn(argc, argv);
    if (mode == "bitness") return Bitness(argc, argv);
    std::fputs(kUsage, stderr);
    return 1;
}
