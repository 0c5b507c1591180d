// The field grid's rows, measuring, painting, hit-testing and scrolling; the editing half is
// in MultiLineListEdit.cpp.

#include "Code/WordLinkX64/Controls/MultiLineListCtrl.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <new>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/Controls/CellText.h"

namespace wordlink {

namespace {

constexpr COLORREF kBackground = RGB(251, 251, 251);
constexpr COLORREF kGridLine = RGB(198, 198, 198);
constexpr COLORREF kSelection = RGB(191, 219, 255);
constexpr COLORREF kHint = RGB(128, 128, 128);
constexpr COLORREF kMatch = RGB(255, 0, 0);
// The largest total height the grid scrolls through.
constexpr long long kMaxExtent = 0x3FFFFFFF;

// Translates a header column's justification into the DrawText flag, so cells line up with their
// header; anything but right or centre is drawn left.
UINT Alignment(int format) {
    switch (format & HDF_JUSTIFYMASK) {
        case HDF_RIGHT: return DT_RIGHT;
        case HDF_CENTER: return DT_CENTER;
        default: return DT_LEFT;
    }
}

// An opaque ExtTextOutW with an empty string fills the rectangle with the background colour, so no
// brush has to be created and deleted. The old colour is put back for later drawing.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
    const COLORREF old = ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, L"", 0, nullptr);
    ::SetBkColor(dc, old);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

void Draw(HDC dc, const std::wstring& text, RECT r, UINT format) {
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

// Returns 0 when the measurement fails, since size starts at zero.
int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Converts character by character, so the length and all positions stay the same.
// DrawHighlightedEntry relies on that when it cuts the original text at positions found in the
// lowered one.
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

}  // namespace

CMultiLineListCtrl::CMultiLineListCtrl() : m_gridPen(::CreatePen(PS_SOLID, 1, kGridLine)) {}

// The window goes first, because its painting selects the pen that is deleted next.
CMultiLineListCtrl::~CMultiLineListCtrl() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    ::DeleteObject(m_gridPen);
}

void CMultiLineListCtrl::SetLineHeight(int height) {
    // Zero and negative heights are ignored: MeasureRow and PaintRows divide by the line height.
    // Existing rows keep their heights until they are measured again.
    if (height > 0) m_lineHeight = height;
}

// ---- Rows and cells ----------------------------------------------------------------------

int CMultiLineListCtrl::InsertRow(int index, const wchar_t* text, int charLimit, int data, int flags) {
    int at = -1;
    try {
        auto row = std::make_unique<SMultiLineRow>();
        // A new row counts as one line high, the same amount that is added to m_sum below.
        // SetCellFlags then measures it and corrects the sum by the difference.
        row->height = row->textHeight = m_lineHeight;
        row->charLimit = charLimit;
        SMultiLineCell& name = row->cells[0];
        name.text = text ? text : L"";
        name.data = data;
        // An index that names no existing row, such as -1 or the row count, appends the row.
        at = InRange(index) ? index : GetRowCount();
        m_rows.insert(m_rows.begin() + at, std::move(row));
    } catch (const std::bad_alloc&) {
        // The sum and the cached tops are still untouched here, so a failed insertion leaves them
        // matching the rows.
        return -1;
    }
    m_sum += m_lineHeight;
    m_topsValid = false;
    SetCellFlags(at, 0, flags);
    return at;
}

void CMultiLineListCtrl::DeleteRow(int row) {
    if (!InRange(row)) return;
    // The height has to be taken off the sum before erase destroys the row.
    m_sum -= m_rows[static_cast<size_t>(row)]->height;
    m_rows.erase(m_rows.begin() + row);
    m_topsValid = false;
    if (m_hWnd) Invalidate();
}

void CMultiLineListCtrl::DeleteAllRows() {
    m_rows.clear();
    m_sum = 0;
    m_topsValid = false;
    if (m_hWnd) Invalidate();
}

// Returns the first row whose cell text matches exactly, case included. A missing cell compares as
// empty text, so searching for "" also finds rows without that cell. The text must not be null.
int CMultiLineListCtrl::FindRow(int column, const wchar_t* text) const {
    for (int i = 0; i < GetRowCount(); ++i)
        if (GetCellText(i, column) == text) return i;
    return -1;
}

// Looks a cell up without creating it; a missing row and a missing cell both give null, which the
// readers below turn into empty text or 0.
const SMultiLineCell* CMultiLineListCtrl::GetCell(int row, int column) const {
    if (!InRange(row)) return nullptr;
    const auto& cells = m_rows[static_cast<size_t>(row)]->cells;
    const auto it = cells.find(column);
    return it == cells.end() ? nullptr : &it->second;
}

std::wstring CMultiLineListCtrl::GetCellText(int row, int column) const {
    const SMultiLineCell* cell = GetCell(row, column);
    return cell ? cell->text : std::wstring();
}

int CMultiLineListCtrl::GetCellFlags(int row, int column) const {
    const SMultiLineCell* cell = GetCell(row, column);
    return cell ? cell->flags : 0;
}

int CMultiLineListCtrl::GetRowTextHeight(int row) const {
    return InRange(row) ? m_rows[static_cast<size_t>(row)]->textHeight : 0;
}

int CMultiLineListCtrl::SetCellText(int row, int column, const wchar_t* text, int flags) {
    if (!InRange(row)) return 0;
    std::wstring value = text ? text : L"";
    if (flags & MLC_CLEANBREAKS) value = NormalizeLineBreaks(value);
    // The text has to be stored before SetCellFlags runs, because that call splits list entries
    // out of it and measures the row with it.
    Cell(row, column).text = std::move(value);
    return SetCellFlags(row, column, flags);
}

int CMultiLineListCtrl::SetCellFlags(int row, int column, int flags) {
    if (!InRange(row)) return 0;
    SMultiLineCell& cell = Cell(row, column);
    cell.flags = flags;
    if (flags & MLC_LIST) {
        cell.entries.clear();
        // The split refills the entries from the cell's text and returns the joined form, which
        // replaces the text if it differs. Entries are what gets drawn and counted for the height,
        // so they must be renewed with each change of text.
        std::wstring joined = SplitNameList(cell.text, L";", cell.entries);
        if (joined != cell.text) cell.text = std::move(joined);
    }
    // Comes last because a list cell's height follows from its number of entries.
    RecalcRowHeights(row);
    return 1;
}

int CMultiLineListCtrl::SetCellHighlight(int row, int column, int on) {
    if (!InRange(row)) return 0;
    Cell(row, column).highlight = on;
    return 1;
}

int CMultiLineListCtrl::SetRowHint(int row, const std::wstring& hint) {
    if (!InRange(row)) return 0;
    m_rows[static_cast<size_t>(row)]->hint = hint;
    if (m_hWnd) Invalidate();
    return 1;
}

// ---- Geometry ----------------------------------------------------------------------------

std::vector<CMultiLineListCtrl::Column> CMultiLineListCtrl::Columns() const {
    std::vector<Column> out;
    // No header means no columns; the callers check for an empty result before they use back().
    if (!HasHeader()) return out;
    const HWND header = *m_header;
    const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    int left = 0;
    for (int i = 0; i < count; ++i) {
        RECT r{};
        ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const int width = r.right - r.left;
        // Only the width comes from the header's rectangle. The left edges are added up from 0, so
        // they are content coordinates that do not move with sideways scrolling: widths 100 and
        // 200 give lefts 0 and 100.
        out.push_back(Column{left, width, item.fmt});
        left += width;
    }
    return out;
}

// The top of each row in content coordinates, cached until m_topsValid is cleared. Whatever
// inserts or removes a row or changes a height must clear it. Heights 20, 40 and 20 give tops 0,
// 20 and 60.
const std::vector<int>& CMultiLineListCtrl::RowTops() {
    if (!m_topsValid) {
        m_tops.resize(m_rows.size());
        long long y = 0;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            // The running sum is a long long and is capped here, so the cast to int cannot
            // overflow however many rows there are.
            m_tops[i] = static_cast<int>(std::min(y, kMaxExtent));
            y += m_rows[i]->height;
        }
        m_topsValid = true;
    }
    return m_tops;
}

// The row's rectangle in client coordinates, across all columns and moved by the scroll offset; it
// may lie outside the visible area. Without a header or for a bad index it is all zeros.
RECT CMultiLineListCtrl::GetRowRect(int row) {
    RECT r{0, 0, 0, 0};
    if (!HasHeader() || !InRange(row)) return r;
    const auto columns = Columns();
    const int right = columns.empty() ? 0 : columns.back().left + columns.back().width;
    r.left = -m_ptOffset.x;
    r.right = right - m_ptOffset.x;
    r.top = RowTops()[static_cast<size_t>(row)] - m_ptOffset.y;
    r.bottom = r.top + m_rows[static_cast<size_t>(row)]->height;
    return r;
}

int CMultiLineListCtrl::GetCellRect(int row, int column, RECT* out) {
    if (!HasHeader() || !InRange(row) || !out) return 0;
    const auto columns = Columns();
    // On each failing path the caller's rectangle is left unwritten, so the return value must be
    // checked before it is used.
    if (column < 0 || column >= static_cast<int>(columns.size())) return 0;
    const Column& c = columns[static_cast<size_t>(column)];
    const int top = RowTops()[static_cast<size_t>(row)] - m_ptOffset.y;
    *out = RECT{c.left - m_ptOffset.x, top, c.left + c.width - m_ptOffset.x, top + m_rows[static_cast<size_t>(row)]->height};
    return 1;
}

// Takes a point in client coordinates and returns its row, or -1 beside the columns or outside the
// rows. The column is written only on a hit.
int CMultiLineListCtrl::HitTest(POINT point, int* column) {
    if (!HasHeader() || m_rows.empty()) return -1;
    const auto columns = Columns();
    if (columns.empty()) return -1;
    const int right = columns.back().left + columns.back().width - m_ptOffset.x;
    if (point.x < -m_ptOffset.x || point.x >= right) return -1;
    // Rows are stacked without gaps: the last row whose top is not below the point.
    const auto& tops = RowTops();
    const int y = point.y + m_ptOffset.y;
    // Finds the first top greater than y; the row before it is the candidate. With tops 0, 20 and
    // 60, y = 25 stops at 60 and gives row 1, and y = 60 gives row 2.
    auto it = std::upper_bound(tops.begin(), tops.end(), y);
    if (it == tops.begin()) return -1;
    const int row = static_cast<int>(it - tops.begin()) - 1;
    // Needed for the last row, which has no following top to bound it: a point below it would
    // otherwise count as a hit.
    if (y >= tops[static_cast<size_t>(row)] + m_rows[static_cast<size_t>(row)]->height) return -1;
    if (column) {
        const int x = point.x + m_ptOffset.x;
        for (size_t j = 0; j < columns.size(); ++j)
            if (x >= columns[j].left && x < columns[j].left + columns[j].width) {
                *column = static_cast<int>(j);
                break;
            }
    }
    return row;
}

// ---- Measuring ---------------------------------------------------------------------------

void CMultiLineListCtrl::MeasureRow(SMultiLineRow& row, HDC dc, const std::vector<Column>& columns) const {
    const int line = m_lineHeight;
    // One line is the least height of a row, and the result when there is no device context to
    // measure with.
    int height = line, textHeight = line;
    if (dc) {
        // Column 0 is left out: PaintRows draws its plain text on a single line, so it never makes
        // a row higher.
        for (size_t j = 1; j < columns.size(); ++j) {
            const auto found = row.cells.find(static_cast<int>(j));
            const SMultiLineCell* cell = found == row.cells.end() ? nullptr : &found->second;
            long long candidate = 0;
            if (cell && (cell->flags & MLC_LIST)) {
                // Multiplied as long long, so that a very long list cannot overflow before the cap
                // below is applied.
                candidate = static_cast<long long>(line) * static_cast<long long>(cell->entries.size());
            } else {
                // An empty or missing cell is measured by the row's hint, which PaintRows draws in
                // its place.
                const std::wstring& text = cell && !cell->text.empty() ? cell->text : row.hint;
                // The same margins of 2 pixels on each side as in PaintRows, so the text wraps at
                // the same width. The right edge is at least 3, which leaves one pixel of width in
                // a very narrow column.
                RECT r{2, 0, std::max(3, columns[j].width - 2), 0};
                ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                            DT_EDITCONTROL | DT_CALCRECT | DT_WORDBREAK | (Alignment(columns[j].format) & (DT_RIGHT | DT_CENTER)));
                const int h = std::clamp(static_cast<int>(r.bottom - r.top), 0, kMaxRowHeight);
                // Whole lines, always more than the text needs: with 20-pixel lines, a text of 26
                // gives 40 and a text of exactly 40 gives 60.
                candidate = static_cast<long long>(line) * (h / line + 1);
                textHeight = h;
            }
            // The highest cell sets the row's height, up to kMaxRowHeight.
            height = static_cast<int>(std::max<long long>(height, std::min<long long>(candidate, kMaxRowHeight)));
        }
    }
    row.height = height;
    row.textHeight = textHeight;
}

// A negative row measures all rows, a valid index only that one, and both then bring the total
// height and the scroll extent up to date. Without a header or columns nothing changes, so rows
// filled earlier need a RecalcLayout once the header is there.
void CMultiLineListCtrl::RecalcRowHeights(int row) {
    if (!HasHeader()) return;
    const auto columns = Columns();
    if (columns.empty()) return;
    // Without a window there is no context, and MeasureRow falls back to one line. The font
    // selected must be the one Paint uses, or the measured heights would not suit the drawn text.
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    HGDIOBJ oldFont = dc ? ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    if (row < 0) {
        m_sum = 0;
        for (auto& r : m_rows) {
            MeasureRow(*r, dc, columns);
            m_sum += r->height;
        }
        m_topsValid = false;
    } else if (InRange(row)) {
        // Only this row changes: the sum moves by its difference.
        SMultiLineRow& r = *m_rows[static_cast<size_t>(row)];
        const int before = r.height;
        MeasureRow(r, dc, columns);
        // A row growing from 20 to 60 moves the sum by 40. This keeps a single cell change from
        // measuring the whole grid.
        m_sum += r.height - before;
        // An unchanged height leaves the tops of the later rows right, so the cache is kept.
        if (r.height != before) m_topsValid = false;
    }
    if (dc) {
        ::SelectObject(dc, oldFont);
        ::ReleaseDC(m_hWnd, dc);
    }
    // m_sum keeps the true total, while the scrolled height is capped. Later differences are
    // applied to the uncapped sum and so stay exact.
    m_totalHeight = static_cast<int>(std::clamp<long long>(m_sum, 0, kMaxExtent));
    UpdateExtent(columns);
}

void CMultiLineListCtrl::UpdateExtent(const std::vector<Column>& columns) {
    const int right = columns.empty() ? 0 : columns.back().left + columns.back().width;
    // Before the window exists there are no scroll bars to set, so only the size is stored.
    if (!m_hWnd) {
        m_sizeAll = SIZE{right, m_totalHeight};
        return;
    }
    SetScrollSize(right, m_totalHeight, TRUE, false);
}

void CMultiLineListCtrl::RecalcLayout() {
    // Measuring comes first: MoveHeader takes its width from the content size, and the editors are
    // placed by the new row heights.
    RecalcRowHeights(-1);
    if (m_hWnd) Invalidate();
    MoveHeader();
    PlaceEditors();
}

void CMultiLineListCtrl::MoveHeader() {
    if (!HasHeader()) return;
    const HWND header = *m_header;
    // The header is shifted left by the offset and widened by the same amount, so its right end
    // stays put. With content 400, offset 50 and a scroll bar of 17 it runs from -50 to 417.
    const int width = m_sizeAll.cx + m_ptOffset.x + ::GetSystemMetrics(SM_CXVSCROLL);
    ::SetWindowPos(header, nullptr, -m_ptOffset.x, 0, width, m_lineHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    ::InvalidateRect(header, nullptr, FALSE);
}

// ---- Messages ----------------------------------------------------------------------------

LRESULT CMultiLineListCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The header's and the editors' classes (registered when the controls library loads; a
    // module that only names them would not load it).
    vemo::platform::controls::RegisterStandardControls();
    vemo::platform::controls::RegisterEditClasses();
    // Replaces a line height set before the window was created; SetLineHeight has to be called
    // after creation to last.
    m_lineHeight = ::GetSystemMetrics(SM_CYMENU);
    handled = FALSE;  // the scroll base reads the wheel settings, creation goes on
    return 0;
}

// After the scroll base has moved the offset: the header follows sideways, the editors
// follow their cell, and the list is painted again.
void CMultiLineListCtrl::Scrolled(bool moveHeader) {
    // Vertical scrolling leaves the header alone, since it stays at the top of the client area.
    if (moveHeader) MoveHeader();
    PlaceEditors();
    Invalidate();
}

LRESULT CMultiLineListCtrl::OnHScroll(UINT m, WPARAM w, LPARAM l, BOOL& handled) {
    // The base handler has to run first, because the header is placed from the offset it updates.
    Scroll::OnHScroll(m, w, l, handled);
    Scrolled(true);
    return 0;
}

LRESULT CMultiLineListCtrl::OnVScroll(UINT m, WPARAM w, LPARAM l, BOOL& handled) {
    Scroll::OnVScroll(m, w, l, handled);
    Scrolled(false);
    return 0;
}

LRESULT CMultiLineListCtrl::OnMouseWheel(UINT m, WPARAM w, LPARAM l, BOOL& handled) {
    Scroll::OnMouseWheel(m, w, l, handled);
    Scrolled(m_sizeAll.cx > 0);
    return 0;
}

LRESULT CMultiLineListCtrl::OnMouseHWheel(UINT m, WPARAM w, LPARAM l, BOOL& handled) {
    Scroll::OnMouseHWheel(m, w, l, handled);
    Scrolled(true);
    return 0;
}

// ---- Painting ----------------------------------------------------------------------------

LRESULT CMultiLineListCtrl::OnPaint(UINT, WPARAM w, LPARAM, BOOL&) {
    if (w) {  // a context of the caller's (WM_PRINTCLIENT's way): drawn straight into it
        RECT client;
        GetClientRect(&client);
        Paint(reinterpret_cast<HDC>(w), client);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    const RECT u = ps.rcPaint;
    const int width = u.right - u.left, height = u.bottom - u.top;
    if (dc && width > 0 && height > 0) {
        // Drawn into a bitmap of the update rectangle, mapped so that client coordinates land in it.
        HDC memory = ::CreateCompatibleDC(dc);
        // Made compatible with the window's context: a new memory context holds a monochrome
        // bitmap, and one made from it would lose the colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
        ::SetViewportOrgEx(memory, -u.left, -u.top, nullptr);
        Paint(memory, u);
        ::SetViewportOrgEx(memory, 0, 0, nullptr);
        ::BitBlt(dc, u.left, u.top, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, oldBitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

// Draws the whole client area and leaves clipping to the context. The order matters: background,
// column lines and selection come first, in client coordinates, then the rows over them in content
// coordinates.
void CMultiLineListCtrl::Paint(HDC dc, const RECT&) {
    RECT client;
    GetClientRect(&client);
    Fill(dc, client, kBackground);
    if (!HasHeader()) return;
    const auto columns = Columns();
    if (columns.empty()) return;
    const HGDIOBJ oldPen = ::SelectObject(dc, m_gridPen);
    for (const Column& c : columns) {
        // The last pixel of the column. The line runs down the full client height, also below the
        // last row.
        const int x = c.left + c.width - m_ptOffset.x - 1;
        Line(dc, x, 0, x, client.bottom);
    }
    if (InRange(m_selected)) {
        const RECT r = GetRowRect(m_selected);
        // One pixel up and one pixel narrower than the row: {0, 40, 300, 60} is filled as {0, 39,
        // 299, 59}. The line at the row's own bottom pixel and the last column's line at 299 stay
        // uncovered, and the line at 39 is drawn again with the row above.
        const RECT fill{r.left, r.top - 1, r.left + (r.right - r.left - 1), r.top - 1 + (r.bottom - r.top)};
        Fill(dc, fill, kSelection);
    }
    // The offset is added to the origin already set, because OnPaint has moved it to map the
    // update rectangle into its bitmap. Setting it outright would lose that shift. The old origin
    // is kept for restoring.
    POINT oldOrigin{};
    ::OffsetViewportOrgEx(dc, -m_ptOffset.x, -m_ptOffset.y, &oldOrigin);
    const HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    // Transparent text lets the selection colour show behind the letters.
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    PaintRows(dc, columns, client);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    ::SelectObject(dc, oldPen);
}

void CMultiLineListCtrl::PaintRows(HDC dc, const std::vector<Column>& columns, const RECT& client) {
    const int line = m_lineHeight;
    // The visible span in content coordinates, the same scale as the row tops.
    const int visibleTop = m_ptOffset.y + client.top, visibleBottom = m_ptOffset.y + client.bottom;
    const int lineLeft = m_ptOffset.x, lineRight = m_ptOffset.x + client.right;
    const auto& tops = RowTops();
    // Rows wholly above the visible part are skipped: start at the first that reaches into it.
    size_t first = 0;
    if (!tops.empty()) {
        // The same search as in HitTest: tops 0, 20 and 60 with a visible top of 30 start the
        // drawing at row 1, which is partly in view.
        auto it = std::upper_bound(tops.begin(), tops.end(), visibleTop);
        first = it == tops.begin() ? 0 : static_cast<size_t>(it - tops.begin()) - 1;
    }
    bool stopped = false;
    for (size_t i = first; i < m_rows.size(); ++i) {
        const SMultiLineRow& row = *m_rows[i];
        const int y = tops[i], bottom = y + row.height;
        if (bottom < visibleTop) continue;
        for (size_t j = 0; j < columns.size(); ++j) {
            const int x = columns[j].left, w = columns[j].width;
            // DT_NOPREFIX draws "&" as it is instead of underlining the next letter. DT_VCENTER
            // works on single lines only, so wrapped text is centred by hand further down.
            const UINT align = Alignment(columns[j].format) | DT_NOPREFIX | DT_VCENTER;
            const auto found = row.cells.find(static_cast<int>(j));
            const SMultiLineCell* cell = found == row.cells.end() ? nullptr : &found->second;
            if (cell && (cell->flags & MLC_LIST)) {
                // Only the entries that reach into the visible part are drawn.
                const int count = static_cast<int>(cell->entries.size());
                // Starts one entry early for margin: a row at 100 with 20-pixel lines and a
                // visible top of 500 starts at entry 19, whose top is 480. The max keeps the index
                // from going negative when the row begins inside the view.
                const int from = std::max(0, (visibleTop - y) / line - 1);
                for (int k = from; k < count; ++k) {
                    const int top = y + k * line;
                    if (top > visibleBottom) break;
                    const std::wstring& entry = cell->entries[static_cast<size_t>(k)];
                    if (cell->highlight) DrawHighlightedEntry(dc, entry, x, y, k, w, align);
                    else Draw(dc, entry, RECT{x + 2, top, x + w - 2, top + line}, align | DT_SINGLELINE | DT_END_ELLIPSIS);
                }
            } else if (j == 0) {
                // The text of column 0 stays on the row's first line, however high the row is.
                Draw(dc, cell ? cell->text : std::wstring(), RECT{x + 2, y, x + w - 2, y + line},
                     align | DT_SINGLELINE | DT_END_ELLIPSIS);
            } else {
                // Centres the text by the height MeasureRow found: a row of 60 with a text of 26
                // starts it 17 pixels down.
                const int top = y + (row.height - row.textHeight) / 2;
                const RECT r{x + 2, top, x + w - 2, top + row.textHeight};
                if (cell && !cell->text.empty()) {
                    // The wrapping flags must match those in MeasureRow, or the lines would break
                    // differently from the measured ones.
                    Draw(dc, cell->text, r, align | DT_EDITCONTROL | DT_WORDBREAK);
                } else if (!row.hint.empty()) {
                    // The hint is drawn in grey and only where the cell has no text; the colour is
                    // restored for the next cells.
                    const COLORREF old = ::SetTextColor(dc, kHint);
                    Draw(dc, row.hint, r, align | DT_EDITCONTROL | DT_WORDBREAK);
                    ::SetTextColor(dc, old);
                }
            }
        }
        // Drawn on the row's last pixel line, after its cells, so that the separator lies on top
        // of them.
        Line(dc, lineLeft, bottom - 1, lineRight, bottom - 1);
        if (bottom > visibleBottom) {
            // The rows have passed the lower edge, so no empty lines are needed after them.
            stopped = true;
            break;
        }
    }
    if (stopped) return;
    // Below the rows the lines go on every line height down the client area.
    const int last = m_rows.empty() ? 0 : tops.back() + m_rows.back()->height;
    // With the rows ending at 60 and 20-pixel lines, the first extra line is at 79, where the
    // separator of a further row would be.
    for (int y = last + line; y - 1 < client.bottom; y += line) Line(dc, lineLeft, y - 1, lineRight, y - 1);
}

// Draws one list entry with each occurrence of m_highlight in red, ignoring case. The entry is cut
// into plain and matching pieces laid side by side, and offset holds the x position of the next
// piece within the cell.
void CMultiLineListCtrl::DrawHighlightedEntry(HDC dc, const std::wstring& entry, int x, int y, int k, int w, UINT align) {
    const int top = y + k * m_lineHeight, bottom = top + m_lineHeight;
    const UINT format = align | DT_SINGLELINE | DT_END_ELLIPSIS;
    const std::wstring needle = Lower(m_highlight);
    const std::wstring lowered = Lower(entry);
    // An empty search text must count as no match: find would succeed at once, and the loop below
    // would never move on.
    size_t at = needle.empty() ? std::wstring::npos : lowered.find(needle);
    if (at == std::wstring::npos) {
        Draw(dc, entry, RECT{x + 2, top, x + w - 2, bottom}, format);
        return;
    }
    int offset = 2;
    size_t from = 0;
    auto plain = [&](const std::wstring& piece) {
        if (piece.empty()) return;
        const int extent = TextWidth(dc, piece);
        // The right edge is held inside the cell's margin, so a piece that is too long ends in an
        // ellipsis. The offset still grows by the full extent.
        Draw(dc, piece, RECT{x + offset, top, std::min(x + w - 2, x + offset + extent), bottom}, format);
        offset += extent;
    };
    while (at != std::wstring::npos) {
        plain(entry.substr(from, at - from));
        // Taken from the original entry, not the lowered copy, so the match keeps its own upper
        // and lower case.
        const std::wstring match = entry.substr(at, needle.size());
        const COLORREF old = ::SetTextColor(dc, kMatch);
        Draw(dc, match, RECT{x + offset, top, x + w - 2, bottom}, format);
        ::SetTextColor(dc, old);
        offset += TextWidth(dc, match);
        from = at + needle.size();
        // The search goes on behind the match, so occurrences do not overlap: "aa" is found once
        // in "aaa".
        at = lowered.find(needle, from);
    }
    // The rest after the last match. When the match ends the entry, from equals its length, substr
    // gives an empty piece and nothing is drawn.
    plain(entry.substr(from));
}

}  // namespace wordlink
