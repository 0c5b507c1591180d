#pragma once
// The peak resident size of another process, for tests that show a request allocates nothing
// large in the process that serves it.

#include <fstream>
#include <string>

namespace vemo::test {

// VmHWM of /proc/<pid>/status in KiB; -1 when the process is gone.
inline long PeakResidentKiB(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace vemo::test
