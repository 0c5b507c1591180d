/*
 * Finds the matching processes and asks each to end in a first pass, then waits on the collected
 * handles and terminates stragglers in a second. Asking them all before waiting on any lets them
 * shut down side by side under one shared deadline.
 */
#include "Platform/System/EndPrograms.h"

#include <iterator>
#include <utility>
#include <vector>

#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"

namespace {
constexpr DWORD kTerminatedWaitMs = 10000;
}  // namespace

void vemo::platform::EndProgramOfThisAccount(const std::wstring& program, DWORD waitMs,
                                             const std::function<void(DWORD, bool)>& report) {
    const size_t cut = program.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? program : program.substr(cut + 1);
    std::vector<std::pair<HANDLE, DWORD>> ours;
    for (DWORD pid : FindProcessesByName(name)) {
        if (pid == GetCurrentProcessId() || !IsProcessOfCurrentUser(pid) || !IsProcessOfThisMachine(pid)) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
        if (!process) continue;
        wchar_t image[MAX_PATH * 4] = {};
        DWORD size = static_cast<DWORD>(std::size(image));
        // The search above went by the last path component only, so the full path decides here,
        // compared exactly, case included.
        if (!QueryFullProcessImageNameW(process, 0, image, &size) || std::wstring(image, size) != program) {
            CloseHandle(process);
            continue;
        }
        if (report) report(pid, false);
        AskProcessToEnd(process);
        ours.emplace_back(process, pid);
    }
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (auto& [process, pid] : ours) {
        const ULONGLONG now = GetTickCount64();
        // With waitMs 5000 and 3000 ms spent on the first process, the second gets 2000. Past the
        // deadline the wait is 0, a mere check, and the unsigned subtraction cannot wrap.
        if (WaitForSingleObject(process, now < deadline ? static_cast<DWORD>(deadline - now) : 0) != WAIT_OBJECT_0) {
            if (report) report(pid, true);
            TerminateProcess(process, 0);
            // Gone for good before the caller goes on (a program started next must not meet
            // what the ended one still holds).
            WaitForSingleObject(process, kTerminatedWaitMs);
        }
        CloseHandle(process);
    }
}
