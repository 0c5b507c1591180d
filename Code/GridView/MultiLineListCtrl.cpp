// The multi-line record list: rows and cells, layout, paint, hit tests and the scrolling
// follow-up. The in-place editing is in MultiLineListEdit.cpp.
#include "Code/GridView/MultiLineListCtrl.h"

#include <algorithm>

#include "Code/GridView/FieldTables.h"
#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ListDrawing.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/RecordFields.h"
#include "Header/Records/LiteratureInfo.h"

namespace GridView {

namespace {

constexpr wchar_t kClassName[] = L"MultiListCtrl";
constexpr UINT kControlId = 2;
constexpr COLORREF kGround = RGB(251, 251, 251);
constexpr COLORREF kStripe = RGB(245, 245, 245);
constexpr COLORREF kSeparator = RGB(230, 230, 230);
constexpr COLORREF kHint = RGB(128, 128, 128);

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// The part of a value that is measured and drawn.
std::wstring_view Drawn(const std::wstring& text) {
    // The result is a view into the text, so it must not outlive it, and it has no terminating
    // null: the DrawTextW calls that take it pass its length. A value of 10000 characters gives
    // its first 4000; one of 50 comes whole.
    return std::wstring_view(text).substr(0, std::min(text.size(), kDrawnTextLimit));
}

}  // namespace

// Both arguments are clamped, so a line height of 0 cannot divide by zero and a negative text
// height counts as 0. With lines of 19, a text height of 18 gives 19 * (0 + 1) = 19, while exactly
// 19 gives 19 * (1 + 1) = 38.
int MultiLineRowHeight(int lineHeight, int textHeight) {
    const int lh = std::max(1, lineHeight);
    return lh * (std::max(0, textHeight) / lh + 1);
}

CMultiLineListCtrl::CMultiLineListCtrl() {
    m_hSeparatorPen = CreatePen(PS_SOLID, 1, kSeparator);
    CUIFactoryHolder::GetUIFactory(m_factory);
    // m_clrSelection keeps the default from its declaration unless there is a factory and it
    // reports a non-zero ARGB value for this colour.
    if (m_factory && m_factory->GetColorArgb(10016, 0)) m_clrSelection = m_factory->GetColorRef(10016, 0);
}

// The window goes before the pen, because PaintInto draws with the pen. The font is not deleted:
// it comes from the factory or is a stock object.
CMultiLineListCtrl::~CMultiLineListCtrl() {
    DestroyListWindow();
    if (m_hSeparatorPen) DeleteObject(m_hSeparatorPen);
}

void CMultiLineListCtrl::DestroyListWindow() {
    m_edit.Destroy();
    m_combo.Destroy();
    // The tooltip is a popup owned by the list's parent, not a child of the list, so destroying
    // the list would leave it behind. IsWindow covers a window that the parent's own destruction
    // has already removed.
    if (m_hToolTip && IsWindow(m_hToolTip)) ::DestroyWindow(m_hToolTip);
    if (m_hWnd && IsWindow(m_hWnd)) {
        // The handle is copied first because UnsubclassWindow detaches this object from the
        // window. The messages of the destruction then no longer run through this class's
        // WindowProc.
        HWND h = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(h);
    }
    m_hToolTip = nullptr;
}

BOOL CMultiLineListCtrl::Create(HWND parent, const RECT& rect) {
    CGridViewModuleState module;
    // The class is registered on the first call only, and the result is kept: if that registration
    // fails, every later Create returns FALSE as well.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it OnDoubleClick would
        // never run.
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return FALSE;
    if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), kControlId)) return FALSE;
    // This overwrites the line height, so a SetLineHeight meant to last has to come after Create.
    m_nLineHeight = GetSystemMetrics(SM_CYMENU);
    m_nOptions &= static_cast<unsigned char>(~0x30);
    if (m_factory) m_hFont = m_factory->GetFont(30000, 0);
    // Measuring and painting both select m_hFont, so a missing factory or a null font from it
    // falls back to the stock font.
    if (!m_hFont) m_hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    m_nClientWidth = c.right;
    m_nClientHeight = c.bottom;
    return TRUE;
}

// ---- Rows and cells ----

int CMultiLineListCtrl::InsertItem(int index, const wchar_t* label, int maximumLength, int /*reserved*/, int flags) {
    auto row = std::make_unique<SMultiLineRow>();
    // RecalcLayout returns early while the header has no columns, so a new row starts with one
    // line as its height rather than 0.
    row->height = row->textHeight = m_nLineHeight;
    row->maxLength = maximumLength;
    row->cells[0].text = label ? label : L"";
    // An index below 0 or past the end appends. A selection of -1 is below every valid index, so
    // the shifts that follow leave it alone.
    if (index < 0 || index >= GetItemCount()) index = GetItemCount();
    m_rows.insert(m_rows.begin() + index, std::move(row));
    // The selection and the open edit stay with their row.
    if (m_nSelectedRow >= index) ++m_nSelectedRow;
    if (m_nEditRow >= index) ++m_nEditRow;
    // This needs the row to be in m_rows already, because it finds the cell by index; it also lays
    // the new row out.
    SetCellFlags(index, 0, flags);
    return index;
}

void CMultiLineListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) return;
    // The edit is dropped while the index still names this row. After the erase, the same index
    // would belong to the next row.
    if (row == m_nEditRow) EndEdit(0);
    m_rows.erase(m_rows.begin() + row);
    if (m_nEditRow > row) --m_nEditRow;
    // With row 4 selected, deleting row 2 moves the selection to 3, and deleting row 4 clears it.
    // The total height and scroll sizes are not touched here; they change with the next
    // RecalcLayout.
    if (m_nSelectedRow == row) m_nSelectedRow = -1;
    else if (m_nSelectedRow > row) --m_nSelectedRow;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMultiLineListCtrl::DeleteAllItems() {
    EndEdit(0);
    m_rows.clear();
    m_nSelectedRow = -1;
}

// The match is exact and case-sensitive, and with duplicate labels the first row wins.
int CMultiLineListCtrl::FindItem(const wchar_t* label) const {
    if (!label) return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto it = m_rows[i]->cells.find(0);
        if (it != m_rows[i]->cells.end() && it->second.text == label) return static_cast<int>(i);
    }
    return -1;
}

const SMultiLineRow* CMultiLineListCtrl::GetRow(int row) const {
    return row >= 0 && row < GetItemCount() ? m_rows[static_cast<size_t>(row)].get() : nullptr;
}

std::wstring CMultiLineListCtrl::GetItemText(int row, int column) const {
    const SMultiLineRow* r = GetRow(row);
    if (!r) return {};
    auto it = r->cells.find(column);
    return it == r->cells.end() ? std::wstring() : it->second.text;
}

// The flags replace the cell's whole set rather than adding to it, so passing 0 clears what the
// cell had. A column without a cell gets one; a negative column or an unknown row changes nothing.
BOOL CMultiLineListCtrl::SetItemText(int row, int column, const wchar_t* text, int flags) {
    if (row < 0 || row >= GetItemCount() || column < 0) return FALSE;
    std::wstring t = text ? text : L"";
    if (flags & MLF_TIDYBREAKS) t = CollapseBlankLines(t);
    m_rows[static_cast<size_t>(row)]->cells[column].text = std::move(t);
    return SetCellFlags(row, column, flags);
}

BOOL CMultiLineListCtrl::SetCellFlags(int row, int column, int flags) {
    if (row < 0 || row >= GetItemCount() || column < 0) return FALSE;
    SMultiLineCell& cell = m_rows[static_cast<size_t>(row)]->cells[column];
    cell.flags = flags;
    // The values are rebuilt from the text, and the text is then replaced by the joined form that
    // the split returns, so both describe the same list. Without this flag old values may remain,
    // which is why readers test the flag before using them.
    if (flags & MLF_MULTIVALUE) {
        cell.values.clear();
        std::wstring joined = SplitMultiValue(cell.text, L";", cell.values);
        if (joined != cell.text) cell.text = std::move(joined);
    }
    RecalcLayout(row);
    return TRUE;
}

int CMultiLineListCtrl::GetCellFlags(int row, int column) const {
    const SMultiLineRow* r = GetRow(row);
    if (!r) return 0;
    auto it = r->cells.find(column);
    return it == r->cells.end() ? 0 : it->second.flags;
}

void CMultiLineListCtrl::SetRowHint(int row, const std::wstring& hint) {
    if (row < 0 || row >= GetItemCount()) return;
    // An unchanged hint returns early and saves measuring the row again.
    if (m_rows[static_cast<size_t>(row)]->hint == hint) return;
    m_rows[static_cast<size_t>(row)]->hint = hint;
    RecalcLayout(row);
}

// ---- Columns ----

int CMultiLineListCtrl::HeaderCount() const {
    // A count of 0 stands for "no header", and layout, hit tests and painting use it as their sign
    // to stop.
    return m_hHeader ? static_cast<int>(::SendMessageW(m_hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CMultiLineListCtrl::ColumnWidth(int column) const {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    if (!m_hHeader || !::SendMessageW(m_hHeader, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.cxy;
}

int CMultiLineListCtrl::ContentRight() const {
    const int n = HeaderCount();
    if (n <= 0) return 0;
    RECT r{};
    ::SendMessageW(m_hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(&r));
    // This is a position in the header's own coordinates, without the horizontal scroll; callers
    // subtract m_nPosX to get list coordinates.
    return r.right;
}

UINT CMultiLineListCtrl::ColumnAlignment(int column) const {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (!m_hHeader || !::SendMessageW(m_hHeader, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return DT_LEFT;
    switch (item.fmt & HDF_JUSTIFYMASK) {
        case HDF_RIGHT: return DT_RIGHT;
        case HDF_CENTER: return DT_CENTER;
        default: return DT_LEFT;
    }
}

// ---- Layout ----

int CMultiLineListCtrl::MeasureRow(HDC dc, SMultiLineRow& row, int h, int top, int* textHeight) {
    ++m_nMeasured;
    const int lh = std::max(1, m_nLineHeight);
    int t = h;
    const int n = HeaderCount();
    // Column 0 is left out, since PaintInto draws the label on a single line with an ellipsis.
    for (int column = 1; column < n; ++column) {
        auto it = row.cells.find(column);
        if (it != row.cells.end() && (it->second.flags & MLF_MULTIVALUE)) {
            // No text is measured here, as each value is drawn on one line and cut with an
            // ellipsis. Three values with lines of 19 need 57.
            h = std::max(h, lh * static_cast<int>(it->second.values.size()));
            continue;
        }
        const std::wstring& text = it == row.cells.end() || it->second.text.empty() ? row.hint : it->second.text;
        // The margin of 2 on each side has to match the one in PaintInto, or the text would wrap
        // at other places than it was measured for.
        RECT r{2, top, ColumnWidth(column) - 2, top + lh};
        const std::wstring_view drawn = Drawn(text);
        ::DrawTextW(dc, drawn.data(), static_cast<int>(drawn.size()), &r,
                    DT_CALCRECT | DT_EDITCONTROL | DT_WORDBREAK | ColumnAlignment(column));
        // The height grows to the tallest column, but t holds the last text column measured.
        // PaintInto uses it to centre the value in the row.
        t = r.bottom - r.top;
        h = std::max(h, MultiLineRowHeight(lh, t));
    }
    *textHeight = t;
    return h;
}

void CMultiLineListCtrl::RecalcLayout(int row) {
    if (HeaderCount() < 1) return;
    const int width = ContentRight();
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    HGDIOBJ old = dc ? SelectObject(dc, m_hFont) : nullptr;
    int y = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        SMultiLineRow& r = *m_rows[i];
        // Rows that are not asked for add their stored height to y, so the total is right although
        // just one row was measured.
        if (row == -1 || row == static_cast<int>(i)) {
            int textHeight = m_nLineHeight;
            r.height = dc ? MeasureRow(dc, r, m_nLineHeight, y, &textHeight) : m_nLineHeight;
            r.textHeight = textHeight;
        }
        y += r.height;
    }
    if (dc) {
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    m_nTotalHeight = y;
    if (m_hWnd) SetScrollSizes(width, y, 0, false);
    RECT tip{};
    // The row's position is the sum of the heights before it, so this comes after the loop. With
    // fewer than nine rows the rectangle stays empty and the tooltip has no area.
    GetRowRect(8, &tip);
    m_rcToolTip = tip;
    if (m_hToolTip) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        // The tooltip control finds a tool by its window and id together, so both must equal those
        // given in AddLinkToolTip.
        ti.uId = 1;
        ti.rect = tip;
        ::SendMessageW(m_hToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void CMultiLineListCtrl::Relayout() {
    RecalcLayout(-1);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    FollowScroll(true);
}

void CMultiLineListCtrl::FollowScroll(bool header) {
    // The header starts at -m_nPosX and is widened by the same amount, so its right end stays put.
    // Scrolled by 40 with a content of 300 and a scroll bar of 17, it is 357 wide and still ends
    // at 317.
    if (header && m_hHeader && m_hWnd) {
        ::SetWindowPos(m_hHeader, nullptr, -m_nPosX, 0, m_nPosX + m_nContentWidth + GetSystemMetrics(SM_CXVSCROLL),
                       m_nLineHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
        ::InvalidateRect(m_hHeader, nullptr, FALSE);
    }
    PositionEditors();
    RECT tip{};
    GetRowRect(8, &tip);
    m_rcToolTip = tip;
    if (m_hToolTip) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        ti.uId = 1;
        ti.rect = tip;
        ::SendMessageW(m_hToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// ---- Geometry ----

int CMultiLineListCtrl::HitTest(int x, int y, int* column) const {
    if (HeaderCount() < 1 || m_rows.empty()) return -1;
    // Rows and columns are walked in client coordinates, with the scroll position taken off the
    // start, so x and y can come straight from a mouse message.
    const int right = ContentRight() - m_nPosX;
    int top = -m_nPosY;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int bottom = top + m_rows[i]->height;
        // The lower edge is excluded, so a shared border belongs to the row below. With heights 19
        // and 57 and a vertical scroll of 10, the rows cover -10 to 8 and 9 to 65, and y = 9 hits
        // row 1.
        if (y >= top && y < bottom && x >= -m_nPosX && x < right) {
            int left = -m_nPosX;
            const int n = HeaderCount();
            for (int c = 0; c < n; ++c) {
                const int w = ColumnWidth(c);
                if (x >= left && x < left + w) {
                    // The column is written only when one is found, and a null pointer is allowed
                    // for callers that need just the row.
                    if (column) *column = c;
                    break;
                }
                left += w;
            }
            return static_cast<int>(i);
        }
        top = bottom;
    }
    return -1;
}

void CMultiLineListCtrl::GetRowRect(int row, RECT* rect) const {
    if (!rect) return;
    *rect = RECT{};
    // An invalid row or a header without columns leaves the rectangle empty, so callers can use it
    // without a check of their own.
    if (row < 0 || row >= GetItemCount() || HeaderCount() < 1) return;
    int top = -m_nPosY;
    for (int i = 0; i < row; ++i) top += m_rows[static_cast<size_t>(i)]->height;
    *rect = RECT{-m_nPosX, top, ContentRight() - m_nPosX, top + m_rows[static_cast<size_t>(row)]->height};
}

// On FALSE the caller's rectangle is left as it was, so callers that ignore the result have to
// initialise it.
BOOL CMultiLineListCtrl::GetCellRect(int row, int column, RECT* rect) const {
    if (!rect || row < 0 || row >= GetItemCount() || column < 0 || column >= HeaderCount()) return FALSE;
    RECT r{};
    GetRowRect(row, &r);
    int left = -m_nPosX;
    for (int c = 0; c < column; ++c) left += ColumnWidth(c);
    *rect = RECT{left, r.top, left + ColumnWidth(column), r.bottom};
    return TRUE;
}

BOOL CMultiLineListCtrl::AddLinkToolTip() {
    if (!m_hWnd) return FALSE;
    if (!m_hToolTip) {
        m_hToolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0,
                                       ::GetParent(m_hWnd), nullptr, nullptr, nullptr);
        if (!m_hToolTip) return FALSE;
    }
    // The array is not const because lpszText is a pointer to non-const characters.
    static wchar_t text[] = L"双击左列打开链接";
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // The tooltip watches the list's mouse itself, also in hosts whose loop relays nothing.
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = m_hWnd;
    ti.uId = 1;
    // This area is provisional; the next RecalcLayout or FollowScroll replaces it with that of row
    // 8.
    ti.rect = RECT{0, 0, 100, 100};
    ti.lpszText = text;
    return static_cast<BOOL>(::SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

// ---- Paint ----

void CMultiLineListCtrl::PaintInto(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // WM_ERASEBKGND is answered without drawing, so the whole client area has to be filled here.
    Fill(dc, client, kGround);
    const int n = HeaderCount();
    if (n < 1) return;
    // Stripes and selection are filled before the origin is moved: GetRowRect has already taken
    // off the scroll position, and a moved origin would take it off twice.
    for (int i = 0; i < GetItemCount(); i += 2) {
        RECT r{};
        GetRowRect(i, &r);
        if (r.bottom < 0 || r.top > client.bottom) continue;
        r.right = std::max(r.left, r.right - 1);
        Fill(dc, r, kStripe);
    }
    HGDIOBJ oldPen = SelectObject(dc, m_hSeparatorPen);
    for (int c = 0; c < n; ++c) {
        RECT item{};
        ::SendMessageW(m_hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        // The last pixel inside the column is used, moved from header to list coordinates.
        const int x = item.right - 1 - m_nPosX;
        MoveToEx(dc, x, client.top, nullptr);
        LineTo(dc, x, client.bottom);
    }
    SelectObject(dc, oldPen);
    if (m_nSelectedRow >= 0 && m_nSelectedRow < GetItemCount()) {
        RECT r{};
        GetRowRect(m_nSelectedRow, &r);
        r.top -= 1;
        r.bottom -= 1;
        r.right = std::max(r.left, r.right - 1);
        Fill(dc, r, m_clrSelection);
    }
    POINT oldOrigin{};
    // From here on the text is drawn in content coordinates, with row 0 at 0. The old origin is
    // put back at the end because the context belongs to the caller.
    SetViewportOrgEx(dc, -m_nPosX, -m_nPosY, &oldOrigin);
    HGDIOBJ oldFont = SelectObject(dc, m_hFont);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int lh = m_nLineHeight;
    const int visibleBottom = m_nPosY + client.bottom;
    int top = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const SMultiLineRow& row = *m_rows[i];
        const int bottom = top + row.height;
        // Rows wholly above the view are skipped but still move top on, since the rows below
        // depend on it.
        if (bottom < m_nPosY) {
            top = bottom;
            continue;
        }
        int x = 0;
        bool lastMulti = false;
        size_t lastValues = 0;
        for (int c = 0; c < n; ++c) {
            const int width = ColumnWidth(c);
            // DT_NOPREFIX keeps an ampersand in a value visible instead of turning it into an
            // underline.
            const UINT align = ColumnAlignment(c) | DT_NOPREFIX | DT_VCENTER;
            auto it = row.cells.find(c);
            const SMultiLineCell* cell = it == row.cells.end() ? nullptr : &it->second;
            lastMulti = cell && (cell->flags & MLF_MULTIVALUE);
            if (lastMulti) {
                lastValues = cell->values.size();
                for (size_t k = 0; k < cell->values.size(); ++k) {
                    RECT r{x + 2, top + static_cast<int>(k) * lh, x + width - 2, top + static_cast<int>(k + 1) * lh};
                    const std::wstring_view v = Drawn(cell->values[k]);
                    SetTextColor(dc, RGB(0, 0, 0));
                    ::DrawTextW(dc, v.data(), static_cast<int>(v.size()), &r, align | DT_END_ELLIPSIS | DT_SINGLELINE);
                }
            } else if (c == 0) {
                RECT r{x + 2, top, x + width - 2, top + lh};
                const std::wstring label = cell ? cell->text : std::wstring();
                SetTextColor(dc, RGB(0, 0, 0));
                ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r,
                            align | DT_END_ELLIPSIS | DT_SINGLELINE);
            } else {
                RECT r{x + 2, top, x + width - 2, top + lh};
                // DT_VCENTER works for single-line text only, so wrapped text is centred by hand.
                // A row of 57 with a text height of 38 moves the text down by (57 - 38) / 2 = 9.
                OffsetRect(&r, 0, (row.height - row.textHeight) / 2);
                r.bottom = r.top + row.textHeight;
                const bool empty = !cell || cell->text.empty();
                const std::wstring& text = empty ? row.hint : cell->text;
                SetTextColor(dc, empty ? kHint : RGB(0, 0, 0));
                const std::wstring_view drawn = Drawn(text);
                if (!drawn.empty())
                    ::DrawTextW(dc, drawn.data(), static_cast<int>(drawn.size()), &r,
                                align | DT_EDITCONTROL | DT_WORDBREAK);
            }
            x += width;
        }
        top = lastMulti ? top + std::max(lh, static_cast<int>(lastValues) * lh) : bottom;
        if (bottom > visibleBottom) break;
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

// ---- Messages ----

BOOL CMultiLineListCtrl::PreTranslateMessage(MSG* msg) {
    if (m_hToolTip && msg) {
        switch (msg->message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                ::SendMessageW(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
                break;
            default:
                break;
        }
    }
    // The message is only shown to the tooltip and never consumed, so the normal dispatch goes on.
    return FALSE;
}

LRESULT CMultiLineListCtrl::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_PAINT:
            if (m_hHeader) {
                PaintBuffered(m_hWnd, [this](HDC dc) { PaintInto(dc); });
            } else {
                // Even with nothing to draw, BeginPaint and EndPaint must run: they validate the
                // window, and without them WM_PAINT would keep coming.
                PAINTSTRUCT ps{};
                ::BeginPaint(m_hWnd, &ps);
                ::EndPaint(m_hWnd, &ps);
            }
            return 0;
        case WM_ERASEBKGND:
            // Claiming the erase as done avoids flicker, because PaintInto covers the whole area.
            return 1;
        case WM_VSCROLL:
            OnScrollBar(SB_VERT, LOWORD(w));
            DefWindowProc(m, w, l);
            // Vertical scrolling leaves the header in place, so just the editors and the tooltip
            // area follow.
            FollowScroll(false);
            return 0;
        case WM_HSCROLL:
            OnScrollBar(SB_HORZ, LOWORD(w));
            DefWindowProc(m, w, l);
            FollowScroll(true);
            return 0;
        case WM_MOUSEWHEEL: {
            LRESULT r = 0;
            if (!OnScrollWheel(static_cast<short>(HIWORD(w)))) r = DefWindowProc(m, w, l);
            FollowScroll(m_nContentWidth > 0);
            return r;
        }
        case WM_LBUTTONDOWN:
            // The casts to short keep the sign, as coordinates may be negative; LOWORD alone would
            // turn -1 into 65535.
            OnLeftButtonDown(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return 0;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return 0;
        case WM_COMMAND:
            if (LOWORD(w) == kMultiLineTextBoxId && HIWORD(w) == EN_UPDATE) {
                // EN_UPDATE comes when the text has changed but is not yet shown, which lets the
                // box grow with its line count as the user types.
                PositionEditors();
                return 0;
            }
            if (LOWORD(w) == kMultiLineDropListId && HIWORD(w) == CBN_SELCHANGE) {
                // The choice is reported at once, while the cell keeps its old text until EndEdit
                // commits. The drop list is created hidden, so nothing is reported while it is
                // being filled.
                if (m_combo.IsOpen() && ::IsWindowVisible(m_combo.GetHwnd()))
                    Report(static_cast<unsigned>(m_nSelectedRow), MLN_VALUECHANGED,
                           std::to_wstring(static_cast<long long>(m_combo.GetCurData())));
                return 0;
            }
            break;
        case kEndInPlaceEdit:
            EndEdit(static_cast<int>(w));
            return 0;
        default: {
            LRESULT r = 0;
            if (ScrollWindowProc(m, w, l, &r)) return r;
            break;
        }
    }
    return CWnd::WindowProc(m, w, l);
}

void CMultiLineListCtrl::Report(int row, EMulLineListCtrlNotify kind, const std::wstring& text) {
    if (!m_callback) return;
    // The callback may replace itself; it runs on a copy.
    MultiLineNotifyCallback callback = m_callback;
    // A double click outside the rows passes row -1, which the receiver gets as 4294967295.
    callback(static_cast<unsigned>(row), kind, text);
}

}  // namespace GridView
