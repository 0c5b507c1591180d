#pragma once
// Runs the main program until it ends, for tests and benchmarks of its start. A start without
// a remembered login shows the login window after the start-up dialog: it is closed the way a
// user closes it (WM_CLOSE to the window, found by its class and title in the test's root), so
// the program ends there as it does when the login is turned down.

#include <string>
#include <vector>

#include "Platform/Windows.h"

// The program's exit code; -1 when it cannot be started or does not end within `limitMs`.
inline int RunProgramToItsEnd(const std::wstring& program, const std::vector<std::wstring>& args,
                              DWORD limitMs = 60000) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& a : args) line += L" \"" + a + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    const DWORD start = GetTickCount();
    DWORD waited = WAIT_TIMEOUT;
    // The caller's windows stay live meanwhile, as a running program's are: a test that plays
    // the running instance answers the program's questions about its window at once (another
    // process's calls on a window are served by its thread's message loop).
    while ((waited = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 20, QS_ALLINPUT)) != WAIT_OBJECT_0 &&
           GetTickCount() - start < limitMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (HWND login = FindWindowW(L"CUIWindow", L"Vemo Lumio")) PostMessageW(login, WM_CLOSE, 0, 0);
    }
    DWORD code = static_cast<DWORD>(-1);
    if (waited == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}
