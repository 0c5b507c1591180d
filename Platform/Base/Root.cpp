/*
 * Derives the program's root folder and loopback ports from environment variables, looked up anew
 * on each call, so nothing here is cached. RootSubdir builds on RootDir and LoopbackPort on
 * PortOffset.
 */
#include "Platform/Base/Root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vemo::platform {

std::string RootDir() {
    // A variable that is set but empty counts as unset.
    if (const char* r = std::getenv("VEMO_ROOT"); r && *r) {
        std::string s = r;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/VemoLumio";
}

std::string RootSubdir(const std::string& name) {
    std::string dir = RootDir() + "/" + name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

int PortOffset() {
    const char* v = std::getenv("VEMO_PORT_OFFSET");
    if (!v || !*v) return 0;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // No digits, a negative number or one above 60000 means no offset.
    if (end == v || n < 0 || n > 60000) return 0;
    return static_cast<int>(n);
}

int LoopbackPort(int specifiedPort) { return specifiedPort + PortOffset(); }

}  // namespace vemo::platform
