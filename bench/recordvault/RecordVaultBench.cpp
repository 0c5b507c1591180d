// Round trips of request 10001 (the connection test) through the real data server, over one
// connection and over eight at once, each benchmark thread with its own connection.
// Targets: at least 20,000 requests/s over 8 connections, p50 under 100 µs.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/harness/FastMyIni.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Platform/Base/Root.h"

using namespace recordvault_test;

namespace {

void Ping(benchmark::State& state) {
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) {
        state.SkipWithError("cannot connect to the data server");
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int32_t seq = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!c.Ping(++seq)) {
            state.SkipWithError("round trip failed");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(state.iterations());
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["p50_us"] = benchmark::Counter(micros[micros.size() / 2], benchmark::Counter::kAvgThreads);
        state.counters["p99_us"] = benchmark::Counter(micros[micros.size() * 99 / 100], benchmark::Counter::kAvgThreads);
    }
}

BENCHMARK(Ping)->Name("RoundTrip10001")->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/vemo-bench-recordvault-XXXXXX";
    if (!mkdtemp(root)) return 1;
    setenv("VEMO_ROOT", root, 1);
    if (!getenv("VEMO_PORT_OFFSET")) setenv("VEMO_PORT_OFFSET", std::to_string(30000 + getpid() % 1000 * 20).c_str(), 1);
    WriteFastMyIni(root);
    int rc = 0;
    {
        CloudGateStandIn cloudGate;
        ChildProcess server;
        const std::string output = std::string(root) + "/server-output.txt";
        if (!server.Start(Program("RecordVault"), {}, output) ||
            !WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server)) {
            std::fprintf(stderr, "the data server did not start (see %s)\n", output.c_str());
            rc = 1;
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        server.Kill();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
