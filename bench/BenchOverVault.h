#pragma once
// The main of a benchmark over a data server of its own: a fresh root (removed at the end) and
// port offset, the data server with a Switchboard client, `prepare` (false: it has said on
// standard error what failed, and the run ends with 1), then the registered benchmarks, with
// what the setup printed on standard error; `finish` runs after them while the server is up.
// `options`: the database options the server runs with (VaultDbOptions).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/StartupToStderr.h"
#include "tests/harness/OwnRoot.h"
#include "tests/harness/RemoveTree.h"
#include "tests/harness/VaultWithSwitchboard.h"

// Runs work(i) for every i in [0, count) on `threads` threads, as a data server that serves its
// callers from a pool is best filled; false when some call failed (the rest are then not started).
inline bool ForEachInParallel(int count, const std::function<bool(int)>& work, int threads = 8) {
    std::atomic<bool> ok{true};
    std::atomic<int> next{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&] {
            for (int i; ok && (i = next++) < count;)
                if (!work(i)) ok = false;
        });
    for (auto& w : writers) w.join();
    return ok;
}

// What a shell command wrote to its standard output; its wait status in *status (0: ended with 0).
inline std::string CommandOutput(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    *status = pclose(p);
    return out;
}

inline int RunBenchmarksOverVault(const std::string& name, int argc, char** argv,
                                  const std::function<bool(recordvault_test::VaultWithSwitchboard&)>& prepare,
                                  const std::function<void()>& finish = {},
                                  recordvault_test::VaultDbOptions options = recordvault_test::VaultDbOptions::kFast) {
    // The window layer takes the root it finds at its first use, which may come while the
    // libraries load, before main: the benchmark runs under a root of its own that is in its
    // environment from the start (tests/harness/OwnRoot.h), starting itself again under it.
    const char* own = getenv("VEMO_TEST_OWN_ROOT");
    const char* current = getenv("VEMO_ROOT");
    if (!own || !current || std::string(own) != current) {
        vemo::test::ExecUnderOwnRoot("/proc/self/exe", argv, "vemo-bench-" + name);
        return 1;
    }
    const std::string root = own;
    unsetenv("VEMO_TEST_OWN_ROOT");
    if (!getenv("VEMO_PORT_OFFSET")) setenv("VEMO_PORT_OFFSET", std::to_string(30000 + getpid() % 1000 * 20).c_str(), 1);
    int rc = 0;
    {
        StartupToStderr startup;
        recordvault_test::VaultWithSwitchboard vault;
        std::string why;
        if (!vault.Start(root, &why, options)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            rc = 1;
        } else if (!prepare(vault)) {
            rc = 1;
        } else {
            startup.End();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            if (finish) finish();
        }
    }
    vemo::test::RemoveTree(root);
    return rc;
}
