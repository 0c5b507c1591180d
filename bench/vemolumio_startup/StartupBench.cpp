// The main program's start with its companions already ready (their readiness mutexes held
// here, as are CloudGate's and Bulletin's instance mutexes, so that nothing is started) and
// no remembered login: from the process's start to the start-up dialog shown and painted
// (target: under 300 ms), and the whole run through the dialog to the program's end (target:
// under 1 s). Headless, under a fresh VEMO_ROOT of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Time.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace fs = std::filesystem;

namespace {

fs::path ProgramDir() { return vemo::bench::ProductBin(); }

struct SReadyCompanions {
    std::vector<HANDLE> held;
    SReadyCompanions() {
        for (const wchar_t* name : {L"Global\\WebServerStart", L"Global\\DataSrvDBStart", L"Global\\CloudGate.exe",
                                    L"Global\\RecordVault.exe", L"Bulletin"})
            held.push_back(CreateMutexW(nullptr, FALSE, name));
    }
    ~SReadyCompanions() {
        for (HANDLE h : held) CloseHandle(h);
    }
};

bool Contains(const fs::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

// Without a remembered login the start ends when the login window is closed: closes it until
// the program has ended (at most 30 s).
void EndAtTheLogin(HANDLE process) {
    const DWORD began = GetTickCount();
    while (WaitForSingleObject(process, 5) == WAIT_TIMEOUT && GetTickCount() - began < 30000)
        if (HWND login = FindWindowW(L"CUIWindow", L"Vemo Lumio")) PostMessageW(login, WM_CLOSE, 0, 0);
}

// One start of the program; the time until its trace shows the dialog and until it ended.
void StartOnce(benchmark::State& state, bool toTheEnd) {
    SReadyCompanions ready;
    const fs::path trace = fs::path(getenv("VEMO_ROOT")) / "startup-trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    const std::wstring program = vemo::text::Utf8ToWide((ProgramDir() / "VemoLumio").string());
    for (auto _ : state) {
        fs::remove(trace);
        std::wstring line = program;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        const auto start = std::chrono::steady_clock::now();
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            state.SkipWithError("VemoLumio cannot be started");
            break;
        }
        CloseHandle(pi.hThread);
        if (toTheEnd) {
            EndAtTheLogin(pi.hProcess);
        } else {
            // "shown" is traced once the dialog is shown; its text lines then follow as painted
            // (at most a minute: a program that shows nothing is ended below).
            while (!Contains(trace, "text\t1018\t") && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
                Sleep(1);
        }
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        state.PauseTiming();
        // The next start needs this one gone (the program runs once per user).
        EndAtTheLogin(pi.hProcess);
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        const bool shown = Contains(trace, "Vemo Lumio3.3数据初始化");
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the start-up dialog was not shown");
            break;
        }
    }
    unsetenv("VEMO_UI_TRACE");
}

void BM_StartToDialogShown(benchmark::State& state) { StartOnce(state, false); }
BENCHMARK(BM_StartToDialogShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartThroughTheDialogToTheEnd(benchmark::State& state) { StartOnce(state, true); }
BENCHMARK(BM_StartThroughTheDialogToTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
