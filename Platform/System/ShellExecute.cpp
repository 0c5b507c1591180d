// ShellExecuteW and ShellExecuteExW: a program is started as CreateProcessW starts it; a
// document, a folder, an address, and "explorer" or "iexplore" with a target, go to the
// desktop's opener (xdg-open, the file manager's ShowItems), or, headless, are recorded in
// VEMO_ROOT/shell.log and the UI trace. A file is a program only when it is named as one: its
// name ends in ".exe" or ".com" (the program "X" beside for "X.exe"), or it is a bare name
// without extension sought as a program is; any other file, execute bits or not (an
// attachment, a download), is a document and opens with the program its type is associated
// with, never by itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/ProcessInternal.h"
#include "Platform/System/ShellText.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

using namespace vemo::platform;
using namespace vemo::platform::process_internal;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace vemo::platform::process_internal {

int RunHelper(const wchar_t* name, const std::vector<std::string>& args, bool wait) {
    std::string program = FindProgram(name);
    if (program.empty()) return -1;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    HANDLE h = StartDetached(program, argv);
    if (!h) return -1;
    int result = 0;
    if (wait) {
        DWORD code = 0;
        result = WaitForSingleObject(h, 5000) == WAIT_OBJECT_0 && GetExitCodeProcess(h, &code) ? static_cast<int>(code) : -1;
    }
    CloseHandle(h);
    return result;
}

}  // namespace vemo::platform::process_internal

namespace {
namespace shell_execute {

HINSTANCE ShellResult(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

BOOL StartProgram(LPSHELLEXECUTEINFOW info, const std::wstring& program) {
    std::wstring line = QuoteArgument(program);
    if (info->lpParameters && *info->lpParameters) line += L" " + std::wstring(info->lpParameters);
    std::wstring directory = info->lpDirectory ? info->lpDirectory : L"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;  // the program's first window takes the shell's show command
    si.wShowWindow = static_cast<WORD>(info->nShow);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &si, &pi)) {
        DWORD e = GetLastError();
        int code = e == ERROR_PATH_NOT_FOUND || e == ERROR_DIRECTORY ? SE_ERR_PNF
                   : e == ERROR_ACCESS_DENIED                        ? SE_ERR_ACCESSDENIED
                   : e == ERROR_NOT_ENOUGH_MEMORY                    ? SE_ERR_OOM
                                                                     : SE_ERR_FNF;
        info->hInstApp = ShellResult(code);
        return FALSE;
    }
    CloseHandle(pi.hThread);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = pi.hProcess;
    else CloseHandle(pi.hProcess);
    info->hInstApp = ShellResult(42);
    return TRUE;
}

// ---- The desktop's opener (documents, folders, URLs) ------------------------------------------

enum class Opening { Document, Folder, Select, Url };

bool IsOpenableUrl(const std::wstring& s) {
    auto starts = [&s](const wchar_t* prefix) {
        size_t n = std::wcslen(prefix);
        if (s.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (static_cast<wchar_t>(std::towlower(s[i])) != prefix[i]) return false;
        return true;
    };
    return starts(L"http://") || starts(L"https://") || starts(L"mailto:");
}

bool IsFolder(const std::string& p) {
    struct stat sb;
    return stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

bool Exists(const std::string& p) {
    struct stat sb;
    return stat(p.c_str(), &sb) == 0;
}

// Whether the file is named as a program: "X.exe" or "X.com", or a bare name without a folder
// or an extension (as a program on the search path is named).
bool NamedAsProgram(const std::wstring& file, const std::wstring& lowerBase) {
    auto ends = [&](const wchar_t* suffix) {
        const std::size_t n = std::wcslen(suffix);
        return lowerBase.size() > n && lowerBase.compare(lowerBase.size() - n, n, suffix) == 0;
    };
    if (ends(L".exe") || ends(L".com")) return true;
    return !HasPathSeparator(file) && lowerBase.find(L'.') == std::wstring::npos;
}

// The file name of a path without its folder, lower case.
std::wstring LowerBaseName(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring b = slash == std::wstring::npos ? path : path.substr(slash + 1);
    for (auto& c : b) c = static_cast<wchar_t>(std::towlower(c));
    return b;
}

bool Recording() {
    const char* record = std::getenv("VEMO_SHELL_RECORD");
    if (record && std::string(record) == "1") return true;
    const char* headless = std::getenv("VEMO_HEADLESS");
    if (headless && std::string(headless) == "1") return true;
    const char* display = std::getenv("DISPLAY");
    return !display || !*display;
}

// One line per call in VEMO_ROOT/shell.log and the UI trace, as the call was given.
void RecordShellCall(const SHELLEXECUTEINFOW& info) {
    auto f = [](LPCWSTR s) { return EscapedField(s ? s : L""); };
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    AppendFieldLine(RootDir() + "/shell.log", {stamp, std::to_string(getpid()), f(info.lpVerb), f(info.lpFile),
                                          f(info.lpParameters), f(info.lpDirectory), std::to_string(info.nShow)});
    if (const char* trace = std::getenv("VEMO_UI_TRACE"); trace && *trace)
        AppendFieldLine(trace, {"shell", f(info.lpVerb), f(info.lpFile), f(info.lpParameters), f(info.lpDirectory)});
}

// Hands the target to the desktop: the file manager's ShowItems for a selection (the folder
// when that fails), xdg-open with the one target otherwise. Never through a shell.
int OpenOnDesktop(Opening how, const std::string& target) {
    if (how == Opening::Select) {
        int code = RunHelper(L"dbus-send",
                               {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                "array:string:" + FileUriOfPath(target), "string:"},
                               true);
        if (code == 0) return 42;
        std::string folder = target.substr(0, target.find_last_of('/'));
        return OpenOnDesktop(Opening::Folder, folder.empty() ? "/" : folder);
    }
    return RunHelper(L"xdg-open", {target}, false) == 0 ? 42 : SE_ERR_NOASSOC;
}

}  // namespace shell_execute
}  // namespace

using namespace shell_execute;

BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    if (!info->lpFile || !*info->lpFile) {
        info->hInstApp = ShellResult(SE_ERR_FNF);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const bool open = !info->lpVerb || !*info->lpVerb || vemo::text::EqualsNoCaseInLocale(info->lpVerb, L"open");
    const bool explore = info->lpVerb && vemo::text::EqualsNoCaseInLocale(info->lpVerb, L"explore");
    const bool runas = info->lpVerb && vemo::text::EqualsNoCaseInLocale(info->lpVerb, L"runas");
    if (!open && !explore && !runas) {
        info->hInstApp = ShellResult(SE_ERR_NOASSOC);
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    std::wstring file = info->lpFile;
    std::wstring params = info->lpParameters ? info->lpParameters : L"";
    std::string dir = info->lpDirectory && *info->lpDirectory ? NativePath(info->lpDirectory) : std::string();
    bool relative = !(file[0] == L'/' || file[0] == L'\\' || HasDriveLetter(file));

    // What goes to the desktop's opener rather than being started as a program.
    auto nativeOf = [&](const std::wstring& path) {
        bool rel = !(path[0] == L'/' || path[0] == L'\\' || HasDriveLetter(path));
        return rel && !dir.empty() ? NativePath(Utf8ToWide(dir) + L"/" + path) : NativePath(path);
    };
    std::optional<std::pair<Opening, std::string>> desktop;
    const std::wstring base = LowerBaseName(file);
    if (!runas && IsOpenableUrl(file)) {
        desktop.emplace(Opening::Url, WideToUtf8(file));
    } else if (!runas && (base == L"explorer.exe" || base == L"explorer") && !FindProgram(file).size()) {
        std::wstring arg = params;
        bool select = false;
        for (;;) {  // "/select,PATH", "/e,PATH", "/n,PATH" in any order
            std::wstring lower = arg.substr(0, 8);
            for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
            if (lower.rfind(L"/select,", 0) == 0) { select = true; arg = arg.substr(8); }
            else if (lower.rfind(L"/e,", 0) == 0 || lower.rfind(L"/n,", 0) == 0) arg = arg.substr(3);
            else break;
        }
        if (arg.size() >= 2 && arg.front() == L'"' && arg.back() == L'"') arg = arg.substr(1, arg.size() - 2);
        if (arg.empty()) {
            info->hInstApp = ShellResult(SE_ERR_FNF);
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        desktop.emplace(select ? Opening::Select : Opening::Folder, nativeOf(arg));
    } else if (!runas && (base == L"iexplore.exe" || base == L"iexplore") && !FindProgram(file).size() &&
               !params.empty()) {
        desktop.emplace(Opening::Url, WideToUtf8(params));
    } else if (explore) {
        desktop.emplace(Opening::Folder, nativeOf(file));
    }
    if (!desktop) {
        std::string found;
        if (relative && !dir.empty()) found = ResolveProgramFile(Utf8ToWide(dir) + L"/" + file);
        if (found.empty()) {
            if (HasPathSeparator(file)) {
                found = ResolveProgramFile(file);
            } else {
                found = FindProgram(file);
                if (found.empty()) found = ResolveProgramFile(file);  // a document in the current folder
            }
        }
        if (found.empty() || !IsProgramFile(found) || !NamedAsProgram(file, base)) {
            std::string doc = found.empty() ? nativeOf(file) : found;
            if (!runas && !doc.empty() && Exists(doc)) {
                desktop.emplace(IsFolder(doc) ? Opening::Folder : Opening::Document, doc);
            } else if (found.empty()) {
                const size_t slash = doc.find_last_of('/');
                const bool folderThere = slash == std::string::npos || IsFolder(slash ? doc.substr(0, slash) : "/");
                info->hInstApp = ShellResult(folderThere ? SE_ERR_FNF : SE_ERR_PNF);
                SetLastError(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
                return FALSE;
            } else {
                info->hInstApp = ShellResult(SE_ERR_NOASSOC);
                SetLastError(ERROR_NO_ASSOCIATION);
                return FALSE;
            }
        } else {
            return StartProgram(info, Utf8ToWide(found));
        }
    }
    if (desktop->first != Opening::Url && !Exists(desktop->second)) {
        info->hInstApp = ShellResult(SE_ERR_FNF);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (Recording()) {
        RecordShellCall(*info);
        info->hInstApp = ShellResult(33);
        return TRUE;
    }
    const int code = OpenOnDesktop(desktop->first, desktop->second);
    info->hInstApp = ShellResult(code);
    if (code <= 32) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND__* owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = showCommand;
    ShellExecuteExW(&info);
    return info.hInstApp;
}

