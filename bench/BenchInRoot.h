#pragma once
// The main of a benchmark in a root of its own: VEMO_ROOT as the caller set it, else a fresh
// folder under /tmp that is removed at the end. `prepare` runs in the root before the
// benchmarks (false: it has said on standard error what failed, and the run ends with 1);
// `finish` runs after them.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/harness/RemoveTree.h"

inline int RunBenchmarksInRoot(int argc, char** argv, const std::function<bool(const std::string& root)>& prepare = {},
                               const std::function<void()>& finish = {}) {
    std::string own;
    if (!getenv("VEMO_ROOT")) {
        std::string templ = "/tmp/vemo-bench-XXXXXX";
        if (!mkdtemp(templ.data())) {
            std::perror("no folder for the benchmark's root");
            return 1;
        }
        own = templ;
        setenv("VEMO_ROOT", own.c_str(), 1);
    }
    const std::string root = getenv("VEMO_ROOT");
    int rc = 1;
    if (!prepare || prepare(root)) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (finish) finish();
        rc = 0;
    }
    if (!own.empty()) vemo::test::RemoveTree(own);
    return rc;
}
