#pragma once
// Path and name texts of the zip helper. Paths arrive as narrow texts of the ANSI code page
// and are handled as wide text, so that separators are never confused with bytes of a
// multi-byte character; "\" and "/" both separate.

#include <string>

namespace vemo::toolbox {

std::wstring FromAnsi(const std::string& ansi);
std::string ToAnsi(const std::wstring& wide);

// "/" for every separator, runs of separators collapsed to one.
std::wstring UnifySeparators(std::wstring path);

// The Linux path of a path text.
std::string FsPath(const std::wstring& path);
inline std::string FsPath(const std::string& ansi) { return FsPath(FromAnsi(ansi)); }

}  // namespace vemo::toolbox
