#pragma once
// CMultiLineListView: the library's IMultiLineListViewer, a "MultiList" child window holding a
// column header (id 1, the menu-bar height tall) over a CMultiLineListCtrl (id 2) that fills
// the rest. The rows of a record come from the record sheet's layouts (ShowRecordFields)
// through the sheet interface below; a record of another type than the rows show rebuilds
// them, and a rebuild drops an open edit. Resizing a header column drops an open edit and
// lays the rows out again. User-interface thread only.

#include <memory>
#include <string>

#include "Code/GridView/MultiLineListCtrl.h"
#include "Code/GridView/RecordFields.h"
#include "Header/GridView/IMultiLineListViewer.h"

namespace GridView {

constexpr wchar_t kMultiLineDateHint[] = L"格式：YYYY-MM-DD，例如：2010-01-01";

class CMultiLineListView : public CWnd, public IMultiLineListViewer, private IRecordSheet {
public:
    CMultiLineListView() = default;
    ~CMultiLineListView() override;

    HWND Create(HWND parent, const RECT* rect, int id) override;
    int InsertColumn(int index, const wchar_t* text, int format, int width) override;
    void ShowRecord(const std::wstring* key, std::shared_ptr<SLiteratureInfo>* record, int type) override;
    void AddLinkToolTip() override;
    void SetEditable(int editable) override { m_list.m_bEditable = editable; }
    void SetNotifyCallback(MultiLineNotifyCallback callback) override;
    std::wstring GetCellText(int row, int column) override { return m_list.GetItemText(row, column); }
    void EndEdit(int commit, int column) override;
    BOOL SetCellText(int row, int column, const wchar_t* text, int flags) override {
        return m_list.SetItemText(row, column, text, flags);
    }
    void ShowLiterature(const std::wstring& unitKey, const std::wstring& literatureKey) override;

    CMultiLineListCtrl& List() { return m_list; }
    HWND GetHeaderHwnd() const { return m_hHeader; }
    // The rows of the record as a record of that type (its sStyle rewritten), no relayout.
    void FillFields(const std::shared_ptr<SLiteratureInfo>& record, int type);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The record sheet's row operations over the list.
    int InsertRow(int index, const std::wstring& label, int limit, int kind) override;
    int FindRow(const std::wstring& label) const override { return m_list.FindItem(label.c_str()); }
    void DeleteRow(int row) override { m_list.DeleteItem(row); }
    void DeleteAllRows() override { m_list.DeleteAllItems(); }
    void SetCell(int row, int column, const std::wstring& text, int flags) override;
    std::wstring GetCell(int row, int column) const override { return m_list.GetItemText(row, column); }
    void SetRowHint(int row, const std::wstring& hint) override { m_list.SetRowHint(row, hint); }
    void SetFullSummary(const std::wstring& text) override { m_list.SetFullAbstract(text); }
    int RowCount() const override { return m_list.GetItemCount(); }

    HWND m_hHeader = nullptr;
    CMultiLineListCtrl m_list;
    HFONT m_hHeaderFont = nullptr;
    int m_nRowsType = -1;  // the type the rows were built for
};

}  // namespace GridView
