#pragma once
// The settings store: the one code through which every program reads and writes the values
// of the options dialog, so that what one program stores is what the others read.
//
// Registry. Values lie under HKEY_CURRENT_USER\software\<maker>\<product> (the product key
// of CommonSettings.h) in sections; a per-user section is "SyncroSet\<user>\<section>".
// - Every value is written as a REG_SZ text with its terminator. Reading takes the value's
//   characters before its first terminator whatever its type (a value of another type reads
//   as the text its bytes hold, so a number stored as REG_DWORD 0 reads as the empty text);
//   a missing value reads as the caller's default. Reading creates a missing section key
//   (without the value).
// - Integers are decimal texts ("%d"); a colour is the decimal COLORREF. Each getter converts
//   as its comment says.
// - Scrambled values (names, proxy host and port, the knowledge list, the download counter)
//   hold the text after ScrambleSettingValue: a shift that gives back every text unchanged
//   (vemo::switchboard::ShiftScramble), names from the name start, the others from the secret
//   start.
// - Passwords (ProxyPassword, SyncroPassword, the download Password) are written in one form:
//   the REG_SZ text "protected:" followed by the base64 of the CryptProtectData block of the
//   password's UTF-8 bytes (readable only by this user of this root). Reading also accepts the
//   sealed REG_BINARY block of UTF-16LE units the login kept, and a REG_SZ in the earlier
//   scrambled form (the earlier 1..255 shift), which is returned once and rewritten protected
//   at once. A block this user cannot open reads as the empty password and is left as it is.
//   No password is ever logged.
// - A user name that is empty, or holds "\" or "..", is refused by every per-user accessor:
//   the getter gives its default, the setter writes nothing.
// Files. The data sync path lives in SyncroSet.ini (SyncroSetIniPath); the data server's
// options file is my.ini of the support folder.
// Nothing is reported but RegWriteAppString's result; no state is kept between calls, so any
// thread and any process of the root may call at any time (last writer wins).

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Common/Settings/CommonSettings.h"
#include "Platform/Base/WinTypes.h"

typedef DWORD COLORREF;

// ---- registry primitives -----------------------------------------------------------------

// Replaces the process-wide maker and product key words (empty texts: back to "Ostar" and
// "Vemo Lumio"). Set at start, before other threads run.
void SetRegistryRoot(const std::wstring& maker, const std::wstring& product);
// The product key, created when missing; null on failure. The caller closes it.
inline HKEY RegOpenAppKey() { return OpenProductKey(); }
// A sub-key path of the product key, created when missing; null on failure.
HKEY RegOpenAppSubKey(const std::wstring& subKey);
// The value's text cut at its first terminator (its type unchecked); the default when a key
// cannot be opened or the value is missing. An empty stored text reads as empty.
std::wstring RegReadAppString(const std::wstring& subKey, const std::wstring& valueName,
                              const std::wstring& defaultText);
// text given: stores it as REG_SZ (the sub-key made when needed); text null: deletes the
// value; valueName null: deletes the sub-key itself (refused while it has sub-keys). True when
// the registry call succeeded.
bool RegWriteAppString(const std::wstring& subKey, const wchar_t* valueName, const wchar_t* text);
inline bool RegWriteAppString(const std::wstring& subKey, const std::wstring& valueName, const std::wstring& text) {
    return RegWriteAppString(subKey, valueName.c_str(), text.c_str());
}
// The value as stored: its type and bytes; false when a key or the value is missing.
bool RegReadAppValue(const std::wstring& subKey, const std::wstring& valueName, DWORD& type,
                     std::vector<BYTE>& bytes);

// The leading decimal number of a text (after blanks and a sign), clamped to int; 0 without.
int SettingDecimal(const std::wstring& text);

// The two start offsets of the scramble.
constexpr int kNameScrambleOffset = 3;
constexpr int kSecretScrambleOffset = 7;
// Shifts the text in place from `startOffset` (encode, or decode when false), then cuts it at
// its first NUL.
void ScrambleSettingValue(std::wstring& text, int startOffset, bool encode);

// True for a user name the per-user accessors accept (see above).
bool IsStoreUserName(const std::wstring& user);
// "SyncroSet\<user>\<section>".
std::wstring UserSection(const std::wstring& user, const std::wstring& section);

// ---- passwords ---------------------------------------------------------------------------

// The stored form of a password ("protected:..."); empty when protection failed.
std::wstring ProtectPasswordText(const std::wstring& password);
// True when `stored` is in that form.
bool IsProtectedPasswordText(const std::wstring& stored);
// The password a text of that form seals; empty when it is not of that form or this user of
// this root cannot open it.
std::wstring UnprotectPasswordText(const std::wstring& stored);
// Reads a password value in any of its three forms (see above); `earlierOffset` is the start
// of the earlier shift of this value.
std::wstring ReadPasswordValue(const std::wstring& subKey, const wchar_t* valueName, int earlierOffset);
// Stores a password in the protected form; the empty password as an empty text. False when
// it could not be protected or written (nothing is written then).
bool WritePasswordValue(const std::wstring& subKey, const wchar_t* valueName, const std::wstring& password);

// ---- setting accessors -------------------------------------------------------------------

// SyncroSet\<user>\ProxySetting.
int GetProxyUse(const std::wstring& user, int defaultValue);  // plain: empty reads 0
void SetProxyUse(int value, const std::wstring& user);
int GetProxyType(const std::wstring& user);  // 0, 1 or 2; any other number reads 3
void SetProxyType(int value, const std::wstring& user);
std::wstring GetProxyIP(const std::wstring& user);
void SetProxyIP(const std::wstring& value, const std::wstring& user);
std::wstring GetProxyPort(const std::wstring& user);
void SetProxyPort(const std::wstring& value, const std::wstring& user);
std::wstring GetProxyUserName(const std::wstring& user);
void SetProxyUserName(const std::wstring& value, const std::wstring& user);
std::wstring GetProxyPassword(const std::wstring& user);
void SetProxyPassword(const std::wstring& value, const std::wstring& user);

// SyncroSet: the remembered login.
std::wstring GetSyncroName();
void SetSyncroName(const std::wstring& value);
std::wstring GetSyncroPassword();
void SetSyncroPassword(const std::wstring& value);

// UpdateCitationSet, MainSetting (plain: the caller's default, empty reads 0).
int GetShowCompareDlg(int defaultValue);
void SetShowCompareDlg(int value);
int GetUpdateAllFields(int defaultValue);
void SetUpdateAllFields(int value);
int GetHighlightNoteSet(int defaultValue);
void SetHighlightNoteSet(int value);
// DeleteFileSetting, ContentsSetting, BkClr: missing "0" (BackupSet "1"), empty 0.
int GetDelFileTip();
void SetDelFileTip(int value);
int GetDelFileSet();
void SetDelFileSet(int value);
int GetBackupSet();
void SetBackupSet(int value);
int GetForceBkColor();
void SetForceBkColor(int value);
// Missing, empty or no number: white (0xFFFFFF).
COLORREF GetBkColor();
void SetBkColor(COLORREF value);
// KnowledgeSetting\KnowledgeSet, scrambled: the default comes back unchanged when missing.
std::wstring GetKnowledgeSet(const std::wstring& defaultText);
void SetKnowledgeSet(const std::wstring& text);

// SyncroSet\<user>\DownloadSetting.
std::wstring GetDownUserName(const std::wstring& user);
void SetDownUserName(const std::wstring& value, const std::wstring& user);
std::wstring GetDownPassword(const std::wstring& user);
void SetDownPassword(const std::wstring& value, const std::wstring& user);
int GetUseIPAccount(const std::wstring& user);  // missing or empty: 1
void SetUseIPAccount(int value, const std::wstring& user);
int GetDownState(const std::wstring& user);  // missing or empty: 0
void SetDownState(int value, const std::wstring& user);
int GetAutoDownload(const std::wstring& user);  // missing or empty: 0
void SetAutoDownload(int value, const std::wstring& user);
// "DownPathState" read with `state` as its default: an empty text gives an empty folder and
// leaves `state`; otherwise `state` takes its value and the folder is "DownPath", or
// `defaultFolder` when that is missing or empty.
std::wstring GetDownPath(int& state, const std::wstring& defaultFolder, const std::wstring& user);
void SetDownPath(int state, const std::wstring& folder, const std::wstring& user);
int GetDownCloseSet(const std::wstring& user);  // missing or empty: 0
void SetDownCloseSet(int value, const std::wstring& user);
// PayLiteratureSet\AutoIgnoreDownload: missing or empty 0.
int GetAutoIgnoreDownload();
void SetAutoIgnoreDownload(int value);
// The unscrambled "Info" (the daily download counter); empty when missing.
std::wstring GetDownInfoValue(const std::wstring& user);
void SetDownInfoValue(const std::wstring& xml, const std::wstring& user);
// <DownInfo Date="date">count</DownInfo>.
std::wstring BuildDownInfoXml(const std::wstring& date, int count);
// With a root element DownInfo: date is its Date (empty when absent), count its number (0
// when none). Anything else (empty, not XML, another root) leaves both as they are.
void ParseDownInfoXml(const std::wstring& xml, std::wstring& date, int& count);

// Adds the name of every sub-key of SyncroSet (the users with per-user settings).
void EnumSyncroUsers(std::set<std::wstring>& users);

// ---- folders and files -------------------------------------------------------------------

// The data sync path, ending with a backslash (GetSyncPath of CommonSettings.h).
inline std::wstring ReadSyncPath() { return GetSyncPath(); }
// Stores the path with a closing backslash as [SyncroSet] SyncPath of SyncroSet.ini.
void WriteSyncPath(const std::wstring& path);
// GetSupportFolder of CommonSettings.h.
inline std::wstring GetVunSupportFolder() { return GetSupportFolder(); }

// The data folder named by the first "datadir=" line of an options file, without its quotes
// and line end; empty when the file cannot be read or has none. Lines are read up to 1023
// characters; a longer line is read in pieces of that length.
std::wstring ReadMyIniDataDir(const std::wstring& iniPath);
// The options file's text for a sync path: UTF-8, CR LF, the server's group with its fixed
// options, the general query log off, datadir="<DataDirOfSyncPath>".
std::string MyIniText(const std::wstring& syncPath);
// Writes the options file of a sync path, unless it already names that data folder (in any
// letter case) and holds nothing else. False when the file cannot be written.
bool WriteMyIni(const std::wstring& syncPath);

// "512KB", "1.50MB", "2.25GB": below 1024 KB in KB, below 1024 MB in MB, else in GB.
std::wstring FormatSizeText(int64_t kilobytes);

// The running program's file.
std::wstring GetModulePath();
// Hands `force` to the reader engine's option "ForceBackground" (ordinal 81 of Leafscan,
// loaded from the engine folder); nothing happens without the engine.
void ApplyReaderBackground(int force);
