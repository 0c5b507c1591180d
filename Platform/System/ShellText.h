#pragma once
// Texts the layer writes for tests and logs: tab-separated lines of escaped fields (the UI
// trace, messagebox.log, shell.log) and file: URIs of paths.

#include <string>
#include <vector>

namespace vemo::platform {

// The text in UTF-8 with backslashes, tabs and line breaks escaped (\\, \t, \n, \r).
std::string EscapedField(const std::wstring& text);
// Appends the fields, tab separated, and a line break, with one write to the file opened for
// appending (so lines of several processes stay whole). False when it cannot be written.
bool AppendFieldLine(const std::string& path, const std::vector<std::string>& fields);
// A file: URI of a Linux path: every byte but letters, digits, "/", "-", "_", "." and "~"
// escaped as %XX.
std::string FileUriOfPath(const std::string& path);

}  // namespace vemo::platform
