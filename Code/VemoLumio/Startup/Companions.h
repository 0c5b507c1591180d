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
