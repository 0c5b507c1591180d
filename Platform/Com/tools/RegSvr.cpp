// vemo-regsvr [/u] [/i:CMDLINE] LIBRARY: loads an in-process server library and calls its
// DllRegisterServer (or, with /u, DllUnregisterServer); with /i:CMDLINE it calls
// DllInstall(TRUE, CMDLINE) instead (with /u, DllInstall(FALSE, CMDLINE)), as "/i:user"
// registers for the current user alone. Prints one line, the function's name
// and its HRESULT ("DllRegisterServer 0x00000000"); exit 0 when it succeeded, 1 when it failed
// or the library could not be loaded or lacks the function (the reason on standard error), 2
// on bad arguments.

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "Platform/Com/Unknown.h"
#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    bool unregister = false, install = false;
    std::wstring installLine;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!strcasecmp(argv[i], "/u") || !strcasecmp(argv[i], "-u")) unregister = true;
        else if (!strncasecmp(argv[i], "/i", 2) || !strncasecmp(argv[i], "-i", 2)) {
            install = true;
            installLine = vemo::text::Utf8ToWide(argv[i][2] == ':' ? argv[i] + 3 : argv[i] + 2);
        }
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "/?")) {
            std::printf("usage: vemo-regsvr [/u] [/i:CMDLINE] LIBRARY\n");
            return 0;
        } else if (!library) library = argv[i];
        else library = nullptr, argc = 0;
    }
    if (!library) {
        std::fprintf(stderr, "usage: vemo-regsvr [/u] [/i:CMDLINE] LIBRARY\n");
        return 2;
    }
    HMODULE module = LoadLibraryW(vemo::text::Utf8ToWide(library).c_str());
    if (!module) {
        std::fprintf(stderr, "vemo-regsvr: %s cannot be loaded (error %u)\n", library, static_cast<unsigned>(GetLastError()));
        return 1;
    }
    const char* name = install ? "DllInstall" : unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void* found = reinterpret_cast<void*>(GetProcAddress(module, name));
    if (!found) {
        std::fprintf(stderr, "vemo-regsvr: %s has no %s\n", library, name);
        FreeLibrary(module);
        return 1;
    }
    HRESULT hr;
    if (install) {
        using Install = HRESULT (*)(BOOL, LPCWSTR);
        hr = reinterpret_cast<Install>(found)(unregister ? FALSE : TRUE, installLine.c_str());
    } else {
        using Entry = HRESULT (*)();
        hr = reinterpret_cast<Entry>(found)();
    }
    std::printf("%s 0x%08X\n", name, static_cast<unsigned>(hr));
    std::fflush(stdout);
    FreeLibrary(module);
    return SUCCEEDED(hr) ? 0 : 1;
}
