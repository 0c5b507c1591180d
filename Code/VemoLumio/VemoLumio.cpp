// The main program's entry: the registry root and the command-line options.

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Settings/CmdLineOptions.h"
#include "Platform/System/Process.h"

int main() {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    CmdLineOptions options;
    options.ParseCommandLine(GetCommandLineW());
    return 0;
}
