#pragma once
// The batch operation the literature list runs in the progress window's worker: deleting the
// selected literature of a folder or unit (pasting is in PasteOperations.h). It reports after
// every item through `progress` (percentage, items done) with 99 for the last item, and stops
// before the next item once *running is 0. It calls the data server with the current user; a
// failure for one item skips it.

#include <functional>
#include <string>

#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Header/GridView/IGridView.h"

using ProgressFn = std::function<int(int percent, int count)>;

// Removes each selected literature from the item it is shown in: from the folder (objGuid),
// from every folder of the unit for an open unit, for good in TempRead and BroswerImport
// (kinds 23 and 30), else to the literature recycle bin. Answers the number removed.
int DeleteAllLiterature(const GridKeyMap& selection, int count, int itemKind, const std::wstring& objGuid,
                        const ProgressFn& progress, const volatile LONG* running);
