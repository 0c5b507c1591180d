/*
 * Stores and reads per-user settings in the registry, as raw bytes and as numbers kept in text
 * form. Binary writes and deletions all pass through WriteValue, which picks the operation from
 * which of its pointers are null. The numeric readers are driven by one table: a name is looked up
 * there, and the entry found says which section to read and which default applies.
 */
#include "Code/VemoLumio/Settings/AppSettings.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Common/Settings/CommonSettings.h"

namespace {

// Both creating and opening a section use these rights; KEY_SET_VALUE is what storing and deleting
// a value need.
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
    // Tested before data, so a null valueName deletes the section even when bytes are passed
    // along.
    if (!valueName) {
        rc = RegDeleteKeyW(app, section);
        RegCloseKey(app);
        return rc == ERROR_SUCCESS;
    }
    HKEY key = nullptr;
    if (data) {
        // Only storing creates the section. Deleting a value opens it instead, so a missing
        // section gives false and is not left behind as a new empty key.
        key = CreateKey(app, section);
    } else if (RegOpenKeyExW(app, section, 0, kAppAccess, &key) != ERROR_SUCCESS) {
        key = nullptr;
    }
    // The section's handle stays valid without its parent, so the parent is closed here once for
    // the success and failure paths alike.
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
    // The first query asks for the size alone. A 44-byte value read into a 40-byte buffer stops
    // here with false.
    bool ok = RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
              size == bufferSize;
    if (ok) {
        std::vector<BYTE> data(size);
        // The size is compared again because another process may have rewritten the value between
        // the two queries. Reading into a temporary keeps the caller's buffer untouched until both
        // checks have passed.
        ok = RegQueryValueExW(key, valueName, nullptr, nullptr, data.data(), &size) == ERROR_SUCCESS &&
             size == bufferSize;
        if (ok && size) std::memcpy(buffer, data.data(), size);
    }
    RegCloseKey(key);
    return ok;
}

// Built at the first call and kept for the life of the process, so pointers from FindTypedSetting
// stay valid. Lookup goes by name alone, so a name must not appear under two sections.
const std::vector<STypedSetting>& TypedSettings() {
    static const std::vector<STypedSetting> table = {
        {L"DeleteFileSetting", L"DelFileSet", nullptr},  {L"DeleteFileSetting", L"DelFileTip", nullptr},
        {L"MainSetting", L"UIFrameSet", L"1"},           {L"MainSetting", L"UIToolbarSet", L"1"},
        {L"MainSetting", L"UIDetailShowSet", L"0"},      {L"MainSetting", L"UITabCtrlState", L"1"},
        {L"MainSetting", L"ExitProgramSet", L"0"},       {L"MainSetting", L"FloatbarNoteSet", L"1"},
        {L"MainSetting", L"HighlightNoteSet", nullptr},  {L"MainSetting", L"LiteratureOptimize", nullptr},
        {L"BkClr", L"BkColor", L""},                     {L"BkClr", L"ForceBkColor", L"0"},
    };
    return table;
}

const STypedSetting* FindTypedSetting(const std::wstring& name) {
    for (const STypedSetting& s : TypedSettings())
        if (name == s.name) return &s;
    return nullptr;
}

int ReadTypedSetting(const STypedSetting& setting, int callerDefault) {
    // The colour has a reader of its own; neither the table's default nor callerDefault is used
    // for it.
    if (std::wcscmp(setting.name, L"BkColor") == 0) return static_cast<int>(GetBkColor());
    // With DelFileSet absent and callerDefault 3, the default text is "3" and the result 3.
    // UIFrameSet has a fixed "1", so callerDefault has no effect there.
    const std::wstring text = RegReadAppString(
        setting.section, setting.name, setting.fixedDefault ? std::wstring(setting.fixedDefault) : std::to_wstring(callerDefault));
    return text.empty() ? 0 : SettingDecimal(text);
}

int ReadTypedSetting(const std::wstring& name, int callerDefault) {
    const STypedSetting* setting = FindTypedSetting(name);
    return setting ? ReadTypedSetting(*setting, callerDefault) : 0;
}

