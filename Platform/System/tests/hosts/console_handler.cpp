// Installs two console control handlers and waits for events:
//   host-console-handler <events file> <ready file> <handled: 1|0>
// The handler added last appends "<event>" to the events file and returns <handled>; the one
// added first appends "fallback <event>" and returns FALSE.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/System/Console.h"
#include "Platform/System/Sync.h"

namespace {
std::string g_events;
BOOL g_handled = TRUE;

void Append(const std::string& line) {
    if (FILE* f = std::fopen(g_events.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

BOOL WINAPI Fallback(DWORD event) {
    Append("fallback " + std::to_string(event));
    return FALSE;
}

BOOL WINAPI Handler(DWORD event) {
    Append(std::to_string(event));
    return g_handled;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    g_events = argv[1];
    g_handled = std::atoi(argv[3]) ? TRUE : FALSE;
    SetConsoleCtrlHandler(Fallback, TRUE);
    SetConsoleCtrlHandler(Handler, TRUE);
    if (FILE* f = std::fopen(argv[2], "w")) std::fclose(f);
    Sleep(INFINITE);
}
