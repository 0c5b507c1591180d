#pragma once
// Export of one learning unit of a user from the data server into a new unit file.
//
// Contract:
//  - ExportVun refuses a path where a file is (VUN_ERROR_TARGET_EXISTS, nothing written) and a
//    unit the user does not have (the data server's code, nothing written); otherwise it writes
//    the file and its "_contents" folder: folders (depth first, siblings in GUID order),
//    records with their attached files, folder links, reading states, notes with their
//    folders, labels. Progress is reported as 12, 25, 37, 50, 62, 75, 87, 100 (code 8); a
//    progress callback that answers non-zero stops the export at that step
//    (VUN_ERROR_CANCELLED).
//  - Records with the same non-empty DOI are written once (the first); a record without a DOI
//    stores its own GUID as DOI (the column is unique and not null), which a reader of the file
//    takes as "no DOI" when it equals LiterGuid.
//  - Attached files of the same name are kept apart as "name", "name_1", "name_2", ...
//  - The result is 0 only for a complete file: a row that could not be written (VUN_ERROR_SQL),
//    an attached file present at its source that could not be copied, a data server that
//    stopped answering, a unit that is gone when the data has been read, or a cancel all fail
//    the export; a failed export removes the file and the "_contents" folder it made, so
//    nothing is left under the target's name. report->reason says why in the user's words.
//  - An attached file missing at its source is not copied and not a failure (its row still
//    names the copy that was meant).
//  - Runs on the calling thread; the data middle layer is the caller's, already initialised.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

class ISwitchboard;

// What the export reads: the data middle layer's requests it makes, under their names and
// arguments there (0 or the error code; outputs only on 0). The program's source is the data
// middle layer itself (the ISwitchboard form of ExportVun); others serve benchmarks.
class IVunExportSource {
public:
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;
    virtual ~IVunExportSource() = default;
    virtual std::wstring GetErrorText(uint32_t code) = 0;
    virtual int GetVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& vunGuid, const std::wstring& user,
                       int fieldMask, int includeRecycled) = 0;
    virtual int GetAllSubCategorys(std::set<std::wstring>& guids, const std::wstring& parentGuid,
                                   const std::wstring& vunGuid, const std::wstring& user, int includeRecycled,
                                   int recursive) = 0;
    virtual int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                                const std::wstring& user, const std::wstring& folderGuid, int fieldMask) = 0;
    virtual int GetLiteratureOfCategory(List<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                        const std::wstring& user, const std::wstring& folderGuid, int mask1,
                                        int mask2) = 0;
    virtual int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& literGuid, int fieldMask) = 0;
    virtual int GetNoteInfoByLiterGuid(List<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                                       const std::wstring& literGuid, int fieldMask) = 0;
    virtual int GetCommentsByLiterGuid(List<SNoteInfo>& comments, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& literGuid, int fieldMask) = 0;
    virtual int GetSyncRootPath(std::wstring& path, const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int GetLabelInfoByNote(List<SLabelInfo>& labels, const std::wstring& vunGuid, const std::wstring& user,
                                   const std::wstring& noteGuid, int value) = 0;
};

// The source over the data middle layer.
std::unique_ptr<IVunExportSource> SwitchboardExportSource(ISwitchboard& sb);

// The file is present at the target.
constexpr uint32_t VUN_ERROR_TARGET_EXISTS = 0x000000B7;  // ERROR_ALREADY_EXISTS
// The progress callback asked the export to stop.
constexpr uint32_t VUN_ERROR_CANCELLED = 0x000004C7;  // ERROR_CANCELLED
// An attached file could not be copied into the "_contents" folder.
constexpr uint32_t VUN_ERROR_COPY = 0x20001F4B;  // as the data server's file placing

// What the export wrote, for its callers' report, and why it failed.
struct VunExportReport {
    int records = 0;
    int notes = 0;
    int labels = 0;
    std::wstring reason;  // empty on success
};

uint32_t ExportVun(ISwitchboard& sb, const std::wstring& path, const std::wstring& vunGuid,
                   const std::wstring& user, const VunProgress& progress, VunExportReport* report = nullptr);
uint32_t ExportVun(IVunExportSource& source, const std::wstring& path, const std::wstring& vunGuid,
                   const std::wstring& user, const VunProgress& progress, VunExportReport* report = nullptr);

// The whole export command after the save dialog (command 32784 "导出学习单元" calls this with
// the chosen name): ".vun" is appended unless the name ends in it (any case); an earlier file
// there and its "_contents" folder are moved aside, the unit is exported, and only a complete
// export removes them; a failed one leaves no output of its own and puts them back. The final
// path goes to *finalPath. 0 on success, else the error code.
uint32_t ExportVunFile(ISwitchboard& sb, const std::wstring& chosenPath, const std::wstring& vunGuid,
                       const std::wstring& user, const VunProgress& progress, std::wstring* finalPath = nullptr,
                       VunExportReport* report = nullptr);

// The text the user sees for a failed export: "学习单元导出失败。" and, on a line of its own,
// the reason when one is known.
std::wstring VunExportFailureText(const VunExportReport& report);

// Removes `folder` with everything in it, only when it is the "_contents" folder beside
// `unitFile` (never an empty path or a root). False when refused or not removed.
bool DeleteFolderTree(const std::wstring& unitFile, const std::wstring& folder);
