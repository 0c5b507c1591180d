// Starting the tool programs beside the add-in's module.

#include "Code/WordLinkX64/ToolBridge.h"

#include "Code/WordLinkX64/Connect.h"
#include "Platform/System/Process.h"

namespace wordlink {

namespace {

// Starts the program with exactly `commandLine` as its command line; the process handle goes
// to *process when asked for (the caller closes it), else it is closed.
bool StartTool(const std::wstring& program, const std::wstring& commandLine, HANDLE* process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    if (process) *process = info.hProcess;
    else CloseHandle(info.hProcess);
    return true;
}

}  // namespace

std::wstring GetRestylerPath() { return ModuleFolder() + L"Restyler.exe"; }
std::wstring GetHandInPath() { return ModuleFolder() + L"HandIn.exe"; }

bool StartHandIn(const std::wstring& commandLine) { return StartTool(GetHandInPath(), commandLine, nullptr); }

}  // namespace wordlink
