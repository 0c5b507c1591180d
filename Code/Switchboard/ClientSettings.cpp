#include "Code/Switchboard/ClientSettings.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <cstdio>
#include <exception>
#include <vector>

#include "Platform/Windows.h"

namespace switchboard {

namespace {

std::atomic<bool> g_settingsRead{false};

ClientSettings& Settings() {
    static ClientSettings settings;
    return settings;
}

std::wstring WithBackslash(std::wstring s) {
    if (s.empty() || (s.back() != L'\\' && s.back() != L'/')) s += L'\\';
    return s;
}

std::wstring KnownFolderPath(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf) != S_OK) return L"";
    return buf;
}

std::wstring SyncroSetIni() {
    return WithBackslash(KnownFolderPath(CSIDL_COMMON_DOCUMENTS)) + L"Ostar\\Vemo Lumio\\SyncroSet.ini";
}

std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    std::vector<wchar_t> buf(2048 + 1);
    DWORD n = GetPrivateProfileStringW(section, key, L"", buf.data(), static_cast<DWORD>(buf.size()), file.c_str());
    return std::wstring(buf.data(), n);
}

}  // namespace

void ReadClientSettings(const char* fileName) {
    if (g_settingsRead.exchange(true)) {
        std::fprintf(stderr, "[警告]：**** 试图重复进行配置信息初始化操作 ****\n");
        return;
    }
    std::wstring dir = vemo::platform::ExecutableDir();
    if (dir.empty() || !vemo::platform::IsPathSeparator(dir.back())) dir += vemo::platform::PreferredSeparator(dir);
    std::string path = vemo::text::WideToAnsi(dir) + (fileName ? fileName : "");
    std::printf("[读取配置文件]：%s\n", path.c_str());
    std::fflush(stdout);
    ClientSettings& s = Settings();
    try {
        boost::property_tree::ptree pt;
        boost::property_tree::ini_parser::read_ini(vemo::platform::NativePath(vemo::text::AnsiToWide(path)), pt);
        s.nSocketPoolConnectCount = pt.get<int>("conmmunication.socketpool_connect_count", 10);
        return;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
    }
    std::fprintf(stderr, "读取配置文件失败，配置信息使用默认值...\n");
    s = ClientSettings{};
}

const ClientSettings& GetClientSettings() { return Settings(); }

std::wstring RegReadAppString(const wchar_t* subKey, const wchar_t* name) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(L"software\\Ostar\\Vemo Lumio\\") + subKey;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return L"";
    std::wstring value;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 0) {
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) ==
            ERROR_SUCCESS)
            value = buf.data();
    }
    RegCloseKey(key);
    return value;
}

std::wstring GetSyncPath() {
    const std::wstring ini = SyncroSetIni();
    std::wstring path = ReadIni(ini, L"SyncroSet", L"SyncPath");
    if (path.empty()) {
        path = RegReadAppString(L"SyncroSet", L"SyncPath");
        if (!path.empty()) WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", path.c_str(), ini.c_str());
    }
    if (path.empty()) {
        // No drive letters here: the user's documents folder holds the default sync folder.
        path = WithBackslash(KnownFolderPath(CSIDL_PERSONAL)) + L"Vemo Lumio\\";
        WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", path.c_str(), ini.c_str());
    }
    return WithBackslash(path);
}

std::wstring GetDataLibraryPath() { return vemo::text::FormatW(L"%s%s\\data", GetSyncPath().c_str(), L"vunlibrary"); }

std::wstring GetDataSrvFolder() { return vemo::text::FormatW(L"%s\\lumio\\", GetDataLibraryPath().c_str()); }

}  // namespace switchboard
