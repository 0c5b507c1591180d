#pragma once
// What a list shows and what the mouse reaches, for test hosts and tests: a row's key
// followed by the texts of its shown columns in display order (position 0 the row's number),
// whether it is selected, the list's columns, where their header items lie, and the window
// that is asked about drops.

#include <memory>
#include <string>
#include <vector>

#include "Header/GridView/IGridView.h"
#include "Platform/Gdi/ImageList.h"

GRIDVIEW_API std::vector<std::wstring> GridViewRowTexts(IGridView* list, int row);
// The same with the texts the owner stored (position 0 as inserted, not the row's number).
GRIDVIEW_API std::vector<std::wstring> GridViewRowStoredTexts(IGridView* list, int row);
GRIDVIEW_API bool GridViewRowSelected(IGridView* list, int row);

// Fills the list from list records as a folder's fill does (no data server).
GRIDVIEW_API int GridViewLoadRecords(IGridView* list, std::vector<std::shared_ptr<SLiteratureListInfo>> records);

// The columns of the list's entry in the column file, in file order.
struct SGridViewColumn {
    int columnId;
    std::wstring caption;
    bool shown;
    int width;
    bool mustDisplay;
};
GRIDVIEW_API std::vector<SGridViewColumn> GridViewColumns(IGridView* list);
// The middle of the header item of the shown column of that id (client coordinates); false
// when it is not shown.
GRIDVIEW_API bool GridViewHeaderPoint(IGridView* list, int columnId, POINT* point);
// The middle of the cell of the shown column of that id in a row shown now; false when either
// is not in view.
GRIDVIEW_API bool GridViewCellPoint(IGridView* list, int row, int columnId, POINT* point);
// The column menu's command of the column of that id (its index in the file), -1 when none.
GRIDVIEW_API int GridViewColumnCommand(IGridView* list, int columnId);
// A column's width, as dragging its header divider sets it.
GRIDVIEW_API void GridViewSetColumnWidth(IGridView* list, int columnId, int width);
// The sorted column's id (0 when none) and 1 ascending / 0 descending.
GRIDVIEW_API void GridViewSortState(IGridView* list, int* columnId, int* ascending);
// The window asked with 3000 whether a screen point takes dragged rows, and told 3005 of
// the drop.
GRIDVIEW_API void GridViewSetNotifyWnd(IGridView* list, HWND wnd);
// The picture of a drag of the selected rows (one image; the caller destroys the list), null
// when nothing is selected.
GRIDVIEW_API HIMAGELIST GridViewDragImage(IGridView* list);
// The open importance chooser, else null.
GRIDVIEW_API HWND GridViewImportanceChooser(IGridView* list);
// Before Create: the column file the list reads and writes instead of the program's.
GRIDVIEW_API void GridViewUseColumnFile(IGridView* list, const std::wstring& path);
