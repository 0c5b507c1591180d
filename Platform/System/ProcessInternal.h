#pragma once
// What the process sources of the layer share (Process.cpp starts and watches processes,
// ShellExecute.cpp hands files, folders and addresses to programs or the desktop). Not a
// public header.

#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::process_internal {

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

}  // namespace vemo::platform::process_internal
