#pragma once
// The record viewer of the comparison dialog: one literature record as an editable list of
// field rows laid out for a reference type (label in column 0, value in column 1).
//
// Contract:
// - Rows: "文献类型" (the type's name) first, then the field rows of the type in the order of
//   the formatter's field positions, each row a label of the record-editing label table
//   (GetFieldLabelTable) showing the first field that label writes. Types outside 1 to 11
//   are laid out as type 5.
// - Editing (SetEditable non-zero): a click on a value cell opens an edit over the cell; Enter
//   or leaving the edit ends it and commits, Esc drops it. A commit of the type row whose text
//   is a type number or a type name raises kind 1 with the number; any other commit raises
//   kind 2 with the new text and shows it in the cell. Nothing is written to the record here:
//   the owner applies the notification.
// - SendMessage(1090, 1, 1) ends a running edit and commits it (its notification arrives
//   before the call returns).
// - Everything runs on the thread of the owning dialog.

#include <functional>
#include <memory>
#include <string>

#include "Header/Records/LiteratureInfo.h"
#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

enum EMulLineListCtrlNotify { eMulLineTypeChanged = 1, eMulLineCellEdited = 2 };

// The message that ends a running cell edit (wParam 1: commit).
constexpr UINT kViewerEndEdit = WM_USER + 66;

class CITEFORGE_DIALOG_API CRecordViewer {
public:
    using NotifyCallback = std::function<int(int row, int kind, const std::wstring& text)>;

    CRecordViewer() = default;
    ~CRecordViewer();
    CRecordViewer(const CRecordViewer&) = delete;
    CRecordViewer& operator=(const CRecordViewer&) = delete;

    // The viewer window (a child of `parent` with that id); 0 on failure.
    HWND Create(HWND parent, const RECT& rect, UINT id);
    HWND Window() const { return m_wnd; }
    HWND List() const { return m_list; }
    void InsertColumn(int index, const std::wstring& text, int format, int width);
    void SetRecords(const std::wstring& vunGuid, std::shared_ptr<SLiteratureInfo> record, int type);
    void SetEditable(int editable) { m_editable = editable != 0; }
    void SetNotifyCallback(NotifyCallback callback) { m_notify = std::move(callback); }
    void GetCellText(std::wstring& text, int row, int column) const;
    LRESULT SendMessage(WPARAM wParam, LPARAM lParam);
    // Reads the record through the data middle layer and shows it laid out for its own type
    // (an unreadable record shows nothing).
    void ShowLiterature(ISwitchboard& sb, const std::wstring& user, const std::wstring& vunGuid,
                        const std::wstring& literGuid);
    int RowCount() const;

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
    void BeginEdit(int row);
    void EndEdit(bool commit);

    HWND m_wnd = nullptr;
    HWND m_list = nullptr;
    HWND m_edit = nullptr;
    WNDPROC m_editProc = nullptr;
    int m_editRow = -1;
    bool m_editable = false;
    bool m_ending = false;
    NotifyCallback m_notify;
};

// Applies a notification of an editable viewer to the record it shows: a new type (kind 1) is
// stored in sStyle with its presence bit and the rows of that type are laid out; an edited row
// (kind 2) is written into the field(s) its label names. Returns 1.
int ApplyViewerNotify(CRecordViewer& viewer, const std::wstring& vunGuid, const std::shared_ptr<SLiteratureInfo>& record,
                      int row, int kind, const std::wstring& text);

// The rows of a type: "文献类型" and the labels of its field rows.
std::vector<std::wstring> RecordViewerLabels(int type);

}  // namespace citeforge
