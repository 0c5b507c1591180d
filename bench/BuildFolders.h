#pragma once
// The build's folders as a benchmark sees them: it runs from build/bench/bin, the programs a
// user runs and every library lie in build/bin, the test hosts in build/test-bin.

#include <filesystem>

namespace vemo::bench {

// build/bin: the programs, the libraries and the data files they read beside themselves.
inline std::filesystem::path ProductBin() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "bin";
}

// build/test-bin: the probes, demos and helper programs only tests and benchmarks run.
inline std::filesystem::path TestHostBin() { return ProductBin().parent_path() / "test-bin"; }

}  // namespace vemo::bench
