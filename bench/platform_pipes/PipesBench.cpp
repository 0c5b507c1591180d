// Named pipes and starts with whole command lines.
//   PipeRound: one WriteFile of a 4-byte number on the client end and the ReadFile that takes
//     it on the server end (target: 50 us or less).
//   PipeMakeConnectClose: CreateNamedPipe, a client's CreateFile, ConnectNamedPipe and both
//     handles closed, the name gone again (target: 200 us or less).
//   Spawn/true and Spawn/long-line: "true" started with a short command line and with one of
//     30,000 characters, waited for and its exit code read (target: the long line within twice
//     the short one's time).

#include <benchmark/benchmark.h>

#include <string>

#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Pipe.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "bench/BenchInRoot.h"

namespace {

const wchar_t kName[] = L"\\\\.\\pipe\\bench-pipe";

HANDLE MakeServer() {
    return CreateNamedPipeW(kName, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 255, 0, 0,
                            200, nullptr);
}

HANDLE OpenClient() { return CreateFileW(kName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr); }

void PipeRound(benchmark::State& state) {
    HANDLE server = MakeServer();
    HANDLE client = OpenClient();
    if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) {
        state.SkipWithError("no pipe");
        return;
    }
    ConnectNamedPipe(server, nullptr);
    uint32_t number = 0, got = 0;
    for (auto _ : state) {
        DWORD n = 0;
        ++number;
        WriteFile(client, &number, sizeof number, &n, nullptr);
        ReadFile(server, &got, sizeof got, &n, nullptr);
        benchmark::DoNotOptimize(got);
    }
    CloseHandle(client);
    CloseHandle(server);
}
BENCHMARK(PipeRound);

void PipeMakeConnectClose(benchmark::State& state) {
    for (auto _ : state) {
        HANDLE server = MakeServer();
        HANDLE client = OpenClient();
        if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) {
            state.SkipWithError("no pipe");
            break;
        }
        ConnectNamedPipe(server, nullptr);
        CloseHandle(client);
        CloseHandle(server);
    }
}
BENCHMARK(PipeMakeConnectClose);

void Spawn(benchmark::State& state, size_t lineChars) {
    std::wstring program = L"/bin/true";
    std::wstring line = L"true";
    if (lineChars > line.size()) line += L" " + std::wstring(lineChars - line.size() - 1, L'x');
    for (auto _ : state) {
        std::wstring text = line;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(program.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            state.SkipWithError("no start");
            break;
        }
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        benchmark::DoNotOptimize(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}
BENCHMARK_CAPTURE(Spawn, true, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Spawn, long_line, 30000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
