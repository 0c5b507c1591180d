// 10,000 literature adds (request 10041, one after another from one client, into one folder)
// through the data server, the same benchmark twice: on its embedded server with the options it
// ships with, and on a separate MariaDB server of the benchmark's own (mariadbd on loopback with
// the durability and memory of its defaults: every commit flushed to disk, a buffer pool of
// 128 MB, as the embedded server has). Each prints the time of the 10,000 adds, the time per
// add and the data server's processor time per add.
//
// Each data server runs under a temporary VEMO_ROOT of its own and the benchmark's port offset.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Code/RecordVault/Server/tests/support/DatabaseServerSetup.h"
#include "Header/Records/SharedRecords.h"
#include "bench/ProcessCpu.h"
#include "bench/VaultCalls.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RemoveTree.h"
#include "tests/harness/RequestArgs.h"

using namespace recordvault_test;

namespace {

constexpr int kAdds = 10000;
const char kBenchPassword[] = "bench-shared-library";
const std::wstring kUser = L"bench";

void Adds(benchmark::State& state, bool separateServer) {
    std::string templ = "/tmp/vemo-bench-server-adds-XXXXXX";
    if (!mkdtemp(templ.data())) return state.SkipWithError("no temporary root");
    const std::string root = templ;
    setenv("VEMO_ROOT", root.c_str(), 1);
    {
        CloudGateStandIn cloudGate;
        storage_test::StandaloneServer database;
        std::string program = Program("RecordVault");
        if (separateServer) {
            std::string why;
            if (!database.Start(root + "/mariadb", DatabasePort(), why,
                                {"--innodb-flush-log-at-trx-commit=1", "--innodb-buffer-pool-size=128M"}))
                return state.SkipWithError(why.c_str());
            if (AsAdministrator(AccountStatements(kBenchPassword)) != "")
                return state.SkipWithError("the database and account could not be made");
            program = ServerCopyWithSettings(root + "/program", SharedDatabaseSettings(kBenchPassword));
        }
        ChildProcess server;
        FrameClient c;
        if (!server.Start(program, {}, root + "/server-output.txt") ||
            !WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server) ||
            !c.Connect(vemo::platform::LoopbackPort(7995)))
            return state.SkipWithError("the data server did not start");
        const std::wstring unit = bench::AddVaultUnit(c, kUser, L"基准单元");
        const std::wstring folder = bench::AddVaultFolder(c, kUser, unit, L"文献夹");
        if (unit.empty() || folder.empty()) return state.SkipWithError("no unit or folder");
        double cpuMs = 0;
        for (auto _ : state) {
            const double cpu0 = ProcessCpuMs(server.Pid());
            for (int i = 0; i < kAdds; ++i) {
                SLiteratureInfo l;
                const std::wstring n = std::to_wstring(i);
                l.sTitle = (i % 3 == 0 ? L"量子记录 " : L"记录 ") + n;
                l.sAuthors = L"作者";
                l.sStyle = L"1";
                l.sDOI = L"10.9/" + n;
                l.sSummary = L"摘要 " + n;
                SFrame r;
                if (!bench::CallVault(c, 10041, Args().Rec(l).Ws(unit).Ws(kUser).Ws(folder).I32(0).I32(0), r))
                    return state.SkipWithError("an add failed");
            }
            cpuMs += ProcessCpuMs(server.Pid()) - cpu0;
        }
        state.SetItemsProcessed(state.iterations() * kAdds);
        state.counters["per_add"] =
            benchmark::Counter(static_cast<double>(state.iterations() * kAdds), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
        state.counters["server_cpu_us_per_add"] = cpuMs * 1000 / static_cast<double>(state.iterations() * kAdds);
        c.Close();
        server.Signal(SIGTERM);
        if (server.Wait(kDeadline) == -1) server.Kill();
    }
    vemo::test::RemoveTree(root);
}

BENCHMARK_CAPTURE(Adds, embedded, false)->Name("AddLiterature10041/10000/embedded")->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(Adds, server, true)->Name("AddLiterature10041/10000/server")->Iterations(1)
    ->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!getenv("VEMO_PORT_OFFSET")) setenv("VEMO_PORT_OFFSET", std::to_string(30000 + getpid() % 1000 * 20).c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
