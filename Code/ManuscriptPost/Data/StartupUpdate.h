#pragma once
// The start-up file update: staged files of "install\" (the installer's) or "Temp\updateFile\"
// (the journal-data update's) replace the files at the same relative path under the product
// folder; each replaced file is moved to "backup\" first and moved back when a later move
// fails; a start that finds files in "backup\" (an update cut short) only restores them.
//
// Contract:
//  - Targets and backups are the staged file's path below its staging folder, put below the
//    product folder and below "backup\" (only the staging prefix is replaced, never a folder
//    of the same name deeper in the path).
//  - A staged path that would leave the product folder (a ".." part, a drive or a root, a
//    link) is logged and skipped.
//  - A target moved into "backup\" is on the restore list at once, so a failing move of the
//    staged file puts it back.
//  - Installer and user descriptions ("JConfig.ini") compare versions with their numeric parts
//    as numbers ("9" before "10").
//  - Every log line goes to CxLog (source "GlobalConfig") and, when given, to *lines as well.

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::manuscript {

// Path helpers of the update (wide platform paths).
std::wstring NormalizePathSeparatorsW(std::wstring path);
bool CreateDirectoryTreeW(const std::wstring& path);
std::wstring ReplaceAllW(std::wstring text, const std::wstring& from, const std::wstring& to);
void ListFilesRecursive(const std::wstring& folder, std::vector<std::wstring>& files, uint64_t& totalBytes);
void RemoveEmptySubfolders(const std::string& folder);
void RemoveEmptySubfoldersW(const std::wstring& folder);

// The version of a data file name: the text between its first "_" and its last ".".
std::string DataFileVersion(const std::string& name);
// <0, 0, >0: runs of digits compare as numbers, other runs byte by byte.
int CompareVersions(const std::string& a, const std::string& b);
bool IsInstallPackageNewer(const std::wstring& installerIni, const std::wstring& userIni);

// Runs the update over the product folder (ends with "\").
void RunStartupUpdate(const std::wstring& productFolder, std::vector<std::wstring>* lines = nullptr);

}  // namespace vemo::manuscript
