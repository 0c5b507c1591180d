#include "Common/Settings/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "Common/Log/CxLog.h"
#include "Platform/System/Base64.h"
#include "Header/Leafscan/LeafscanEntries.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/Protect.h"
#include "Platform/System/Resource.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

constexpr REGSAM kSectionAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
// Marks the protected form of a password.
constexpr wchar_t kProtectedMark[] = L"protected:";
constexpr size_t kProtectedMarkLength = sizeof(kProtectedMark) / sizeof(wchar_t) - 1;
// The earlier forms of passwords were written with the earlier shift from these starts: the
// proxy and login passwords as this program wrote them, the download password from the
// secret start.
constexpr int kEarlierProxyPasswordOffset = kNameScrambleOffset;
constexpr int kEarlierLoginPasswordOffset = 3;
constexpr int kEarlierDownPasswordOffset = kSecretScrambleOffset;

const std::wstring kProxySection = L"ProxySetting";
const std::wstring kDownloadSection = L"DownloadSetting";

std::wstring Decimal(int value) { return std::to_wstring(value); }

// A per-user value: the default when the user is refused.
std::wstring ReadUserString(const std::wstring& user, const std::wstring& section, const wchar_t* name,
                            const std::wstring& defaultText) {
    if (!IsStoreUserName(user)) return defaultText;
    return RegReadAppString(UserSection(user, section), name, defaultText);
}

void WriteUserString(const std::wstring& user, const std::wstring& section, const wchar_t* name,
                     const std::wstring& text) {
    if (!IsStoreUserName(user)) return;
    RegWriteAppString(UserSection(user, section), name, text.c_str());
}

std::wstring Scrambled(std::wstring text, int offset) {
    ScrambleSettingValue(text, offset, true);
    return text;
}

std::wstring Unscrambled(std::wstring text, int offset) {
    ScrambleSettingValue(text, offset, false);
    return text;
}

// A fixed-default integer: missing reads `missing`, empty reads `empty`.
int FixedInt(const std::wstring& section, const wchar_t* name, const wchar_t* missing, int empty) {
    std::wstring text = RegReadAppString(section, name, missing);
    return text.empty() ? empty : SettingDecimal(text);
}

int UserFixedInt(const std::wstring& user, const std::wstring& section, const wchar_t* name, const wchar_t* missing,
                 int empty) {
    std::wstring text = ReadUserString(user, section, name, missing);
    return text.empty() ? empty : SettingDecimal(text);
}

std::wstring UnprotectUtf8(const std::wstring& stored) {
    std::string text = vemo::text::WideToUtf8(stored.substr(kProtectedMarkLength));
    std::string sealed = vemo::platform::Base64DecodeGroups(text);
    if (sealed.empty()) return {};
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    std::wstring password = vemo::text::Utf8ToWide(std::string_view(reinterpret_cast<char*>(out.pbData), out.cbData));
    std::fill(out.pbData, out.pbData + out.cbData, BYTE(0));
    LocalFree(out.pbData);
    return password;
}

// The login's sealed block: UTF-16LE units.
std::wstring UnsealUtf16(const std::vector<BYTE>& sealed) {
    if (sealed.empty()) return {};
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), const_cast<BYTE*>(sealed.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
    std::wstring text;
    if (out.cbData % 2 == 0) text = vemo::text::DecodeUtf16LE(out.pbData, out.cbData / 2, true);
    std::fill(out.pbData, out.pbData + out.cbData, BYTE(0));
    LocalFree(out.pbData);
    return text;
}

std::wstring KnownFolderText(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf) != S_OK) return L"";
    return buf;
}

// The options before the datadir line, each line ending in CR LF.
constexpr char kMyIniFixedLines[] =
    "[RecordVault]\r\n"
    "port=3306\r\n"
    "character-set-server=utf8\r\n"
    "default-storage-engine=INNODB\r\n"
    "sql-mode=\"STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\"\r\n"
    "log-output=FILE\r\n"
    "general-log=0\r\n"
    "general_log_file=\"Lumio.log\"\r\n"
    "log-error=\"Lumio.err\"\r\n";

constexpr size_t kMyIniLineChars = 1023;

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    if (!in) return {};
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

// ---- registry primitives -----------------------------------------------------------------

void SetRegistryRoot(const std::wstring& maker, const std::wstring& product) { SetProductKeyWords(maker, product); }

HKEY RegOpenAppSubKey(const std::wstring& subKey) {
    HKEY app = RegOpenAppKey();
    if (!app) return nullptr;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(app, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kSectionAccess, nullptr,
                                 &key, nullptr);
    RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

bool RegReadAppValue(const std::wstring& subKey, const std::wstring& valueName, DWORD& type,
                     std::vector<BYTE>& bytes) {
    HKEY key = RegOpenAppSubKey(subKey);
    if (!key) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        bytes.assign(size, 0);
        ok = size == 0 || RegQueryValueExW(key, valueName.c_str(), nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
        bytes.resize(size);
    }
    RegCloseKey(key);
    return ok;
}

std::wstring RegReadAppString(const std::wstring& subKey, const std::wstring& valueName,
                              const std::wstring& defaultText) {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    if (!RegReadAppValue(subKey, valueName, type, bytes)) return defaultText;
    // The characters before the first terminator within the data (a cut text has none); the
    // value's type plays no part.
    const auto* chars = reinterpret_cast<const wchar_t*>(bytes.data());
    const size_t count = bytes.size() / sizeof(wchar_t);
    return std::wstring(chars, std::find(chars, chars + count, L'\0'));
}

bool RegWriteAppString(const std::wstring& subKey, const wchar_t* valueName, const wchar_t* text) {
    HKEY app = RegOpenAppKey();
    if (!app) return false;
    LSTATUS rc;
    if (!valueName) {
        rc = RegDeleteKeyW(app, subKey.c_str());
        RegCloseKey(app);
        return rc == ERROR_SUCCESS;
    }
    HKEY key = nullptr;
    if (text)
        rc = RegCreateKeyExW(app, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kSectionAccess, nullptr, &key,
                             nullptr);
    else
        rc = RegOpenKeyExW(app, subKey.c_str(), 0, kSectionAccess, &key);
    RegCloseKey(app);
    if (rc != ERROR_SUCCESS) return false;
    if (text)
        rc = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
    else
        rc = RegDeleteValueW(key, valueName);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

int SettingDecimal(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        if (v < 0x80000001LL) v = v * 10 + (text[i] - L'0');
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp(v, -0x80000000LL, 0x7FFFFFFFLL));
}

void ScrambleSettingValue(std::wstring& text, int startOffset, bool encode) {
    text = encode ? vemo::switchboard::ShiftScramble(text, startOffset)
                  : vemo::switchboard::ShiftUnscramble(text, startOffset);
    const size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos) text.resize(zero);
}

bool IsStoreUserName(const std::wstring& user) {
    return !user.empty() && user.find(L'\\') == std::wstring::npos && user.find(L"..") == std::wstring::npos &&
           user.find(L'\0') == std::wstring::npos;
}

std::wstring UserSection(const std::wstring& user, const std::wstring& section) {
    return vemo::text::FormatW(L"%s\\%s\\%s", L"SyncroSet", user.c_str(), section.c_str());
}

void EnumSyncroUsers(std::set<std::wstring>& users) {
    HKEY key = RegOpenAppSubKey(L"SyncroSet");
    if (!key) return;
    DWORD count = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < count; ++i) {
            wchar_t name[256];
            DWORD chars = 255;
            if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
                users.insert(std::wstring(name, chars));
        }
    }
    RegCloseKey(key);
}

// ---- passwords ---------------------------------------------------------------------------

std::wstring ProtectPasswordText(const std::wstring& password) {
    std::string utf8 = vemo::text::WideToUtf8(password);
    DATA_BLOB in{static_cast<DWORD>(utf8.size()), reinterpret_cast<BYTE*>(utf8.data())};
    DATA_BLOB out{};
    const bool sealed = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    std::fill(utf8.begin(), utf8.end(), '\0');
    if (!sealed) return L"";
    std::string text = vemo::platform::Base64Encode(out.pbData, out.cbData, vemo::platform::Base64Lines::Mime);
    LocalFree(out.pbData);
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return kProtectedMark + vemo::text::Utf8ToWide(text);
}

bool IsProtectedPasswordText(const std::wstring& stored) {
    return stored.compare(0, kProtectedMarkLength, kProtectedMark) == 0;
}

std::wstring UnprotectPasswordText(const std::wstring& stored) {
    return IsProtectedPasswordText(stored) ? UnprotectUtf8(stored) : std::wstring();
}

bool WritePasswordValue(const std::wstring& subKey, const wchar_t* valueName, const std::wstring& password) {
    if (password.empty()) return RegWriteAppString(subKey, valueName, L"");
    const std::wstring stored = ProtectPasswordText(password);
    return !stored.empty() && RegWriteAppString(subKey, valueName, stored.c_str());
}

std::wstring ReadPasswordValue(const std::wstring& subKey, const wchar_t* valueName, int earlierOffset) {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    if (!RegReadAppValue(subKey, valueName, type, bytes)) return {};
    if (type == REG_BINARY) return UnsealUtf16(bytes);
    if (type != REG_SZ) return {};
    std::wstring stored = RegReadAppString(subKey, valueName, L"");
    if (stored.empty()) return {};
    if (IsProtectedPasswordText(stored)) return UnprotectUtf8(stored);
    // The earlier scrambled form: read once, then kept protected.
    vemo::switchboard::LegacyShiftScramble(stored, earlierOffset, vemo::switchboard::LegacyShift::Read);
    if (!stored.empty()) WritePasswordValue(subKey, valueName, stored);
    return stored;
}

// ---- setting accessors -------------------------------------------------------------------

int GetProxyUse(const std::wstring& user, int defaultValue) {
    return SettingDecimal(ReadUserString(user, kProxySection, L"ProxyUse", Decimal(defaultValue)));
}
void SetProxyUse(int value, const std::wstring& user) { WriteUserString(user, kProxySection, L"ProxyUse", Decimal(value)); }

int GetProxyType(const std::wstring& user) {
    const int type = SettingDecimal(ReadUserString(user, kProxySection, L"ProxyType", L"0"));
    return type == 0 || type == 1 || type == 2 ? type : 3;
}
void SetProxyType(int value, const std::wstring& user) {
    WriteUserString(user, kProxySection, L"ProxyType", Decimal(value));
}

std::wstring GetProxyIP(const std::wstring& user) {
    return Unscrambled(ReadUserString(user, kProxySection, L"ProxyIP", L""), kNameScrambleOffset);
}
void SetProxyIP(const std::wstring& value, const std::wstring& user) {
    WriteUserString(user, kProxySection, L"ProxyIP", Scrambled(value, kNameScrambleOffset));
}

std::wstring GetProxyPort(const std::wstring& user) {
    return Unscrambled(ReadUserString(user, kProxySection, L"ProxyPort", L""), kNameScrambleOffset);
}
void SetProxyPort(const std::wstring& value, const std::wstring& user) {
    WriteUserString(user, kProxySection, L"ProxyPort", Scrambled(value, kNameScrambleOffset));
}

std::wstring GetProxyUserName(const std::wstring& user) {
    return Unscrambled(ReadUserString(user, kProxySection, L"ProxyUserName", L""), kNameScrambleOffset);
}
void SetProxyUserName(const std::wstring& value, const std::wstring& user) {
    WriteUserString(user, kProxySection, L"ProxyUserName", Scrambled(value, kNameScrambleOffset));
}

std::wstring GetProxyPassword(const std::wstring& user) {
    if (!IsStoreUserName(user)) return {};
    return ReadPasswordValue(UserSection(user, kProxySection), L"ProxyPassword", kEarlierProxyPasswordOffset);
}
void SetProxyPassword(const std::wstring& value, const std::wstring& user) {
    if (IsStoreUserName(user)) WritePasswordValue(UserSection(user, kProxySection), L"ProxyPassword", value);
}

std::wstring GetSyncroName() {
    return Unscrambled(RegReadAppString(L"SyncroSet", L"SyncroName", L""), kNameScrambleOffset);
}
void SetSyncroName(const std::wstring& value) {
    RegWriteAppString(L"SyncroSet", L"SyncroName", Scrambled(value, kNameScrambleOffset).c_str());
}

std::wstring GetSyncroPassword() { return ReadPasswordValue(L"SyncroSet", L"SyncroPassword", kEarlierLoginPasswordOffset); }
void SetSyncroPassword(const std::wstring& value) { WritePasswordValue(L"SyncroSet", L"SyncroPassword", value); }

int GetShowCompareDlg(int defaultValue) {
    return SettingDecimal(RegReadAppString(L"UpdateCitationSet", L"ShowCompareDlg", Decimal(defaultValue)));
}
void SetShowCompareDlg(int value) { RegWriteAppString(L"UpdateCitationSet", L"ShowCompareDlg", Decimal(value)); }

int GetUpdateAllFields(int defaultValue) {
    return SettingDecimal(RegReadAppString(L"UpdateCitationSet", L"UpdateAllFields", Decimal(defaultValue)));
}
void SetUpdateAllFields(int value) { RegWriteAppString(L"UpdateCitationSet", L"UpdateAllFields", Decimal(value)); }

int GetHighlightNoteSet(int defaultValue) {
    return SettingDecimal(RegReadAppString(L"MainSetting", L"HighlightNoteSet", Decimal(defaultValue)));
}
void SetHighlightNoteSet(int value) { RegWriteAppString(L"MainSetting", L"HighlightNoteSet", Decimal(value)); }

int GetDelFileTip() { return FixedInt(L"DeleteFileSetting", L"DelFileTip", L"0", 0); }
void SetDelFileTip(int value) { RegWriteAppString(L"DeleteFileSetting", L"DelFileTip", Decimal(value)); }

int GetDelFileSet() { return FixedInt(L"DeleteFileSetting", L"DelFileSet", L"0", 0); }
void SetDelFileSet(int value) { RegWriteAppString(L"DeleteFileSetting", L"DelFileSet", Decimal(value)); }

int GetBackupSet() { return FixedInt(L"ContentsSetting", L"BackupSet", L"1", 0); }
void SetBackupSet(int value) { RegWriteAppString(L"ContentsSetting", L"BackupSet", Decimal(value)); }

int GetForceBkColor() { return FixedInt(L"BkClr", L"ForceBkColor", L"0", 0); }
void SetForceBkColor(int value) { RegWriteAppString(L"BkClr", L"ForceBkColor", Decimal(value)); }

COLORREF GetBkColor() {
    const std::wstring text = RegReadAppString(L"BkClr", L"BkColor", L"");
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str()) return 0xFFFFFF;
    return static_cast<COLORREF>(static_cast<uint32_t>(v));
}
void SetBkColor(COLORREF value) { RegWriteAppString(L"BkClr", L"BkColor", Decimal(static_cast<int>(value))); }

std::wstring GetKnowledgeSet(const std::wstring& defaultText) {
    return Unscrambled(RegReadAppString(L"KnowledgeSetting", L"KnowledgeSet", Scrambled(defaultText, kSecretScrambleOffset)),
                       kSecretScrambleOffset);
}
void SetKnowledgeSet(const std::wstring& text) {
    RegWriteAppString(L"KnowledgeSetting", L"KnowledgeSet", Scrambled(text, kSecretScrambleOffset));
}

std::wstring GetDownUserName(const std::wstring& user) {
    return Unscrambled(ReadUserString(user, kDownloadSection, L"UserName", L""), kNameScrambleOffset);
}
void SetDownUserName(const std::wstring& value, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"UserName", Scrambled(value, kNameScrambleOffset));
}

std::wstring GetDownPassword(const std::wstring& user) {
    if (!IsStoreUserName(user)) return {};
    return ReadPasswordValue(UserSection(user, kDownloadSection), L"Password", kEarlierDownPasswordOffset);
}
void SetDownPassword(const std::wstring& value, const std::wstring& user) {
    if (IsStoreUserName(user)) WritePasswordValue(UserSection(user, kDownloadSection), L"Password", value);
}

int GetUseIPAccount(const std::wstring& user) { return UserFixedInt(user, kDownloadSection, L"UseIPAccount", L"1", 1); }
void SetUseIPAccount(int value, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"UseIPAccount", Decimal(value));
}

int GetDownState(const std::wstring& user) { return UserFixedInt(user, kDownloadSection, L"DownState", L"0", 0); }
void SetDownState(int value, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"DownState", Decimal(value));
}

int GetAutoDownload(const std::wstring& user) { return UserFixedInt(user, kDownloadSection, L"AutoDownload", L"", 0); }
void SetAutoDownload(int value, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"AutoDownload", Decimal(value));
}

std::wstring GetDownPath(int& state, const std::wstring& defaultFolder, const std::wstring& user) {
    const std::wstring stateText = ReadUserString(user, kDownloadSection, L"DownPathState", Decimal(state));
    if (stateText.empty()) return {};
    state = SettingDecimal(stateText);
    std::wstring folder = ReadUserString(user, kDownloadSection, L"DownPath", defaultFolder);
    return folder.empty() ? defaultFolder : folder;
}
void SetDownPath(int state, const std::wstring& folder, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"DownPathState", Decimal(state));
    WriteUserString(user, kDownloadSection, L"DownPath", folder);
}

int GetDownCloseSet(const std::wstring& user) { return UserFixedInt(user, kDownloadSection, L"DownCloseSet", L"0", 0); }
void SetDownCloseSet(int value, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"DownCloseSet", Decimal(value));
}

int GetAutoIgnoreDownload() { return FixedInt(L"PayLiteratureSet", L"AutoIgnoreDownload", L"0", 0); }
void SetAutoIgnoreDownload(int value) { RegWriteAppString(L"PayLiteratureSet", L"AutoIgnoreDownload", Decimal(value)); }

std::wstring GetDownInfoValue(const std::wstring& user) {
    return Unscrambled(ReadUserString(user, kDownloadSection, L"Info", L""), kSecretScrambleOffset);
}
void SetDownInfoValue(const std::wstring& xml, const std::wstring& user) {
    WriteUserString(user, kDownloadSection, L"Info", Scrambled(xml, kSecretScrambleOffset));
}

std::wstring BuildDownInfoXml(const std::wstring& date, int count) {
    CMarkup xml;
    xml.AddElem(L"DownInfo", Decimal(count).c_str());
    xml.SetAttrib(L"Date", date.c_str());
    std::wstring doc = xml.GetDoc();
    while (!doc.empty() && (doc.back() == L'\n' || doc.back() == L'\r')) doc.pop_back();
    return doc;
}

void ParseDownInfoXml(const std::wstring& text, std::wstring& date, int& count) {
    if (text.empty()) return;
    CMarkup xml;
    if (!xml.SetDoc(text.c_str())) return;
    xml.ResetPos();
    if (!xml.FindElem() || xml.GetTagName() != L"DownInfo") return;
    date = xml.GetAttrib(L"Date");
    count = SettingDecimal(xml.GetData());
}

// ---- folders and files -------------------------------------------------------------------

void WriteSyncPath(const std::wstring& path) {
    std::wstring value = path;
    if (value.empty() || !vemo::platform::IsPathSeparator(value.back())) value += L'\\';
    const std::wstring ini = SyncroSetIniPath();
    SHCreateDirectoryExW(nullptr, ini.substr(0, ini.find_last_of(L"\\/")).c_str(), nullptr);
    WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", value.c_str(), ini.c_str());
}

std::wstring ReadMyIniDataDir(const std::wstring& iniPath) {
    std::ifstream in(vemo::platform::NativePath(iniPath), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line beyond the line length is no option line the server wrote: it names nothing.
        if (line.size() > kMyIniLineChars) continue;
        const size_t at = line.find("datadir=");
        if (at == std::string::npos) continue;
        std::string value = line.substr(at + 8);
        value.erase(0, value.find_first_not_of('"'));
        while (!value.empty() && value.back() == '"') value.pop_back();
        return vemo::text::Utf8ToWide(value);
    }
    return {};
}

std::string MyIniText(const std::wstring& syncPath) {
    std::string text = kMyIniFixedLines;
    text += "datadir=\"";
    text += vemo::platform::NativePath(DataDirOfSyncPath(syncPath));
    text += "\"\r\n";
    return text;
}

bool WriteMyIni(const std::wstring& syncPath) {
    const std::wstring path = GetMyIniPath();
    const std::string want = MyIniText(syncPath);
    const std::string have = ReadAll(path);
    // The same lines, the datadir compared without regard to letter case.
    const size_t fixed = sizeof(kMyIniFixedLines) - 1;
    if (have.size() == want.size() && have.compare(0, fixed, want, 0, fixed) == 0 &&
        vemo::text::EqualsNoCase(vemo::text::Utf8ToWide(have.substr(fixed)), vemo::text::Utf8ToWide(want.substr(fixed))))
        return true;
    std::ofstream out(vemo::platform::NativePath(path), std::ios::binary | std::ios::trunc);
    out << want;
    out.close();
    return static_cast<bool>(out);
}

std::wstring FormatSizeText(int64_t kilobytes) {
    const double size = static_cast<double>(kilobytes);
    if (kilobytes < 1024) return vemo::text::FormatW(L"%.0fKB", size);
    if (kilobytes < 1048576) return vemo::text::FormatW(L"%.2fMB", size / 1024);
    return vemo::text::FormatW(L"%.2fGB", size / 1024 / 1024);
}

std::wstring GetModulePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, n < MAX_PATH ? n : 0);
}

void ApplyReaderBackground(int force) {
    const std::wstring folder = KnownFolderText(CSIDL_PROGRAM_FILES_COMMON);
    if (folder.empty()) return;
    const std::wstring dir = folder + L"\\Ostar\\Bin\\";
    HMODULE eay = LoadLibraryW((dir + L"libeay32").c_str());
    HMODULE pixmill = LoadLibraryW((dir + L"Pixmill").c_str());
    HMODULE freetype = LoadLibraryW((dir + L"freetype").c_str());
    HMODULE engine = LoadLibraryW((dir + L"Leafscan").c_str());
    try {
        auto option = engine ? reinterpret_cast<PFN_LeafscanOption>(GetProcAddress(engine, MAKEINTRESOURCEA(kLeafscanOption)))
                             : nullptr;
        if (option) option("ForceBackground", force);
    } catch (...) {
        // The engine library's option is a preference of its own start: when it fails the
        // engine starts as it would have before, and the libraries are freed all the same.
        CXLOG_WARN(L"the reading engine refused its background option: %s",
                   vemo::platform::CaughtExceptionText().c_str());
    }
    for (HMODULE m : {engine, eay, pixmill, freetype})
        if (m) FreeLibrary(m);
}
