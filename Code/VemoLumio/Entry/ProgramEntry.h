#pragma once
// The main program's entry: one instance per account, no start beside the program or a
// companion of another account, and the hand-over of a file to the running instance.
//
// - The single-instance mutex is per account: "Global\MutexToProtect Vemo Lumio@<user>", so a
//   mutex of another account never keeps this one from starting; its handle is never
//   inherited (the platform hands children no descriptors).
// - A second start under the same account first checks the companions' accounts, and only
//   then hands its "-o" file to the running instance (port 9526) and brings its window to the
//   front; it ends with 0.
// - Another account's running instance (its record names that account and that account's
//   mutex exists) or a companion whose mutex exists and whose process record names another
//   account (letter case ignored): the message, and the program ends with 0.
// - A process record is "<common documents>\Ostar\Vemo Lumio\<program file>.ini", section
//   the program file, keys ProcessName, ProcessId, UserName, Time.

#include <string>

#include "Platform/Base/WinTypes.h"

// The program file name with ".exe" ("VemoLumio.exe" for .../VemoLumio).
std::wstring ProgramFileName(const std::wstring& programPath);
std::wstring SingleInstanceMutexName(const std::wstring& user);

// The UserName of a program's process record; empty when there is none.
std::wstring ReadProcessRecordUser(const std::wstring& programFile);
void WriteProcessRecord(const std::wstring& programFile, DWORD processId, const std::wstring& user);

// The message for the first companion (FetchHub, RecordVault, CloudGate in this order) that
// runs under another account, or for another account's running instance of this program;
// empty when there is none.
std::wstring OtherAccountMessage(const std::wstring& user, const std::wstring& programFile);

// Up to ten passes 100 ms apart for a top-level window with the property "Vemo Lumio"; with
// one found, an existing "-o" file goes to port 9526 and the window (its last active pop-up)
// comes to the front. 1 when found.
int FindPrevInstance(const wchar_t* commandLine);

// The steps of the entry that exist so far; the exit code.
int wWinMain(HINSTANCE instance, HINSTANCE previous, const wchar_t* commandLine, int show);
