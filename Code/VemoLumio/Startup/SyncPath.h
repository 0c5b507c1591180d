#pragma once
// The sync path as the main program keeps it, and the data server's options file "my.ini":
// both are the settings store's (Common/Settings/SettingsStore.h), the one writer of the file.
//
// - ReadSyncPath is GetSyncPath of Common/Settings (SyncroSet.ini, then the registry, then
//   the default drive or the documents folder), the one reader every program shares.
//   WriteSyncPath stores a path with a closing backslash in [SyncroSet] SyncPath.
// - "my.ini" (GetMyIniPath) is written in UTF-8 with CR LF line ends: the server's group
//   "[RecordVault]" with its fixed options, the general query log off, and
//   datadir="<data folder>", the data folder of the sync path (DataDirOfSyncPath), which is
//   the folder the data server serves. WriteServerIni leaves a file alone only when it holds
//   exactly these lines with the same datadir in any letter case; any other content (an option
//   added or changed, an init-file or plugin-load line) is replaced. False when the file cannot
//   be written.
// - ReadServerIniDataDir gives the first "datadir=" line's value without its quotes and line
//   end; empty when the file cannot be read or has none.

#include <string>

#include "Common/Settings/SettingsStore.h"

// The whole text of "my.ini" for a sync path.
inline std::string ServerIniText(const std::wstring& syncPath) { return MyIniText(syncPath); }
inline bool WriteServerIni(const std::wstring& syncPath) { return WriteMyIni(syncPath); }
inline std::wstring ReadServerIniDataDir(const std::wstring& iniPath) { return ReadMyIniDataDir(iniPath); }
