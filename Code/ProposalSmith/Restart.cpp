// The restart of the main program, which starts the worker with "RestartLumio" as it ends.
#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Platform/Text/Format.h"
#include "Platform/Windows.h"

namespace {

constexpr const wchar_t* kRestart = L"CProposalSmithApp::RestartLumio";
constexpr wchar_t kProductName[] = L"Vemo Lumio";
constexpr int kWaits = 100;  // of 100 ms each
constexpr DWORD kWaitStepMs = 100;

// Waits for the main program's process to end; ends it when it outlives the waits.
void WaitForProcess(unsigned processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    if (!process) return;  // already gone
    // Waits at most 100 * 100 = 10,000 ms. The handle needs SYNCHRONIZE for this wait and
    // PROCESS_TERMINATE for the forced end below.
    if (WaitForSingleObject(process, kWaits * kWaitStepMs) == WAIT_TIMEOUT) {
        VEMO_LOG_AS(L"ProposalSmith", kRestart, CXLOG_LEVEL_MESSAGE, L"主程序 %u 未退出，结束它", processId);
        TerminateProcess(process, 0);
        // TerminateProcess only starts the ending and returns at once, so up to 5 s more are given
        // for the process to be really gone before the restart.
        WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
}

// Waits for the single-instance mutex to vanish; ends the main program's processes of this
// user when it outlives the waits.
void WaitForMutex() {
    const std::wstring name = vemo::text::FormatW(L"Global\\MutexToProtect %s", kProductName);
    for (int waited = 0;; ++waited) {
        HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
        if (!mutex) return;
        // Closed at once, because a named mutex lives as long as a handle to it is open: keeping
        // this one would make the wait endless.
        CloseHandle(mutex);
        // The count is tested before the sleep, so there are 101 looks with 100 pauses between
        // them, about 10 s, before the processes are ended by name.
        if (waited >= kWaits) {
            KillProcessByName(std::wstring(kProductName) + L".exe");
            return;
        }
        Sleep(kWaitStepMs);
    }
}

}  // namespace

void CProposalSmithApp::RestartLumio(unsigned processId) {
    VEMO_DETAIL(L"ProposalSmith", kRestart, L"重启Lumio");
    // A process id of 0 means that the command named no process, and the mutex is watched instead.
    if (processId) WaitForProcess(processId);
    else WaitForMutex();
    const std::wstring program = vemo::text::FormatW(L"%s%s.exe", docbridge::ProgramFolder().c_str(), kProductName);
    VEMO_DETAIL(L"ProposalSmith", kRestart, L"重启Lumio");
    std::wstring commandLine;
    // CreateProcessW may write into its command line, so it gets a writable buffer; the single
    // null character makes that an empty command line, and the program is named by the first
    // argument.
    commandLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &info)) {
        // Closing the two handles does not end the new program; it only gives up the worker's hold
        // on it.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

// A process that cannot be opened or terminated is reported to the debugger output and passed
// over, so true means that the list was walked, not that each match has ended.
bool KillProcessByName(const std::wstring& exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        OutputDebugStringW(L"hpro==INVALID_HANDLE_VALUE");
        return false;
    }
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self || !proposalsmith::SameExeName(entry.szExeFile, exeName)) continue;
        // Only the user's own programs: another user's instance is not this restart's.
        if (!vemo::platform::IsProcessOfCurrentUser(entry.th32ProcessID)) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) {
            OutputDebugStringW(vemo::text::FormatW(L"OpenProcess %s false %d", exeName.c_str(),
                                                   static_cast<int>(GetLastError())).c_str());
            continue;
        }
        if (!TerminateProcess(process, 0))
            OutputDebugStringW(vemo::text::FormatW(L"terminate %s false %d", exeName.c_str(),
                                                   static_cast<int>(GetLastError())).c_str());
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return true;
}
