#pragma once
// The processes of the web-sync benchmarks: a temporary VEMO_ROOT (removed afterwards) with a
// port offset of its own, the web API double in this process named in HostBook's configuration,
// the real web-access program and data server. The registered benchmarks run between their
// start and their stop (SIGTERM, then a kill after the deadline).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/harness/FastMyIni.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

// `name` names the root ("/tmp/vemo-bench-<name>-XXXXXX"); `withApi` is called with the double
// before the processes start and with null once they have ended. 0, or 1 when they did not start.
inline int RunSyncBenchmarks(const std::string& name, int portBase, int& argc, char** argv,
                             const std::function<void(vemo::test::WebApiDouble*)>& withApi) {
    using namespace recordvault_test;
    std::string pattern = "/tmp/vemo-bench-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    const std::string root = pattern;
    setenv("VEMO_ROOT", root.c_str(), 1);
    if (!getenv("VEMO_PORT_OFFSET")) setenv("VEMO_PORT_OFFSET", std::to_string(portBase + getpid() % 1000 * 20).c_str(), 1);
    WriteFastMyIni(root);
    int rc = 0;
    {
        vemo::test::WebApiDouble api;
        vemo::test::CloudGateWebDouble web;
        web.Install({{"WebApiIp", api.BaseUrl()}});
        withApi(&api);
        ChildProcess cloudGate, server;
        if (!cloudGate.Start(Program("CloudGate"), {}, root + "/cloudgate-output.txt") ||
            !WaitForMutex(L"Global\\WebServerStart", kStartDeadline, &cloudGate) ||
            !server.Start(Program("RecordVault"), {}, root + "/server-output.txt") ||
            !WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server)) {
            std::fprintf(stderr, "the processes did not start (see %s)\n", root.c_str());
            rc = 1;
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        server.Signal(SIGTERM);
        if (server.Wait(kDeadline) == -1) server.Kill();
        cloudGate.Signal(SIGTERM);
        if (cloudGate.Wait(kDeadline) == -1) cloudGate.Kill();
        withApi(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
