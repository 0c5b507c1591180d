#pragma once
// The learning-unit file (".vun"): a keyed SQLite file in UTF-16le with the unit layout of
// version 16 (VersionInfo and 22 further tables, fixed lookup rows), and the "_contents"
// folder beside it that holds the unit's attached files.
//
// Contract:
//  - NewVun creates the file at a path where no file is: open (UTF-16), key, then every table
//    with its index and fixed rows, each table in a transaction of its own, then the folder
//    beside the file. Every value goes into SQL as a bound parameter.
//  - The key is the same on every installation so that a unit file opens anywhere; it gives no
//    secrecy (obfuscation only). It is read from the setting VunFile\UnitFileKey, whose default
//    is the key every installation uses.
//  - Failures set the thread's last error to VUN_ERROR_SQL and are logged under the failing
//    creator's name; Error() keeps the last SQLite message.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/CipherDb/CipherDb.h"
#include "Common/UnitLayout/UnitLayout.h"

// "sql执行失败"
constexpr uint32_t VUN_ERROR_SQL = 0x20001F3D;

// The key of every unit file unless the setting says otherwise.
inline constexpr const char* kDefaultVunKey = "C07F2B64E1DA";
// The key in use: the setting VunFile\UnitFileKey or the default.
std::string VunFileKey();

// The folder beside a unit file: the path before its last "." followed by "_contents"; false
// (and an empty folder) for an empty path or one without ".".
bool GetContentsFolderPath(const std::wstring& path, std::wstring& folder);

// 'text' with every apostrophe doubled, for SQL text that cannot take a parameter.
std::wstring SqlQuote(const std::wstring& text);

// (percent, code, text); the result is ignored.
using VunProgress = std::function<int(int, int, const std::wstring&)>;

class CVunDB {
public:
    CVunDB() = default;
    ~CVunDB() = default;
    CVunDB(const CVunDB&) = delete;
    CVunDB& operator=(const CVunDB&) = delete;

    // Creates, keys and lays out the file and its folder; 1, or 0 with the last error set.
    int NewVun(const std::wstring& path, const std::wstring& vunGuid, const VunProgress& progress);

    // One table of the layout (its declaration, index and fixed rows in one transaction);
    // the creators of VersionInfo, NoteRelation, NoteSort, SortType, Trash, WebPage_Category
    // and WebPage_CategoryInfo do nothing when their table exists.
    int CreateTable(const std::string& table);

    // Derives, creates and remembers the folder beside the file.
    int SetUnitFolder(const std::wstring& path);

    vemo::db::CipherDb& Db() { return m_db; }
    const std::wstring& UnitFolder() const { return m_sVunFolder; }
    const std::wstring& ProgressText() const { return m_sProgressText; }
    const std::string& Error() const { return m_db.Error(); }
    // How many SQLite failures were logged so far (the creators of NewVun go on after one).
    int Failures() const { return m_nFailures; }

private:
    int Fail(const char* where);

    std::wstring m_sVunGuid;
    std::wstring m_sVunFolder;
    std::wstring m_sVunPath;
    std::wstring m_sProgressText;
    int m_nFailures = 0;
    vemo::db::CipherDb m_db;
};
