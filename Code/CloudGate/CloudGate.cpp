// CloudGate: the hidden web-access program (command port 7991).
#include "Code/CloudGate/WebServiceProcess.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/Window.h"

int main() {
    return wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
}
