#include "Code/VemoLumio/Settings/AppSettings.h"

#include <cstring>
#include <vector>

#include "Common/Settings/CommonSettings.h"

namespace {

constexpr REGSAM kAppAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

HKEY CreateKey(HKEY parent, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kAppAccess, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// valueName null deletes the section (refused while it has sub-keys); data null deletes the
// value; otherwise stores it with its type.
bool WriteValue(const wchar_t* section, const wchar_t* valueName, DWORD type, const void* data, size_t size) {
    HKEY app = RegOpenAppKey();
    if (!app) return false;
    LSTATUS rc;
    if (!valueName) {
        rc = RegDeleteKeyW(app, section);
        RegCloseKey(app);
        return rc == ERROR_SUCCESS;
    }
    HKEY key = nullptr;
    if (data) {
        key = CreateKey(app, section);
    } else if (RegOpenKeyExW(app, section, 0, kAppAccess, &key) != ERROR_SUCCESS) {
        key = nullptr;
    }
    RegCloseKey(app);
    if (!key) return false;
    if (data)
        rc = RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    else
        rc = RegDeleteValueW(key, valueName);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

bool RegWriteAppBinary(const wchar_t* section, const wchar_t* valueName, const void* bytes, size_t byteCount) {
    return WriteValue(section, valueName, REG_BINARY, bytes, byteCount);
}

bool RegReadAppBinary(const wchar_t* section, const wchar_t* valueName, void* buffer, size_t bufferSize) {
    HKEY key = RegOpenAppSubKey(section);
    if (!key) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
              size == bufferSize;
    if (ok) {
        std::vector<BYTE> data(size);
        ok = RegQueryValueExW(key, valueName, nullptr, nullptr, data.data(), &size) == ERROR_SUCCESS &&
             size == bufferSize;
        if (ok && size) std::memcpy(buffer, data.data(), size);
    }
    RegCloseKey(key);
    return ok;
}
