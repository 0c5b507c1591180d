#pragma once
// CSortListCtrl: the literature list behind IGridView. One child window of its own class
// ("GridViewSortList") that paints everything itself: the header strip (skin string 40003
// high) with the captions of the shown columns and the sort mark, then the rows (skin string
// 40001 high) from the top row down to the bottom of the client area only, with even-row
// stripes (skin colour 10012), the selection (10016), the focus outline and a scroll thumb.
//
// Rows are built from the list records of the data server (request 10047) or of a search;
// the cells are the texts of the shown columns' ids (table in SortListCtrl.cpp), position 0
// the row's 1-based number. The selection belongs to the records: a sort moves each row's
// selection with it, while the focus outline stays on its position (the owner hears of the
// record that came under it). Sorting: a header click (not on position 0) sorts by that
// column, again reverses; the state is process-wide, shared by all lists. Each row's sort key
// is made once per sort (number, date or collation key), so the order is total and stable.
//
// The current key is the key last reported to the owner as focused: a click reports the
// focus (2) only when the row's key is another, then the click (4); the focusing operations
// do the same; a fill, a filter and the removal of the focused row empty it.
//
// Deleting rows (RemoveItem, RemoveItems) cancels an open importance chooser on a removed row
// and moves the focus and the chooser with their records.
//
// Keys: the row key and the unit key, compared without regard to case by the look-ups, which
// go through an index of the keys. Everything runs on the window's thread; data notices come
// on it too.
//
// Files: SortListCtrl.cpp (rows, look-ups, notices), SortListSort.cpp (sorting),
// SortListColumns.cpp (the column menu, showing and hiding, widths), SortListDraw.cpp (painting, tips, the drag picture),
// SortListInput.cpp (mouse, keys, the importance chooser, dragging, scrolling).

#include <map>
#include <memory>
#include <unordered_map>
#include <set>
#include <string>
#include <vector>

#include "Code/GridView/BitmapCombo.h"
#include "Code/GridView/ListColumnConfig.h"
#include "Header/GridView/IGridView.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/IZyDataNotice.h"

namespace GridView {

struct SRow {
    std::vector<std::wstring> texts;  // per shown column position
    std::vector<std::wstring> extras;
    std::vector<int> values;
    int kind = -1;
    std::wstring doi;
    int number = 0;  // the row's 1-based number when it was filled from a record; 0 for rows put in by hand
    // The collation key of the last sort by a text column: its column id and the text it was
    // made of (made again when either differs).
    int sortId = 0;
    std::wstring sortText;
    std::string sortBytes;
    int highlight = 0;
    int locked = 0;
    int progress = 0;
    std::wstring link;
    std::wstring unitKey;
    std::wstring key;
    std::shared_ptr<SLiteratureListInfo> record;  // the list record of the row (none for rows put in by hand)
};

class CSortListCtrl : public IGridView, public IZyDataNotice {
public:
    CSortListCtrl();
    ~CSortListCtrl() override;

    // IGridView.
    HWND Create(HWND parent, const std::wstring& configName) override;
    void EnableToolTips(BOOL enable) override { m_bToolTips = enable ? 1 : 0; }
    void SetListFlag(int flag) override { m_nListFlag = flag; }
    void SetNotifyCallback(GridNotifyCallback callback) override { m_notify = std::move(callback); }
    BOOL PreTranslateMessage(MSG* msg) override;
    int SetLiteratureList(const std::wstring& vunGuid, const std::wstring& folderGuid) override;
    int RefreshList(int searchField, int searchMode, const std::wstring& text, const std::wstring& vunGuid,
                    const std::wstring& folderGuid) override;
    int InsertRow(int position, int columnId, const std::wstring& text, const std::wstring& extra, int value,
                  const std::wstring& key, const std::wstring& secondKey) override;
    int SetCellText(int row, int columnId, const std::wstring& text, const std::wstring& extra, int value) override;
    void UpdateItem(const std::wstring& key) override;
    int GetFileIcon(const std::wstring& path) override;
    void RemoveItem(const std::wstring& key, const std::wstring& vunGuid, BOOL notRead) override;
    void RemoveItems(const GridKeyMap& keys) override;
    void ClearList() override;
    void SelectItems(const std::wstring& vunGuid, const std::set<std::wstring>& keys) override;
    void SelectKeys(const std::set<std::wstring>& keys, const std::wstring& vunGuid, BOOL notRead) override;
    void SelectRows(const std::set<int>& rows) override;
    void FocusItem(const std::wstring& vunGuid, BOOL notRead, const std::wstring& key) override;
    void SetItemState(const std::wstring& key, UINT state, UINT mask) override;
    void SelectAll() override;
    void InvertSelection() override;
    BOOL GetSelectedKeys(GridKeyMap& keys) override;
    BOOL GetSelectedRecords(std::vector<std::shared_ptr<SLiteratureListInfo>>& records) override;
    void GetFocusedItem(std::wstring& vunGuid, std::wstring& key) override;
    int GetItemCount() override { return static_cast<int>(m_rows.size()); }
    int FindRowByKey(const std::wstring& key, const std::wstring& vunGuid, BOOL notRead) override;
    bool GetCellTextByKey(std::wstring& text, int columnId, const std::wstring& key) override;
    BOOL GetItemRecord(std::shared_ptr<SLiteratureInfo>& record, std::shared_ptr<SLiteratureRelate>& state,
                       const std::wstring& key) override;
    void SetSortMark(int columnId, int order) override;
    int GetScrollPos(int bar) override { return bar == 0 ? m_nScrollX : m_nTopRow; }
    int ScrollRows(int dx, int rows) override;
    void SetUsageCallback(GridUsageCallback callback) override { m_usage = std::move(callback); }
    int GetCellText(std::wstring& text, int columnId, int number, const std::wstring& vunGuid) override;
    int FindRow(int number, const std::wstring& vunGuid) override;
    int SetScrollPos(int bar, int pos) override;

    // IZyDataNotice.
    void OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> relate) override;
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;
    void OnUpdateLiteraturePathNotice(Text key, Text unused, Text path) override;

    // Rows from list records as a folder's fill makes them (unsorted, the current key empty).
    int LoadRecords(std::vector<std::shared_ptr<SLiteratureListInfo>> records);
    // Rows from records of a search (every record shown, its unit key set, highlighted).
    int RebuildRows(const std::vector<std::shared_ptr<SLiteratureListInfo>>& records, const std::wstring& unitKey);
    // The columns of the list's file entry: index into them, shown or hidden (a column that
    // must be displayed is never hidden); written to the file at once. 1 when done.
    int ShowColumn(int index, bool show);
    const ColumnList& ListColumns() const { return m_listColumns; }
    // The width of the column of that id, as a drag of its header divider sets it.
    void SetColumnWidth(int columnId, int width);
    // The column menu's items: (command id = index into ListColumns(), caption, checked).
    struct SMenuItem {
        int command;
        std::wstring caption;
        bool checked;
    };
    std::vector<SMenuItem> ColumnMenuItems() const;
    HMENU LastColumnMenu() const { return m_hLastMenu; }
    // Before Create: the column file to read and write instead of the program's.
    void UseColumnFile(const std::wstring& path) { m_strColumnFile = path; }
    // The skin the list draws with (the library's holder's when not set before Create).
    void SetUIFactory(std::shared_ptr<Oru::IUIFactory> factory) { m_factory = std::move(factory); }

    // What tests and hosts read back.
    HWND GetHWND() const { return m_hWnd; }
    const std::vector<int>& ShownColumnIds() const { return m_shownColumnIds; }
    const SRow& Row(int row) const { return m_rows[row]; }
    std::wstring CellText(int row, int position) const;
    bool IsSelected(int row) const { return row >= 0 && row < static_cast<int>(m_sel.size()) && m_sel[row]; }
    int FocusRow() const { return m_nFocusRow; }
    int HotRow() const { return m_nHotRow; }
    int RowHeight() const { return m_nRowHeight; }
    int HeaderHeight() const { return m_nHeaderHeight; }
    int SortMarkColumn() const { return m_nSortMarkColumn; }
    int SortAscending() const;
    // How many rows the last paint drew.
    int LastPaintedRows() const { return m_nPaintedRows; }
    // A header click at a shown column position, as the mouse does it.
    void ClickColumn(int position);
    int HitTestRow(int y) const;
    // The row under a point and the shown position of the clickable cell part there (the whole
    // importance cell, the first 32 pixels of the read-state cell), -1 when there is none.
    int HitTestCell(int x, int y, int* position) const;
    // The open importance chooser (a drop list of the pictures of levels 0 to 5 over its
    // cell), else null.
    HWND ImportanceChooser() const { return m_hImportance; }
    // The tip of a cell: the type name of the type column, the title of the title column.
    std::wstring GetCellTip(int row, int position) const;
    HWND ToolTipWindow() const { return m_hToolTip; }

    // Sent to the list to end the open importance chooser: wParam 1 commits, 0 cancels.
    static constexpr UINT kEndEdit = WM_USER + 66;
    static constexpr int kChooserId = 220;

    static constexpr int kListId = 201;

    // Dragging the selected rows: the list tells its parent kRowChanged (wParam the focused row)
    // as a drag starts and on a right click, asks the notify window with kDragOver whether a
    // screen point (wParam x, lParam y) takes a drop (no answer: the no-drop cursor) and tells
    // it kDrop with the point where the rows were dropped. No notify window: drops go nowhere.
    static constexpr UINT kRowChanged = 1120;
    static constexpr UINT kDragOver = 3000;
    static constexpr UINT kDrop = 3005;
    void SetNotifyWnd(HWND wnd) { m_hNotifyWnd = wnd; }
    bool Dragging() const { return m_bDragging; }
    // The picture of a drag: the titles of the first ten selected rows on white, one a line,
    // as wide as the widest (at most 200 pixels); null when nothing is selected.
    HIMAGELIST CreateDragImage() const;
    static HCURSOR NoDropCursor();

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void FreePaintBuffer();
    static const wchar_t* IconTableItem(int key);
    HICON FileIconOfKey(int key) const;
    // The icon key of a file's type: 2 without a file, a shell icon's key from 13 up per
    // extension (made once), 0 when the type has no icon.
    int GetFileIconKey(const std::wstring& path);
    // The first cell's value of a row of a record: its file's icon (kind 6 for shell icons).
    void SetFileIconValue(SRow& row, const std::wstring& path);
    void DrawHeader(HDC dc, const RECT& client);
    void DrawRow(HDC dc, const RECT& rect, int row);
    void DrawProgress(HDC dc, int x, int w, const RECT& rect, const std::wstring& text);
    void DrawCellText(HDC dc, const RECT& rect, int columnId, int position, int format, const std::wstring& text,
                      bool highlight);
    int MeasureText(HDC dc, const wchar_t* item, const std::wstring& text, const RECT& rect);
    RECT CellRect(int row, int position) const;
    void ToggleReadState(int row, int position);
    void OpenImportanceChooser(int row, int position);
    // The chooser's pictures, the library's PNG resources 2000 to 2005, read once.
    void LoadImportanceImages();
    void PlaceImportanceChooser();
    void EndImportanceEdit(bool commit);
    void SetCellTextAt(int row, int position, const std::wstring& text);
    void BeginRowDrag(int x, int y);
    void DragRowsTo(int x, int y);
    void EndRowDrag(int x, int y, bool drop);
    void UpdateToolTip(int x, int y);
    void FillRow(int n, const SLiteratureListInfo& record, SRow& row);
    // Removes the rows (ascending positions, each once) and their held records in one pass;
    // an open chooser on one of them is cancelled, the focus, the chooser and the other
    // row indexes move with their records.
    void RemoveRows(const std::vector<int>& rows);
    void RowsChanged();
    // Widens the row-number column (shown position 0) by what the highest row number needs
    // beyond its text area, so that "10" and on are not cut to an ellipsis; never narrows it.
    void FitNumberColumn();
    // The current key: what the owner was last told is focused; reported once per change.
    void ReportCurrent(const std::wstring& key, bool withClick);
    void OnContextMenu(int x, int y);
    void OnColumnCommand(int index);
    // Writes the current widths of the shown columns in one write (on destroy).
    void SaveColumnWidths();
    void WriteColumns(const ColumnList& columns, bool widths);
    void AddRecordRows();
    void DeleteAllRows();
    void DeleteRow(int row);
    int AddLiteratureRow(const std::wstring& unitKey, const std::wstring& key);
    void SortByColumn(int position, bool ascending);
    void ResetSort();
    void ClearSortMarks();
    int ColumnPositionAt(int x) const;
    // The shown column at a position, null when none.
    std::shared_ptr<SListColumn> ShownColumn(int position) const;
    // The shown position whose header divider (its right edge, 3 pixels each way) is at x; -1.
    int DividerAt(int x) const;
    // Follows the mouse: whether it is over a clickable cell part, the read-state cell's row.
    void UpdateHot(int x, int y);
    int PageRows() const;
    void EnsureVisible(int row);
    void SetFocusedRow(int row);
    void Notify(const std::wstring& key, EListCtrlNotify kind, unsigned a = 0, int b = 0);
    void ReportFocusAndSelection();
    // The usage record of an edit of the row: the code with the row's title text.
    void ReportUsage(int code, int row);
    void OnClickRow(int row, bool ctrl, bool shift);
    void OnKey(UINT vk);
    void ResizeSelection();
    std::shared_ptr<SLiteratureListInfo> RecordOf(const std::wstring& key) const;
    void Invalidate();
    int Skin(const wchar_t* item, HDC dc, const RECT& rect, const wchar_t* text);

    HWND m_hWnd = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    GridNotifyCallback m_notify;
    GridUsageCallback m_usage;
    std::vector<SRow> m_rows;
    std::vector<char> m_sel;
    std::vector<std::shared_ptr<SLiteratureListInfo>> m_records;
    std::vector<int> m_shownColumnIds;
    ColumnList m_listColumns;
    std::map<std::wstring, ColumnList> m_allListColumns;
    std::wstring m_strConfigPath;
    std::wstring m_strListName;
    std::set<int> m_highlightColumnIds;
    std::wstring m_strSearchText;
    int m_nSearchField = 0;
    int m_nRowHeight = 35;
    int m_nHeaderHeight = 35;
    COLORREF m_clrStripe = RGB(238, 239, 241);
    COLORREF m_clrSelection = RGB(0xBF, 0xDB, 0xFF);
    COLORREF m_clrProgressFrame = RGB(0xFF, 0xCC, 0xA0);
    COLORREF m_clrProgress = RGB(0xFF, 0xCC, 0x82);
    COLORREF m_clrProgressText = RGB(0x62, 0x62, 0x62);
    int m_nProgressHeight = 15;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    HWND m_hImportance = nullptr;
    CBitmapCombo m_comboImportance;
    std::vector<std::unique_ptr<Gdiplus::Image>> m_importanceImages;
    ULONG_PTR m_gdiplusToken = 0;
    HWND m_hNotifyWnd = nullptr;
    HIMAGELIST m_pDragImage = nullptr;
    bool m_bDragging = false;
    bool m_bPressed = false;
    POINT m_ptPress{};
    int m_nPressedRow = -1;
    HWND m_hToolTip = nullptr;
    int m_nTipRow = -1;
    int m_nTipPosition = -1;
    std::wstring m_strTip;
    int m_nListFlag = 0;
    int m_bToolTips = 0;
    int m_nTopRow = 0;
    int m_nScrollX = 0;
    int m_nFocusRow = -1;
    int m_nAnchorRow = -1;
    std::wstring m_strFocusKey;
    std::wstring m_strCurrentKey;
    mutable std::unordered_map<std::wstring, int> m_keyIndex;  // lower-case key -> its first row
    mutable bool m_keyIndexValid = false;
    int m_bSaveWidths = 0;
    // A header divider being dragged: the column's position, where the drag began and the
    // width then; -1 when none.
    int m_nSizingColumn = -1, m_nSizingFrom = 0, m_nSizingWidth = 0;
    POINT m_ptMouse{-1, -1};
    bool m_bOverClickable = false;
    int m_nHotRow = -1;  // the row whose read-state cell is under the mouse
    static constexpr int kMinColumnWidth = 8;
    std::wstring m_strWritePath;  // the common documents copy, where changes go
    std::wstring m_strColumnFile;
    std::map<std::wstring, std::wstring> m_remarkTips;  // lower-case row key -> the remarks' tip
    std::map<std::wstring, std::pair<HICON, int>> m_fileIcons;  // extension -> (small icon, key)
    int m_nNextIconKey = 13;
    HMENU m_hLastMenu = nullptr;
    int m_nSortMarkColumn = -1;
    int m_nPaintedRows = 0;
    HDC m_hPaintDc = nullptr;
    HBITMAP m_hPaintBitmap = nullptr;
    HGDIOBJ m_hPaintOldBitmap = nullptr;
    int m_nPaintW = 0, m_nPaintH = 0;
    bool m_attached = false;
};

}  // namespace GridView
