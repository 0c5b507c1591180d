#pragma once
// CMultiLineListCtrl: the add-in's field grid. A scrolling child window that shows one row per
// field, the field name in column 0 and the value in column 1 (and further columns), each row
// as tall as its value needs: wrapped text, or one line per entry of a list cell. The columns
// are the items of a header control that the host owns and lays out above the grid
// (SetHeader); the grid reads their count, widths and justification whenever it measures,
// paints or hit-tests, and does nothing geometric while there is no header.
//
// Rows are measured with the default GUI font: a list cell needs the line height per entry,
// any other value cell the line height times (its wrapped text's height / line height + 1),
// an empty cell measured by the row's hint instead; the row is the tallest of these, and never
// taller than kMaxRowHeight, so megabyte texts stay within a drawable extent and are scrolled.
// The grid keeps the total height as rows change (one row's change does not re-add the
// others) and the rows' tops, worked out once after a batch of changes.
//
// A left click selects the row under it (none below the last row), committing an open editor
// first; on an editable grid a click in a value cell opens the editor its row's column-0 flags
// name (MLC_COMBO, else MLC_EDIT). The end of an edit is checked against the field name
// (IsAcceptedFieldValue), stored and reported to the grandparent as WMU_CELLEDIT; the
// drop-down's selection changes as WMU_CELLSELCHANGE (GridMessages.h). The language row
// ("语言") fills its drop-down from the language table.
//
// Everything runs on the thread of the grid's window.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/WordLinkX64/Controls/GridMessages.h"
#include "Code/WordLinkX64/Controls/InPlaceEditors.h"
#include "Platform/Controls/AtlScroll.h"
#include "Platform/Windows.h"

namespace wordlink {

struct SMultiLineCell {
    std::wstring text;  // a list cell: its entries joined by ";"
    int data = 0;       // column 0: the data given to InsertRow
    int flags = 0;
    int highlight = 0;  // a list cell: matches of the highlight text drawn in red
    std::vector<std::wstring> entries;
};

struct SMultiLineRow {
    int height = 0;
    int textHeight = 0;
    int charLimit = -1;  // zero or less: no limit for the edit box
    std::wstring hint;   // drawn (and measured) in an empty value cell
    std::map<int, SMultiLineCell> cells;
};

class CMultiLineListCtrl : public WTL::CScrollWindowImpl<CMultiLineListCtrl> {
public:
    DECLARE_WND_CLASS_EX(L"CMultiLineListCtrl Class", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    static constexpr int kEditId = 5;
    static constexpr int kComboId = 7;
    static constexpr int kMaxRowHeight = 32767;

    CMultiLineListCtrl();
    ~CMultiLineListCtrl() override;
    CMultiLineListCtrl(const CMultiLineListCtrl&) = delete;
    CMultiLineListCtrl& operator=(const CMultiLineListCtrl&) = delete;

    // The host's header control, read on every geometric operation (not owned).
    void SetHeader(HWND* header) { m_header = header; }
    // The height of one text line; the system menu-bar height from the window's creation on,
    // unless a host lays the grid out to another.
    void SetLineHeight(int height);
    int GetLineHeight() const { return m_lineHeight; }

    int InsertRow(int index, const wchar_t* text, int charLimit, int data, int flags);
    void DeleteRow(int row);
    void DeleteAllRows();
    int FindRow(int column, const wchar_t* text) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    std::wstring GetCellText(int row, int column) const;
    int SetCellText(int row, int column, const wchar_t* text, int flags);
    int GetCellFlags(int row, int column) const;
    int SetCellFlags(int row, int column, int flags);
    int SetCellHighlight(int row, int column, int on);
    int SetRowHint(int row, const std::wstring& hint);
    void SetHighlightText(const std::wstring& text) { m_highlight = text; }
    void SetEditable(int on) { m_editable = on; }
    int GetSelectedRow() const { return m_selected; }
    int GetTotalHeight() const { return m_totalHeight; }
    // The row's measured text height (what its value is centred by), its height and its top in
    // content coordinates (before scrolling); 0 out of range.
    int GetRowTextHeight(int row) const;
    int GetRowHeight(int row) const { return InRange(row) ? m_rows[static_cast<size_t>(row)]->height : 0; }
    int GetRowTop(int row) { return InRange(row) ? RowTops()[static_cast<size_t>(row)] : 0; }
    const SMultiLineCell* GetCell(int row, int column) const;

    void RecalcRowHeights(int row);
    void RecalcLayout();
    void PlaceEditors();
    RECT GetRowRect(int row);
    int GetCellRect(int row, int column, RECT* out);
    int HitTest(POINT point, int* column);

    // Ends the open edit: 1 stores and reports the value, 0 drops it.
    void OnCellEdit(int commit);

    HWND EditWindow() const { return m_edit.m_hWnd; }
    HWND ComboWindow() const { return m_combo.m_hWnd; }

    BEGIN_MSG_MAP(CMultiLineListCtrl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
        MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(WMU_CELLEDIT, OnCellEditMessage)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
        COMMAND_HANDLER(kEditId, EN_CHANGE, OnEditChange)
        COMMAND_HANDLER(kComboId, CBN_SELCHANGE, OnComboSelChange)
        MESSAGE_HANDLER(WM_MOUSEHWHEEL, OnMouseHWheel)
        CHAIN_MSG_MAP(WTL::CScrollWindowImpl<CMultiLineListCtrl>)
    END_MSG_MAP()

private:
    struct Column {
        int left;   // in content coordinates (before the horizontal offset)
        int width;
        int format;  // HDF_ justification bits
    };
    using Scroll = WTL::CScrollImpl<CMultiLineListCtrl>;

    bool HasHeader() const { return m_header && *m_header; }
    std::vector<Column> Columns() const;
    const std::vector<int>& RowTops();
    void MeasureRow(SMultiLineRow& row, HDC dc, const std::vector<Column>& columns) const;
    void UpdateExtent(const std::vector<Column>& columns);
    void MoveHeader();
    void Scrolled(bool moveHeader);
    void Paint(HDC dc, const RECT& update);
    void PaintRows(HDC dc, const std::vector<Column>& columns, const RECT& client);
    void DrawHighlightedEntry(HDC dc, const std::wstring& entry, int x, int y, int k, int w, UINT align);
    RECT EditorSpan(const RECT& cell) const;
    bool InRange(int row) const { return row >= 0 && row < GetRowCount(); }
    SMultiLineCell& Cell(int row, int column) { return m_rows[static_cast<size_t>(row)]->cells[column]; }
    void OpenEditor(int row);
    void OpenCombo(int row, const RECT& cell);
    void OpenEdit(int row, const RECT& cell);
    void SendToDialog(UINT message, WPARAM w, LPARAM l);
    void InvalidateRect(const RECT& r, BOOL erase);
    void HideEditor(HWND editor);

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnHScroll(UINT m, WPARAM w, LPARAM l, BOOL& handled);
    LRESULT OnVScroll(UINT m, WPARAM w, LPARAM l, BOOL& handled);
    LRESULT OnMouseWheel(UINT m, WPARAM w, LPARAM l, BOOL& handled);
    LRESULT OnMouseHWheel(UINT m, WPARAM w, LPARAM l, BOOL& handled);
    LRESULT OnCellEditMessage(UINT, WPARAM w, LPARAM, BOOL&) {
        OnCellEdit(w ? 1 : 0);
        return 0;
    }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM l, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditChange(WORD, WORD, HWND, BOOL&) {
        PlaceEditors();
        return 0;
    }
    LRESULT OnComboSelChange(WORD, WORD, HWND, BOOL&);

    std::vector<std::unique_ptr<SMultiLineRow>> m_rows;
    HWND* m_header = nullptr;
    std::wstring m_highlight;
    int m_editable = 1;
    int m_lineHeight = 20;
    int m_totalHeight = 0;  // the sum of the row heights at the last measurement
    long long m_sum = 0;    // the sum of the row heights as they are now
    HPEN m_gridPen;
    int m_selected = -1;
    CInEditImpl m_edit;
    int m_editLineHeight = 12;
    CInComboBoxImpl m_combo;
    std::vector<int> m_tops;  // each row's top in content coordinates, while m_topsValid
    bool m_topsValid = false;
};

}  // namespace wordlink
