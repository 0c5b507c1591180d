/*
 * Finds the program's own folder and starts other programs from it, using named mutexes to tell
 * whether one is already running. StartCompanionProcess goes through the shell and reports
 * nothing, while the two programs with a start function of their own go through StartProgram,
 * which tells whether the process was created. The firewall entry is added here too.
 */
#include "Code/VemoLumio/Startup/Companions.h"

#include <cstdio>

#include "Platform/Firewall/Firewall.h"
#include "Platform/Windows.h"

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring folder = path;
    const size_t cut = folder.find_last_of(L"\\/");
    folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut);
    return folder + L"\\";
}

void StartCompanionProcess(int show, const wchar_t* programFile) {
    const std::wstring program = ProgramFolder() + programFile;
    ShellExecuteW(nullptr, L"Open", program.c_str(), nullptr, nullptr, show ? SW_SHOW : SW_HIDE);
}

bool NamedMutexExists(const wchar_t* name) {
    // False covers any failure to open, including a mutex that exists but denies this access.
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name);
    if (!h) return false;
    // A named mutex lives as long as some handle to it is open, so keeping this one would make an
    // ended program look as if it still ran.
    CloseHandle(h);
    return true;
}

namespace {

// Starts a program of the program folder with this whole command line (none when empty).
bool StartProgram(const std::wstring& program, const std::wstring& commandLine) {
    // CreateProcessW may write into its command line, so it gets a modifiable copy and not the
    // caller's const text.
    std::wstring line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS, nullptr, nullptr, &si, &pi))
        return false;
    // Closing the handles does not end the new process; it only gives up this program's hold on
    // it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return path;
}

}  // namespace

int StartBulletin() { return StartBulletin(ProgramFolder()); }

int StartBulletin(const std::wstring& folder) {
    if (NamedMutexExists(L"Bulletin")) return 1;
    return StartProgram(folder + L"Bulletin.exe", ProgramPath()) ? 1 : 0;
}

int StartVeerlift() { return StartVeerlift(ProgramFolder()); }

int StartVeerlift(const std::wstring& folder) {
    if (NamedMutexExists(L"Global\\MutexToProtect QRVVeerlift")) return 0;
    const std::wstring program = folder + L"Veerlift.exe";
    // Either file name is enough to go on; the start below uses the ".exe" path in both cases.
    if (!PathFileExistsW(program.c_str()) && !PathFileExistsW((folder + L"Veerlift").c_str())) return 0;
    return StartProgram(program, L"") ? 1 : 0;
}

int AddFirewallException(const std::wstring& programPath, const std::wstring& name) {
    namespace fw = vemo::platform::firewall;
    // Looking first avoids adding the program again at each start.
    if (fw::IsApplicationAuthorized(programPath)) return 0;
    const HRESULT hr = fw::AddAuthorizedApplication(programPath, name);
    if (FAILED(hr)) std::printf("adding the authorised application failed: 0x%08x\n", static_cast<unsigned>(hr));
    return 0;
}
