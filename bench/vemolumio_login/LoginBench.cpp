// The remembered login's stored forms (targets: at most 50 µs each): the shift of a stored
// name both ways, and the password sealed, stored, read and opened again through the
// registry; and a local-use start of the program (remembered "locallumio", companions ready)
// until its main window is shown (target: 200 ms). Runs under a fresh VEMO_ROOT of its
// own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/Protect.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

namespace {

void BM_ShiftScrambleRoundTrip(benchmark::State& state) {
    const std::wstring name = L"张三 zhang.san@example.org";
    for (auto _ : state) {
        std::wstring stored = vemo::switchboard::ShiftScramble(name);
        benchmark::DoNotOptimize(vemo::switchboard::ShiftUnscramble(stored));
    }
}
BENCHMARK(BM_ShiftScrambleRoundTrip);

void BM_LegacyShiftRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::wstring text = L"D:\\Lumio\\zhangsan\\VunInfo.db";
        vemo::switchboard::LegacyShiftScramble(text, 3, vemo::switchboard::LegacyShift::Store);
        vemo::switchboard::LegacyShiftScramble(text, 3, vemo::switchboard::LegacyShift::Read);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LegacyShiftRoundTrip);

void BM_ProtectedPasswordRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        vemo::lumio::SaveLoginPassword(L"s3cret密码");
        benchmark::DoNotOptimize(vemo::lumio::ReadSavedLoginPassword());
    }
}
BENCHMARK(BM_ProtectedPasswordRoundTrip)->Unit(benchmark::kMicrosecond);

// The seal alone, without the registry: the password's units sealed and opened.
void BM_SealAndOpen(benchmark::State& state) {
    BYTE units[] = {'s', 0, '3', 0, 'c', 0, 'r', 0, 'e', 0, 't', 0};
    for (auto _ : state) {
        DATA_BLOB in{sizeof(units), units}, sealed{}, opened{};
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed);
        CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &opened);
        LocalFree(sealed.pbData);
        LocalFree(opened.pbData);
    }
}
BENCHMARK(BM_SealAndOpen)->Unit(benchmark::kMicrosecond);

std::string Text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// From the program's start until the trace shows its main window; the window is then closed.
void BM_LocalUseStartToTheMainWindow(benchmark::State& state) {
    vemo::lumio::SaveLoginName(vemo::lumio::kLocalUseName);
    vemo::lumio::SaveLoginPassword(L"");
    // The companions look ready and running, so nothing is started.
    std::vector<HANDLE> held;
    for (const wchar_t* name : {L"Global\\WebServerStart", L"Global\\DataSrvDBStart", L"Global\\CloudGate.exe",
                                L"Global\\RecordVault.exe", L"Global\\FetchHub.exe", L"Bulletin"})
        held.push_back(CreateMutexW(nullptr, FALSE, name));
    const std::filesystem::path trace = std::filesystem::path(getenv("VEMO_ROOT")) / "login-trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    const std::wstring program = vemo::text::Utf8ToWide((vemo::bench::ProductBin() / "VemoLumio").string());
    for (auto _ : state) {
        std::filesystem::remove(trace);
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
        // At most a minute: a program that neither shows the window nor ends is closed below.
        bool shown = false;
        while (!(shown = Text(trace).find("\tCSimpleFrame\t") != std::string::npos) &&
               WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        if (!shown) state.SkipWithError("the main window was not shown");
        for (int i = 0; i < 3000 && WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT; ++i)
            if (HWND frame = FindWindowW(L"CSimpleFrame", nullptr)) PostMessageW(frame, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        state.ResumeTiming();
    }
    unsetenv("VEMO_UI_TRACE");
    for (HANDLE h : held) CloseHandle(h);
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_LocalUseStartToTheMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv); }
