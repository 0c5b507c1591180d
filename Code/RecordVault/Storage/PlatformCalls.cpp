/*
 * Wraps the operating system and text conversion calls the storage code uses in free functions
 * that keep no state. Failures come back as plain values: an empty string, false, or in FullPath
 * the input path.
 */
#include "Code/RecordVault/Storage/PlatformCalls.h"

#include "Common/Settings/CommonSettings.h"

#include <vector>

#include "Platform/System/Drives.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"

namespace storage_platform {

namespace {

std::wstring KnownFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf) != S_OK) return L"";
    return buf;
}

}  // namespace

std::wstring ProgramPath() {
    std::vector<wchar_t> buf(4096);
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // n is the count of characters copied: 0 after a failure, which gives an empty string, and at
    // most the 4096 of the buffer.
    return std::wstring(buf.data(), n);
}

std::wstring CommonDocumentsFolder() { return KnownFolder(CSIDL_COMMON_DOCUMENTS); }

std::string NativePath(const std::wstring& path) { return vemo::platform::NativePath(path); }

bool FreeBytesOnDisk(const std::wstring& folder, unsigned long long& bytes) {
    ULARGE_INTEGER free{};
    // The first output is the space open to the calling user, so a disk quota lowers it. bytes
    // keeps its old value on failure.
    if (!GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr)) return false;
    bytes = free.QuadPart;
    return true;
}

std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) return path;
    wchar_t buf[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, buf, nullptr);
    // When the result does not fit, n is the size needed, not a length of buf, so buf must not be
    // read.
    if (n == 0 || n >= MAX_PATH) return path.size() > MAX_PATH ? path.substr(0, MAX_PATH) : path;
    return std::wstring(buf, n);
}

std::string WideToAnsi(const std::wstring& s) { return vemo::text::WideToAnsi(s); }

std::wstring AnsiToWide(const std::string& s) { return vemo::text::AnsiToWide(s); }

std::wstring ReadProductRegistryString(const wchar_t* subKey, const wchar_t* name) {
    return ReadRegistrySyncPath(subKey, name, L"");
}

}  // namespace storage_platform
