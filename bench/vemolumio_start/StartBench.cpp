// The main program's start in local use (the remembered "locallumio") on a root laid out as an
// installation lays it (tools/install-root), the data server already running and ready: from the
// process's start until its trace has the main window's first frame painted ("painted" of
// CSimpleFrame; target: 150 ms), beside the start of `true` (a process doing nothing) in the same
// run, so that the ratio tells what the machine's load does not. Headless; CloudGate, FetchHub,
// Bulletin and Veerlift look running, so that the program starts none of them. Each start is
// ended: its main window closed once the frame is there, the process group killed when it is
// not gone 20 s later or the frame has not come within 60 s.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Platform/System/Sync.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "bench/BenchOverVault.h"
#include "bench/BuildFolders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kFrameDeadline = std::chrono::seconds(60);
constexpr auto kCloseDeadline = std::chrono::seconds(20);

pid_t g_server = -1;         // the data server, which stays
std::vector<HANDLE> g_held;  // the companions' mutexes

std::string Text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A process of its own group (so that what it starts is ended with it).
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Whether the process has ended (reaped) within `timeout`.
bool Ended(pid_t pid, Clock::duration timeout) {
    const auto until = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Every process of the root but this one and the data server's: what the program started that
// left its process group (the companions and the programs its close starts).
void EndOthersOfRoot() {
    const std::string mark = std::string("VEMO_ROOT=") + getenv("VEMO_ROOT");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0 || pid == getpid() || pid == g_server) continue;
        // Nor what the data server runs (its parent's pid is the fourth field of stat).
        const std::string stat = Text(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && std::atoi(stat.c_str() + std::min(stat.size(), close + 4)) == g_server)
            continue;
        const std::string environment = Text(entry.path() / "environ");
        for (size_t at = 0; at < environment.size();) {
            const size_t end = std::min(environment.find('\0', at), environment.size());
            if (environment.compare(at, end - at, mark) == 0) {
                kill(pid, SIGKILL);
                break;
            }
            at = end + 1;
        }
    }
}

// The program closed in order (its main window's WM_CLOSE), else its group killed; then what
// it started.
void EndProgram(pid_t pid) {
    const auto until = Clock::now() + kCloseDeadline;
    while (!Ended(pid, std::chrono::milliseconds(20)) && Clock::now() < until)
        if (HWND frame = FindWindowW(L"CSimpleFrame", L"Vemo Lumio")) PostMessageW(frame, WM_CLOSE, 0, 0);
    kill(-pid, SIGKILL);
    Ended(pid, kCloseDeadline);
    // The programs a close starts may come a moment after the program has gone.
    EndOthersOfRoot();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EndOthersOfRoot();
}

// One start: the seconds until the trace has the frame, or -1 when it did not come.
double StartToFrame(const fs::path& trace) {
    fs::remove(trace);
    const auto start = Clock::now();
    const pid_t pid = Spawn({(vemo::bench::ProductBin() / "VemoLumio").string()});
    if (pid < 0) return -1;
    double took = -1;
    std::error_code ec;
    uintmax_t read = 0;
    for (;;) {
        // Read again only when the trace has grown.
        const uintmax_t size = fs::file_size(trace, ec);
        if (!ec && size != read && (read = size, Text(trace).find("painted\t") != std::string::npos)) {
            took = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;
        if (Clock::now() - start > kFrameDeadline) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EndProgram(pid);
    return took;
}

// The seconds of a whole run of `true`.
double TrueRun() {
    const auto start = Clock::now();
    const pid_t pid = Spawn({"true"});
    if (pid < 0 || !Ended(pid, std::chrono::seconds(10))) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LocalUseStartToTheMainWindowPainted(benchmark::State& state) {
    const fs::path trace = fs::path(getenv("VEMO_ROOT")) / "start-trace.txt";
    double floor = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double took = StartToFrame(trace);
        state.PauseTiming();
        const double bare = TrueRun();
        state.ResumeTiming();
        if (took < 0 || bare < 0) {
            state.SkipWithError(took < 0 ? "the main window's first frame was not painted" : "true did not run");
            break;
        }
        state.SetIterationTime(took);
        floor += bare;
        total += took;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["true_ms"] = floor * 1000 / runs;
    state.counters["ratio"] = total / floor;
    state.counters["target_ms"] = 150;
}

bool Prepare() {
    // The companions but the data server look running (CloudGate's are held by the vault).
    for (const wchar_t* name : {L"Global\\FetchHub.exe", L"Bulletin", L"Global\\MutexToProtect QRVVeerlift"})
        g_held.push_back(CreateMutexW(nullptr, FALSE, name));
    const fs::path build = vemo::bench::ProductBin().parent_path();
    int status = -1;
    const std::string out =
        CommandOutput("VEMO_BUILD_DIR='" + build.string() + "' '" VEMO_SOURCE_DIR "/tools/install-root' 2>&1", &status);
    if (status != 0) {
        std::fprintf(stderr, "the root could not be laid out: %s\n", out.c_str());
        return false;
    }
    vemo::lumio::SaveLoginName(vemo::lumio::kLocalUseName);
    vemo::lumio::SaveLoginPassword(L"");
    setenv("VEMO_UI_TRACE", (fs::path(getenv("VEMO_ROOT")) / "start-trace.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    unsetenv("VEMO_UI_SCRIPT");
    if (chdir(getenv("VEMO_ROOT")) != 0) return false;
    // The first start writes what later ones find (the window's place, the program's settings):
    // it is not timed.
    if (StartToFrame(fs::path(getenv("VEMO_ROOT")) / "start-trace.txt") < 0) {
        std::fprintf(stderr, "the main window's first frame was not painted (see %s)\n", getenv("VEMO_ROOT"));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunBenchmarksOverVault("vemolumio-start", argc, argv, [](recordvault_test::VaultWithSwitchboard& vault) {
        g_server = vault.server().Pid();
        if (!Prepare()) return false;
        benchmark::RegisterBenchmark("LocalUseStartToTheMainWindowPainted", BM_LocalUseStartToTheMainWindowPainted)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        return true;
    }, [] {
        for (HANDLE h : g_held) CloseHandle(h);
        g_held.clear();
    });
    for (HANDLE h : g_held) CloseHandle(h);
    return rc;
}
