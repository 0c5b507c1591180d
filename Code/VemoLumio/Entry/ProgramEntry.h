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

// The program's start, in this order: the single-instance mutex (a second start checks the
// accounts, hands over and ends with 0), the browser engine, the companions' accounts, the
// process record, the updater's files, the registry root, the sync path, the web-service and
// data clients and OLE, Bulletin, the firewall exception, the application module, Veerlift,
// the remembered login and the login check, the start-up dialog (2 ends the program), the
// start notice 200, the login window or Run as the login check's state says, and the end:
// notice 201, ExitProc, the clients and OLE shut down in reverse order, the mutex, the
// browser engine. Steps carried out elsewhere come from InstalledStartupSteps(). Every way
// out gives 0 but Run's answer.
int wWinMain(HINSTANCE instance, HINSTANCE previous, const wchar_t* commandLine, int show);
