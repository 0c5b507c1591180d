#include "Header/GridView/GridViewRows.h"

#include "Code/GridView/SortListCtrl.h"

std::vector<std::wstring> GridViewRowTexts(IGridView* list, int row) {
    auto* ctrl = dynamic_cast<GridView::CSortListCtrl*>(list);
    if (!ctrl || row < 0 || row >= ctrl->GetItemCount()) return {};
    std::vector<std::wstring> out{ctrl->Row(row).key};
    for (size_t p = 0; p < ctrl->ShownColumnIds().size(); ++p) out.push_back(ctrl->CellText(row, static_cast<int>(p)));
    return out;
}

std::vector<std::wstring> GridViewRowStoredTexts(IGridView* list, int row) {
    auto* ctrl = dynamic_cast<GridView::CSortListCtrl*>(list);
    if (!ctrl || row < 0 || row >= ctrl->GetItemCount()) return {};
    const GridView::SRow& r = ctrl->Row(row);
    std::vector<std::wstring> out{r.key};
    for (size_t p = 0; p < ctrl->ShownColumnIds().size(); ++p) out.push_back(p < r.texts.size() ? r.texts[p] : L"");
    return out;
}

bool GridViewRowSelected(IGridView* list, int row) {
    auto* ctrl = dynamic_cast<GridView::CSortListCtrl*>(list);
    return ctrl && ctrl->IsSelected(row);
}
