#include "Common/Settings/CommonSettings.h"

#include <cwchar>
#include <vector>

#include "Platform/System/Drives.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

namespace {

constexpr REGSAM kProductAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
constexpr DWORD kIniValueChars = 2048;

std::wstring KnownFolderText(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf) != S_OK) return L"";
    return buf;
}

bool EndsWithSeparator(const std::wstring& s) {
    return !s.empty() && vemo::platform::IsPathSeparator(s.back());
}

// The string value of an open key, cut at its first terminator; false when missing or not a
// string. The size is asked first.
bool QueryString(HKEY key, LPCWSTR name, std::wstring& value) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>((buf.size() - 1) * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &got) != ERROR_SUCCESS)
        return false;
    value = buf.data();
    return true;
}

int LeadingInt(const wchar_t* text) { return static_cast<int>(std::wcstol(text, nullptr, 10)); }

}  // namespace

const std::wstring& MakerKeyWord() {
    static const std::wstring word = L"Ostar";
    return word;
}

const std::wstring& ProductKeyWord() {
    static const std::wstring word = L"Vemo Lumio";
    return word;
}

namespace {
std::wstring g_makerKeyName;
std::wstring g_productKeyName;
}  // namespace

void SetProductKeyWords(const std::wstring& maker, const std::wstring& product) {
    g_makerKeyName = maker;
    g_productKeyName = product;
}

HKEY OpenProductKey() {
    const std::wstring& makerName = g_makerKeyName.empty() ? MakerKeyWord() : g_makerKeyName;
    const std::wstring& productName = g_productKeyName.empty() ? ProductKeyWord() : g_productKeyName;
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, kProductAccess, &software) != ERROR_SUCCESS) return nullptr;
    HKEY maker = nullptr;
    LSTATUS rc = RegCreateKeyExW(software, makerName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 kProductAccess, nullptr, &maker, nullptr);
    RegCloseKey(software);
    if (rc != ERROR_SUCCESS) return nullptr;
    HKEY product = nullptr;
    rc = RegCreateKeyExW(maker, productName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kProductAccess,
                         nullptr, &product, nullptr);
    RegCloseKey(maker);
    return rc == ERROR_SUCCESS ? product : nullptr;
}

std::wstring ReadRegistrySyncPath(const std::wstring& subKey, const std::wstring& valueName,
                                  const std::wstring& defaultText) {
    HKEY product = OpenProductKey();
    if (!product) return defaultText;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(product, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kProductAccess,
                                 nullptr, &key, nullptr);
    RegCloseKey(product);
    if (rc != ERROR_SUCCESS) return defaultText;
    std::wstring value;
    bool found = QueryString(key, valueName.c_str(), value);
    RegCloseKey(key);
    return found ? value : defaultText;
}

std::wstring SyncroSetIniPath() {
    return vemo::text::FormatW(L"%s\\%s\\%s\\%s.ini", KnownFolderText(CSIDL_COMMON_DOCUMENTS).c_str(),
                               MakerKeyWord().c_str(), ProductKeyWord().c_str(), L"SyncroSet");
}

bool FindLargestFixedDrive(std::wstring& drive) {
    drive.clear();
    wchar_t drives[520] = {};
    DWORD n = GetLogicalDriveStringsW(520, drives);
    if (n == 0 || n > 520) return false;
    wchar_t windows[MAX_PATH] = {};
    std::wstring windowsDrive;
    if (GetWindowsDirectoryW(windows, MAX_PATH) > 0 && windows[0]) windowsDrive = std::wstring(1, windows[0]) + L":";
    ULONGLONG best = 0;
    for (const wchar_t* p = drives; p < drives + n && *p; p += std::wcslen(p) + 1) {
        std::wstring letter(p, p[1] == L':' ? 2 : std::wcslen(p));
        if (letter == windowsDrive) continue;
        if (GetDriveTypeW(p) != DRIVE_FIXED) continue;
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(p, &available, nullptr, nullptr)) continue;
        if (available.QuadPart > best) {
            best = available.QuadPart;
            drive = letter;
        }
    }
    return !drive.empty();
}

std::wstring GetSyncPath() {
    const std::wstring ini = SyncroSetIniPath();
    std::vector<wchar_t> buf(kIniValueChars + 1, L'\0');
    DWORD n = GetPrivateProfileStringW(L"SyncroSet", L"SyncPath", L"", buf.data(), static_cast<DWORD>(buf.size()),
                                       ini.c_str());
    std::wstring path(buf.data(), n);
    if (path.empty()) {
        path = ReadRegistrySyncPath(L"SyncroSet", L"SyncPath", L"");
        if (path.empty()) {
            // The default is computed once and kept, so that it cannot move between calls or
            // processes when the drives' free space changes.
            std::wstring drive;
            if (!FindLargestFixedDrive(drive)) drive = KnownFolderText(CSIDL_PERSONAL);
            path = vemo::text::FormatW(L"%s\\%s\\", drive.c_str(), ProductKeyWord().c_str());
        }
        std::wstring folder = ini.substr(0, ini.find_last_of(L"\\/"));
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", path.c_str(), ini.c_str());
    }
    if (!EndsWithSeparator(path)) path += L'\\';
    return path;
}

std::wstring GetProductFolder() {
    std::wstring docs = KnownFolderText(CSIDL_COMMON_DOCUMENTS);
    if (!EndsWithSeparator(docs)) docs += L'\\';
    return docs + MakerKeyWord() + L"\\" + ProductKeyWord() + L"\\";
}

std::wstring GetSupportFolder() {
    const std::wstring dir = GetProductFolder() + L"vunsupport\\";
    SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
    return dir;
}

std::wstring GetMyIniPath() { return GetSupportFolder() + L"my.ini"; }

std::wstring DataDirOfSyncPath(const std::wstring& syncPath) {
    std::wstring sync = syncPath;
    if (!EndsWithSeparator(sync)) sync += L'\\';
    return sync + L"vunlibrary\\data";
}

std::wstring GetDataDirPath() { return DataDirOfSyncPath(GetSyncPath()); }

std::wstring GetDBPath() { return GetDataDirPath() + L"\\lumio\\"; }

int GetProgIdVersion(const std::wstring& progId) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, progId.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    HKEY curVer = nullptr;
    LSTATUS rc = RegOpenKeyExW(key, L"CurVer", 0, KEY_READ, &curVer);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return 0;
    // Room for 39 characters and the terminator: a longer value is not read.
    wchar_t value[40] = {};
    DWORD size = sizeof(value);
    DWORD type = 0;
    rc = RegQueryValueExW(curVer, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(curVer);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return 0;
    value[39] = L'\0';
    const wchar_t* dot = std::wcsrchr(value, L'.');
    return dot ? LeadingInt(dot + 1) : 0;
}

int GetIEVersion() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\Microsoft\\Internet Explorer", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return 0;
    std::wstring version;
    bool found = QueryString(key, L"Version", version);
    RegCloseKey(key);
    // The number ends at the first ".".
    return found ? LeadingInt(version.c_str()) : 0;
}
