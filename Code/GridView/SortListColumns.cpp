// The sortable list's columns: the header's column menu, showing and hiding a column, and the
// widths written back when the list goes.
#include <algorithm>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ListCells.h"
#include "Code/GridView/SortListCtrl.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Windows.h"

namespace GridView {

// The command of an entry is the column's index in m_listColumns, not its place in the menu, so
// OnColumnCommand can use it directly. Columns that must be displayed are left out: if column 0 of
// three is such a one, the menu has the commands 1 and 2.
std::vector<CSortListCtrl::SMenuItem> CSortListCtrl::ColumnMenuItems() const {
    std::vector<SMenuItem> items;
    for (size_t i = 0; i < m_listColumns.size(); ++i) {
        const auto& c = m_listColumns[i];
        if (c->mustDisplay == 0) items.push_back({static_cast<int>(i), c->caption, c->displayState == 1});
    }
    return items;
}

void CSortListCtrl::OnContextMenu(int x, int y) {
    CGridViewModuleState module;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const SMenuItem& item : ColumnMenuItems())
        AppendMenuW(menu, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(item.command),
                    item.caption.c_str());
    // TrackPopupMenu returns only when the menu is closed, so the handle is held just while it is
    // open. The choice is posted as WM_COMMAND and handled after the menu is destroyed.
    m_hLastMenu = menu;
    TrackPopupMenu(menu, TPM_LEFTBUTTON, x, y, 0, m_hWnd, nullptr);
    m_hLastMenu = nullptr;
    DestroyMenu(menu);
}

void CSortListCtrl::OnColumnCommand(int index) {
    if (index < 0 || index >= static_cast<int>(m_listColumns.size())) return;
    ShowColumn(index, m_listColumns[index]->displayState != 1);
}

// Keeps m_shownColumnIds and the three cell vectors of each row in step by inserting or erasing at
// one position, instead of filling all rows anew. The result is 1 even when nothing changes.
int CSortListCtrl::ShowColumn(int index, bool show) {
    if (index < 0 || index >= static_cast<int>(m_listColumns.size())) return 1;
    SListColumn& column = *m_listColumns[index];
    if (show == (column.displayState == 1)) return 1;
    if (!show && column.mustDisplay == 1) return 1;
    EndImportanceEdit(true);
    // The column's position among the shown ones.
    int position = 0;
    // With displayState 1, 0, 1, 1 and index 3 the position is 2.
    for (int i = 0; i < index; ++i)
        if (m_listColumns[i]->displayState == 1) ++position;
    if (show) {
        column.displayState = 1;
        m_shownColumnIds.insert(m_shownColumnIds.begin() + position, column.columnId);
        for (size_t r = 0; r < m_rows.size(); ++r) {
            SRow& row = m_rows[r];
            std::wstring text;
            if (row.record) {
                // The cell as a fill makes it (the number column: the row's number).
                SRow one;
                ColumnList single{m_listColumns[index]};
                // FillRow runs over m_listColumns, so a list of this one column takes its place
                // during the call and the new cell comes out as texts[0]. The second swap must
                // follow at once, as all else here needs the full list.
                std::swap(single, m_listColumns);
                FillRow(static_cast<int>(r), *row.record, one);
                std::swap(single, m_listColumns);
                if (!one.texts.empty()) text = one.texts[0];
                row.progress = one.progress;
            }
            // A row with fewer cells than the position gets the new one at its end.
            const size_t at = std::min<size_t>(position, row.texts.size());
            row.texts.insert(row.texts.begin() + at, text);
            row.extras.insert(row.extras.begin() + std::min<size_t>(at, row.extras.size()), L"");
            row.values.insert(row.values.begin() + std::min<size_t>(at, row.values.size()),
                              NewCellValue(column.columnId));
        }
    } else {
        column.displayState = 0;
        m_shownColumnIds.erase(m_shownColumnIds.begin() + position);
        for (SRow& row : m_rows) {
            if (position < static_cast<int>(row.texts.size())) row.texts.erase(row.texts.begin() + position);
            if (position < static_cast<int>(row.extras.size())) row.extras.erase(row.extras.begin() + position);
            if (position < static_cast<int>(row.values.size())) row.values.erase(row.values.begin() + position);
        }
        // Hiding position 2 moves a sort mark from 4 to 3; a mark on 2 itself is dropped.
        if (m_nSortMarkColumn == position) m_nSortMarkColumn = -1;
        else if (m_nSortMarkColumn > position) --m_nSortMarkColumn;
    }
    WriteColumns({m_listColumns[index]}, m_bSaveWidths != 0);
    Invalidate();
    return 1;
}

// Changes the width in memory; the file gets it with a later WriteColumns.
void CSortListCtrl::SetColumnWidth(int columnId, int width) {
    for (const auto& c : m_listColumns)
        if (c->columnId == columnId && c->displayState == 1) c->width = std::max(0, width);
    PlaceImportanceChooser();
    Invalidate();
}

void CSortListCtrl::SaveColumnWidths() {
    if (!m_bSaveWidths || m_shownColumnIds.empty()) return;
    ColumnList shown;
    for (const auto& c : m_listColumns)
        if (c->displayState == 1) shown.push_back(c);
    WriteColumns(shown, true);
}

void CSortListCtrl::WriteColumns(const ColumnList& columns, bool widths) {
    // The columns go into the common documents copy as it is now (other lists may have
    // written it since this one read its file), made from the file in use when it is missing.
    const std::wstring& from = PathFileExistsW(m_strWritePath.c_str()) ? m_strWritePath : m_strConfigPath;
    // Once a write has succeeded, the written copy is the file in use; after a failure the former
    // one stays.
    if (WriteListColumns(from, m_strWritePath, m_strListName, columns, widths) == 1) m_strConfigPath = m_strWritePath;
}

}  // namespace GridView
