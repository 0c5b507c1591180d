#pragma once
// Helpers shared by every test binary.
//
// The test main gives each test process its own temporary VEMO_ROOT and a free
// VEMO_PORT_OFFSET (ctest runs every test case as its own process), so tests may run in
// parallel and never touch a user's data. Tests that need a second fresh root use TempDir.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/RemoveTree.h"

namespace vemo::test {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "vemo");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// The root of this test process (VEMO_ROOT).
std::filesystem::path Root();

// Folder of the built programs and libraries (build/bin): the programs a user or an installer
// runs, the servers and workers, and every library.
std::filesystem::path BinDir();

// Folder of the test hosts (build/test-bin): the probes, demos and helper programs only tests,
// benchmarks and developers run. They load the libraries of build/bin.
std::filesystem::path TestBinDir();

// A built program by name: the test host of that name in build/test-bin, else the program of
// build/bin (the path there even when it is missing, so that starting it fails plainly).
std::filesystem::path ProgramPath(const std::string& name);

// Lays into this root what tools/run lays into a fresh one (tools/install-root: the product
// files, the suite's in-process and local servers and the word processor stand-in registered);
// true when it succeeded, its output in *output.
bool InstallRoot(std::string* output = nullptr);

// Reads a whole file as bytes; empty when missing.
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);

// Runs a built program by name (ProgramPath) or one at a path with arguments and waits; returns
// its exit status (or -1). Output goes to the test's own output.
int RunProgram(const std::string& program, const std::vector<std::string>& args);
// The same, returning what the program wrote to standard output (standard error stays the
// test's) until it ended; its exit status goes to *status when given.
std::string ProgramOutput(const std::string& program, const std::vector<std::string>& args,
                          int* status = nullptr);

// Ends (SIGKILL) every process but this one that runs under `root` (its VEMO_ROOT): the data
// servers and web-access programs that programs of a test started on demand. The test main does
// it for its own root when the tests have run, so that none of them outlives the test and holds
// its output open.
void EndProcessesOfRoot(const std::filesystem::path& root);

// A port offset under which every port of the system is free, reserved (an abstract socket name
// for each of its ports, which reaches the tests of a chroot or a container on the same network)
// until this process ends, so that concurrent tests never share a port even before they bind,
// an offset whose ports are others' ports included; 0 when none is found. The test main takes one for VEMO_PORT_OFFSET;
// a test that runs programs under roots of its own takes one for each.
int ReservePortOffset();

// Ends the test process right after the tests, without running static destructors (for
// processes that run an embedded server whose threads outlive main).
void QuickExitAfterTests();
bool QuickExitRequested();

}  // namespace vemo::test
