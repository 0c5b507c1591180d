// Starts a program on its own and ends at once, leaving it running: "shell" through
// ShellExecuteW, "nowindow" or "plain" through CreateProcessW with CREATE_NO_WINDOW or no flags.
// Prints "started" when the start succeeded:
//   host-start-on-its-own shell|nowindow|plain <program> [parameters]
#include <cstdio>
#include <string>

#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    const std::string how = argv[1];
    const std::wstring program = vemo::text::Utf8ToWide(argv[2]);
    std::wstring parameters;
    for (int i = 3; i < argc; ++i) {
        if (!parameters.empty()) parameters += L' ';
        parameters += vemo::platform::QuoteArgument(vemo::text::Utf8ToWide(argv[i]));
    }
    bool started = false;
    if (how == "shell") {
        started = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(),
                                                           nullptr, SW_HIDE)) > 32;
    } else {
        std::wstring line = vemo::platform::QuoteArgument(program) + L" " + parameters;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                 how == "nowindow" ? CREATE_NO_WINDOW : 0, nullptr, nullptr, &si, &pi) != FALSE;
        if (started) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    if (!started) return 1;
    std::printf("started\n");
    return 0;
}
