// The main program's process entry.

#include "Code/VemoLumio/Entry/ProgramEntry.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Login/LoginCheck.h"
#include "Code/VemoLumio/Startup/InstallSteps.h"
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Process.h"

int main() {
    // The text after the program path, as the platform's entry hands it over.
    std::wstring line = GetCommandLineW();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    std::wstring rest;
    if (argv && argc > 1) {
        std::vector<std::wstring> args(argv + 1, argv + argc);
        rest = vemo::platform::BuildCommandLine(args);
    }
    if (argv) LocalFree(argv);
    InstallProgramStartupSteps();
    vemo::lumio::InstallLoginSteps();
    InstallMainFrame();
    return wWinMain(nullptr, nullptr, rest.c_str(), 10);
}
