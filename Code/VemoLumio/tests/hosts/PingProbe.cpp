// host-vemolumio-ping HOST [--tries N] [--timeout-ms MS]: the login's connection probe of one host.
// Exit 0 when a valid echo reply came, 1 when none did, 2 on a usage or socket error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/VemoLumio/Login/PingHost.h"

namespace {

bool Number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-ping HOST [--tries N] [--timeout-ms MS]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') return Usage();
    vemo::lumio::ProbeOptions options;
    for (int i = 2; i < argc; i += 2) {
        long v = 0;
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--tries") == 0 && Number(argv[i + 1], 1, 100, &v)) {
            options.tries = static_cast<int>(v);
        } else if (std::strcmp(argv[i], "--timeout-ms") == 0 && Number(argv[i + 1], 1, 600000, &v)) {
            options.timeoutMs = static_cast<uint32_t>(v);
        } else {
            return Usage();
        }
    }
    vemo::lumio::ProbeFailure failure = vemo::lumio::ProbeFailure::None;
    if (vemo::lumio::PingHost(argv[1], options, &failure)) return 0;
    return failure == vemo::lumio::ProbeFailure::Socket ? 2 : 1;
}
