/*
 * Keeps the progress marks of the database start in an ini file and judges the state of the data
 * folder by looking for its files. The mark functions are fixed section and key pairs on top of
 * ReadMark, and WriteMark confirms its own work through ReadMark too. The file checks build their
 * paths from DataDir and DbFolderOf and take table names from one list, which
 * GetTableNamesByVersion extends for later schema versions. The folder moves rely on the caller
 * picking a free name first and renaming second.
 */
#include "Code/RecordVault/Server/DbStartFiles.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <system_error>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Platform/System/Ini.h"
#include "Platform/Window/Window.h"

namespace dbstart {

namespace fs = std::filesystem;

namespace {

fs::path Native(const std::wstring& path) { return fs::path(NativeFilePath(path)); }

std::wstring WithBackslash(std::wstring s) {
    if (s.empty() || (s.back() != L'\\' && s.back() != L'/')) s += L'\\';
    return s;
}

// A path that cannot be examined counts as missing, because the error code is dropped and the test
// gives false.
bool FileExists(const std::wstring& path) {
    std::error_code ec;
    return fs::is_regular_file(Native(path), ec);
}

const wchar_t* const kBaseTables[] = {
    L"adjunct_info",  L"category",      L"category_litera", L"vun_info",          L"download_info",
    L"label_note",    L"litera_info",   L"litera_reader_info", L"note_conflicts", L"note_content",
    L"note_reply",    L"note_sort",     L"push_item",       L"push_litera_info",  L"push_relation",
    L"sort_type",     L"task",          L"user_info",       L"last_read_info"};

}  // namespace

std::wstring GetMarkIniPath() {
    GetSyncPathIni();  // makes sure the sync path is settled first
    return GetProductFolder() + L"SyncroSet.ini";
}

std::wstring ReadMark(const wchar_t* section, const wchar_t* key, size_t bufferChars) {
    std::wstring buffer(bufferChars, L'\0');
    const std::wstring ini = GetMarkIniPath();
    // A missing key reads as empty. A value is cut to bufferChars - 1 characters, 259 with the
    // default, so long texts need a larger buffer.
    DWORD n = GetPrivateProfileStringW(section, key, L"", buffer.data(), static_cast<DWORD>(bufferChars), ini.c_str());
    buffer.resize(n);
    return buffer;
}

bool WriteMark(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    const std::wstring ini = GetMarkIniPath();
    if (!WritePrivateProfileStringW(section, key, value.c_str(), ini.c_str())) return false;
    // The two extra characters are the terminator and one spare, so a longer stored value is not
    // cut into a match: for "1" the buffer holds two characters, and "10" would be seen as
    // different.
    return ReadMark(section, key, value.size() + 2) == value;
}

bool MarkIsSet(const wchar_t* section, const wchar_t* key) { return ReadMark(section, key) == L"1"; }

bool HasCreateDbMark() { return MarkIsSet(L"create_db", L"start_create_db"); }
bool HasRecoverDbMark() { return MarkIsSet(L"recover_db", L"start_recover_db"); }
bool HasUpdateDbMark() { return MarkIsSet(L"update_db", L"start_update_db"); }
std::wstring LoadRenamePath(const wchar_t* section) { return ReadMark(section, L"old_db_path"); }

// Appends to `names` without clearing it. Version 3 gives the 19 base tables, version 5 adds
// file_transfer for 20, and version 8 adds vun_sync for 21; a negative version adds nothing.
void GetTableNamesByVersion(int version, std::vector<std::wstring>& names) {
    if (version < 0) return;
    for (const wchar_t* t : kBaseTables) names.push_back(t);
    if (version > 3) names.push_back(L"file_transfer");
    if (version > 7) names.push_back(L"vun_sync");
}

std::wstring DataDir() {
    std::wstring d = GetDataDirPath();
    while (!d.empty() && (d.back() == L'\\' || d.back() == L'/')) d.pop_back();
    return d;
}

std::wstring DbFolderOf(const std::wstring& dataDir) {
    // The database's folder is named after the configured database.
    DBClient* db = DBClient::Instance();
    if (db->ConnectParam().sDbName.empty()) db->LoadConnectParam();
    std::wstring name = Utf8ToWide(db->ConnectParam().sDbName);
    if (name.empty()) name = L"lumio";
    return WithBackslash(dataDir) + name + L"\\";
}

bool FolderExists(const std::wstring& path) {
    std::error_code ec;
    return fs::is_directory(Native(path), ec);
}

bool ExistsDbFiles() {
    const std::wstring d = DataDir();
    if (!FolderExists(d)) return false;
    // One file is enough for a yes: ibdata1 or a single .frm or .ibd of a base table.
    // CheckDbTableFilesByVersion is the test for completeness.
    if (FileExists(WithBackslash(d) + L"ibdata1")) return true;
    const std::wstring db = DbFolderOf(d);
    for (const wchar_t* t : kBaseTables)
        if (FileExists(db + t + L".frm") || FileExists(db + t + L".ibd")) return true;
    return false;
}

int CheckDbTableFilesByVersion(int version, int& noIbdata, int& noFrm, int& noIbd) {
    noIbdata = noFrm = noIbd = 0;
    const std::wstring d = DataDir();
    if (!FileExists(WithBackslash(d) + L"ibdata1")) noIbdata = 1;
    std::vector<std::wstring> tables;
    GetTableNamesByVersion(version, tables);
    const std::wstring db = DbFolderOf(d);
    for (const std::wstring& t : tables) {
        if (!FileExists(db + t + L".frm")) ++noFrm;
        if (!FileExists(db + t + L".ibd")) ++noIbd;
    }
    return noIbdata == 0 && noFrm == 0 && noIbd == 0 ? 1 : 0;
}

std::wstring FreeMovedName(const std::wstring& base, const std::wstring& suffix) {
    std::error_code ec;
    std::wstring name = base + suffix;
    // symlink_status does not follow links, so a dangling link also counts as taken. With
    // "D_recover" present the next candidate is "D_recover(1)".
    for (int n = 1; fs::exists(fs::symlink_status(Native(name), ec)); ++n)
        name = base + suffix + L"(" + std::to_wstring(n) + L")";
    return name;
}

bool RenameFolder(const std::wstring& from, const std::wstring& to) {
    const std::string a = NativeFilePath(from), b = NativeFilePath(to);
    std::error_code ec;
    // POSIX rename replaces an empty folder at the target without complaint, so the target is
    // looked for first.
    if (fs::exists(fs::symlink_status(b, ec))) return false;
    return ::rename(a.c_str(), b.c_str()) == 0;
}

#ifdef VEMO_DBSTART_TEST_HOOKS
void KillAtStep(const char* step) {
    const char* at = getenv("VEMO_DBSTART_KILL_AT");
    // SIGKILL cannot be caught, so no destructor or exit handler runs and the files stay as the
    // step left them.
    if (at && strcmp(at, step) == 0) raise(SIGKILL);
}
#endif

void NotifyInitWindow(unsigned wParam, long lParam) {
    if (HWND w = FindWindowW(nullptr, L"Vemo Lumio3.3数据初始化"))
        PostMessageW(w, WM_USER + 1035, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

}  // namespace dbstart
