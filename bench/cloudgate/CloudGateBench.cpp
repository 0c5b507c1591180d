// Command-0 round trips through the command server on one connection and on eight at once.
// Targets: at least 20,000 round trips a second on one connection, p99 under 200 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

BENCHMARK(RoundTrips)->Name("Command0/OneConnection")->UseRealTime();
BENCHMARK(RoundTrips)->Name("Command0/EightConnections")->Threads(8)->UseRealTime();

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
