#pragma once
// Reading a unit file someone else made (a file a user was sent or downloaded): every reader of
// .vun files opens it here before it reads anything of it.
//
// Contract:
//  - The file opens read-only with CipherDb::OpenUntrusted (defensive settings, bounded value
//    lengths, each step of a statement ended past a time limit), then passes PRAGMA
//    quick_check, and then the layout is checked in sqlite_master: no trigger anywhere; each of
//    the layout's 23 tables is a plain table (a view, a virtual table or an index of that name
//    refuses the file); VersionInfo holds the identity row (ID 1, FileType "vun", an integer
//    VersionNum of 1 or more). A file of the current layout (version 16 or later) holds every
//    table with every column the layout declares; a file of an older layout may lack tables
//    and columns (the unit updater completes them), but what it has is still plain tables.
//  - On refusal `reason` says why in one line (the caller names the file) and `db` is closed.
//  - Nothing is written to the file.

#include <string>
#include <string_view>
#include <vector>

#include "Common/CipherDb/CipherDb.h"

// The limits a unit file is read within.
vemo::db::UntrustedLimits UnitFileLimits();

// What the check found in a file it let through.
struct UnitFileLayout {
    int version = 0;
    std::vector<std::string> tables;  // the layout's tables the file holds, in layout order
};

bool OpenUnitFileForReading(const std::wstring& path, std::string_view key, vemo::db::CipherDb& db,
                            std::string& reason, UnitFileLayout* layout = nullptr);
// The same rule for a file the unit updater is to complete and upgrade: the identity row may
// be one an older release wrote (no ID or FileType yet; its version is its first row's, 1 when
// it has none), and tables and columns may be missing whatever version it claims; every table
// of the layout that the file holds must still be a plain table.
bool OpenUnitFileForUpgrade(const std::wstring& path, std::string_view key, vemo::db::CipherDb& db,
                            std::string& reason, UnitFileLayout* layout = nullptr);
