#pragma once
// The module the add-in's code lives in (the add-in's library, or a program that links its
// dialogs): its file, its folder, its string table and the loading trace.

#include <string>

#include "Platform/Base/WinTypes.h"

namespace wordlink {

// The module's string table entry (empty when missing).
std::wstring LoadText(UINT id);
// The module's own file (the host program's when it cannot be had), and its folder with a
// closing separator.
std::wstring ModulePath();
std::wstring ModuleFolder();
// The module holding this code, whose resources hold the dialog templates and strings.
HINSTANCE ModuleInstance();
// A debugger-output line of the loading trace (the build's prefix put in front; the add-in's
// library only).
void Trace(const std::wstring& text);

}  // namespace wordlink
