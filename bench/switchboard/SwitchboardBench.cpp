// TestConnect round trips (request 10001) through the library: the median of single calls and
// the rate of eight threads calling at once. Runs against RecordVault when it lies beside this
// program (started by the library on the first call), else against the in-process stand-in.
// Targets: median under 100 us, at least 20,000 requests/s over 8 threads.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "bench/StartupToStderr.h"
#include "bench/BuildFolders.h"

namespace fs = std::filesystem;

namespace {

void BM_TestConnect(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int rc = sb.TestConnect();
        auto t1 = std::chrono::steady_clock::now();
        if (rc != 0) state.SkipWithError("TestConnect failed");
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_TestConnect)->MinTime(2.0);

void BM_TestConnectThreads(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    for (auto _ : state) {
        if (sb.TestConnect() != 0) state.SkipWithError("TestConnect failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TestConnectThreads)->Threads(8)->UseRealTime()->MinTime(2.0);

// Every other process started under this root (the data server the library started).
std::vector<int> ProcessesOfTheRoot(const std::string& root) {
    std::vector<int> pids;
    const std::string self = std::to_string(getpid());
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || name == self) continue;
        std::ifstream in(e.path() / "environ");
        std::stringstream s;
        s << in.rdbuf();
        std::string var;
        while (std::getline(s, var, '\0'))
            if (var == "VEMO_ROOT=" + root) pids.push_back(std::stoi(name));
    }
    return pids;
}

}  // namespace

int main(int argc, char** argv) {
    // A root and ports of its own, so that nothing of a user's is touched.
    char tmpl[] = "/tmp/vemo-bench-switchboard-XXXXXX";
    std::string root = mkdtemp(tmpl);
    setenv("VEMO_ROOT", root.c_str(), 1);
    if (!getenv("VEMO_PORT_OFFSET")) setenv("VEMO_PORT_OFFSET", std::to_string(20000 + getpid() % 1000 * 20).c_str(), 1);

    std::string exe = (vemo::bench::ProductBin() / "RecordVault").string();
    bool real = fs::exists(exe);
    std::unique_ptr<switchboardtest::FakeVault> vault;
    if (!real) {
        vault = std::make_unique<switchboardtest::FakeVault>();
        if (!vault->Start()) {
            std::fprintf(stderr, "the stand-in could not listen\n");
            return 1;
        }
    }
    std::fprintf(stderr, "against %s\n", real ? "RecordVault" : "the in-process stand-in");
    // CloudGate taken for running: the data server starts none, which would outlive this run.
    HANDLE cloudGate = CreateMutexW(nullptr, FALSE, L"Global\\CloudGate.exe");
    HANDLE cloudGateReady = CreateMutexW(nullptr, FALSE, L"Global\\WebServerStart");
    StartupToStderr startup;
    ISwitchboard::Initialize(-1);
    int rc = ISwitchboard::Instance().TestConnect();  // starts RecordVault when needed
    startup.End();
    if (rc != 0) {
        std::fprintf(stderr, "no data server (0x%X)\n", static_cast<unsigned>(rc));
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ISwitchboard::Uninitialize();
    for (int pid : ProcessesOfTheRoot(root)) kill(pid, SIGKILL);
    if (cloudGateReady) CloseHandle(cloudGateReady);
    if (cloudGate) CloseHandle(cloudGate);
    vault.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
    return rc == 0 ? 0 : 1;
}
