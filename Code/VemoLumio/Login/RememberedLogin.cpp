#include "Code/VemoLumio/Login/RememberedLogin.h"

#include <algorithm>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Protect.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace vemo::lumio {

namespace {

constexpr const wchar_t* kSection = L"SyncroSet";
constexpr const wchar_t* kPasswordValue = L"SyncroPassword";

struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool present = false;
};

StoredValue ReadRaw(const wchar_t* valueName) {
    StoredValue v;
    HKEY key = RegOpenAppSubKey(kSection);
    if (!key) return v;
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS) {
        v.bytes.resize(size);
        if (size == 0 || RegQueryValueExW(key, valueName, nullptr, &v.type, v.bytes.data(), &size) == ERROR_SUCCESS) {
            v.bytes.resize(size);
            v.present = true;
        }
    }
    RegCloseKey(key);
    return v;
}

std::wstring Unseal(const std::vector<BYTE>& sealed) {
    if (sealed.empty()) return {};
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), const_cast<BYTE*>(sealed.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    std::wstring text;
    // Only whole UTF-16 units make a password; anything else counts as unreadable.
    if (out.cbData % 2 == 0) text = vemo::text::DecodeUtf16LE(out.pbData, out.cbData / 2, true);
    LocalFree(out.pbData);
    return text;
}

}  // namespace

std::wstring ReadSavedLoginName() {
    return vemo::switchboard::ShiftUnscramble(RegReadAppString(kSection, L"SyncroName", L""));
}

void SaveLoginName(const std::wstring& name) {
    RegWriteAppString(kSection, L"SyncroName", vemo::switchboard::ShiftScramble(name).c_str());
}

std::wstring ReadSavedLoginPassword() {
    StoredValue v = ReadRaw(kPasswordValue);
    if (!v.present) return {};
    if (v.type == REG_BINARY) return Unseal(v.bytes);
    if (v.type != REG_SZ) return {};
    std::wstring earlier = RegReadAppString(kSection, kPasswordValue, L"");
    if (earlier.empty()) return {};
    vemo::switchboard::LegacyShiftScramble(earlier, kPathShiftStart, vemo::switchboard::LegacyShift::Read);
    if (!earlier.empty()) SaveLoginPassword(earlier);
    return earlier;
}

void SaveLoginPassword(const std::wstring& password) {
    if (password.empty()) {
        RegWriteAppString(kSection, kPasswordValue, L"");
        return;
    }
    std::vector<uint8_t> units(vemo::text::Utf16Units(password) * 2);
    vemo::text::EncodeUtf16LE(password, units.data());
    DATA_BLOB in{static_cast<DWORD>(units.size()), units.data()};
    DATA_BLOB out{};
    bool sealed = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    // Wipe the clear units before they are freed.
    std::fill(units.begin(), units.end(), 0);
    if (!sealed) return;
    RegWriteAppBinary(kSection, kPasswordValue, out.pbData, out.cbData);
    LocalFree(out.pbData);
}

void SaveVunInfoPath(const std::wstring& user, const std::wstring& path) {
    std::wstring section = std::wstring(kSection) + L"\\" + user;
    RegWriteAppString(section.c_str(), L"VunInfoPath", vemo::switchboard::ShiftScramble(path).c_str());
}

std::wstring GetVunInfoDbPath(const std::wstring& user) {
    WCHAR documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    PathAppendW(documents, L"Lumio");
    if (!user.empty()) PathAppendW(documents, user.c_str());
    PathAppendW(documents, L"VunInfo.db");
    return documents;
}

}  // namespace vemo::lumio
