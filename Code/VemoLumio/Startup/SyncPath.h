#pragma once
// The sync path as the main program keeps it, and the data server's options file "my.ini".
//
// - ReadSyncPath is GetSyncPath of Common/Settings (SyncroSet.ini, then the registry, then
//   the default drive or the documents folder), the one reader every program shares.
//   WriteSyncPath stores a path with a closing backslash in [SyncroSet] SyncPath.
// - "my.ini" (GetMyIniPath) is written in UTF-8 with CR LF line ends: the server's group
//   "[RecordVault]" with its fixed options, the general query log off, and
//   datadir="<data folder>", the data folder of the sync path (DataDirOfSyncPath), which is
//   the folder the data server serves. WriteServerIni leaves a file alone only when it holds
//   exactly these lines with the same datadir in any letter case; any other content (an option
//   added or changed, an init-file or plugin-load line) is replaced. False, with a log line,
//   when the file cannot be written.
// - ReadServerIniDataDir gives the first "datadir=" line's value without its quotes and line
//   end; empty when the file cannot be read or has none.

#include <string>

std::wstring ReadSyncPath();
void WriteSyncPath(const std::wstring& path);

// The whole text of "my.ini" for a sync path.
std::string ServerIniText(const std::wstring& syncPath);
bool WriteServerIni(const std::wstring& syncPath);
std::wstring ReadServerIniDataDir(const std::wstring& iniPath);
