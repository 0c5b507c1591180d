// A download pass of the web sync end to end: the web API double holds N literature records
// (VEMO_SYNC_BENCH_RECORDS, default 10,000: 25 pages) of two units with their folders, links and
// reading states; request 10103 starts a pass in the real data server, which reads them through
// the real web-access program, merges them and announces them. The time runs from the request
// to the pass's notice 10224.
//
// Two runs: "pacing:none" (DownloadPause=0 and the dispatcher's wake-up, DownloadWakeUp=1, of
// SyncSettings.ini) with the target of at most 15 s, and "pacing:default" (10 ms before every
// task and every announced record, the dispatcher's 3-s look), for the record.
//
// The processes run under a temporary VEMO_ROOT with a port offset of their own.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"
#include "bench/SyncBenchProcesses.h"

using namespace recordvault_test;

namespace {

vemo::test::WebApiDouble* g_api = nullptr;
int g_records = 10000;
int32_t g_seq = 0;
int g_run = 0;

std::string Bytes(const CMsgBuffer& b) { return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()); }

// Sends a request and reads frames until its reply; notices that come first are passed over.
bool Call(FrameClient& c, int32_t id, const std::string& args) {
    const int32_t seq = ++g_seq;
    if (!c.Send(id, seq, 1, args)) return false;
    SFrame reply;
    while (c.Read(reply, std::chrono::milliseconds(60000)))
        if (reply.id == id && reply.sequence == seq) return reply.result == 0;
    return false;
}

// One pass for a user of its own; the seconds from the request to 10224, -1 on a failure.
double Run(bool paced, int& notices) {
    {
        std::ofstream s(vemo::platform::RootDir() + "/SyncSettings.ini", std::ios::trunc);
        s << "[Sync]\r\nDownloadPause=" << (paced ? 10 : 0) << "\r\nDownloadWakeUp=" << (paced ? 0 : 1) << "\r\n";
    }
    const std::wstring user = L"bench-" + std::to_wstring(++g_run);
    // Keys of its own: rows of another local account are never merged over.
    g_api->Seed(vemo::text::WideToUtf8(user), g_records, false, "B" + std::to_string(g_run));
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) return -1;
    CMsgBuffer signIn;
    signIn.WriteString(user).WriteString(L"2026-12-17 08:00:00");
    if (!Call(c, 10133, Bytes(signIn))) return -1;
    TaskDownload task;
    task.nType = -1;
    task.sUserName = user;
    task.guidTask.Data1 = static_cast<uint32_t>(g_run);
    CMsgBuffer b;
    WriteRecord(b, task);
    const auto t0 = std::chrono::steady_clock::now();
    if (!Call(c, 10103, Bytes(b))) return -1;
    notices = 0;
    SFrame f;
    while (c.Read(f, std::chrono::milliseconds(600000))) {
        if (f.sequence != 0) continue;
        if (f.id == 10224) return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (f.id == 10201) return -1;
        if (f.id != 10199 && f.id != 10200) ++notices;
    }
    return -1;
}

void Download(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    double seconds = 0;
    int notices = 0;
    for (auto _ : state) {
        seconds = Run(paced, notices);
        if (seconds < 0) {
            state.SkipWithError("the pass did not end well");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["records"] = g_records;
    state.counters["records_per_s"] = g_records / seconds;
    state.counters["notices"] = notices;
    std::printf("DownloadPass/pacing:%s: %d records in %.1f s\n", paced ? "default" : "none", g_records, seconds);
}

BENCHMARK(Download)->Name("DownloadPass/pacing:none")->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Download)->Name("DownloadPass/pacing:default")->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* n = getenv("VEMO_SYNC_BENCH_RECORDS")) g_records = std::max(1, std::atoi(n));
    return RunSyncBenchmarks("sync-download", 32000, argc, argv, [](vemo::test::WebApiDouble* api) { g_api = api; });
}
