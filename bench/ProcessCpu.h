#pragma once
// The processor time a process has used so far (user and system, its ended threads included),
// for benchmarks that report what a request costs the server besides how long it takes.

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

// Milliseconds, or a negative number when the process cannot be read.
inline double ProcessCpuMs(pid_t pid) {
    char line[1024];
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    // Fields after the command name (which may hold blanks): state is field 3, utime 14, stime 15.
    const char* p = std::strrchr(line, ')');
    unsigned long long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
