/*
 * Passes the login name and password through to the settings store and adds two helpers for the
 * unit database's path: one saves it shifted in the user's own section, the other computes it
 * under the documents folder.
 */
#include "Code/VemoLumio/Login/RememberedLogin.h"

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"

namespace vemo::lumio {

std::wstring ReadSavedLoginName() { return GetSyncroName(); }

void SaveLoginName(const std::wstring& name) { SetSyncroName(name); }

std::wstring ReadSavedLoginPassword() { return GetSyncroPassword(); }

void SaveLoginPassword(const std::wstring& password) { SetSyncroPassword(password); }

void SaveVunInfoPath(const std::wstring& user, const std::wstring& path) {
    std::wstring section = std::wstring(L"SyncroSet\\") + user;
    RegWriteAppString(section, L"VunInfoPath", vemo::switchboard::ShiftScramble(path));
}

std::wstring GetVunInfoDbPath(const std::wstring& user) {
    // PathAppendW needs a buffer of MAX_PATH characters and puts in the separators itself.
    WCHAR documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    PathAppendW(documents, L"Lumio");
    if (!user.empty()) PathAppendW(documents, user.c_str());
    PathAppendW(documents, L"VunInfo.db");
    return documents;
}

}  // namespace vemo::lumio
