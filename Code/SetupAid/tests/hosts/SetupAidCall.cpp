// host-setupaid-call: loads libSetupAid.so from the programs' folder as the installer would and
// calls one export by name (docs/test-hosts.md), printing `result N` and, for the exports with an
// output buffer, `out TEXT`. Exit 0 after the call, 2 on bad arguments or a missing export.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: host-setupaid-call GetMaxDriver\n"
    "       host-setupaid-call GetSyncroPath SIZE\n"
    "       host-setupaid-call SetSyncroPath PATH\n"
    "       host-setupaid-call IsAppRunning NAME\n"
    "       host-setupaid-call GotoDownloadPage | SupportPelago | Update2Lumio\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::string ProgramFolder() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
    return p.substr(0, p.rfind('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) return Usage();
    // The library beside this program, as the installer has it, else in the programs' folder
    // beside this test host's (build/bin beside build/test-bin).
    std::string module = ProgramFolder() + "libSetupAid.so";
    if (access(module.c_str(), F_OK) != 0) module = ProgramFolder() + "../bin/libSetupAid.so";
    void* library = dlopen(module.c_str(), RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "libSetupAid.so cannot be loaded: %s\n", dlerror());
        return 2;
    }
    const std::string name = argv[1];
    void* entry = dlsym(library, name.c_str());
    if (!entry) return Usage();
    if (name == "GetMaxDriver" && argc == 2) {
        char out[3] = {};
        const bool r = reinterpret_cast<bool (*)(char*)>(entry)(out);
        std::printf("result %d\nout %s\n", r ? 1 : 0, out);
    } else if (name == "GetSyncroPath" && argc == 3) {
        const long size = std::strtol(argv[2], nullptr, 10);
        if (size < 0 || size > 1 << 20) return Usage();
        // A guard byte after the buffer shows a write past its size.
        std::vector<char> out(static_cast<size_t>(size) + 1, '\x5A');
        const bool r = reinterpret_cast<bool (*)(char*, int)>(entry)(size ? out.data() : nullptr, static_cast<int>(size));
        std::printf("result %d\nout %s\n", r ? 1 : 0, size ? std::string(out.data(), strnlen(out.data(), static_cast<size_t>(size))).c_str() : "");
        if (out[static_cast<size_t>(size)] != '\x5A') std::printf("overrun\n");
    } else if ((name == "SetSyncroPath" || name == "IsAppRunning") && argc == 3) {
        const bool r = reinterpret_cast<bool (*)(const char*)>(entry)(argv[2]);
        std::printf("result %d\n", r ? 1 : 0);
    } else if ((name == "GotoDownloadPage" || name == "SupportPelago" || name == "Update2Lumio") && argc == 2) {
        std::printf("result %d\n", reinterpret_cast<int (*)()>(entry)());
    } else {
        return Usage();
    }
    return 0;
}
