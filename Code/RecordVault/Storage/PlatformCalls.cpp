#include "Code/RecordVault/Storage/PlatformCalls.h"

#include <vector>

#include "Platform/Windows.h"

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
    return std::wstring(buf.data(), n);
}

std::wstring CommonDocumentsFolder() { return KnownFolder(CSIDL_COMMON_DOCUMENTS); }

std::wstring DocumentsFolder() { return KnownFolder(CSIDL_PERSONAL); }

std::string NativePath(const std::wstring& path) { return vemo::platform::NativePath(path); }

std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) return path;
    wchar_t buf[MAX_PATH] = {};
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, buf, nullptr);
    if (n == 0 || n >= MAX_PATH) return path.size() > MAX_PATH ? path.substr(0, MAX_PATH) : path;
    return std::wstring(buf, n);
}

std::string WideToAnsi(const std::wstring& s) { return vemo::text::WideToAnsi(s); }

std::wstring AnsiToWide(const std::string& s) { return vemo::text::AnsiToWide(s); }

std::wstring ReadIniString(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    std::vector<wchar_t> buf(2048 + 1);
    DWORD n = GetPrivateProfileStringW(section, key, L"", buf.data(), static_cast<DWORD>(buf.size()), file.c_str());
    return std::wstring(buf.data(), n);
}

void WriteIniString(const std::wstring& file, const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    WritePrivateProfileStringW(section, key, value.c_str(), file.c_str());
}

std::wstring ReadProductRegistryString(const wchar_t* subKey, const wchar_t* name) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(L"software\\Ostar\\Vemo Lumio\\") + subKey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
    DWORD type = 0, size = 0;
    std::wstring value;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 0) {
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) == ERROR_SUCCESS)
            value = buf.data();
    }
    RegCloseKey(key);
    return value;
}

}  // namespace storage_platform
