// A test module whose static object, destroyed as the module is unloaded, starts a thread of
// the layer and waits for its end, as a logger stops its writer: it writes "ended" or
// "timeout" to VEMO_ROOT/unload-wait.txt.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Thread.h"

namespace {

DWORD WINAPI Nothing(LPVOID) { return 0; }

struct StopsAThreadAtUnload {
    ~StopsAThreadAtUnload() {
        HANDLE thread = CreateThread(nullptr, 0, &Nothing, nullptr, 0, nullptr);
        const bool ended = thread && WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
        if (thread) CloseHandle(thread);
        const char* root = std::getenv("VEMO_ROOT");
        if (!root) return;
        if (FILE* f = std::fopen((std::string(root) + "/unload-wait.txt").c_str(), "w")) {
            std::fputs(ended ? "ended" : "timeout", f);
            std::fclose(f);
        }
    }
} g_stops;

}  // namespace

extern "C" __attribute__((visibility("default"))) int VemoUnloadModuleLoaded() { return 1; }
