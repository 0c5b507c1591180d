// Round trips of request 10001 (the connection test) through the real data server, over one
// connection and over eight at once, each benchmark thread with its own connection, against a
// bare loopback echo of the same frames measured in the same run (a thread per connection that
// sends back whatever bytes arrive). The run ends with the ratio of the echo's throughput to
// the server's.
// Targets: at least 20,000 requests/s over 8 connections, p50 under 100 µs, and at most 2 times
// the echo's cost over 8 connections.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/FastMyIni.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Platform/Base/Root.h"

using namespace recordvault_test;

namespace {

// The loopback echo: accepts on 127.0.0.1 (a port of the system's choice) and gives every
// connection a thread that writes back what it reads.
class EchoServer {
public:
    bool Start() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 64) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] { AcceptLoop(); });
        return true;
    }

    void Stop() {
        m_stopping = true;
        if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
        if (m_accept.joinable()) m_accept.join();
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (int fd : m_open) shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : m_connections) t.join();
        for (int fd : m_open) close(fd);
        if (m_listen >= 0) close(m_listen);
        m_listen = -1;
    }

    int Port() const { return m_port; }

private:
    void AcceptLoop() {
        while (!m_stopping) {
            int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            std::lock_guard<std::mutex> g(m_lock);
            m_open.push_back(fd);
            m_connections.emplace_back([fd] {
                char buf[4096];
                for (;;) {
                    ssize_t n = recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    for (ssize_t done = 0; done < n;) {
                        ssize_t w = send(fd, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                        if (w <= 0) return;
                        done += w;
                    }
                }
            });
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_accept;
    std::mutex m_lock;
    std::vector<int> m_open;
    std::vector<std::thread> m_connections;
};

EchoServer g_echo;

// Request 10001 frames to `port`, one round trip per iteration. The server answers with an
// empty reply, the echo with the request's own bytes: both carry the id and the sequence.
void RoundTrips(benchmark::State& state, int port) {
    FrameClient c;
    if (!c.Connect(port)) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int32_t seq = 0;
    SFrame f;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!c.Send(10001, ++seq, 1) || !c.Read(f) || f.id != 10001 || f.sequence != seq) {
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

void Ping(benchmark::State& state) { RoundTrips(state, vemo::platform::LoopbackPort(7995)); }
void Echo(benchmark::State& state) { RoundTrips(state, g_echo.Port()); }

BENCHMARK(Echo)->Name("LoopbackEcho")->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(Ping)->Name("RoundTrip10001")->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// The console report, keeping the throughput of each run by its family and thread count.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            auto it = r.counters.find("items_per_second");
            if (it == r.counters.end()) continue;
            const std::string name = r.benchmark_name();
            m_rates[{name.substr(0, name.find('/')), r.threads}] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Echo throughput over the server's, per thread count.
    void PrintRatios() const {
        for (int threads : {1, 8}) {
            auto echo = m_rates.find({"LoopbackEcho", threads});
            auto server = m_rates.find({"RoundTrip10001", threads});
            if (echo == m_rates.end() || server == m_rates.end() || server->second <= 0) continue;
            std::printf("10001 over %d connection%s: %.0f/s, echo %.0f/s, ratio %.2f%s\n", threads,
                        threads == 1 ? "" : "s", server->second, echo->second, echo->second / server->second,
                        threads == 8 ? " (target at most 2)" : "");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::pair<std::string, int64_t>, double> m_rates;
};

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
        if (!g_echo.Start()) {
            std::fprintf(stderr, "the loopback echo cannot listen\n");
            rc = 1;
        } else if (!server.Start(Program("RecordVault"), {}, output) ||
                   !WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server)) {
            std::fprintf(stderr, "the data server did not start (see %s)\n", output.c_str());
            rc = 1;
        } else {
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.PrintRatios();
            benchmark::Shutdown();
        }
        server.Kill();
        g_echo.Stop();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
