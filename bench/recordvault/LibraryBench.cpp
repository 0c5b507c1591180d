// Library requests through the real data server: a bulk add of 1,000 records (10042), one
// record read (10030) over one and eight connections, a folder listing of 1,000 records
// (10029), a search page and total over the whole library (10226, 10227; the bulk adds leave
// 10,000 records), and 50 clients at once, each adding a record to one folder (10041) and
// reading it back (10030) in turn.
// Targets: 10042 of 1,000 records under 150 ms and at most 6 times the floor (1,000 inserts in
// one transaction made durable, measured on the same data folder after the server has ended;
// the ratio is printed last); 10030 p50 under 1 ms and 3,000 requests/s over 8 connections;
// 10029 of 1,000 records under 60 ms; a search page of 20 and a total under 150 ms each; p99 of
// the 50 clients' requests under 20 ms (printed last, over all clients' requests). An import
// over eight connections of the main program, announcing each add: one notice of each add
// reaches the main program and one the add-in (AnnouncedImport10041).
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own, on the database
// options the data server ships with (the small redo log of the test roots makes every burst of
// writes wait for page flushes).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/OneTransactionFloor.h"
#include "bench/ProcessCpu.h"
#include "bench/VaultCalls.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/RequestArgs.h"
#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Base/Root.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"bench";
std::wstring g_unit;
std::wstring g_listed;  // a folder of 1,000 records
std::wstring g_record;
std::wstring g_shared;  // the folder the 50 clients add to
double g_addMultiMs = 0;  // mean time of one 10042 of 1,000 records
double g_addMultiCpuMs = 0;  // the server's processor time for it
pid_t g_server = 0;
std::mutex g_samplesLock;
std::vector<double> g_clientMicros;  // every request of the 50 clients
std::vector<double> g_clientAddMicros, g_clientReadMicros;  // their adds, their reads

bool Call(FrameClient& c, int32_t id, const Args& args, SFrame& reply) { return bench::CallVault(c, id, args, reply); }

std::wstring AddFolder(FrameClient& c, const std::wstring& name) { return bench::AddVaultFolder(c, kUser, g_unit, name); }

std::vector<SLiteratureInfo> Records(int batch) {
    std::vector<SLiteratureInfo> out(1000);
    for (size_t i = 0; i < out.size(); ++i) {
        SLiteratureInfo& l = out[i];
        const std::wstring n = std::to_wstring(batch) + L"-" + std::to_wstring(i);
        l.sTitle = (i % 3 == 0 ? L"量子记录 " : L"记录 ") + n;
        l.sAuthors = L"作者";
        l.sStyle = L"1";
        l.sDOI = L"10.9/" + n;
        l.sSummary = L"摘要 " + n;
    }
    return out;
}

void Percentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = benchmark::Counter(micros[micros.size() / 2], benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] = benchmark::Counter(micros[micros.size() * 99 / 100], benchmark::Counter::kAvgThreads);
}

// Each iteration adds 1,000 new records into a folder of their own.
void AddMulti(benchmark::State& state) {
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) return state.SkipWithError("cannot connect");
    static int batch = 0;
    double totalMs = 0, cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring folder = AddFolder(c, L"批次" + std::to_wstring(batch));
        const Args args = Args().Recs(Records(batch++)).Ws(g_unit).Ws(kUser).Ws(folder).I32(0);
        state.ResumeTiming();
        SFrame r;
        const double cpu0 = ProcessCpuMs(g_server);
        const auto t0 = std::chrono::steady_clock::now();
        if (!Call(c, 10042, args, r)) return state.SkipWithError("10042 failed");
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        cpuMs += ProcessCpuMs(g_server) - cpu0;
        if (Body(r.body).Recs<SLiteratureInfo>().size() != 1000) return state.SkipWithError("records were dropped");
        if (g_listed.empty()) {
            g_listed = folder;
            g_record = Body(r.body).Recs<SLiteratureInfo>().front().sLiterGuid;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    if (state.iterations() > 0) {
        g_addMultiMs = totalMs / static_cast<double>(state.iterations());
        g_addMultiCpuMs = cpuMs / static_cast<double>(state.iterations());
        state.counters["server_cpu_ms"] = g_addMultiCpuMs;
    }
}

// Each of the 50 clients adds a new record to the shared folder and reads it back, in turn.
void ClientsAddAndRead(benchmark::State& state) {
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) return state.SkipWithError("cannot connect");
    std::vector<double> adds, reads;
    // Each client of each run adds records of its own (repetitions add again): a number taken
    // once per client and run is in their keys.
    static std::atomic<int> clients{0};
    const int client = clients++;
    int n = 0;
    const double cpu0 = state.thread_index() == 0 ? ProcessCpuMs(g_server) : 0;
    for (auto _ : state) {
        SLiteratureInfo l;
        const std::wstring key = std::to_wstring(client) + L"-" + std::to_wstring(n++);
        l.sTitle = L"并发记录 " + key;
        l.sAuthors = L"作者";
        l.sStyle = L"1";
        l.sDOI = L"10.8/" + key;
        SFrame r;
        auto t0 = std::chrono::steady_clock::now();
        if (!Call(c, 10041, Args().Rec(l).Ws(g_unit).Ws(kUser).Ws(g_shared).I32(0).I32(0), r))
            return state.SkipWithError("10041 failed");
        auto t1 = std::chrono::steady_clock::now();
        const std::wstring id = Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;
        if (!Call(c, 10030, Args().Ws(g_unit).Ws(kUser).Ws(id).I32(-1).I32(-1), r))
            return state.SkipWithError("10030 failed");
        auto t2 = std::chrono::steady_clock::now();
        adds.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        reads.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    state.SetItemsProcessed(state.iterations() * 2);
    // The server's processor time per add and read, measured by the first client around its own
    // requests (the others run meanwhile).
    if (state.thread_index() == 0)
        state.counters["server_cpu_us_per_pair"] =
            (ProcessCpuMs(g_server) - cpu0) * 1000 / static_cast<double>(state.iterations() * state.threads());
    std::lock_guard<std::mutex> lock(g_samplesLock);
    for (std::vector<double>* all : {&g_clientMicros, &g_clientAddMicros})
        all->insert(all->end(), adds.begin(), adds.end());
    for (std::vector<double>* all : {&g_clientMicros, &g_clientReadMicros})
        all->insert(all->end(), reads.begin(), reads.end());
}

template <class MakeArgs>
void RoundTrips(benchmark::State& state, int32_t id, MakeArgs make) {
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) return state.SkipWithError("cannot connect");
    const Args args = make();
    std::vector<double> micros;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        SFrame r;
        if (!Call(c, id, args, r)) return state.SkipWithError("request failed");
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(state.iterations());
    Percentiles(state, micros);
}

void ReadRecord(benchmark::State& state) {
    RoundTrips(state, 10030, [] { return Args().Ws(g_unit).Ws(kUser).Ws(g_record).I32(-1).I32(-1); });
}

void ListFolder(benchmark::State& state) {
    RoundTrips(state, 10029, [] { return Args().Ws(g_unit).Ws(kUser).Ws(g_listed).I32(-1).I32(-1); });
}

void SearchPage(benchmark::State& state) {
    RoundTrips(state, 10226, [] {
        return Args().Ws(kUser).Ws(L"ALL").List({L"sTitle", L"量子", L"AND"}).Ws(L"100").Ws(L"20").I32(0);
    });
}

void SearchTotal(benchmark::State& state) {
    RoundTrips(state, 10227, [] { return Args().Ws(kUser).Ws(L"ALL").List({L"sTitle", L"量子", L"AND"}).I32(0); });
}

// An import as the main program runs it: eight connections of the main program add 250
// announced records each (10041 with its notice asked for) at once, while the connection that
// carried the main program's registration and a registered add-in listen. Counters: adds a
// second, the server's processor time an add, and the notices of the adds that reached the
// clients' connections: copies an add (one for the main program, one for the add-in) and their
// kilobytes an add.
void AnnouncedImport(benchmark::State& state) {
    constexpr int kConnections = 8, kAddsEach = 250, kAdds = kConnections * kAddsEach;
    const int port = vemo::platform::LoopbackPort(7995);
    // Sends a request of client kind `kind` and reads up to its reply; the 10166 notices read on
    // the way are counted with their bytes.
    auto call = [](FrameClient& c, int32_t kind, int32_t id, const Args& args, long& notices, long& bytes) {
        const int32_t seq = bench::NextVaultSequence();
        SFrame f;
        if (!c.Send(id, seq, kind, args.Bytes())) return false;
        while (c.Read(f)) {
            if (f.id == id && f.sequence == seq) return f.result == 0;
            if (f.id == 10166) ++notices, bytes += static_cast<long>(f.body.size()) + 16;
        }
        return false;
    };
    FrameClient mainListener, addIn;
    long notices = 0, bytes = 0;
    for (auto [client, kind] : {std::pair<FrameClient*, int32_t>{&mainListener, 1}, {&addIn, 2}}) {
        SClientInfo me;
        me.nClientKind = kind;
        if (!client->Connect(port) || !call(*client, kind, 10131, Args().Rec(me), notices, bytes))
            return state.SkipWithError("the listeners did not register");
    }
    static int batch = 0;
    double seconds = 0, cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FrameClient setup;
        if (!setup.Connect(port)) return state.SkipWithError("cannot connect");
        const std::wstring folder = AddFolder(setup, L"导入" + std::to_wstring(batch));
        const int thisBatch = batch++;
        std::vector<FrameClient> importers(kConnections);
        for (FrameClient& c : importers)
            if (!c.Connect(port)) return state.SkipWithError("cannot connect");
        std::vector<long> seen(kConnections, 0), seenBytes(kConnections, 0);
        std::atomic<int> failed{0};
        state.ResumeTiming();
        const double cpu0 = ProcessCpuMs(g_server);
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kConnections; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kAddsEach; ++i) {
                    SLiteratureInfo l;
                    const std::wstring key = std::to_wstring(thisBatch) + L"-" + std::to_wstring(t) + L"-" + std::to_wstring(i);
                    l.sTitle = L"导入记录 " + key;
                    l.sAuthors = L"作者";
                    l.sStyle = L"1";
                    l.sDOI = L"10.6/" + key;
                    l.sSummary = std::wstring(600, L'要');
                    if (!call(importers[t], 1, 10041, Args().Rec(l).Ws(g_unit).Ws(kUser).Ws(folder).I32(0).I32(1), seen[t],
                              seenBytes[t]))
                        ++failed;
                }
            });
        for (std::thread& t : threads) t.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuMs += ProcessCpuMs(g_server) - cpu0;
        state.PauseTiming();
        if (failed) return state.SkipWithError("adds failed");
        // What was sent to each connection before its next answer: every notice of the adds.
        long n = 0, b = 0;
        for (int t = 0; t < kConnections; ++t) {
            n += seen[t], b += seenBytes[t];
            if (!call(importers[t], 1, 10001, Args(), n, b)) return state.SkipWithError("no ping answer");
        }
        for (auto [client, kind] : {std::pair<FrameClient*, int32_t>{&mainListener, 1}, {&addIn, 2}})
            if (!call(*client, kind, 10001, Args(), n, b)) return state.SkipWithError("no ping answer");
        notices += n, bytes += b;
        state.ResumeTiming();
    }
    const double adds = static_cast<double>(state.iterations()) * kAdds;
    state.SetItemsProcessed(static_cast<int64_t>(adds));
    if (adds <= 0) return;
    state.counters["adds_per_s"] = adds / seconds;
    state.counters["server_cpu_us"] = cpuMs * 1000 / adds;
    state.counters["notice_copies_per_add"] = static_cast<double>(notices) / adds;
    state.counters["notice_kb_per_add"] = static_cast<double>(bytes) / 1024 / adds;
}

BENCHMARK(AddMulti)->Name("AddMultiLiterature10042/1000")->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadRecord)->Name("GetLiteratureInfo10030")->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(ListFolder)->Name("GetLiteratureOfCategory10029/1000")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchPage)->Name("ResearchLiterature10226/page20")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchTotal)->Name("ResearchLiteratureTotalCount10227")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClientsAddAndRead)->Name("AddAndRead10041_10030/clients:50")->Threads(50)->Iterations(20)->UseRealTime();
BENCHMARK(AnnouncedImport)->Name("AnnouncedImport10041/connections:8")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,000 inserts in one transaction on the data folder the server left: the least a batch of
// 1,000 records can cost; with `recordRows` the 4,000 rows of 1,000 records. Milliseconds (the
// best of five), or a negative number.
double OneTransactionFloorMs(bool recordRows) {
    // The database's own messages at its start are no results.
    const int savedErr = dup(2);
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 2);
        std::fclose(null);
    }
    const std::string out = InDatabase([recordRows](DBClient* db) {
        MYSQL* conn = db->GetConnect();
        if (!conn) return std::string("failed");
        double best = -1;
        for (int round = 0; round < 5; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            // A commit is on disk only once the log is written (the embedded server answers
            // before), as the data server makes it before it answers.
            const int inserted = recordRows ? bench::InsertThousandRecordsRowsInOneTransaction(conn, L"floor", L"floor")
                                            : bench::InsertThousandInOneTransaction(conn, L"floor", L"floor");
            const bool ok = inserted == 0 && mysql_query(conn, "flush engine logs") == 0;
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (!ok) break;
            if (best < 0 || ms < best) best = ms;
        }
        db->ReleaseConnect(conn);
        return std::to_string(best);
    });
    if (savedErr >= 0) {
        dup2(savedErr, 2);
        close(savedErr);
    }
    return out == "failed" ? -1 : std::atof(out.c_str());
}

bool MakeUnit() {
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) return false;
    g_unit = bench::AddVaultUnit(c, kUser, L"基准单元");
    if (g_unit.empty()) return false;
    g_shared = AddFolder(c, L"并发");
    return !g_shared.empty();
}

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/vemo-bench-recordvault-library-XXXXXX";
    if (!mkdtemp(root)) return 1;
    setenv("VEMO_ROOT", root, 1);
    if (!getenv("VEMO_PORT_OFFSET")) setenv("VEMO_PORT_OFFSET", std::to_string(30000 + getpid() % 1000 * 20).c_str(), 1);
    int rc = 0;
    {
        CloudGateStandIn cloudGate;
        ChildProcess server;
        const std::string output = std::string(root) + "/server-output.txt";
        if (!server.Start(Program("RecordVault"), {}, output) ||
            !WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server) || !MakeUnit()) {
            std::fprintf(stderr, "the data server did not start (see %s)\n", output.c_str());
            rc = 1;
        } else {
            g_server = server.Pid();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        server.Signal(SIGTERM);
        if (server.Wait(kDeadline) == -1) server.Kill();
    }
    if (rc == 0 && g_addMultiMs > 0) {
        const double floor = OneTransactionFloorMs(false), rows = OneTransactionFloorMs(true);
        if (floor > 0)
            std::printf("AddMultiLiterature10042/1000: %.1f ms (server processor time %.1f ms), one-transaction "
                        "floor %.1f ms, ratio %.2f\n",
                        g_addMultiMs, g_addMultiCpuMs, floor, g_addMultiMs / floor);
        if (rows > 0)
            std::printf("AddMultiLiterature10042/1000: the 4,000 rows of its records inserted in one transaction "
                        "%.1f ms, ratio %.2f\n",
                        rows, g_addMultiMs / rows);
    }
    // All the clients' requests, then their adds and their reads apart (where the tail is).
    for (auto [what, micros] : {std::pair{"requests", &g_clientMicros}, std::pair{"adds (10041)", &g_clientAddMicros},
                                std::pair{"reads (10030)", &g_clientReadMicros}}) {
        if (micros->empty()) continue;
        std::sort(micros->begin(), micros->end());
        std::printf("AddAndRead10041_10030/clients:50: %zu %s, p50 %.2f ms, p99 %.2f ms\n", micros->size(), what,
                    (*micros)[micros->size() / 2] / 1000, (*micros)[micros->size() * 99 / 100] / 1000);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
