// FileMd5HexW over a file of 1 GiB (target: 300 MB/s or more per thread) with the memory the
// process holds afterwards, which must not grow with the file (one fixed buffer). The file is
// sparse, so the figure is the hashing and reading through the buffer, not the disk.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Platform/System/Digest.h"
#include "Platform/Text/Unicode.h"

namespace {

std::string g_file;
constexpr long long kSize = 1LL << 30;

long MaxRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_FileMd5OneGiB(benchmark::State& state) {
    const std::wstring path = vemo::text::Utf8ToWide(g_file);
    const long before = MaxRssKiB();
    for (auto _ : state) {
        std::wstring digest = vemo::platform::FileMd5HexW(path);
        if (digest.size() != 32) state.SkipWithError("no digest");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
    state.counters["rss_growth_KiB"] = static_cast<double>(MaxRssKiB() - before);
}
BENCHMARK(BM_FileMd5OneGiB)->Unit(benchmark::kMillisecond)->Iterations(3)->Threads(1)->Threads(2);

}  // namespace

int main(int argc, char** argv) {
    char name[] = "/tmp/vemo-bench-md5-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || ftruncate(fd, kSize) != 0) {
        std::fprintf(stderr, "cannot make the file\n");
        return 1;
    }
    close(fd);
    g_file = name;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(name);
    return 0;
}
