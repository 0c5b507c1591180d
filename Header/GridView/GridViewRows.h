#pragma once
// What a list shows, for test hosts and tests: a row's key followed by the texts of its shown
// columns in display order (position 0 the row's number), and whether it is selected.

#include <string>
#include <vector>

#include "Header/GridView/IGridView.h"

GRIDVIEW_API std::vector<std::wstring> GridViewRowTexts(IGridView* list, int row);
// The same with the texts the owner stored (position 0 as inserted, not the row's number).
GRIDVIEW_API std::vector<std::wstring> GridViewRowStoredTexts(IGridView* list, int row);
GRIDVIEW_API bool GridViewRowSelected(IGridView* list, int row);
