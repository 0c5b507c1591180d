#pragma once
// The data server's process shell: single instance, process record, database start, request
// server, readiness mutex, the start notice to the main program and the message loop.

#include "Platform/Base/WinTypes.h"

struct HWND__;

// Exit codes of the data server.
enum : int {
    kRecordVaultExitOk = 0,               // ended normally, or another copy runs already
    kRecordVaultExitDatabaseFailed = 1,   // the database could not be started
    kRecordVaultExitListenerFailed = 2,   // port 7995 could not be opened
    kRecordVaultExitReadinessFailed = 3,  // the readiness mutex could not be made
};

// The registered message posted to a running main program once the data server is ready.
extern const UINT WMU_DATASRV_START;

// The process's entry (no arguments are read).
int wmain();

// Starts "SafeKeep.exe forcebackup" from the program's folder for the close, log-off and
// shut-down events; TRUE for every event.
BOOL WINAPI ConsoleCtrlHandler(DWORD event);

// The first top-level window, in Z order, that carries the property; null when none does.
HWND__* FindMainWindow(LPCWSTR propertyName);
