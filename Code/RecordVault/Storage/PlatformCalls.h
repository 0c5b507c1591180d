#pragma once
// The few platform services the storage layer needs, in one place.

#include <string>

namespace storage_platform {

std::wstring ProgramPath();
std::wstring CommonDocumentsFolder();
std::string NativePath(const std::wstring& path);
// The absolute form of a path (GetFullPathNameW, at most 260 characters).
std::wstring FullPath(const std::wstring& path);
std::string WideToAnsi(const std::wstring& s);
std::wstring AnsiToWide(const std::string& s);
// The bytes free to this process on the file system of a folder; false when it cannot be told.
bool FreeBytesOnDisk(const std::wstring& folder, unsigned long long& bytes);
// HKEY_CURRENT_USER\software\Ostar\Vemo Lumio\<subKey>, value `name`; empty when missing.
std::wstring ReadProductRegistryString(const wchar_t* subKey, const wchar_t* name);

}  // namespace storage_platform
