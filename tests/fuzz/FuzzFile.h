#pragma once
// For targets whose reader takes a path: the input written to one file under the run's own
// root (the driver gives each run its own VEMO_ROOT), overwritten by each case.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace vemo::fuzz {

inline std::string InputFile(const uint8_t* data, size_t size, const std::string& name) {
    const char* root = std::getenv("VEMO_ROOT");
    std::string path = std::string(root && *root ? root : "/tmp") + "/" + std::to_string(getpid()) + "-" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace vemo::fuzz
