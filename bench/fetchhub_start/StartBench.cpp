// The download service's start with a publication host that never answers: from the process's
// start to its frame's first paint (target: at most 1 s). The data server counts as ready (its
// readiness mutex is held here, so nothing starts it); headless, in a root of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Base/Root.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchInRoot.h"
#include "bench/StartupToStderr.h"
#include "tests/webservice/PublisherDouble.h"
#include "bench/BuildFolders.h"

namespace fs = std::filesystem;

namespace {

fs::path ProgramDir() { return vemo::bench::ProductBin(); }

bool Contains(const fs::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

// "ExitDownload" on the notify port, as the main program sends it.
void OrderExit() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(vemo::platform::LoopbackPort(9530)));
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0) {
        send(s, "ExitDownload", 12, 0);
        vemo::platform::net::AwaitServerClose(s, 10000);
    }
    closesocket(s);
}

void BM_StartToFirstPaintWithTheHostNotAnswering(benchmark::State& state) {
    StartupToStderr quiet;  // what the service prints is not a result
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    HANDLE dataServerReady = CreateMutexW(nullptr, FALSE, L"Global\\DataSrvDBStart");
    vemo::test::PublisherDouble::Options options;
    options.hangRoot = true;
    vemo::test::PublisherDouble publisher(options);
    publisher.Install();
    const fs::path trace = fs::path(getenv("VEMO_ROOT")) / "fetchhub-trace.txt";
    setenv("VEMO_FETCHHUB_TRACE", trace.c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    const std::wstring program = vemo::text::Utf8ToWide((ProgramDir() / "FetchHub").string());
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(trace, ec);
        std::wstring line;  // no task
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        const auto start = std::chrono::steady_clock::now();
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            state.SkipWithError("FetchHub cannot be started");
            break;
        }
        CloseHandle(pi.hThread);
        bool painted = false;
        while (!(painted = Contains(trace, "painted\n")) && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) Sleep(1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        OrderExit();
        if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        state.ResumeTiming();
        if (!painted) {
            state.SkipWithError("the frame was not painted");
            break;
        }
    }
    unsetenv("VEMO_FETCHHUB_TRACE");
    publisher.Server().Stop();
    CloseHandle(dataServerReady);
    quiet.End();
}
BENCHMARK(BM_StartToFirstPaintWithTheHostNotAnswering)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
