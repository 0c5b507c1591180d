#include "Code/VemoLumio/Settings/AppSettings.h"

#include <cstring>
#include <vector>

#include "Common/Settings/CommonSettings.h"

namespace {

constexpr REGSAM kAppAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

std::wstring g_maker;
std::wstring g_product;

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

void SetRegistryRoot(const std::wstring& maker, const std::wstring& product) {
    g_maker = maker;
    g_product = product;
}

HKEY RegOpenAppKey() {
    const std::wstring& maker = g_maker.empty() ? MakerKeyWord() : g_maker;
    const std::wstring& product = g_product.empty() ? ProductKeyWord() : g_product;
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, kAppAccess, &software) != ERROR_SUCCESS) return nullptr;
    HKEY makerKey = CreateKey(software, maker.c_str());
    RegCloseKey(software);
    if (!makerKey) return nullptr;
    HKEY productKey = CreateKey(makerKey, product.c_str());
    RegCloseKey(makerKey);
    return productKey;
}

HKEY RegOpenAppSubKey(const wchar_t* section) {
    HKEY app = RegOpenAppKey();
    if (!app) return nullptr;
    HKEY key = CreateKey(app, section ? section : L"");
    RegCloseKey(app);
    return key;
}

bool RegWriteAppString(const wchar_t* section, const wchar_t* valueName, const wchar_t* text) {
    size_t size = text ? (std::wcslen(text) + 1) * sizeof(WCHAR) : 0;
    return WriteValue(section, valueName, REG_SZ, text, size);
}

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

std::wstring RegReadAppString(const wchar_t* section, const wchar_t* valueName, const std::wstring& defaultText) {
    HKEY key = RegOpenAppSubKey(section);
    if (!key) return defaultText;
    std::wstring text = defaultText;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>((buf.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &got) ==
            ERROR_SUCCESS)
            text = buf.data();
    }
    RegCloseKey(key);
    return text;
}

void EnumSyncroUsers(std::set<std::wstring>& users) {
    HKEY key = RegOpenAppSubKey(L"SyncroSet");
    if (!key) return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD chars = 256;
        LSTATUS rc = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) users.insert(std::wstring(name, chars));
    }
    RegCloseKey(key);
}
