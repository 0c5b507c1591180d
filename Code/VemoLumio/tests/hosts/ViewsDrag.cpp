#include "Code/VemoLumio/tests/hosts/ViewsDrag.h"

#include "Header/GridView/GridViewRows.h"

namespace demohost {

bool PrintRowPoint(View::CViewLiteratureList& list, HWND top, int row, std::FILE* out) {
    IGridView* grid = list.GridView();
    if (!grid || !list.GridWindow()) return false;
    // The widest cell: a plain text, away from the small clickable cells (read state, stars).
    int column = -1, widest = 0;
    for (const SGridViewColumn& c : GridViewColumns(grid))
        if (c.shown && c.width > widest) widest = c.width, column = c.columnId;
    POINT at{};
    if (column < 0 || !GridViewCellPoint(grid, row, column, &at)) return false;
    ClientToScreen(list.GridWindow(), &at);
    ScreenToClient(top, &at);
    std::fprintf(out, "row %ld %ld\n", static_cast<long>(at.x), static_cast<long>(at.y));
    std::fflush(out);
    return true;
}

}  // namespace demohost
