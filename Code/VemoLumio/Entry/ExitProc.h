#pragma once
// The exit procedure: which companions outlive the main program.
//
// - With the restart mark set (CGlobalRes::IsExitAllProcess): the download service is ended,
//   then Bulletin, CloudGate and RecordVault, and "ProposalSmith" is started from the
//   program's folder with the percent-encoded UTF-8 text of <DocBridge type="RestartLumio"
//   pid="<this process>"/> as its whole command line; it waits for this process to end and
//   starts the main program again. A failed start is logged.
// - Otherwise MainSetting\ExitProgramSet read as a decimal number: 1 ends the download
//   service; 2 ends it and then Bulletin, CloudGate and RecordVault in this order; anything
//   else (0 by default, or a text that is no number) leaves every companion running.

#include <functional>
#include <string>

struct CompanionControl {
    std::function<void()> endDownloadService;                 // CGlobalRes::ExitDowndProcess
    std::function<void(const std::wstring&)> endProgram;      // CGlobalRes::TerminateProcessByName
    std::function<void(const std::wstring& commandLine)> startRestarter;
};

// The control over the real processes.
CompanionControl ProcessCompanionControl();

// The command line of the restarter.
std::wstring RestartCommand();

void ExitProc(const CompanionControl& control);
inline void ExitProc() { ExitProc(ProcessCompanionControl()); }

// A restart of the program itself (the account's "登录" link without a remembered account):
// asked for while the main window closes, it runs once the program has ended its work and let
// go of its single-instance mutex, so that the new instance is not refused by it. The new
// process gets the program file as its whole command line and no handle of this one.
void RequestProgramRestart();
bool ProgramRestartRequested();
// Starts the program file again if a restart was asked for; false when none was or the start
// failed (logged).
bool StartRequestedRestart(const std::wstring& programFile);
