// Command-0 round trips through the command server on one connection and on eight at once,
// and a new client's connection and first round trip while 1,000 connections stay silent and
// 300 send a request a byte at a time.
// Targets: at least 20,000 round trips a second on one connection, p99 under 200 us; the new
// client answered within 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "bench/cloudgate/BenchClient.h"

namespace {

CWebServiceMgrSrv* g_server = nullptr;
int g_port = 0;

// A root of its own, and a configuration whose services all refuse at once.
std::string PrepareRoot() {
    std::string root = cloudgate::bench::MakeTempRoot();
    setenv("VEMO_ROOT", root.c_str(), 1);
    std::filesystem::path folder = std::filesystem::path(root) / "Documents" / "Ostar" / "Vemo Lumio";
    std::filesystem::create_directories(folder);
    const std::string refused = "http://127.0.0.1:1/";
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Config><OdataUrlWeb>" + refused +
                      "</OdataUrlWeb><WebApiIp>" + refused + "</WebApiIp><FeedBack>" + refused +
                      "</FeedBack><PelagoQueryService>" + refused + "</PelagoQueryService></Config>";
    std::ofstream(folder / "Vemo Lumio.ini") << doc;
    std::ofstream(folder / "ConfigUrl.ini")
        << "[PelagoIni]\r\nPelagoIniUrl=" << refused << "PelagoIni.xml\r\n";
    return root;
}

void RoundTrips(benchmark::State& state) {
    cloudgate::bench::BenchClient client;
    if (!client.Connect(g_port)) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int32_t sequence = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!client.RoundTrip(++sequence, 0)) {
            state.SkipWithError("round trip failed");
            break;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["p99_us"] = benchmark::Counter(p99, benchmark::Counter::kAvgThreads);
    }
}

// A new client connects and sends command 0 while 1,000 connections send nothing and 300 have
// sent the first bytes of a request and go on with one byte each per iteration.
void FreshClientBesideHeldConnections(benchmark::State& state) {
    std::vector<std::unique_ptr<cloudgate::bench::BenchClient>> idle, slow;
    const uint8_t start[6] = {12, 0, 0, 0, 1, 0};
    for (int i = 0; i < 1300; ++i) {
        auto c = std::make_unique<cloudgate::bench::BenchClient>();
        if (!c->Connect(g_port) || (i >= 1000 && !c->Send(start, sizeof start))) {
            state.SkipWithError("cannot open the held connections");
            return;
        }
        (i < 1000 ? idle : slow).push_back(std::move(c));
    }
    std::vector<double> millis;
    int32_t sequence = 0;
    for (auto _ : state) {
        for (auto& c : slow) {
            const uint8_t zero = 0;
            c->Send(&zero, 1);
        }
        auto t0 = std::chrono::steady_clock::now();
        cloudgate::bench::BenchClient fresh;
        if (!fresh.Connect(g_port) || !fresh.RoundTrip(++sequence, 0)) {
            state.SkipWithError("the new client got no answer");
            break;
        }
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (millis.empty()) return;
    std::sort(millis.begin(), millis.end());
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
    state.counters["max_ms"] = millis.back();
    std::printf("a new client beside 1,000 silent and 300 slow connections: answered within %.2f ms at most "
                "(target 100 ms)\n",
                millis.back());
}

BENCHMARK(RoundTrips)->Name("Command0/OneConnection")->UseRealTime();
BENCHMARK(RoundTrips)->Name("Command0/EightConnections")->Threads(8)->UseRealTime();
BENCHMARK(FreshClientBesideHeldConnections)->Name("NewClient/Beside1000SilentAnd300Slow")->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string root = PrepareRoot();
    auto server = std::make_unique<CWebServiceMgrSrv>();
    if (!server->Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0)) return 1;
    g_server = server.get();
    g_port = server->ListeningPort();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
