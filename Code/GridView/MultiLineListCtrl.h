#pragma once
// CMultiLineListCtrl: one literature record as field rows, label in column 0 and value in
// column 1 (further columns drawn as column 1), each row as tall as its value needs: text
// wraps, a multi-value cell (authors, keywords) shows one value a line. The columns are those
// of a header the owner (the view) holds; without a header nothing is laid out or drawn.
//
// Heights: a row is line height × (measured text height / line height + 1) tall (integer
// division, at least one line; a multi-value cell at least one line per value); an empty value
// is measured and drawn as the row's grey hint. A change to one row measures that row only.
// Values are measured and drawn up to kDrawnTextLimit characters, so a value of megabytes
// costs no more than one of that length.
//
// Editing (while m_bEditable): a click in the value cell of a row whose column-0 flags hold
// MLF_EDITBOX opens a text box (id 200; none on an MLF_READONLY value), MLF_DROPLIST a drop
// list of the record types ("文献类型") or languages (id 220). Message 1090 ends the edit
// (wparam 1 commits, 0 drops); the next click or double click commits first. A committed
// value is checked by its row's label (dates, "出版年", "页数", "页码范围", titles not
// empty), stored and reported as MLN_VALUECHANGED with the cell's text (the drop list: the
// chosen entry's item data); an unchanged single value or one that fails its check is
// neither stored nor reported. Deleting rows drops an open edit on them, so that a commit
// never lands on a row that took another one's place.
//
// Record values are drawn as plain text (no prefixes, no markup). User-interface thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/InPlaceEditors.h"
#include "Header/GridView/MFCScroll.h"
#include "Header/GridView/IMultiLineListViewer.h"
#include "Header/PaneWorks/UIFactory.h"

struct SLiteratureInfo;

namespace GridView {

constexpr int MLF_MULTIVALUE = 0x01;
constexpr int MLF_DROPLIST = 0x02;
constexpr int MLF_EDITBOX = 0x04;
constexpr int MLF_TIDYBREAKS = 0x08;
constexpr int MLF_READONLY = 0x10;

constexpr UINT kMultiLineTextBoxId = 200;
constexpr UINT kMultiLineDropListId = 220;
constexpr size_t kDrawnTextLimit = 4000;

struct SMultiLineCell {
    std::wstring text;
    int flags = 0;
    std::vector<std::wstring> values;
};

struct SMultiLineRow {
    int height = 0;
    int textHeight = 0;
    int maxLength = -1;
    std::wstring hint;
    std::map<int, SMultiLineCell> cells;
};

// The height of a row whose value measures textHeight: one line more than the whole lines it
// fills (45 and 38 both give 57 with lines of 19).
int MultiLineRowHeight(int lineHeight, int textHeight);

// Whether a label's check accepts a changed single value.
bool MultiLineValueAccepted(const std::wstring& label, const std::wstring& text);
bool IsAllDigits(const std::wstring& text);
bool IsPageRange(const std::wstring& text);
bool IsValidDate(const std::wstring& text);

class CMultiLineListCtrl : public CMFCScroll<CWnd> {
public:
    CMultiLineListCtrl();
    ~CMultiLineListCtrl() override;

    BOOL Create(HWND parent, const RECT& rect);
    // Destroys the window, its editors and its tooltip (the rows stay).
    void DestroyListWindow();
    void SetHeader(HWND header) { m_hHeader = header; }
    HWND GetHeader() const { return m_hHeader; }

    int InsertItem(int index, const wchar_t* label, int maximumLength, int reserved, int flags);
    void DeleteItem(int row);
    void DeleteAllItems();
    int FindItem(const wchar_t* label) const;
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    std::wstring GetItemText(int row, int column) const;
    BOOL SetItemText(int row, int column, const wchar_t* text, int flags);
    BOOL SetCellFlags(int row, int column, int flags);
    int GetCellFlags(int row, int column) const;
    const SMultiLineRow* GetRow(int row) const;
    void SetRowHint(int row, const std::wstring& hint);
    void SetFullAbstract(const std::wstring& text) { m_strFullAbstract = text; }

    // Layout of one row (-1: all), then the scroll sizes and the tooltip's area.
    void RecalcLayout(int row);
    // Layout of all rows, repaint, and the header, editors and tooltip following.
    void Relayout();
    int HitTest(int x, int y, int* column) const;
    void GetRowRect(int row, RECT* rect) const;
    BOOL GetCellRect(int row, int column, RECT* rect) const;
    BOOL AddLinkToolTip();
    // The tooltip's area (row 8), empty without a tooltip or with fewer rows.
    RECT GetToolTipRect() const { return m_rcToolTip; }
    // The open editor takes the record's stored value of its row.
    void RevertEditor(const std::shared_ptr<SLiteratureInfo>& record);
    // Ends the open edit (1 commits, 0 drops), as message 1090 does.
    void EndEdit(int commit);
    bool IsEditing() const { return m_edit.IsOpen() || m_combo.IsOpen(); }
    HWND GetEditorHwnd() const { return m_edit.IsOpen() ? m_edit.GetHwnd() : m_combo.GetHwnd(); }
    int GetSelectedRow() const { return m_nSelectedRow; }
    int GetLineHeight() const { return m_nLineHeight; }
    void SetLineHeight(int height) { m_nLineHeight = height; }
    int GetTotalHeight() const { return m_nTotalHeight; }
    // How many rows were measured since construction (a change measures its row only).
    long long MeasuredRows() const { return m_nMeasured; }
    // Paints the visible rows into a context of the client area's size.
    void PaintInto(HDC dc);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    MultiLineNotifyCallback m_callback;
    int m_bEditable = 0;

private:
    int HeaderCount() const;
    int ColumnWidth(int column) const;
    int ContentRight() const;
    UINT ColumnAlignment(int column) const;
    int MeasureRow(HDC dc, SMultiLineRow& row, int h, int top, int* textHeight);
    void OnLeftButtonDown(int x, int y);
    void OnDoubleClick(int x, int y);
    void OpenDropList(int row, const RECT& cell);
    void OpenTextBox(int row, const RECT& cell);
    void PositionEditors();
    void FollowScroll(bool header);
    void Report(int row, EMulLineListCtrlNotify kind, const std::wstring& text);
    std::wstring EditedLines() const;

    std::vector<std::unique_ptr<SMultiLineRow>> m_rows;
    CInEdit m_edit;
    CInComboBox m_combo;
    int m_nLineHeight = 0;
    int m_nTotalHeight = 0;
    HPEN m_hSeparatorPen = nullptr;
    int m_nSelectedRow = -1;
    int m_nEditRow = -1;  // the row the open editor belongs to
    HWND m_hToolTip = nullptr;
    RECT m_rcToolTip{};
    int m_nEditFontHeight = 0;
    std::wstring m_strFullAbstract;
    HWND m_hHeader = nullptr;
    HFONT m_hFont = nullptr;
    COLORREF m_clrSelection = RGB(191, 219, 255);
    std::shared_ptr<Oru::IUIFactory> m_factory;
    long long m_nMeasured = 0;
};

}  // namespace GridView
