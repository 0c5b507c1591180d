#pragma once
// IMultiLineListViewer: one literature record shown as label and value rows, from the list
// library GridView. A child window (class "MultiList") holding a column header and the row
// list below it; the rows of a record type and their editors come from the library's record
// sheet layouts. Values the user commits in place are reported through the callback (row,
// MLN_VALUECHANGED, the new text); a double click in an editable view reports MLN_DBLCLICK
// with the row's label (row -1 below the last row). The link row's tooltip shows the link's
// hint only; nothing is opened by the view.
//
// NewObj makes the object without a window; Create makes it (slots 4 and 6 need it: a callback
// set before Create is dropped). Rows and columns out of range read empty and write FALSE.
// ShowLiterature reads the record from the data server (the current user of ZySysUser) and
// leaves the rows as they were when it cannot be read; a record of another type than the rows
// show rebuilds them. Everything runs on the user-interface thread that made the window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Windows.h"

#ifndef GRIDVIEW_API
#define GRIDVIEW_API __attribute__((visibility("default")))
#endif

struct SLiteratureInfo;

enum EMulLineListCtrlNotify : int {
    MLN_RECTYPECHANGED = 1,  // reserved: a change of the record type (not sent)
    MLN_VALUECHANGED = 2,    // a value committed (its text) or a drop-list entry chosen (its data)
    MLN_DBLCLICK = 3,        // a double click in an editable view (the row's label)
};

using MultiLineNotifyCallback = std::function<int(unsigned int, EMulLineListCtrlNotify, std::wstring)>;

class GRIDVIEW_API IMultiLineListViewer {
public:
    static std::shared_ptr<IMultiLineListViewer> NewObj();
    virtual ~IMultiLineListViewer();

    virtual HWND Create(HWND parent, const RECT* rect, int id) = 0;
    // A header item (format as HDF_LEFT/HDF_RIGHT/HDF_CENTER); its index or -1.
    virtual int InsertColumn(int index, const wchar_t* text, int format, int width) = 0;
    // The record's rows as a record of that type (key not used).
    virtual void ShowRecord(const std::wstring* key, std::shared_ptr<SLiteratureInfo>* record, int type) = 0;
    virtual void AddLinkToolTip() = 0;
    virtual void SetEditable(int editable) = 0;
    virtual void SetNotifyCallback(MultiLineNotifyCallback callback) = 0;
    virtual std::wstring GetCellText(int row, int column) = 0;
    // 1 commits an open edit, 0 drops it.
    virtual void EndEdit(int commit, int column) = 0;
    virtual BOOL SetCellText(int row, int column, const wchar_t* text, int flags) = 0;
    virtual void ShowLiterature(const std::wstring& unitKey, const std::wstring& literatureKey) = 0;
};

// For test hosts: the view's rows as shown (label, value, flags of column 0, the value cell's
// rectangle in the list window's client coordinates) and its list window (null before Create).
struct SMultiLineRowDump {
    std::wstring label, value;
    int labelFlags = 0;
    RECT valueCell{};
};
GRIDVIEW_API std::vector<SMultiLineRowDump> MultiLineViewRows(IMultiLineListViewer* view);
GRIDVIEW_API HWND MultiLineViewListWindow(IMultiLineListViewer* view);
