#pragma once
// The files and marks of the database start: the marks file ("SyncroSet.ini"), the table
// lists by schema version, the checks for missing table files, the names for moved-aside
// data folders and the notification of the data-initialisation window.

#include <string>
#include <vector>

namespace dbstart {

// <common documents>\Ostar\Vemo Lumio\SyncroSet.ini
std::wstring GetMarkIniPath();
std::wstring ReadMark(const wchar_t* section, const wchar_t* key, size_t bufferChars = 260);
// Writes the value and reads it back: true only when the file now holds it.
bool WriteMark(const wchar_t* section, const wchar_t* key, const std::wstring& value);
bool MarkIsSet(const wchar_t* section, const wchar_t* key);

bool HasCreateDbMark();
bool HasRecoverDbMark();
bool HasUpdateDbMark();
std::wstring LoadRenamePath(const wchar_t* section);

// The tables of a schema version (db_version excluded).
void GetTableNamesByVersion(int version, std::vector<std::wstring>& names);

// The data folder D (no trailing separator) and the folder of the configured database in it.
std::wstring DataDir();
std::wstring DbFolderOf(const std::wstring& dataDir);

bool ExistsDbFiles();
// Counts missing ibdata1, .frm and .ibd files of the version's tables; 1 when none is missing.
int CheckDbTableFilesByVersion(int version, int& noIbdata, int& noFrm, int& noIbd);

bool FolderExists(const std::wstring& path);
// `base` + suffix, then `base` + suffix + "(n)" from 1: the first name not taken.
std::wstring FreeMovedName(const std::wstring& base, const std::wstring& suffix);
// Renames a folder; never replaces an existing target.
bool RenameFolder(const std::wstring& from, const std::wstring& to);

// Test builds only: ends the process with SIGKILL when VEMO_DBSTART_KILL_AT names `step`.
#ifdef VEMO_DBSTART_TEST_HOOKS
void KillAtStep(const char* step);
#else
inline void KillAtStep(const char*) {}
#endif

// Posts 2059 (wParam, lParam) to the window titled "Vemo Lumio3.3数据初始化" when there is one.
void NotifyInitWindow(unsigned wParam, long lParam);

}  // namespace dbstart
