// vemo-regsvr [/u] LIBRARY: loads an in-process server library and calls its
// DllRegisterServer (or, with /u, DllUnregisterServer). Prints one line, the function's name
// and its HRESULT ("DllRegisterServer 0x00000000"); exit 0 when it succeeded, 1 when it failed
// or the library could not be loaded or lacks the function (the reason on standard error), 2
// on bad arguments.

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Com/Unknown.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!strcasecmp(argv[i], "/u") || !strcasecmp(argv[i], "-u")) unregister = true;
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "/?")) {
            std::printf("usage: vemo-regsvr [/u] LIBRARY\n");
            return 0;
        } else if (!library) library = argv[i];
        else library = nullptr, argc = 0;
    }
    if (!library) {
        std::fprintf(stderr, "usage: vemo-regsvr [/u] LIBRARY\n");
        return 2;
    }
    HMODULE module = LoadLibraryW(vemo::text::Utf8ToWide(library).c_str());
    if (!module) {
        std::fprintf(stderr, "vemo-regsvr: %s cannot be loaded (error %u)\n", library, static_cast<unsigned>(GetLastError()));
        return 1;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    using Entry = HRESULT (*)();
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!entry) {
        std::fprintf(stderr, "vemo-regsvr: %s has no %s\n", library, name);
        FreeLibrary(module);
        return 1;
    }
    const HRESULT hr = entry();
    std::printf("%s 0x%08X\n", name, static_cast<unsigned>(hr));
    std::fflush(stdout);
    FreeLibrary(module);
    return SUCCEEDED(hr) ? 0 : 1;
}
