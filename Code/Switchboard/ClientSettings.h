#pragma once
// The library's settings: "ZyClient.ini" in the host program's folder, read once per process.
// Only "conmmunication.socketpool_connect_count" (the pool size, default 10) is used here.

#include <string>

#include "Common/Settings/CommonSettings.h"

namespace switchboard {

struct ClientSettings {
    int nSocketPoolConnectCount = 10;
};

// Reads the file on the first call (logging "[读取配置文件]：" and its path, and the error and
// "读取配置文件失败，配置信息使用默认值..." when it cannot be read); a later call logs a warning
// and changes nothing.
void ReadClientSettings(const char* fileName);
const ClientSettings& GetClientSettings();

// The user's sync folder, always ending in "\" (Common/Settings).
using ::GetSyncPath;
// A string value of the product's registry key "software\Ostar\Vemo Lumio\<subKey>" under
// HKEY_CURRENT_USER (created when missing); empty when missing.
inline std::wstring RegReadAppString(const wchar_t* subKey, const wchar_t* name) {
    return ReadRegistrySyncPath(subKey, name, L"");
}

// "<sync folder>vunlibrary\data" and "<that>\lumio\".
std::wstring GetDataLibraryPath();
std::wstring GetDataSrvFolder();

}  // namespace switchboard
