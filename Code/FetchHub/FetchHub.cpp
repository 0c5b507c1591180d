// FetchHub: the download service (tray program; notify port 9530). Started with one task
// document as its whole command line, or with none.
#include <signal.h>

#include <string>

#include "Code/FetchHub/ServiceProcess.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

int main(int argc, char** argv) {
    // A full disk or a file-size limit fails the write of a download (and so the download),
    // instead of ending the service.
    signal(SIGXFSZ, SIG_IGN);
    // A starter that hands over the whole command line gives the task text alone; from a
    // shell the task is the one argument.
    std::wstring commandLine;
    if (vemo::platform::CommandLineIsRaw()) {
        commandLine = GetCommandLineW();
    } else if (argc == 2) {
        commandLine = vemo::text::Utf8ToWide(argv[1]);
    }
    // The frame shows as its starter asked (the main program starts the service hidden).
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    return wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), show);
}
