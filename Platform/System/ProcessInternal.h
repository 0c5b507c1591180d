#pragma once
// What the process sources of the layer share (Process.cpp starts and watches processes,
// CommandLine.cpp splits and builds command lines, ShellExecute.cpp hands files, folders and
// addresses to programs or the desktop, DesktopTypes.cpp runs the desktop's database tools).
// Not a public header.

#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::process_internal {

// The variable that hands a child its whole command line; it lives only between the start and
// the child's first moment (the child takes it out of its environment at once).
inline constexpr char kRawLineVariable[] = "VEMO_RAW_COMMAND_LINE";
// The show command a starter asked for (STARTUPINFO's wShowWindow with STARTF_USESHOWWINDOW).
inline constexpr char kShowVariable[] = "VEMO_START_SHOW";

// A command line's arguments as the platform splits them: the program name up to its closing
// quote or a blank, then arguments with backslashes before quotes halved and "" inside quotes.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line);

// A bare program name sought where the platform seeks it (the executable's folder, the current
// folder, PATH); a name with a separator is resolved as a path. Empty when none is found.
std::string FindProgram(const std::wstring& name);
// A regular file this account may run.
bool IsProgramFile(const std::string& path);
// A path with a "\" or "/" in it.
bool HasPathSeparator(const std::wstring& path);
// Starts the program with exactly these arguments (argv[0] included), its standard input and
// output /dev/null; a process handle watched as CreateProcessW's are, or null when it could
// not start.
HANDLE StartDetached(const std::string& program, const std::vector<std::string>& argv);
// Starts a program found on PATH with exactly these arguments, as StartDetached does; its exit
// code when `wait` is set (-1 when it could not start or did not end within 5 s), else 0 once
// it has started.
int RunHelper(const wchar_t* name, const std::vector<std::string>& args, bool wait);

}  // namespace vemo::platform::process_internal
