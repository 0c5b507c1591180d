// Writes what its starter asked of its first window, "flags=F show=S" (GetStartupInfoW), to a
// file; with "child" it then starts itself without asking anything and waits for that child:
//   host-start-show <out file> [child]
#include <cstdio>
#include <string>

#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    if (argc < 2) return 100;
    STARTUPINFOW si{};
    GetStartupInfoW(&si);
    const std::string out = argv[1];
    FILE* f = std::fopen(out.c_str(), "w");
    if (!f) return 101;
    std::fprintf(f, "flags=%u show=%u\n", static_cast<unsigned>(si.dwFlags), static_cast<unsigned>(si.wShowWindow));
    std::fclose(f);
    if (argc > 2 && std::string(argv[2]) == "child") {
        std::wstring line = vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(argv[0])) + L" " +
                            vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(out + ".child"));
        STARTUPINFOW none{};
        none.cb = sizeof(none);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &none, &pi)) return 102;
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return 0;
}
