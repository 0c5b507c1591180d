#pragma once
// Export of one learning unit of a user from the data server into a new unit file.
//
// Contract:
//  - ExportVun refuses a path where a file is (VUN_ERROR_TARGET_EXISTS, nothing written) and
//    otherwise writes the file and its "_contents" folder: folders (depth first, siblings in
//    GUID order), records with their attached files, folder links, reading states, notes with
//    their folders, labels. Progress is reported as 12, 25, 37, 50, 62, 75, 87, 100 (code 8).
//  - Records with the same non-empty DOI are written once (the first); a record without a DOI
//    stores its own GUID as DOI (the column is unique and not null), which a reader of the file
//    takes as "no DOI" when it equals LiterGuid.
//  - Attached files of the same name are kept apart as "name", "name_1", "name_2", ...
//  - The result is 0 on success or the error code (VUN_ERROR_SQL when a row could not be
//    written); a failure is never reported as success.
//  - Runs on the calling thread; the data middle layer is the caller's, already initialised.

#include <cstdint>
#include <string>

#include "Code/VemoLumio/UnitFile/VunDB.h"

class ISwitchboard;

// The file is present at the target.
constexpr uint32_t VUN_ERROR_TARGET_EXISTS = 0x000000B7;  // ERROR_ALREADY_EXISTS

uint32_t ExportVun(ISwitchboard& sb, const std::wstring& path, const std::wstring& vunGuid,
                   const std::wstring& user, const VunProgress& progress);

// What the export wrote (for its callers' report).
struct VunExportCounts {
    int records = 0;
    int notes = 0;
    int labels = 0;
};
uint32_t ExportVun(ISwitchboard& sb, const std::wstring& path, const std::wstring& vunGuid,
                   const std::wstring& user, const VunProgress& progress, VunExportCounts& counts);

// The whole export command after the save dialog (command 32784 "导出学习单元" calls this with
// the chosen name): ".vun" is appended unless the name ends in it (any case); an earlier file
// there and its "_contents" folder are moved aside, the unit is exported, and only a complete
// export removes them; a failed one removes its own partial output and puts them back. The
// final path goes to *finalPath. 0 on success, else the error code.
uint32_t ExportVunFile(ISwitchboard& sb, const std::wstring& chosenPath, const std::wstring& vunGuid,
                       const std::wstring& user, const VunProgress& progress, std::wstring* finalPath = nullptr);

// Removes `folder` with everything in it, only when it is the "_contents" folder beside
// `unitFile` (never an empty path or a root). False when refused or not removed.
bool DeleteFolderTree(const std::wstring& unitFile, const std::wstring& folder);
