#pragma once
// The chooser's tree with columns: CTreeListView, a container window of class "TreeList" that
// holds a column header (child id 1) over CTreeList (child id 2), the native tree ("SysTreeView32"
// with buttons, lines, check boxes and full-row selection) painted row by row by the list itself.
//
// Contract:
// - Every item carries a record (its item data): a user pointer (0 at insertion; -1 is read for
//   no item or an item without record) and one text per header column present at insertion
//   (column 0 the item's text). A record is freed when its native item is deleted, one item or
//   all (TVN_DELETEITEMW), and all that remain when the control goes.
// - Rows are SM_CYMENU high. Painting draws only the rows in the client area: white, the sorted
//   column tinted RGB(245, 245, 245), grid lines RGB(198, 198, 198), the selected row
//   ARGB FFFFF0C9, per row its arrow (glyph frame 0/1, only with children), its check box
//   (frame 2/3), its image (16 x 16) and the column texts, single-line, vertically centred and
//   ended with "..." when too long (column 0 left-aligned, the others by their header format).
// - A left press on a check box gives the item and all its descendants the new state and, when
//   it unchecks, clears the check of the parent (one level only); then the parent window gets
//   WM_NOTIFY with the bare NMHDR code kTreeListCheckChanged (-419). A press on the arrow
//   expands or collapses. The press is not passed to the native tree.
// - A click on header column k sorts at every depth by the texts of column k (lstrcmpW):
//   descending first, then alternating; the header shows HDF_SORTDOWN / HDF_SORTUP on k only.
// - Horizontal scrolling is the scroll helper's (options 0x52: the helper scrolls horizontally
//   and leaves the vertical bar to the native tree); the header follows the position. The wheel
//   scrolls the rows while they do not all fit, else the columns when they do not.
// - The view passes every notice of the tree on to its own parent unchanged (TVN_SELCHANGEDW...).
// User-interface thread only.

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Code/LinkAide/GlyphStrip.h"
#include "Header/LinkAide/LinkAideExport.h"
#include "Header/GridView/MFCScroll.h"
#include "Platform/Controls/Afx.h"

namespace linkaide {

// The code of the notice sent after a check box was clicked (TVN_ITEMCHANGEDW's value).
inline constexpr UINT kTreeListCheckChanged = static_cast<UINT>(-419);
inline constexpr UINT kTreeListHeaderId = 1;
inline constexpr UINT kTreeListTreeId = 2;

struct STreeItemRecord {
    void* pUser = nullptr;
    std::vector<CString> texts;
};

class LINKAIDE_API CTreeList : public GridView::CMFCScroll<CTreeCtrl> {
public:
    CTreeList();
    ~CTreeList() override;

    // The native tree as a child of `parent` (the view); the glyphs and the grid pen are made.
    BOOL CreateTree(CWnd* parent, const RECT& rect, UINT id);
    void SetHeader(HWND header) { m_hHeader = header; }
    HWND Header() const { return m_hHeader; }

    HTREEITEM InsertItem(const wchar_t* text, int image, HTREEITEM parent = TVI_ROOT);
    // The same with the texts of columns 1, 2, ... and the user pointer set at once (one message
    // to the native tree: a worker thread fills a hidden tree with it).
    HTREEITEM InsertItem(const wchar_t* text, int image, HTREEITEM parent, const std::vector<std::wstring>& columns,
                         void* user);
    // The number of header columns new records get texts for (the view keeps it).
    void SetColumnCount(int columns) { m_nColumns = columns; }
    // Sets the text of the column when the item's record has that many texts.
    BOOL SetItemText(HTREEITEM item, int column, const wchar_t* text);
    CString GetItemText(HTREEITEM item, int column) const;
    // The record's user pointer; -1 for no item or an item without record.
    INT_PTR GetItemUser(HTREEITEM item) const;
    BOOL SetItemUser(HTREEITEM item, void* user);
    BOOL DeleteItem(HTREEITEM item);
    void DeleteAllItems();
    // Frees the record the native item carried (the view calls it on TVN_DELETEITEMW).
    void ItemDeleted(LPARAM itemData);
    size_t RecordCount() const {
        std::lock_guard<std::mutex> g(m_recordsLock);
        return m_records.size();
    }

    BOOL GetCheck(HTREEITEM item) const;
    void SetCheck(HTREEITEM item, BOOL checked);
    // The item and all its descendants.
    void SetCheckDeep(HTREEITEM item, BOOL checked);
    HTREEITEM GetChild(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
    HTREEITEM GetNextSibling(HTREEITEM item) const { return Next(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return Next(item, TVGN_PARENT); }
    HTREEITEM GetRoot() const { return Next(nullptr, TVGN_ROOT); }
    BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
    void SetImageList(HIMAGELIST images) { SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)); }

    // Sorts the roots and the children of every item at every depth by column k.
    void SortByColumn(int column, bool ascending);
    int SortedColumn() const { return m_nSortedColumn; }
    void SetSortedColumn(int column) { m_nSortedColumn = column; }
    // The scroll helper's content size (the header's right edge, the client height).
    void SetContentSize(int width, int height);
    // The header placed over the columns at the horizontal position.
    void PlaceHeader(int width);
    int RowHeight() const { return m_nHeaderHeight; }
    int ContentRightOfColumns() const;

    // One page of rows painted into dc for the update rectangle (the client's coordinates).
    void Paint(HDC dc, const RECT& update);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HTREEITEM Next(HTREEITEM item, UINT code) const {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    STreeItemRecord* Record(HTREEITEM item) const;
    int ColumnCount() const;
    RECT ColumnRect(int column) const;
    void PaintRow(HDC dc, void* graphics, HTREEITEM item, const RECT& line, int clientWidth, HIMAGELIST images);
    void LeftDown(POINT p, bool notify);
    // Whether rows lie above or below the client area.
    bool RowsOverflow() const;
    void SortChildren(HTREEITEM parent, int column, bool ascending);

    int m_nHeaderHeight;
    int m_nSortedColumn = -1;
    BOOL m_bGridLines = TRUE;
    HPEN m_hGridPen = nullptr;
    HWND m_hHeader = nullptr;
    int m_nColumns = 0;
    mutable std::mutex m_recordsLock;
    std::unordered_set<STreeItemRecord*> m_records;
    std::unique_ptr<GlyphStrip> m_glyphs;
    ULONG_PTR m_gdiplusToken = 0;
};

class LINKAIDE_API CTreeListView : public CWnd {
public:
    CTreeListView() = default;
    ~CTreeListView() override;

    // Registers "TreeList" once and makes the view with its header and tree.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);
    // Inserts header column `index` (left-aligned) and sets the tree's content width.
    int AddColumn(int index, const wchar_t* text, int width);
    CTreeList& Tree() { return m_tree; }
    HWND Header() const { return m_hHeader; }
    // A click on header column k (HDN_ITEMCLICKW's work).
    void ClickColumn(int column);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnHeaderNotify(NMHDR* hdr);
    void OnSize(int width, int height);

    HWND m_hHeader = nullptr;
    CTreeList m_tree;
    int m_nTrackLine = -1;
};

}  // namespace linkaide
