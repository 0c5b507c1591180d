// Round trips of request 10001 (the connection test) through the real data server, over one
// connection and over eight at once, each benchmark thread with its own connection, against a
// bare loopback echo of the same frames measured in the same run (a process of its own, as the
// server is, with a thread per connection that sends back whatever bytes arrive). The run ends
// with the ratio of the echo's throughput to the server's; RoundTripOverEcho measures the two in
// alternating rounds over one connection each and prints the median ratio. Then the long soak of mixed requests
// (Soak400000MixedRequests), printing the server's memory every 50,000 requests.
// Targets: at least 20,000 requests/s over 8 connections, p50 under 100 µs, at most 2 times the
// echo's cost over 8 connections and 1.05 times its round trip over one.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessCpu.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/MadeUpRequests.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Platform/Base/Root.h"

using namespace recordvault_test;

namespace {

// The loopback echo: accepts on 127.0.0.1 (a port of the system's choice) in a child process
// that gives every connection a thread writing back what it reads. Like the data server it is
// another process than the clients, so both round trips cross the same process boundary. The
// child ends with Stop, or with this process.
class EchoServer {
public:
    bool Start() {
        int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listening < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listening, 64) != 0 ||
            getsockname(listening, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            close(listening);
            return false;
        }
        m_port = ntohs(a.sin_port);
        const pid_t parent = getpid();
        m_child = fork();
        if (m_child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(0);
            AcceptLoop(listening);
            _exit(0);
        }
        close(listening);
        return m_child > 0;
    }

    void Stop() {
        if (m_child <= 0) return;
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

    int Port() const { return m_port; }
    pid_t Pid() const { return m_child; }

private:
    // Runs in the child until it is killed.
    static void AcceptLoop(int listening) {
        for (;;) {
            int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            std::thread([fd] {
                char buf[4096];
                for (;;) {
                    ssize_t n = recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    for (ssize_t done = 0; done < n;) {
                        ssize_t w = send(fd, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                        if (w <= 0) {
                            close(fd);
                            return;
                        }
                        done += w;
                    }
                }
                close(fd);
            }).detach();
        }
    }

    int m_port = 0;
    pid_t m_child = -1;
};

EchoServer g_echo;
pid_t g_server = 0;

// Request 10001 frames to `port`, one round trip per iteration. The server answers with an
// empty reply, the echo with the request's own bytes: both carry the id and the sequence.
// The answering process's processor time per round trip is reported as cpu_us.
void RoundTrips(benchmark::State& state, int port, pid_t answering) {
    FrameClient c;
    if (!c.Connect(port)) {
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int32_t seq = 0;
    SFrame f;
    const double cpu0 = state.thread_index() == 0 ? ProcessCpuMs(answering) : 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!c.Send(10001, ++seq, 1) || !c.Read(f) || f.id != 10001 || f.sequence != seq) {
            state.SkipWithError("round trip failed");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(state.iterations());
    // Thread 0's span covers the others' (they start and stop together).
    if (state.thread_index() == 0 && state.iterations() > 0)
        state.counters["cpu_us"] = benchmark::Counter(
            (ProcessCpuMs(answering) - cpu0) * 1000.0 / static_cast<double>(state.iterations() * state.threads()));
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["p50_us"] = benchmark::Counter(micros[micros.size() / 2], benchmark::Counter::kAvgThreads);
        state.counters["p99_us"] = benchmark::Counter(micros[micros.size() * 99 / 100], benchmark::Counter::kAvgThreads);
    }
}

void Ping(benchmark::State& state) { RoundTrips(state, vemo::platform::LoopbackPort(7995), g_server); }
void Echo(benchmark::State& state) { RoundTrips(state, g_echo.Port(), g_echo.Pid()); }

BENCHMARK(Echo)->Name("LoopbackEcho")->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(Ping)->Name("RoundTrip10001")->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// Microseconds a round trip over the connection takes, over `count` of them; 0 when one failed.
double MeanRoundTripUs(FrameClient& c, int count, int32_t& seq) {
    SFrame f;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        if (!c.Send(10001, ++seq, 1) || !c.Read(f) || f.id != 10001 || f.sequence != seq) return 0;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / count;
}

// One connection to each, in 21 rounds of 5,000 round trips to the echo and then to the data
// server: the median of the rounds' ratios (server time over echo time; target at most 1.05)
// holds on a busy machine, where two runs a few seconds apart differ by more than the gap.
void RoundTripOverEcho(benchmark::State& state) {
    FrameClient server, echo;
    if (!server.Connect(vemo::platform::LoopbackPort(7995)) || !echo.Connect(g_echo.Port()))
        return state.SkipWithError("cannot connect");
    constexpr int kRounds = 21, kPerRound = 5000;
    std::vector<double> ratios, serverUs, echoUs;
    int32_t serverSeq = 0, echoSeq = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            const double e = MeanRoundTripUs(echo, kPerRound, echoSeq);
            const double v = MeanRoundTripUs(server, kPerRound, serverSeq);
            if (e <= 0 || v <= 0) return state.SkipWithError("round trip failed");
            echoUs.push_back(e);
            serverUs.push_back(v);
            ratios.push_back(v / e);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["echo_us"] = median(echoUs);
    state.counters["server_us"] = median(serverUs);
    state.counters["ratio"] = median(ratios);
    std::printf("10001 over 1 connection against the echo, median of %d rounds: %.3f (target at most 1.05)\n", kRounds,
                median(ratios));
}
BENCHMARK(RoundTripOverEcho)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The long soak: 400,000 mixed and made-up requests from four clients at once, one in 200 of
// them a text of up to 2 MB and one in 200 a frame of 40 MB given up after its first megabyte
// (the test runs a twentieth of it). The server's resident memory is printed after every
// 50,000 requests; counters "warm_mb" (after the first 50,000) and "growth_mb" (the most it
// grew over the rest; flat is under 16 MB).
void Soak(benchmark::State& state) {
    constexpr int kClients = 4, kStep = 50000, kSteps = 8;
    for (auto _ : state) {
        MixedClients clients(vemo::platform::LoopbackPort(7995), kClients, 161);
        long warm = 0, highest = 0;
        for (int step = 1; step <= kSteps; ++step) {
            if (!clients.Connected() || !clients.Round(kStep / kClients)) {
                state.SkipWithError("the data server stopped taking connections");
                return;
            }
            const long resident = ResidentKb(g_server);
            std::printf("soak: after %d requests the data server is resident in %.1f MB\n", step * kStep,
                        static_cast<double>(resident) / 1024);
            std::fflush(stdout);
            if (step == 1) warm = resident;
            highest = std::max(highest, resident);
        }
        state.counters["warm_mb"] = static_cast<double>(warm) / 1024;
        state.counters["growth_mb"] = static_cast<double>(highest - warm) / 1024;
    }
}
BENCHMARK(Soak)->Name("Soak400000MixedRequests")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
    WriteFastMyIni(root, true);  // the product's buffer pool: the soak's memory is the product's
    // Forked before this process has any other thread.
    if (!g_echo.Start()) {
        std::fprintf(stderr, "the loopback echo cannot listen\n");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        return 1;
    }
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
            g_server = server.Pid();
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.PrintRatios();
            benchmark::Shutdown();
        }
        server.Kill();
    }
    g_echo.Stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
