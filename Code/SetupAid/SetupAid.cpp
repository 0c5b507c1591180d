// SetupAid: the installer's helper library. Seven plain exports the installer calls by name:
// the data drive, the user's sync path (read and changed), whether a program runs, the
// document reader's download page and version, and the carry-over of the former product's
// unit list. ANSI texts (UTF-8 here), one-byte booleans; no state between calls.
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Drives.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Process.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Version.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

#define SETUPAID_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

std::wstring Folder(int csidl) {
    wchar_t path[MAX_PATH + 1] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return path;
}

std::wstring SettingsFolder() { return GetProductFolder(); }
std::wstring IniFile() { return SettingsFolder() + L"SyncroSet.ini"; }

std::wstring WithBackslash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Copies `ansi` into the buffer of `size` bytes, cut to fit with its terminator.
void CopyOut(const std::string& ansi, char* out, size_t size) {
    if (!out || size == 0) return;
    const size_t n = std::min(ansi.size(), size - 1);
    std::memcpy(out, ansi.data(), n);
    out[n] = '\0';
}

std::wstring ReadSyncPath(char* out, size_t size, bool& fromDefault);

std::string MaxDrive() {
    wchar_t drives[256] = {};
    const DWORD n = GetLogicalDriveStringsW(255, drives);
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring windowsDrive = std::wstring(windows).substr(0, 2);
    std::string best;
    ULONGLONG bestFree = 0;
    for (const wchar_t* d = drives; n > 0 && *d; d += std::wcslen(d) + 1) {
        const std::wstring root = d;
        const std::wstring letter = root.substr(0, 2);
        if (letter == windowsDrive || GetDriveTypeW(root.c_str()) != DRIVE_FIXED) continue;
        ULARGE_INTEGER free{};
        if (!GetDiskFreeSpaceExW(root.c_str(), &free, nullptr, nullptr)) continue;
        if (free.QuadPart > bestFree) {
            bestFree = free.QuadPart;
            best = WideToUtf8(letter);
        }
    }
    return best;
}

std::wstring ReadSyncPath(char* out, size_t size, bool& fromDefault) {
    fromDefault = false;
    wchar_t text[260] = {};
    GetPrivateProfileStringW(L"SyncroSet", L"SyncPath", L"", text, 260, IniFile().c_str());
    std::wstring path = text;
    if (path.empty()) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\SyncroSet", 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            wchar_t value[260] = {};
            DWORD type = 0, bytes = sizeof value - sizeof(wchar_t);
            if (RegQueryValueExW(key, L"SyncPath", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) ==
                    ERROR_SUCCESS &&
                (type == REG_SZ || type == REG_EXPAND_SZ))
                path = value;
            RegCloseKey(key);
        }
        if (!path.empty()) {
            path = WithBackslash(path);
            SHCreateDirectoryExW(nullptr, SettingsFolder().c_str(), nullptr);
            WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", path.c_str(), IniFile().c_str());
        } else {
            const std::string drive = MaxDrive();
            path = (drive.empty() ? Folder(CSIDL_PERSONAL) : Utf8ToWide(drive)) + L"\\Vemo Lumio\\";
            fromDefault = true;
        }
    }
    path = WithBackslash(path);
    CopyOut(WideToUtf8(path), out, size);
    return path;
}

// The shell's copy of a folder into another, silently; 0 or its result code.
int CopyFolderInto(const std::wstring& source, const std::wstring& destination) {
    std::wstring from = source, to = destination;
    while (!from.empty() && from.back() == L'\\') from.pop_back();
    while (!to.empty() && to.back() == L'\\') to.pop_back();
    from.push_back(L'\0');
    to.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    return SHFileOperationW(&op);
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

}  // namespace

SETUPAID_EXPORT bool GetMaxDriver(char* out) {
    if (out) out[0] = '\0';
    const std::string drive = MaxDrive();
    if (drive.empty()) return false;
    if (out) std::memcpy(out, drive.c_str(), drive.size() + 1);
    return true;
}

SETUPAID_EXPORT bool GetSyncroPath(char* out, int size) {
    if (out && size > 0) std::memset(out, 0, static_cast<size_t>(size));
    bool fromDefault = false;
    ReadSyncPath(out, size > 0 ? static_cast<size_t>(size) : 0, fromDefault);
    return true;
}

SETUPAID_EXPORT bool SetSyncroPath(const char* newPath) {
    SHCreateDirectoryExW(nullptr, SettingsFolder().c_str(), nullptr);
    const std::wstring target = WithBackslash(Utf8ToWide(newPath ? newPath : ""));
    char old[261] = {};
    bool fromDefault = false;
    const std::wstring oldPath = ReadSyncPath(old, sizeof old, fromDefault);
    if (Lower(oldPath) != Lower(target)) {
        if (IsFolder(target + L"vunlibrary")) {
            // The installer points at a library that exists: the switch is kept, but the data
            // of the old path is not merged, which the user is told when there is any.
            VEMO_LOG_AS(L"SetupAid", L"SetSyncroPath", 1,
                                          L"switching to %s, which holds a library already; %s is not merged",
                                          target.c_str(), oldPath.c_str());
            if (IsFolder(oldPath + L"vunlibrary")) {
                const std::wstring text = L"新的同步路径中已有数据：" + target + L"\r\n原同步路径中的数据不会合并过去，仍保留在：" +
                                          oldPath;
                MessageBoxW(nullptr, text.c_str(), L"提示", MB_OK | MB_TASKMODAL);
            }
        } else {
            SHCreateDirectoryExW(nullptr, target.c_str(), nullptr);
            const int rc = CopyFolderInto(oldPath + L"vunlibrary", target);
            if (rc != 0) {
                wchar_t code[64];
                std::swprintf(code, 64, L"错误码 = 0x%08lX", static_cast<unsigned long>(rc));
                std::wstring error = code;
                wchar_t* message = nullptr;
                if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                                   static_cast<DWORD>(rc), 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr) &&
                    message) {
                    error += L"\n\n" + std::wstring(message);
                    LocalFree(message);
                }
                const std::wstring text = L"更换数据同步路径失败。" + error + L"\r\n将使用原始的同步路径：" + oldPath;
                MessageBoxW(nullptr, text.c_str(), L"提示", MB_OK | MB_TASKMODAL);
                return false;
            }
            WIN32_FIND_DATAW found;
            HANDLE find = FindFirstFileW((oldPath + L"*").c_str(), &found);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    const std::wstring name = found.cFileName;
                    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L".." ||
                        Lower(name) == L"vunlibrary")
                        continue;
                    CopyFolderInto(oldPath + name, target);
                } while (FindNextFileW(find, &found));
                FindClose(find);
            }
        }
    }
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", target.c_str(), IniFile().c_str());
    return true;
}

SETUPAID_EXPORT bool IsAppRunning(const char* name) {
    if (!name || !*name) return false;
    const std::wstring wanted = Lower(Utf8ToWide(name));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        // The platform names every program "X.exe"; a name given without it is the same.
        found = Lower(entry.szExeFile) == wanted || Lower(entry.szExeFile) == wanted + L".exe";
    CloseHandle(snapshot);
    return found;
}

SETUPAID_EXPORT int GotoDownloadPage() {
    ShellExecuteW(nullptr, L"open", L"http://www.pravo.example/software/xzydq.htm", nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
}

SETUPAID_EXPORT int SupportPelago() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pravo\\DovViewer", 0, KEY_READ, &key) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Pravo\\DovViewer", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
        return 1;
    wchar_t folder[257] = {};
    DWORD type = 0, bytes = 512;
    const bool read = RegQueryValueExW(key, L"TargetDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes) ==
                      ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read) return 1;
    std::wstring program = std::wstring(folder) + L"DovViewer.exe";
    if (!Exists(program)) program = std::wstring(folder) + L"DovVieweru.exe";
    if (!Exists(program)) return 1;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    std::string block(size, '\0');
    if (size == 0 || !GetFileVersionInfoW(program.c_str(), handle, size, block.data())) {
        MessageBoxW(nullptr, L"failed to GetFileVersionInfo", L"failed", MB_OK);
        return 1;
    }
    void* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &length) || length < 4) return 1;
    WORD pair[2];
    std::memcpy(pair, translation, 4);
    wchar_t query[64];
    std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    void* value = nullptr;
    if (!VerQueryValueW(block.data(), query, &value, &length) || !value) return 1;
    const std::wstring version = static_cast<const wchar_t*>(value);
    unsigned long fields[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = version.find(L',', at);
        if (comma == std::wstring::npos) break;  // a field without a comma after it reads as 0
        const std::wstring field = version.substr(at, comma - at);
        if (field.size() >= 20) return 1;
        fields[i] = std::wcstoul(field.c_str(), nullptr, 10);
        at = comma + 1;
    }
    if (fields[0] == 7 && ((fields[1] == 0 && fields[2] > 491) || (fields[1] == 1 && fields[2] < 855))) return 0;
    return 1;
}

SETUPAID_EXPORT int Update2Lumio() {
    const std::wstring documents = Folder(CSIDL_PERSONAL);
    const std::wstring current = documents + L"\\Lumio\\VunInfo.db";
    const std::wstring former = documents + L"\\Pelago\\VunInfo.db";
    if (!Exists(current) && Exists(former)) {
        SHCreateDirectoryExW(nullptr, (documents + L"\\Lumio\\").c_str(), nullptr);
        CopyFileW(former.c_str(), current.c_str(), TRUE);
    }
    const std::wstring temp = documents + L"\\Pelago\\TempRead.Vun";
    if (Exists(temp)) DeleteFileW(temp.c_str());
    return 0;
}
