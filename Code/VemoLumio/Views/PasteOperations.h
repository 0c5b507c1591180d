#pragma once
// Pasting the literature clipboard: into the folder a literature list shows (operation 6) and
// onto a folder of the navigation tree (operation 7), and the folder trees the latter copies
// and moves.
//
// A copied entry is copied, a cut one moved; entries that moved (or that were already in the
// target folder) leave the clipboard, which the caller writes back with what is left. An
// entry whose source is gone, that the data server refuses or that is a folder pasted into
// itself is counted and named in the outcome (with the reason), and the paste goes on.
//
// Folder trees: CopyFolder copies the folder with its literature and sub-folders into the
// target (under a free name, or merged into a folder of the same name there, by the name-
// clash choice); MoveFolder does the same and then puts the source folder into the recycle
// bin, only when every literature and sub-folder was copied and the run was not stopped. A
// folder pasted into its own parent with "merge" is left as it is, moved or copied. Walks
// up a folder's parents end after kMaxFolderDepth steps, so a loop in the data ends them.

#include <functional>
#include <set>
#include <string>

#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Views/RecycleOperations.h"

inline constexpr int kMaxFolderDepth = 1000;

// What a paste did.
struct SPasteResult {
    int done = 0;
    std::set<std::wstring> moved;     // literature or folder GUIDs of cut entries that left their place
    std::set<std::wstring> existing;  // literature already in the target folder (selected in the list)
    SBatchOutcome outcome;            // the failures, named
    ClipBrdItems left;                // the entries that stay on the clipboard
    bool firstIsFolder = false;       // the first entry pasted was a folder
};

// The name-clash window's answer for a folder of that name in the target: 6 paste under a new
// name, 1 merge into it, anything else skip the folder.
using ClashFn = std::function<int(const std::wstring& folderName)>;
inline constexpr int kClashRename = 6, kClashMerge = 1;

// Operation 6: literature entries into (vunGuid, folderGuid); folder entries are passed over.
SPasteResult PasteLiterature(const SBatchContext& ctx, const ClipBrdItems& items, const std::wstring& vunGuid,
                             const std::wstring& folderGuid);
// Operation 7: literature and folder entries onto a tree folder (or a unit's top, folderGuid ==
// vunGuid). `clash` is asked when a pasted folder meets a sub-folder of its name; its last
// answer holds for the rest of the paste.
SPasteResult PasteItems(const SBatchContext& ctx, const ClipBrdItems& items, const std::wstring& vunGuid,
                        const std::wstring& folderGuid, const ClashFn& clash);

// Tests of the sources.
bool IsSourceDeleted(const SBatchContext& ctx, const std::wstring& vunGuid, const std::wstring& folderGuid,
                     const std::wstring& literGuid);
bool IsFolderDeleted(const SBatchContext& ctx, const std::wstring& vunGuid, const std::wstring& folderGuid);
bool HasChildFolderNamed(const SBatchContext& ctx, const std::wstring& name, const std::wstring& folderGuid,
                         const std::wstring& vunGuid);
// The target lies below the folder (the folder itself excluded).
bool IsInsideFolder(const SBatchContext& ctx, const std::wstring& folderGuid, const std::wstring& targetGuid,
                    const std::wstring& vunGuid);
// Adds the sub-folders and the literature of the whole tree below the folder.
void CountFolderContent(const SBatchContext& ctx, int* folders, int* literature, const std::wstring& folderGuid,
                        const std::wstring& vunGuid);

// The counters of one folder paste (folders and literature done and in all).
struct SFolderProgress {
    int foldersDone = 0, foldersTotal = 1;
    int literatureDone = 0, literatureTotal = 0;
    int failed = 0;  // literature or sub-folders that could not be copied
};
// 0 on success (also when a merge into the own parent leaves nothing to do), else the error
// code (SWB_ERR_TARGET_INSIDE_SOURCE for a folder pasted into itself or below itself).
int CopyFolder(const SBatchContext& ctx, SFolderProgress& progress, const std::wstring& folderGuid,
               const std::wstring& parentGuid, const std::wstring& targetGuid, const std::wstring& srcVun,
               const std::wstring& dstVun, int choice);
int MoveFolder(const SBatchContext& ctx, SFolderProgress& progress, const std::wstring& folderGuid,
               const std::wstring& parentGuid, const std::wstring& targetGuid, const std::wstring& srcVun,
               const std::wstring& dstVun, int choice);
