// The fuzz driver of the normal build: runs a fixed number of deterministic mutations of a
// target's seeds (Mutator.h) through its LLVMFuzzerTestOneInput, in batches, each batch in a
// child process with a memory limit, while this process watches the time of each case. A case
// that ends the child by a signal, runs past the time limit, asks for memory past the limit or
// exits the process fails the run: its input is written to the failure folder, it runs once
// more alone with its output shown, and the driver exits 1.
//
//   fuzz_<name> [options] SEED...        SEED: a file, or a folder whose files are all seeds
//     --cases N        cases to run (default 1000); the first ones are the seeds as they are
//     --batch N        cases per child process (default 50)
//     --case-ms N      processor time one case may take, in milliseconds (default 5000)
//     --wait-ms N      time by the clock one case may take (default four times --case-ms): a
//                      case that waits without working fails too
//     --memory-mb N    memory a child may take beyond what it had at its start (default 1024)
//     --max-len N      no case grows past N bytes (default 1 MiB)
//     --seed N         the run's random seed (default 1)
//     --dict FILE      tokens the mutations insert (libFuzzer's dictionary format)
//     --crash-dir DIR  where a failing input is written (default fuzz-failures)
//     --write-seeds DIR  writes every seed (files and made ones) to DIR and exits
//     --run FILE...    runs these inputs in this process, no limits (to debug a failure)

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/Mutator.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size));

namespace {

namespace fs = std::filesystem;

constexpr int kOutOfMemoryExit = 86;

struct Options {
    uint64_t cases = 1000;
    uint64_t batch = 50;
    int64_t caseMs = 5000;
    int64_t waitMs = 0;  // 0: four times caseMs
    uint64_t memoryMb = 1024;
    size_t maxLength = 1 << 20;
    uint64_t seed = 1;
    std::vector<std::string> dictionaries;
    std::string crashDir = "fuzz-failures";
    std::string writeSeeds;
    std::vector<std::string> run;
    std::vector<std::string> seedPaths;
};

// What the child reports while it runs: the case it is in and when that case began, by the
// clock and by the child's processor time.
struct Progress {
    std::atomic<uint64_t> current;
    std::atomic<int64_t> startedMs;
    std::atomic<int64_t> startedCpuMs;
};

int64_t CpuMs(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return 0;
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Name(const char* argv0) { return fs::path(argv0).filename().string(); }

bool ReadAll(const fs::path& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string>* g_madeSeeds = nullptr;
void AddMadeSeed(const uint8_t* data, size_t size) {
    g_madeSeeds->emplace_back(reinterpret_cast<const char*>(data), size);
}

bool LoadSeeds(const Options& o, std::vector<std::string>& seeds, std::vector<std::string>& names) {
    for (const std::string& arg : o.seedPaths) {
        std::error_code ec;
        std::vector<fs::path> files;
        if (fs::is_directory(arg, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(arg, ec))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(arg);
        }
        for (const fs::path& f : files) {
            std::string bytes;
            if (!ReadAll(f, bytes)) {
                std::fprintf(stderr, "cannot read the seed %s\n", f.c_str());
                return false;
            }
            seeds.push_back(std::move(bytes));
            names.push_back(f.string());
        }
    }
    if (VemoFuzzSeeds) {
        std::vector<std::string> made;
        g_madeSeeds = &made;
        VemoFuzzSeeds(AddMadeSeed);
        g_madeSeeds = nullptr;
        for (size_t i = 0; i < made.size(); ++i) {
            seeds.push_back(std::move(made[i]));
            names.push_back("made seed " + std::to_string(i + 1));
        }
    }
    if (seeds.empty()) {
        seeds.emplace_back();
        names.emplace_back("the empty input");
    }
    return true;
}

bool ParseNumber(const char* s, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno || !end || *end || end == s) return false;
    out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](uint64_t& out) {
            return i + 1 < argc && ParseNumber(argv[++i], out);
        };
        uint64_t n = 0;
        if (a == "--cases") {
            if (!value(o.cases)) return false;
        } else if (a == "--batch") {
            if (!value(o.batch) || o.batch == 0) return false;
        } else if (a == "--case-ms") {
            if (!value(n) || n == 0) return false;
            o.caseMs = static_cast<int64_t>(n);
        } else if (a == "--wait-ms") {
            if (!value(n) || n == 0) return false;
            o.waitMs = static_cast<int64_t>(n);
        } else if (a == "--memory-mb") {
            if (!value(o.memoryMb) || o.memoryMb == 0) return false;
        } else if (a == "--max-len") {
            if (!value(n) || n == 0) return false;
            o.maxLength = static_cast<size_t>(n);
        } else if (a == "--seed") {
            if (!value(o.seed)) return false;
        } else if (a == "--dict" && i + 1 < argc) {
            o.dictionaries.push_back(argv[++i]);
        } else if (a == "--crash-dir" && i + 1 < argc) {
            o.crashDir = argv[++i];
        } else if (a == "--write-seeds" && i + 1 < argc) {
            o.writeSeeds = argv[++i];
        } else if (a == "--run") {
            while (i + 1 < argc) o.run.push_back(argv[++i]);
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            o.seedPaths.push_back(a);
        }
    }
    return true;
}

// The child's address space at its start, in bytes.
uint64_t AddressSpace() {
    std::ifstream f("/proc/self/statm");
    uint64_t pages = 0;
    f >> pages;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void OnOutOfMemory() {
    static const char msg[] = "fuzz case: memory limit reached\n";
    ssize_t ignored = write(2, msg, sizeof msg - 1);
    (void)ignored;
    _exit(kOutOfMemoryExit);
}

struct Outcome {
    bool ok = true;
    uint64_t index = 0;  // the failing case
    std::string what;
};

struct Run {
    const Options& options;
    const vemo::fuzz::MutatorInput& input;
    Progress* progress;
    int argc;
    char** argv;
};

[[noreturn]] void ChildRun(const Run& r, uint64_t first, uint64_t end, bool quiet) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (quiet) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
    }
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    // Few malloc arenas: each one reserves address space that would count against the limit.
    mallopt(M_ARENA_MAX, 2);
    rlimit as{};
    as.rlim_cur = as.rlim_max = AddressSpace() + r.options.memoryMb * 1024 * 1024;
    setrlimit(RLIMIT_AS, &as);
    std::set_new_handler(OnOutOfMemory);
    r.progress->startedMs = NowMs();
    r.progress->startedCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    if (LLVMFuzzerInitialize) {
        int argc = r.argc;
        char** argv = r.argv;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    for (uint64_t i = first; i < end; ++i) {
        r.progress->startedMs = NowMs();
        r.progress->startedCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        r.progress->current = i;
        std::string data = vemo::fuzz::MakeCase(r.input, r.options.seed, i, nullptr);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    std::fflush(nullptr);
    _exit(0);
}

Outcome RunBatch(const Run& r, uint64_t first, uint64_t end, bool quiet) {
    r.progress->current = UINT64_MAX;
    r.progress->startedMs = NowMs();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return {false, first, std::string("cannot start a child: ") + std::strerror(errno)};
    if (pid == 0) ChildRun(r, first, end, quiet);
    setpgid(pid, pid);  // (also done by the child: whichever runs first)
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    clockid_t childCpu{};
    const bool cpuClock = clock_getcpuclockid(pid, &childCpu) == 0;
    const int64_t wallLimit = r.options.waitMs ? r.options.waitMs : 4 * r.options.caseMs;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // Processor time is the limit (a loaded machine only slows a case down); the clock
        // catches a case that waits without end.
        const int64_t cpu = cpuClock ? CpuMs(childCpu) - r.progress->startedCpuMs.load() : 0;
        const int64_t elapsed = NowMs() - r.progress->startedMs.load();
        if (cpu > r.options.caseMs || elapsed > wallLimit) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            uint64_t current = r.progress->current.load();
            if (pidfd >= 0) close(pidfd);
            return {false, current == UINT64_MAX ? first : current,
                    cpu > r.options.caseMs
                        ? "used more than " + std::to_string(r.options.caseMs) + " ms of processor time"
                        : "did not end within " + std::to_string(wallLimit) + " ms"};
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, 50);
        } else {
            usleep(20000);  // (kernels without pidfd: look again shortly)
        }
    }
    if (pidfd >= 0) close(pidfd);
    kill(-pid, SIGKILL);  // anything the case started and left behind
    Outcome out;
    uint64_t current = r.progress->current.load();
    uint64_t index = current == UINT64_MAX ? first : current;
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        return {false, index, "ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")"};
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kOutOfMemoryExit)
        return {false, index, "asked for memory past the limit of " + std::to_string(r.options.memoryMb) + " MB"};
    if (code != 0) return {false, index, "ended the process with exit status " + std::to_string(code)};
    return out;
}

int RunFiles(const Options& o, int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (const std::string& f : o.run) {
        std::string bytes;
        if (!ReadAll(f, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 2;
        }
        std::fprintf(stderr, "running %s (%zu bytes)\n", f.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return 0;
}

int WriteSeeds(const std::vector<std::string>& seeds, const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (size_t i = 0; i < seeds.size(); ++i) {
        fs::path p = fs::path(dir) / ("seed-" + std::to_string(i + 1));
        std::ofstream f(p, std::ios::binary);
        f.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            return 2;
        }
    }
    return 0;
}

// Each run has its own VEMO_ROOT (libraries may use it as they load, so the program starts
// again with it in its environment), removed at the end.
std::string g_ownRoot;
void RemoveOwnRoot() {
    std::error_code ec;
    if (!g_ownRoot.empty()) fs::remove_all(g_ownRoot, ec);
}

bool EnterOwnRoot(char** argv) {
    const char* own = std::getenv("VEMO_FUZZ_OWN_ROOT");
    const char* current = std::getenv("VEMO_ROOT");
    if (own && current && std::string(own) == current) {
        g_ownRoot = own;
        unsetenv("VEMO_FUZZ_OWN_ROOT");
        std::atexit(RemoveOwnRoot);
        return true;
    }
    std::string templ = (fs::temp_directory_path() / "vemo-fuzz-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    setenv("VEMO_ROOT", buf.data(), 1);
    setenv("VEMO_FUZZ_OWN_ROOT", buf.data(), 1);
    setenv("XDG_DATA_HOME", buf.data(), 1);
    execv("/proc/self/exe", argv);
    fs::remove_all(buf.data());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!EnterOwnRoot(argv)) {
        std::perror("fuzz driver: own root");
        return 2;
    }
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s [--cases N] [--batch N] [--case-ms N] [--wait-ms N] [--memory-mb N] "
                             "[--max-len N] [--seed N] [--dict FILE] [--crash-dir DIR] "
                             "[--write-seeds DIR] [--run FILE...] SEED...\n", argv[0]);
        return 2;
    }
    if (!o.run.empty()) return RunFiles(o, argc, argv);
    std::vector<std::string> seeds, names;
    if (!LoadSeeds(o, seeds, names)) return 2;
    if (!o.writeSeeds.empty()) return WriteSeeds(seeds, o.writeSeeds);
    std::vector<std::string> tokens;
    for (const std::string& d : o.dictionaries) {
        std::string error;
        if (!vemo::fuzz::ReadDictionary(d, tokens, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    vemo::fuzz::MutatorInput input{&seeds, &tokens, o.maxLength};
    void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    Progress* progress = new (shared) Progress{};
    Run run{o, input, progress, argc, argv};
    const std::string name = Name(argv[0]);
    int64_t started = NowMs();
    for (uint64_t first = 0; first < o.cases; first += o.batch) {
        uint64_t end = std::min(o.cases, first + o.batch);
        Outcome out = RunBatch(run, first, end, true);
        if (out.ok) continue;
        size_t seedIndex = 0;
        std::string data = vemo::fuzz::MakeCase(input, o.seed, out.index, &seedIndex);
        std::error_code ec;
        fs::create_directories(o.crashDir, ec);
        fs::path file = fs::absolute(fs::path(o.crashDir) / (name + "-case-" + std::to_string(out.index)), ec);
        std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        std::fprintf(stderr,
                     "%s: case %llu (%zu bytes, from %s, --seed %llu) %s\n"
                     "  input written to %s; run it alone with: %s --run %s\n"
                     "  the case once more, with its output:\n",
                     name.c_str(), static_cast<unsigned long long>(out.index), data.size(),
                     names[seedIndex].c_str(), static_cast<unsigned long long>(o.seed),
                     out.what.c_str(), file.c_str(), argv[0], file.c_str());
        RunBatch(run, out.index, out.index + 1, false);
        return 1;
    }
    std::printf("%s: %llu cases from %zu seeds in %.1f s, none failed\n", name.c_str(),
                static_cast<unsigned long long>(o.cases), seeds.size(), (NowMs() - started) / 1000.0);
    return 0;
}
