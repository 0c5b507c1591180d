#pragma once
// Console control events, raised by signals:
//   SIGINT  -> CTRL_C_EVENT (0)
//   SIGHUP  -> CTRL_CLOSE_EVENT (2)
//   SIGTERM -> CTRL_SHUTDOWN_EVENT (6)
// Once a handler is installed, these signals are caught; the handlers run on a dedicated thread
// (never inside the signal handler), the most recently added first, until one returns TRUE.
// When none does, the default applies: the process exits (exit code 128 + the signal).
// After CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT and CTRL_SHUTDOWN_EVENT the process exits also when
// a handler returned TRUE, as the platform ends such a process once its handlers are done (a
// handler still running after 5 s, or 20 s for log-off and shut-down, does not hold it up).
// SetConsoleCtrlHandler(NULL, TRUE) makes the process ignore CTRL_C_EVENT.

#include "Platform/Base/WinTypes.h"

#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6

typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD ctrlType);

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
