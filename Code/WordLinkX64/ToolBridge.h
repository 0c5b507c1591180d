#pragma once
// The tool programs beside the add-in's module: Restyler (style editor and record chooser)
// and HandIn (the submission windows). Both are started from the folder of the add-in's own
// file (the host program's folder when that cannot be had), with command lines the add-in
// builds itself; the path is computed afresh for every start.

#include <string>

namespace wordlink {

std::wstring GetRestylerPath();
std::wstring GetHandInPath();

// Starts HandIn with that whole command line and does not wait; false when it could not be
// started.
bool StartHandIn(const std::wstring& commandLine);

}  // namespace wordlink
