#include "Code/VemoLumio/Entry/ExitProc.h"

#include <atomic>
#include <cwchar>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"

std::wstring RestartCommand() {
    // The worker waits for this process (not for any instance's mutex) before it starts the
    // program again.
    return docbridge::EncodeCommand(docbridge::BuildBareCommandXml(L"RestartLumio", GetCurrentProcessId()));
}

CompanionControl ProcessCompanionControl() {
    CompanionControl c;
    c.endDownloadService = [] { CGlobalRes::Instance().ExitDowndProcess(); };
    c.endProgram = [](const std::wstring& name) { CGlobalRes::Instance().TerminateProcessByName(name); };
    c.startRestarter = [](const std::wstring& commandLine) {
        CGlobalRes::StartFromProgramFolder(L"ProposalSmith.exe", commandLine);
    };
    return c;
}

void ExitProc(const CompanionControl& control) {
    if (CGlobalRes::Instance().IsExitAllProcess()) {
        control.endDownloadService();
        for (const wchar_t* name : {L"Bulletin.exe", L"CloudGate.exe", L"RecordVault.exe"}) control.endProgram(name);
        control.startRestarter(RestartCommand());
        return;
    }
    std::wstring mode = RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0");
    int value = static_cast<int>(std::wcstol(mode.c_str(), nullptr, 10));
    if (value == 1 || value == 2) control.endDownloadService();
    if (value == 2) {
        for (const wchar_t* name : {L"Bulletin.exe", L"CloudGate.exe", L"RecordVault.exe"}) control.endProgram(name);
    }
}

namespace {
std::atomic<bool> g_restartRequested{false};
}  // namespace

void RequestProgramRestart() { g_restartRequested = true; }
bool ProgramRestartRequested() { return g_restartRequested; }

bool StartRequestedRestart(const std::wstring& programFile) {
    if (!g_restartRequested.exchange(false)) return false;
    std::wstring commandLine = L"\"" + programFile + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(programFile.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &process)) {
        CXLOG_ERR(L"the program cannot be started again: %lu", GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
