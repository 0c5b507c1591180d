// The upload side of the web sync end to end: N queued unit tasks (VEMO_SYNC_BENCH_TASKS,
// default 1,000) go from the real data server through the real web-access program to the web
// API double, which takes 1 ms per request. One run with the default pacing (one batch of nine
// in flight; after a full batch the next pick finds it in flight and sleeps 3 s), one with the
// wake-up at the end of a batch ("UploadWakeUp=1" of SyncSettings.ini).
//
// Figures: tasks per second, and for the default pacing the ratio to its floor of nine tasks
// per 3 s ((ceil(N / 9) - 1) x 3 s); the target is a ratio within 10 % of 1.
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
int g_tasks = 1000;
int32_t g_seq = 0;
int g_run = 0;
double g_pacedSeconds = 0;

bool Call(FrameClient& c, int32_t id, const std::string& args, SFrame& reply) {
    const int32_t seq = ++g_seq;
    if (!c.Send(id, seq, 1, args)) return false;
    while (c.Read(reply, std::chrono::milliseconds(60000)))
        if (reply.id == id && reply.sequence == seq) return reply.result == 0;
    return false;
}

std::string Bytes(const CMsgBuffer& b) { return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()); }

// One run: a user of its own with N units queued while nobody is signed in, then the sign-in;
// the seconds until the double holds every unit.
double Run(bool wakeUp) {
    const std::string root = vemo::platform::RootDir();
    {
        std::ofstream s(root + "/SyncSettings.ini", std::ios::trunc);
        s << "[Sync]\r\nUploadWakeUp=" << (wakeUp ? 1 : 0) << "\r\n";
    }
    const std::wstring user = L"bench-" + std::to_wstring(++g_run);
    FrameClient c;
    if (!c.Connect(vemo::platform::LoopbackPort(7995))) return -1;
    SFrame r;
    // A local account signed in: the sync waits while the tasks are queued.
    CMsgBuffer local;
    local.WriteString(L"locallumio").WriteString(L"2026-12-17 08:00:00");
    if (!Call(c, 10133, Bytes(local), r)) return -1;
    for (int i = 0; i < g_tasks; ++i) {
        CMsgBuffer b;
        SVunInfo unit;
        unit.nMask = -1;
        unit.sVunName = L"unit " + std::to_wstring(i);
        WriteRecord(b, unit);
        b.WriteString(user).WriteInt32(0).WriteInt32(0);
        if (!Call(c, 10009, Bytes(b), r)) return -1;
    }
    CMsgBuffer signIn;
    signIn.WriteString(user).WriteString(L"2026-12-17 08:00:00");
    const auto t0 = std::chrono::steady_clock::now();
    if (!Call(c, 10133, Bytes(signIn), r)) return -1;
    const std::string who = vemo::text::WideToUtf8(user);
    const auto deadline = t0 + std::chrono::minutes(20);
    while (g_api->Count(who, "unit") < static_cast<size_t>(g_tasks)) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Upload(benchmark::State& state) {
    const bool wakeUp = state.range(0) != 0;
    double seconds = 0;
    for (auto _ : state) {
        seconds = Run(wakeUp);
        if (seconds < 0) {
            state.SkipWithError("the tasks did not all arrive");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["tasks_per_s"] = g_tasks / seconds;
    if (!wakeUp) {
        g_pacedSeconds = seconds;
        const double floor = ((g_tasks + 8) / 9 - 1) * 3.0;
        state.counters["floor_s"] = floor;
        state.counters["ratio_to_floor"] = floor > 0 ? seconds / floor : 0;
    }
}

BENCHMARK(Upload)->Name("UploadTasks/pacing:sleep")->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Upload)->Name("UploadTasks/pacing:wake")->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* n = getenv("VEMO_SYNC_BENCH_TASKS")) g_tasks = std::max(1, std::atoi(n));
    const int rc = RunSyncBenchmarks("sync-upload", 31000, argc, argv, [](vemo::test::WebApiDouble* api) {
        if (api) api->SetLatency(std::chrono::milliseconds(1));
        g_api = api;
    });
    if (g_pacedSeconds > 0)
        std::printf("UploadTasks/pacing:sleep: %d tasks in %.1f s, floor %.1f s\n", g_tasks, g_pacedSeconds,
                    ((g_tasks + 8) / 9 - 1) * 3.0);
    return rc;
}
