// The module's file, folder, strings and trace.

#include "Code/WordLinkX64/ModuleText.h"

#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

// The function passes its own address, which lies in whatever module this code is linked into, so
// a library gets its own handle and not that of the host program.
HINSTANCE ModuleInstance() { return vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&ModuleInstance)); }

std::wstring LoadText(UINT id) {
    wchar_t buffer[1024] = {};
    // At most 1023 characters arrive, as the terminator takes the last place; a longer string is
    // cut.
    const int n = LoadStringW(ModuleInstance(), id, buffer, 1024);
    return std::wstring(buffer, n > 0 ? n : 0);
}

std::wstring ModulePath() {
    wchar_t path[4096] = {};
    DWORD n = GetModuleFileNameW(ModuleInstance(), path, 4096);
    if (n == 0) n = GetModuleFileNameW(nullptr, path, 4096);
    return std::wstring(path, n);
}

std::wstring ModuleFolder() {
    const std::wstring path = ModulePath();
    const size_t cut = path.find_last_of(L"\\/");
    // The separator stays: C:\a\b.dll has cut 4 and gives C:\a\, while a path without one gives an
    // empty folder.
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}


}  // namespace wordlink
