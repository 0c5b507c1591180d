#pragma once
// IGridView: the sortable literature list of the list library GridView, for the main
// program's list views. A list window whose columns come from a named list of the column
// configuration file, whose rows carry a row key and a second key (in the literature lists the
// literature GUID and the unit GUID; keys compare without regard to case), and which loads
// and refreshes literature records itself through ISwitchboard with the current user of
// ZySysUser. It observes the data notices of ISwitchboard itself and keeps the rows it shows
// current (reading state, record and full-text path changes).
//
// Everything is called on the user-interface thread that owns the list window. NewObj makes
// the object without a window; Create makes it. The owner releases its pointer before its
// own window's destruction completes. An empty pointer from NewObj means "no list".
//
// Only the rows in view are drawn: a paint costs the visible rows, not the row count.
//
// The selection belongs to the records: it moves with them through sorts and removals. The
// owner hears of the focused key once per change (the current key, what GetFocusedItem
// gives): a click on a row reports the focus when its key differs from the current key and
// then the click; a click on the empty area reports the click with "" and keeps the current
// key; the focusing operations report the key as the caller wrote it; a sort that brings
// another record under the focus reports it. Look-ups by key go through an index.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Windows.h"

#define GRIDVIEW_API __attribute__((visibility("default")))

struct SLiteratureInfo;
struct SLiteratureListInfo;
struct SLiteratureRelate;

// What the list tells its owner (the callback's second argument).
enum EListCtrlNotify : int {
    eListNotifyOpen = 1,    // a row was double-clicked: its key
    eListNotifyFocus = 2,   // the focused row changed: its key, empty when it was removed
    eListNotifyEdited = 3,  // a cell was edited in place: the row's key
    eListNotifySelect = 4,  // a click on a row (its key, after a focus notice when the key is new) or the empty area ("")
    eListNotifySorted = 5,  // sorted by a header click: empty key, the column id and 1 ascending / 0 descending
};

using GridNotifyCallback = std::function<int(std::wstring key, EListCtrlNotify, unsigned int, int)>;
// Where the list reports the user's edits for the usage statistics of the web-access process
// (operation code and text): 85 a read state toggled, 79 an importance level chosen, each with
// the row's title (empty while the title column is hidden).
using GridUsageCallback = std::function<void(int code, const std::wstring& text)>;
// Unit GUID (second key) to the row keys selected under it.
using GridKeyMap = std::map<std::wstring, std::set<std::wstring>>;

class GRIDVIEW_API IGridView {
public:
    static std::shared_ptr<IGridView> NewObj();
    virtual ~IGridView();

    // Making and wiring.
    virtual HWND Create(HWND parent, const std::wstring& configName) = 0;
    virtual void EnableToolTips(BOOL enable) = 0;
    virtual void SetListFlag(int flag) = 0;
    virtual void SetNotifyCallback(GridNotifyCallback callback) = 0;
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;

    // Filling. SetLiteratureList: request 10047 for (unit, current user, folder; empty for
    // the whole unit); 0 and an empty list when it fails, else 1.
    virtual int SetLiteratureList(const std::wstring& vunGuid, const std::wstring& folderGuid) = 0;
    // Filters the held records by the text in a field, without regard to case, and rebuilds
    // the rows of the matching ones unsorted (the text marked in title, authors and year): 0
    // the first of title, authors, year, keywords, summary, publication time and place that
    // holds it; 1 title; 2 authors; 3 year; 4 keywords; 5 summary; 6 publication time; 7
    // publication place. An empty text shows every held record; another code keeps the
    // previous filter. The focus and the current key are emptied. 0 before Create, else 1.
    virtual int RefreshList(int searchField, int searchMode, const std::wstring& text, const std::wstring& vunGuid,
                             const std::wstring& folderGuid) = 0;
    virtual int InsertRow(int position, int columnId, const std::wstring& text, const std::wstring& extra, int value,
                          const std::wstring& key, const std::wstring& secondKey) = 0;
    // 1 when the row exists and a shown column has the id (its cell replaced), else 0.
    virtual int SetCellText(int row, int columnId, const std::wstring& text, const std::wstring& extra,
                             int value) = 0;
    virtual void UpdateItem(const std::wstring& key) = 0;
    // The icon key of the file's type: 2 without an existing file, from 13 up a shell icon per
    // extension, 0 when the type has none.
    virtual int GetFileIcon(const std::wstring& path) = 0;
    virtual void RemoveItem(const std::wstring& key, const std::wstring& vunGuid, BOOL notRead) = 0;
    virtual void RemoveItems(const GridKeyMap& keys) = 0;
    virtual void ClearList() = 0;

    // Selection and focus.
    // SelectItems: the rows of the keys selected, a key the list lacks read from the data
    // server and appended (skipped when it cannot be read); the last one focused.
    virtual void SelectItems(const std::wstring& vunGuid, const std::set<std::wstring>& keys) = 0;
    virtual void SelectKeys(const std::set<std::wstring>& keys, const std::wstring& vunGuid, BOOL notRead) = 0;
    // SelectRows: those rows become the selection (rows outside the list are ignored; an
    // empty set clears it), the last one focused.
    virtual void SelectRows(const std::set<int>& rows) = 0;
    virtual void FocusItem(const std::wstring& vunGuid, BOOL notRead, const std::wstring& key) = 0;
    virtual void SetItemState(const std::wstring& key, UINT state, UINT mask) = 0;
    virtual void SelectAll() = 0;
    virtual void InvertSelection() = 0;
    virtual BOOL GetSelectedKeys(GridKeyMap& keys) = 0;
    virtual BOOL GetSelectedRecords(std::vector<std::shared_ptr<SLiteratureListInfo>>& records) = 0;
    virtual void GetFocusedItem(std::wstring& vunGuid, std::wstring& key) = 0;
    virtual int GetItemCount() = 0;
    virtual int FindRowByKey(const std::wstring& key, const std::wstring& vunGuid, BOOL notRead) = 0;
    virtual bool GetCellTextByKey(std::wstring& text, int columnId, const std::wstring& key) = 0;
    virtual BOOL GetItemRecord(std::shared_ptr<SLiteratureInfo>& record, std::shared_ptr<SLiteratureRelate>& state,
                               const std::wstring& key) = 0;

    // Sorting and scrolling. The vertical position is the top row; ScrollRows moves by dx
    // pixels and by that many rows.
    virtual void SetSortMark(int columnId, int order) = 0;
    virtual int GetScrollPos(int bar) = 0;
    virtual int ScrollRows(int dx, int rows) = 0;

    // The owner's usage reporter; without one the edits are reported to nobody.
    virtual void SetUsageCallback(GridUsageCallback callback) = 0;

    // Look-ups by the row's number (its 1-based position when the list was filled) and unit.
    // GetCellText: 1 with the cell of the shown column of that id, 0 (text unchanged) when no
    // row or no such shown column. FindRow: the first such row, -1 when none.
    virtual int GetCellText(std::wstring& text, int columnId, int number, const std::wstring& vunGuid) = 0;
    virtual int FindRow(int number, const std::wstring& vunGuid) = 0;
    // Sets the scroll position of a bar (0 horizontal in pixels, 1 vertical: the top row),
    // limited to the list, and draws again; the previous position.
    virtual int SetScrollPos(int bar, int pos) = 0;

protected:
    IGridView() = default;
};
