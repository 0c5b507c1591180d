#pragma once
// The folder walk of a learning unit that the chooser's loader and GetAllLiterature share.
//
// Contract:
// - Folders come in pre-order: the children of a parent in the data server's order (creation
//   time), each handed to `visit` before its own children are asked for. `visit` gets the
//   folder, its path (the unit's name, then "/" and each folder's name down to it) and the
//   token its parent's visit returned (`rootToken` for the top-level folders) and returns the
//   token of the folder's children.
// - Each folder's children are asked for once (request 10017): the list that told whether a
//   folder has children is the one walked.
// - A folder met a second time in the unit (a parent cycle, as synced or imported data can
//   have) is skipped, and folders below depth 64 are not walked; each unit logs the first such
//   cut once.
// - `keepGoing` is asked before every folder; false ends the walk.

#include <functional>
#include <string>

#include "Header/Switchboard/ISwitchboard.h"

namespace linkaide {

inline constexpr int kMaxFolderDepth = 64;

using FolderVisitor = std::function<void*(const SLiteratureFolder& folder, const std::wstring& path, void* parentToken)>;

void WalkUnitFolders(ISwitchboard& sb, const std::wstring& user, const SVunInfo& unit, void* rootToken,
                     const FolderVisitor& visit, const std::function<bool()>& keepGoing);

}  // namespace linkaide
