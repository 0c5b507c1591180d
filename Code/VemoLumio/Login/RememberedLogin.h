#pragma once
// The remembered login, kept in the program's registry key (section "SyncroSet") by the
// settings store (Common/Settings/SettingsStore.h: GetSyncroName, GetSyncroPassword and their
// setters), the one reader every program shares:
//
//   SyncroName     REG_SZ  the account name in the shared shift form (ShiftScramble of
//                          Switchboard); "locallumio" for local use, empty after a logout
//   SyncroPassword REG_SZ  the password in the store's protected form ("protected:" and the
//                          base64 of its CryptProtectData block for this user). Still read: the
//                          sealed REG_BINARY block of UTF-16LE units this program wrote
//                          before, and the earlier shift (read once, then kept protected).
//                          The empty text means none.
//   SyncroSet\<user> VunInfoPath  REG_SZ, the path of the user's unit database, shifted
//
// A missing value, a value of another type and a block this user cannot open all read as the
// empty text; nothing read is ever written back but an earlier password in protected form.
// Write failures are not reported. No state is kept: the interface thread and the login
// check's worker call these at the same time. The password is never logged or shown.

#include <string>

namespace vemo::lumio {

std::wstring ReadSavedLoginName();
void SaveLoginName(const std::wstring& name);

std::wstring ReadSavedLoginPassword();
// A non-empty password is stored sealed; the empty text as an empty REG_SZ value.
void SaveLoginPassword(const std::wstring& password);

void SaveVunInfoPath(const std::wstring& user, const std::wstring& path);
// <documents>\Lumio\<user>\VunInfo.db (without the user folder for an empty name); only the
// path, nothing is created.
std::wstring GetVunInfoDbPath(const std::wstring& user);

// The name a local-use start remembers.
inline constexpr const wchar_t* kLocalUseName = L"locallumio";

// The start of the earlier password shift.
inline constexpr int kPathShiftStart = 3;

}  // namespace vemo::lumio
