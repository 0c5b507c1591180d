#pragma once
// The recycle-bin operations the progress window's worker runs: deleting literature and folders
// into the bin, deleting bin items and learning units for good, and restoring them.
//
// Every operation takes a batch context (data server, user, progress callback, running flag)
// and answers what it did. Before each item it reads the running flag and stops at 0, leaving
// the items not reached untouched. After each item it reports (percent of the items gone
// through, items that succeeded), the percent cut to a whole number with 99 in place of 100 and
// (99, n) after the only item. An item the data server refuses is counted and named in the
// outcome and the batch goes on; no failure is reported as success.
//
// Files: when "DelFileSet" is 1, deleting a bin item or a unit for good also moves its
// full-text files to the trash, after the data server's delete succeeded, and only files that
// lie inside the unit's own folder of the sync tree and that no record filed in a folder of any
// of the user's units (the unit bin's included) still names by its path, whichever record it is
// (a user's original files elsewhere are never touched; when the records of a unit cannot be
// read, no file is trashed).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/Views/ListOperations.h"
#include "Header/Switchboard/ISwitchboard.h"

struct SBatchFailure {
    std::wstring item;  // the key, GUID or name the caller gave
    std::wstring name;  // a title or folder name when one could be read, else the item
    int code = 0;
    std::wstring text;
};

struct SBatchOutcome {
    int done = 0;
    std::vector<SBatchFailure> failures;
    std::vector<std::wstring> succeeded;  // the items that succeeded, in order
    bool stopped = false;                 // the running flag ended the batch
    std::set<std::wstring> reactivated;   // units loaded again (restore of the whole bin)
    int Processed() const { return done + static_cast<int>(failures.size()); }
};

struct SBatchContext {
    ISwitchboard& sb;
    std::wstring user;
    ProgressFn progress;
    const volatile LONG* running = nullptr;

    bool Running() const { return running == nullptr || *running != 0; }
    // The program's data server and signed-in user.
    static SBatchContext Current(ProgressFn progress, const volatile LONG* running);
};

// The title of a literature ("" when it cannot be read).
std::wstring LiteratureTitle(const SBatchContext& ctx, const std::wstring& vun, const std::wstring& liter);

// The percent of `processed` of `total` as the progress reports it (99 in place of 100).
int BatchPercent(int processed, int total);

// A file of a literature the clean-up considers.
struct SFileRef {
    std::wstring literGuid;
    std::wstring path;
};
// Whether `path` lies strictly inside `folder` (separators '\' and '/' alike, no ".."
// components, letter case kept).
bool IsPathInside(const std::wstring& path, const std::wstring& folder);

// Literature into the bin: one literature from one folder (operation 8), or a folder with
// everything below it (operation 5).
SBatchOutcome DeleteOneLiterature(const SBatchContext& ctx, const std::wstring& vunGuid,
                                  const std::wstring& literGuid, const std::wstring& folderGuid);
SBatchOutcome DeleteFolderToRecycle(const SBatchContext& ctx, const std::wstring& vunGuid,
                                    const std::wstring& folderGuid);
// One literature into the bin out of every folder of the unit that holds it, the unit's top
// (its GUID) included, as from the unit's node. It fails when no folder of the unit holds it
// (SWB_ERR_FOLDER_NOT_EXIST) or with the first refusal; the other folders are still left.
SBatchOutcome DeleteLiteratureFromUnit(const SBatchContext& ctx, const std::wstring& vunGuid,
                                       const std::wstring& literGuid);

// Bin items for good: the selected keys per unit (operation 2, the key is the link key of a
// literature and the folder GUID of a folder) or every item of the units (operation 0).
SBatchOutcome DeleteSelectLiterature(const SBatchContext& ctx, const GridKeyMap& selection);
SBatchOutcome DeleteAllLiteratureFromRecycle(const SBatchContext& ctx, const std::vector<std::wstring>& units);

// Units of the unit bin for good: the selected ones (operation 12, the selection's sets hold
// unit GUIDs) or the listed ones (operation 11).
SBatchOutcome DeleteSelectVun(const SBatchContext& ctx, const GridKeyMap& selection);
SBatchOutcome DeleteAllVunFromRecycle(const SBatchContext& ctx, const std::vector<std::wstring>& units);

// Restores the selected bin items (operation 4).
SBatchOutcome RestoreSelected(const SBatchContext& ctx, const GridKeyMap& selection);

// Restores every bin item of the units (operation 3). A closed unit with items in its bin is
// asked about once, before anything is restored (`ask` gets the question and answers yes);
// its items are restored only after yes. Each unit whose items are about to be restored is
// handed to `restoring` first (closed or not; a stopped batch hands over only the units it
// reached), and the closed ones among them are listed in `reactivated`: the caller loads
// those that are still closed.
using AskFn = std::function<bool(const std::wstring& question)>;
using RestoringUnitFn = std::function<void(const std::wstring& vunGuid)>;
SBatchOutcome RestoreAllLiterature(const SBatchContext& ctx, const std::vector<std::wstring>& units, const AskFn& ask,
                                   const RestoringUnitFn& restoring);

// Restores the listed units from the unit bin (operation 10).
SBatchOutcome RestoreAllVun(const SBatchContext& ctx, const std::vector<std::wstring>& units);

// The user's units for the whole-bin operations: every unit (0, 3) or the units in the unit
// bin (10, 11); empty when the request fails.
std::vector<std::wstring> AllUnitGuids(ISwitchboard& sb, const std::wstring& user);
std::vector<std::wstring> RecycledUnitGuids(ISwitchboard& sb, const std::wstring& user);
