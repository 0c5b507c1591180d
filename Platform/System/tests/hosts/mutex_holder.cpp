// Takes a named mutex (open to every user) and holds it until killed:
//   host-mutex-holder <name> <ready file>
// The ready file receives the last error of CreateMutexW ("0" or "183").
#include <cstdio>
#include <string>

#include "Platform/System/Error.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE m = CreateMutexW(&sa, FALSE, vemo::text::Utf8ToWide(argv[1]).c_str());
    if (!m) return 1;
    DWORD err = GetLastError();
    std::string tmp = std::string(argv[2]) + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fprintf(f, "%u", err);
        std::fclose(f);
        std::rename(tmp.c_str(), argv[2]);
    }
    Sleep(INFINITE);
}
