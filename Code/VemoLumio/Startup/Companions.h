#pragma once
// Starting the companion programs from the main program's folder, and the named mutexes by
// which the start-up tells whether one is running or ready.
//
// - StartCompanionProcess starts "<program folder>\<file>" through the shell's "Open" verb,
//   without parameters or working folder, shown (SW_SHOW) when `show` is non-zero and hidden
//   (SW_HIDE) otherwise. Its result is not checked: a missing program shows as a readiness
//   mutex that never appears.
// - NamedMutexExists opens the mutex with full access, without inheritance, and closes it at
//   once: true when it could be opened.

#include <string>

void StartCompanionProcess(int show, const wchar_t* programFile);
bool NamedMutexExists(const wchar_t* name);

// The folder of the main program's file, with its closing backslash.
std::wstring ProgramFolder();

// "Bulletin.exe" of the program folder, with the program's full path as its whole command
// line, unless the mutex "Bulletin" exists. 1 when it runs already or was started.
int StartBulletin();
// The same from another folder (tests: a folder of their own).
int StartBulletin(const std::wstring& folder);
// "Veerlift.exe" of the program folder without command line, unless the mutex
// "Global\MutexToProtect QRVVeerlift" exists (no handle to it is kept). 1 when started now, 0
// when it runs, is missing or cannot be started. `folder` (with its closing backslash) stands
// for the program folder.
int StartVeerlift();
int StartVeerlift(const std::wstring& folder);
// Makes the program an enabled authorised application of the firewall under the name, when
// it is not yet; failures are printed to the console only. Always 0. No port is opened: the
// program listens only on the loopback interface.
int AddFirewallException(const std::wstring& programPath, const std::wstring& name);
