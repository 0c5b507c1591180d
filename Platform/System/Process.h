#pragma once
// Processes: start (always hidden: there is no console window to show), find, wait for, end.
//
// A program named "X.exe" is the executable "X" when that file exists (the ".exe" is dropped).
// A started process gets the caller's environment (or the block given) but the entries the
// caller keeps from its children (KeepFromStartedPrograms), the caller's current
// folder (or the one given), its own process group (so the terminal's Ctrl+C stays with the
// caller) and no descriptors but stdin, stdout and stderr. Its handle is signalled when it
// ends; the layer reaps every child, so none is left a zombie, whether or not the caller waits.
// Exit codes: the process's own, the code given to TerminateProcess, or 128 + the signal that
// ended it otherwise. Processes that are not children of this one are watched too, but their
// own exit code is not known here (0, or the code given to TerminateProcess).

#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/System/Handle.h"

struct HWND__;

#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008
#define NORMAL_PRIORITY_CLASS 0x00000020
#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400

#define TH32CS_SNAPPROCESS 0x00000002

typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;   // not used: the child shares the caller's standard streams
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;  // stands for the main thread: signalled with the process
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND__* hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

typedef struct tagPROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];  // the executable's file name, with ".exe" added
} PROCESSENTRY32W, *LPPROCESSENTRY32W;

// applicationName: the program (a path, relative to the current folder); commandLine: the whole
// command line, split as CommandLineToArgvW does into the child's argv (argv[0] included).
// With an application name the child's GetCommandLineW returns commandLine exactly as given
// (no program name added, nothing quoted or split). Without one the program is the command
// line's first item, sought (when it has no folder) beside this program, in the current folder
// and on PATH. FALSE with ERROR_INVALID_PARAMETER (a command line of more than 32,767
// characters), ERROR_FILE_NOT_FOUND (no such program), ERROR_DIRECTORY (bad current folder)
// or the failure of the start.
// With DETACHED_PROCESS, CREATE_NEW_CONSOLE or CREATE_NO_WINDOW the child has no console of
// the caller's: its descriptors 0 to 2 are /dev/null, so that a program started on its own (a
// server, a companion) never holds the caller's output open; otherwise it keeps the caller's.
// CREATE_SUSPENDED and the standard handles of STARTUPINFOW are not supported.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);

// The verbs "open" (or none) and "runas" start a program with the parameters as its command
// line; relative files are sought in `directory` first. "open" of a document or folder, of an
// http, https or mailto URL, "explore" of a folder, "explorer.exe" with "/select,PATH" (or a
// folder) and "iexplore.exe URL" hand the one target to the desktop: xdg-open with exactly
// that argument (the file manager's FileManager1.ShowItems through dbus-send for a selection,
// the folder when that fails), never through a shell. Headless (no DISPLAY, or VEMO_HEADLESS=1)
// or with VEMO_SHELL_RECORD=1 nothing is started: one tab-separated line per call goes to
// VEMO_ROOT/shell.log (time, pid, verb, file, parameters, folder, show command; escaped as
// the UI trace escapes) and a "shell" line to VEMO_UI_TRACE, and the answer is 33.
// Whatever is started gets /dev/null for its descriptors 0 to 2.
// Returns a value above 32 on success, else SE_ERR_FNF (2), SE_ERR_PNF (3), SE_ERR_ACCESSDENIED
// (5) or SE_ERR_NOASSOC (31: an unknown verb, no opener).
HINSTANCE ShellExecuteW(HWND__* owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand);
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);

// Null with ERROR_INVALID_PARAMETER when no process has that id.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// Kills the process (SIGKILL); its exit code becomes exitCode. The current process's
// pseudo-handle ends this process at once.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// The full path of the process's program file, as a Linux path (the executable "X" of a
// program started as "X.exe"); flags must be 0. *size holds the buffer's characters and gets
// the path's length; FALSE with ERROR_INSUFFICIENT_BUFFER when the path and its zero do not
// fit, or with ERROR_ACCESS_DENIED when the process's program cannot be read.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, LPDWORD size);
// STILL_ACTIVE (259) while it runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);
// The pseudo-handle (HANDLE)-1 of the calling process.
HANDLE GetCurrentProcess();
// Ends the process as a return from main does (static objects are destroyed).
[[noreturn]] void ExitProcess(UINT exitCode);

// The command line this process was started with by CreateProcessW with an application name,
// exactly; otherwise rebuilt from its arguments.
LPWSTR GetCommandLineW();
// What the starter asked for: with STARTF_USESHOWWINDOW in dwFlags, wShowWindow is the show
// command of the program's first window (CreateProcessW's STARTUPINFO, ShellExecuteW's show
// command); a grandchild does not inherit it. The other members are zero.
void GetStartupInfoW(LPSTARTUPINFOW info);
// Splits a command line as the platform does; argv[0] of an empty line is this program.
// The array (and its texts) is one block freed with LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argc);

// A snapshot of the running processes (TH32CS_SNAPPROCESS); walk it, then CloseHandle it.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

namespace vemo::platform {

// Ids of the running processes whose executable is `name`, compared without case, with or
// without ".exe" on either side ("CloudGate.exe" finds "CloudGate").
std::vector<DWORD> FindProcessesByName(const std::wstring& name);

// True when the process runs under the calling process's account (the same real user id).
bool IsProcessOfCurrentUser(DWORD processId);
// True when the process belongs to the calling process's machine: it runs with the same
// VEMO_ROOT (both without one count as the same).
bool IsProcessOfThisMachine(DWORD processId);

// Asks the process to end as a system shut-down does: it receives CTRL_SHUTDOWN_EVENT (SIGTERM,
// see Console.h) and, without a handler of its own, ends. Nothing waits here. FALSE when it
// has already ended or cannot be signalled.
BOOL AskProcessToEnd(HANDLE process);

// For a server whose requests come in every size: from now on a block of 128 KB or more is
// taken from the system for itself and given back as soon as it is freed. Without this the
// allocator, once such a block is freed, serves the next ones of up to 32 MB from its heaps,
// which keep the room afterwards: a process that served many large requests at once stayed
// that large for good.
void GiveLargeBlocksBackWhenFreed();

// The programs this process starts from now on do not get the environment entry NAME=VALUE
// (another value of NAME still reaches them): for what a program takes for itself from its
// environment and its children must not take again, such as the UI script it replays.
void KeepFromStartedPrograms(const std::string& name, const std::string& value);

// True when the starter handed this process its whole command line (CreateProcessW with an
// application name), which GetCommandLineW then returns unchanged.
bool CommandLineIsRaw();

// One argument quoted so that CommandLineToArgvW gives it back, and a command line of several.
std::wstring QuoteArgument(const std::wstring& arg);
std::wstring BuildCommandLine(const std::vector<std::wstring>& args);

// The program a name means: the file itself, or "X" for "X.exe" (see above); empty when neither
// exists. The result is a Linux path.
std::string ResolveProgramFile(const std::wstring& path);

}  // namespace vemo::platform
