#pragma once
// The fresh root a test or benchmark process runs under: a new folder vemo-root-XXXXXX (a
// benchmark's vemo-bench-NAME-XXXXXX) in the temporary folder, named by VEMO_ROOT (and
// XDG_DATA_HOME, with XDG_CONFIG_HOME its .config) and marked as the process's own
// (VEMO_TEST_OWN_ROOT), so that the test main (or the benchmark's, bench/BenchOverVault.h)
// removes it when it has run.
//
// The root has to be in the environment before the test program loads its libraries (some fix
// the root while they load), so a test program is started under it: by the launcher
// vemo-test-root, which ctest runs every test program through, or, started by hand, by the
// test main starting its own program again.

#include <string>

namespace vemo::test {

// Makes the root (its folder named `prefix`-XXXXXX), puts it into the environment and replaces
// this process with `program` and `argv` (execv). Returns only when that failed (the root is
// then removed again), after printing why.
void ExecUnderOwnRoot(const char* program, char** argv, const std::string& prefix = "vemo-root");

}  // namespace vemo::test
