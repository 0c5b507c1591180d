#pragma once
// CMultiLineListView: the field grid as one child window. It owns a header control (id 6)
// along its top, keeps the grid (CMultiLineListCtrl, id 0) below it, lays both out on every
// size, closes an open editor without saving and re-lays the grid out whenever the header
// announces a change of an item (a divider dragged, a width set), passes WMU_CELLEDIT on to
// the grid, and offers the grid's row and cell operations with the column operations that
// work on the header. The grid's notices (WMU_CELLEDIT, WMU_CELLSELCHANGE) go to the view's
// parent, the grid's grandparent.

#include "Code/WordLinkX64/Controls/MultiLineListCtrl.h"

namespace wordlink {

class CMultiLineListView : public CWindowImpl<CMultiLineListView> {
public:
    DECLARE_WND_CLASS_EX(L"MultiLineListView Class", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    static constexpr int kHeaderId = 6;
    static constexpr int kGridId = 0;

    ~CMultiLineListView() override;

    // Column operations on the header.
    int InsertColumn(int index, const wchar_t* text, int format, int width);
    int GetColumnWidth(int column) const;
    int SetColumnWidth(int column, int width);

    // The grid's operations.
    int InsertRow(int index, const wchar_t* text, int charLimit, int data, int flags) {
        return m_list.InsertRow(index, text, charLimit, data, flags);
    }
    void DeleteRow(int row) { m_list.DeleteRow(row); }
    void DeleteAllRows() { m_list.DeleteAllRows(); }
    int FindRow(int column, const wchar_t* text) const { return m_list.FindRow(column, text); }
    int GetRowCount() const { return m_list.GetRowCount(); }
    std::wstring GetCellText(int row, int column) const { return m_list.GetCellText(row, column); }
    int SetCellText(int row, int column, const wchar_t* text, int flags) { return m_list.SetCellText(row, column, text, flags); }
    int SetCellFlags(int row, int column, int flags) { return m_list.SetCellFlags(row, column, flags); }
    int SetCellHighlight(int row, int column, int on) { return m_list.SetCellHighlight(row, column, on); }
    int SetRowHint(int row, const std::wstring& hint) { return m_list.SetRowHint(row, hint); }
    void SetHighlightText(const std::wstring& text) { m_list.SetHighlightText(text); }
    void SetEditable(int on) { m_list.SetEditable(on); }
    void RecalcLayout() { m_list.RecalcLayout(); }
    // Lays the header and the grid out to another line height than the menu bar's.
    void SetLineHeight(int height);

    CMultiLineListCtrl& List() { return m_list; }
    HWND Header() const { return m_header; }

    BEGIN_MSG_MAP(CMultiLineListView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WMU_CELLEDIT, OnCellEdit)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

private:
    void Layout(int cx, int cy);
    LRESULT OnCreate(UINT, WPARAM, LPARAM l, BOOL& handled);
    LRESULT OnCellEdit(UINT, WPARAM w, LPARAM, BOOL&) {
        if (m_list.m_hWnd) m_list.SendMessage(WMU_CELLEDIT, w, 0);
        return 0;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM l, BOOL&) {
        Layout(LOWORD(l), HIWORD(l));
        return 0;
    }
    LRESULT OnNotify(UINT, WPARAM, LPARAM l, BOOL& handled);

    HWND m_header = nullptr;
    CMultiLineListCtrl m_list;
    int m_headerHeight = 20;
};

}  // namespace wordlink
