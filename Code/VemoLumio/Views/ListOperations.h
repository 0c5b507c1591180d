#pragma once
// The batch operations the literature list runs in the progress window's worker: deleting
// the selected literature of a folder or unit, and pasting copied literature into a folder.
// Both report after every item through `progress` (percentage, items done) with 99 for the
// last item, and stop before the next item once *running is 0. They call the data server with
// the current user; a failure for one item skips it.

#include <functional>
#include <set>
#include <string>

#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Header/GridView/IGridView.h"

using ProgressFn = std::function<int(int percent, int count)>;

// Removes each selected literature from the item it is shown in: from the folder (objGuid),
// from every folder of the unit for an open unit, for good in TempRead and BroswerImport
// (kinds 23 and 30), else to the literature recycle bin. Answers the number removed.
int DeleteAllLiterature(const GridKeyMap& selection, int count, int itemKind, const std::wstring& objGuid,
                        const ProgressFn& progress, const volatile LONG* running);

// What a paste did: the entries moved (to drop from the clipboard) and the literature already
// in the target folder (to select there).
struct SPasteResult {
    int done = 0;
    std::set<std::wstring> moved;     // literature GUIDs of cut entries moved
    std::set<std::wstring> existing;  // already in the folder
};

// Copies every entry of type 4 into the folder of the unit, or moves it when its bCut is 1;
// a source record that no longer exists is reported with "源文献已被删除" (caption "文献粘贴")
// and skipped.
SPasteResult PasteLiterature(const ClipBrdItems& items, HWND owner, const std::wstring& vunGuid,
                             const std::wstring& folderGuid, const ProgressFn& progress, const volatile LONG* running);
