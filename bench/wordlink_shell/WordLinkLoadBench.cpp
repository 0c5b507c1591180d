// The add-in's load as the word processor loads it: wordhost started with the add-in
// registered in the benchmark's root and the data server of the root running; library load,
// FinalConstruct registering with the data server, OnConnection, the ribbon, then the end.
// One iteration is one host process from start to exit.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchOverVault.h"

namespace {

namespace fs = std::filesystem;
using recordvault_test::ChildProcess;
using recordvault_test::Program;

fs::path Root() { return std::getenv("VEMO_ROOT"); }

// Runs the program to its end; its exit status and what it wrote.
int Run(const std::string& program, const std::vector<std::string>& args, std::string* output) {
    const fs::path file = Root() / "run-output.txt";
    fs::remove(file);
    ChildProcess p;
    if (!p.Start(Program(program), args, file.string())) return -1;
    const int status = p.Wait(recordvault_test::kDeadline);
    std::ifstream in(file);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return status;
}

void BM_HostLoadsTheAddIn(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        const int status = Run("wordhost", {"--ribbon", "--quit"}, &out);
        if (status != 0 || out.find("Vemo Lumio\t") == std::string::npos) {
            state.SkipWithError("wordhost did not load the add-in");
            break;
        }
    }
}
BENCHMARK(BM_HostLoadsTheAddIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault("wordlink_load", argc, argv, [](recordvault_test::VaultWithSwitchboard&) {
        const fs::path root = Root();
        fs::create_directories(root / "Documents/Ostar/Vemo Lumio");
        fs::create_directories(root / "Sync");
        std::ofstream(root / "Documents/Ostar/Vemo Lumio/SyncroSet.ini")
            << "[SyncroSet]\r\nSyncPath=" << (root / "Sync").string() << "/\r\n";
        // The library registered from a folder of the root, so that its log stays there.
        const fs::path module = root / "addin" / "libWordLinkX64.so";
        fs::create_directories(module.parent_path());
        fs::create_symlink(Program("libWordLinkX64.so"), module);
        std::string out;
        if (Run("vemo-regsvr", {module.string()}, &out) != 0 || out != "DllRegisterServer 0x00000000\n") {
            std::fprintf(stderr, "the add-in does not register\n");
            return false;
        }
        return true;
    });
}
