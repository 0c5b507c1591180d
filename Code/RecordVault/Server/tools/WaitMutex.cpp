// vemo_wait_mutex: waits until named mutexes exist (the readiness signals of the programs).
//
//   vemo_wait_mutex [--timeout SECONDS] [--pid PID] NAME...
//
// NAME as the programs give it ("Global\DataSrvDBStart"). Exit codes: 0 every mutex exists,
// 1 the time ran out, 2 the process PID ended first, 64 bad arguments.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"

namespace {

bool Exists(const std::wstring& name) {
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!h) return false;
    CloseHandle(h);
    return true;
}

// Running: it exists and has not ended (an ended child that its parent has not yet waited for
// stays as a zombie).
bool Alive(long pid) {
    if (kill(static_cast<pid_t>(pid), 0) != 0) return false;
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (!f) return true;
    char buf[512] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* close = std::strrchr(buf, ')');
    return !(n > 0 && close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X'));
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: vemo_wait_mutex [--timeout SECONDS] [--pid PID] NAME...\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    double timeout = 60;
    long pid = 0;
    std::vector<std::wstring> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--pid") == 0 && i + 1 < argc) {
            pid = std::atol(argv[++i]);
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            names.push_back(vemo::text::Utf8ToWide(argv[i]));
        }
    }
    if (names.empty()) return Usage();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        bool all = true;
        for (const std::wstring& n : names) all = all && Exists(n);
        if (all) return 0;
        if (pid > 0 && !Alive(pid)) return 2;
        if (std::chrono::steady_clock::now() >= deadline) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
