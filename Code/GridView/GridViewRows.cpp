/*
 * Looks into a list that callers hold only as an IGridView pointer, and passes a few commands on
 * to it. Each function casts the pointer to the control class anew and keeps no state of its own,
 * so a null list or one of another class gives an empty or default answer, or does nothing. Points
 * are in client pixels of the list: GridViewCellPoint takes its x from GridViewHeaderPoint and
 * works out only the y itself.
 */
#include "Header/GridView/GridViewRows.h"

#include "Code/GridView/SortListCtrl.h"

namespace {

GridView::CSortListCtrl* Ctrl(IGridView* list) { return dynamic_cast<GridView::CSortListCtrl*>(list); }

}  // namespace

std::vector<std::wstring> GridViewRowTexts(IGridView* list, int row) {
    auto* ctrl = Ctrl(list);
    if (!ctrl || row < 0 || row >= ctrl->GetItemCount()) return {};
    // The key goes first, so the text of shown column p stands at index p + 1.
    std::vector<std::wstring> out{ctrl->Row(row).key};
    for (size_t p = 0; p < ctrl->ShownColumnIds().size(); ++p) out.push_back(ctrl->CellText(row, static_cast<int>(p)));
    return out;
}

std::vector<std::wstring> GridViewRowStoredTexts(IGridView* list, int row) {
    auto* ctrl = Ctrl(list);
    if (!ctrl || row < 0 || row >= ctrl->GetItemCount()) return {};
    const GridView::SRow& r = ctrl->Row(row);
    std::vector<std::wstring> out{r.key};
    // A row may store fewer texts than there are shown columns; the gaps become empty strings, so
    // the result is as long as that of GridViewRowTexts.
    for (size_t p = 0; p < ctrl->ShownColumnIds().size(); ++p) out.push_back(p < r.texts.size() ? r.texts[p] : L"");
    return out;
}

bool GridViewRowSelected(IGridView* list, int row) {
    auto* ctrl = Ctrl(list);
    return ctrl && ctrl->IsSelected(row);
}

int GridViewLoadRecords(IGridView* list, std::vector<std::shared_ptr<SLiteratureListInfo>> records) {
    auto* ctrl = Ctrl(list);
    return ctrl ? ctrl->LoadRecords(std::move(records)) : 0;
}

std::vector<SGridViewColumn> GridViewColumns(IGridView* list) {
    std::vector<SGridViewColumn> out;
    if (auto* ctrl = Ctrl(list))
        for (const auto& c : ctrl->ListColumns())
            out.push_back({c->columnId, c->caption, c->displayState == 1, c->width, c->mustDisplay == 1});
    return out;
}

bool GridViewHeaderPoint(IGridView* list, int columnId, POINT* point) {
    auto* ctrl = Ctrl(list);
    if (!ctrl || !point) return false;
    // Scrolling right moves the columns left. Scrolled by 30 with shown columns 100 and 80 wide,
    // the second starts at 70 and its middle is at 110.
    int left = -ctrl->GetScrollPos(0);
    for (const auto& c : ctrl->ListColumns()) {
        // A hidden column takes up no width, and asking for its point ends in false.
        if (c->displayState != 1) continue;
        if (c->columnId == columnId) {
            *point = POINT{left + c->width / 2, ctrl->HeaderHeight() / 2};
            return true;
        }
        left += c->width;
    }
    return false;
}

bool GridViewCellPoint(IGridView* list, int row, int columnId, POINT* point) {
    auto* ctrl = Ctrl(list);
    const int top = ctrl ? ctrl->GetScrollPos(1) : 0;
    if (!ctrl || !point || row < top || row >= ctrl->GetItemCount()) return false;
    POINT header{};
    if (!GridViewHeaderPoint(list, columnId, &header)) return false;
    point->x = header.x;
    // The vertical scroll position counts rows. With a header of 35, rows of 24 and top row 10,
    // row 12 gives 35 + 48 + 12 = 95.
    point->y = ctrl->HeaderHeight() + (row - top) * ctrl->RowHeight() + ctrl->RowHeight() / 2;
    RECT rc{};
    GetClientRect(ctrl->GetHWND(), &rc);
    return point->y < rc.bottom;
}

int GridViewColumnCommand(IGridView* list, int columnId) {
    auto* ctrl = Ctrl(list);
    if (!ctrl) return -1;
    const auto& columns = ctrl->ListColumns();
    // The index counts hidden columns too, so it differs from a position among the shown columns.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->columnId == columnId) return static_cast<int>(i);
    return -1;
}

void GridViewSetColumnWidth(IGridView* list, int columnId, int width) {
    if (auto* ctrl = Ctrl(list)) ctrl->SetColumnWidth(columnId, width);
}

void GridViewSortState(IGridView* list, int* columnId, int* ascending) {
    auto* ctrl = Ctrl(list);
    const int p = ctrl ? ctrl->SortMarkColumn() : -1;
    // The sort mark is a position among the shown columns and is turned into a column id here, 0
    // when no shown column carries it. Either out pointer may be null.
    if (columnId) *columnId = ctrl && p >= 0 && p < static_cast<int>(ctrl->ShownColumnIds().size()) ? ctrl->ShownColumnIds()[p] : 0;
    if (ascending) *ascending = ctrl ? ctrl->SortAscending() : 1;
}

void GridViewSetNotifyWnd(IGridView* list, HWND wnd) {
    if (auto* ctrl = Ctrl(list)) ctrl->SetNotifyWnd(wnd);
}

HIMAGELIST GridViewDragImage(IGridView* list) {
    auto* ctrl = Ctrl(list);
    return ctrl ? ctrl->CreateDragImage() : nullptr;
}

HWND GridViewImportanceChooser(IGridView* list) {
    auto* ctrl = Ctrl(list);
    return ctrl ? ctrl->ImportanceChooser() : nullptr;
}

void GridViewUseColumnFile(IGridView* list, const std::wstring& path) {
    if (auto* ctrl = Ctrl(list)) ctrl->UseColumnFile(path);
}
