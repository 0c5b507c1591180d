#pragma once
// Folders and files of the data server: the product folder under the common documents
// folder, the embedded server's support folder with "my.ini", the data folder inside the
// user's sync path, and the database folder. Paths are built with "\" as stored and sent;
// NativeFilePath turns one into a path of this file system.

#include <string>

#include "Common/Paths/SafeComponent.h"
#include "Common/Settings/CommonSettings.h"

// Folder of the running program in the ANSI code page, with its closing separator.
std::string ProgramFolderAnsi();

// A path of ours ("\" or "/") as a path of this file system (UTF-8).
std::string NativeFilePath(const std::wstring& path);
std::string NativeFilePath(const std::string& ansiPath);

// The user's data folder (sync path), always ending with a backslash: GetSyncPath of
// Common/Settings, the one rule every deliverable shares.
std::wstring GetSyncPathIni();

// The product folder, the support folder with "my.ini", the data folder and the database
// folder (GetProductFolder, GetSupportFolder, GetMyIniPath, GetDataDirPath, GetDBPath) are
// Common/Settings', shared with the main program, which writes "my.ini".

// A relative path whose every component is made safe, joined with "\".
std::wstring SafeRelativePath(const std::wstring& path);

// The folder of a unit's literature files, with its closing backslash: <sync path><user>
// \Literature\<unit GUID>\ for the built-in units ("TempRead", "BroswerImport"), else <sync
// path><user>\Literature\<unit name>_<unit GUID>\. The user (empty: "Default"), the name and the
// GUID each go through SafeComponent, so the folder always lies inside the sync path.
std::wstring UnitLiteratureFolder(const std::wstring& syncPath, const std::wstring& user, const std::wstring& vunGuid,
                                  const std::wstring& vunName);

// Creates a folder with its missing parents; true when it exists afterwards.
bool EnsureFolder(const std::wstring& path);
bool PathExists(const std::wstring& path);

// One full path split into drive, folder, name and extension on first use.
class CPathString {
public:
    explicit CPathString(const std::wstring& fileName);
    std::wstring GetDirectory(bool lower = false);
    std::wstring GetFileName(bool lower = false);
    std::wstring GetExtension(bool lower = false);
    const std::wstring& GetPath() const { return m_sPath; }

private:
    void Split();
    std::wstring m_sPath;
    bool m_bSplit = false;
    std::wstring m_sDir, m_sName, m_sExt;
};
