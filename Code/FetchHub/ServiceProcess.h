#pragma once
// The download service's process: start-up, the single instance per machine root, the process
// record, registration with the data server and what happens when the frame's loop ends.
//
// Start-up: a second instance (the mutex "Global\FetchHub.exe" exists) hands nothing over and
// ends with 0, after the box "提示" when the running one's process record names another
// account (letter case ignored). The first writes "FetchHub.exe.ini", adds its firewall
// exception, sets up NetCourier and the data middle layer, registers as client kind 4 and
// runs the frame at once (the configuration and the server clock are fetched on threads of
// their own, so the frame and the port do not wait for the web).
//
// Exit: when the loop ended without an order ("ExitDownload", notice 10209) and the main
// program's "ExitProgramSet" is 2 while its mutex "Global\MutexToProtect Vemo Lumio" is
// missing, the companions Bulletin, CloudGate and RecordVault are ended in that order: only
// processes of this account whose program lies in this program's folder, each asked to end and
// terminated only when still there after a wait (traced "end NAME PID").

#include <string>

#include "Platform/Base/WinTypes.h"

// The program entry: 0 for a second instance, else the loop's result.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

namespace fetchhub {

class CSimpleFrame;

// Creates the frame window (590 x 485, centred on the work area), shows it and brings it to
// the front; false when it cannot be created.
bool CreateFrameWindow(CSimpleFrame& frame, int nShowCmd);

// The frame and its loop; *notOrdered is set when the loop ended without an exit order.
int Run(bool* notOrdered, const std::wstring& commandLine, int nShowCmd);

// The three keys of "<common documents>\Ostar\Vemo Lumio\<file name>.ini" (missing: empty, 0).
void ReadProcessRecord(const std::wstring& fileName, std::wstring& processName, DWORD& processId,
                       std::wstring& userName);

// Ends the processes of this account named fileName ("X.exe") whose program is "X" in this
// program's folder: asked first, terminated after the wait. 0 when no process list can be
// read, else 1.
int TerminateProcessByName(const std::wstring& fileName);

}  // namespace fetchhub
