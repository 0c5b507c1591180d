#pragma once
// CEditListCtrl: a report list whose entries are renamed and retyped in place (the
// attachments of a record: column 0 the title, column 1 the attachment type).
//
// A click on a title opens a CInEdit exactly over the title's label rectangle; a click on a
// type opens a CInComboBox of the attachment types over the cell, while the row's type is
// editable (SetRowTypeEditable) and the type column is not locked. Enter or the next click
// commits, Escape cancels. The parent hears of committed changes by message:
//   1140 (kEditListTitleChanged)  wparam: the new title (const wchar_t*, valid during the call), lparam: row
//   1090 (kEndInPlaceEdit)        wparam: the new attachment type id, lparam: row
//   1138 (kEditListDoubleClick)   wparam: row (a double click while editing is on)
// An empty or unchanged title and an unchanged type change nothing; a title of spaces only
// and a second full text ("全文" while m_nFullTextRow names another row) are refused with a
// message box and the cell keeps its text. A title is read up to 259 characters.
//
// Every cell shows its full text as a tooltip (at most 400 pixels wide) from the tip table,
// keyed row * 100 + column, which the list's own writes keep and the owner keeps in step with
// deleted rows (RemoveRowTips). The open editor follows its cell through scrolling and the
// wheel.
//
// With editing off, a double click opens the document named in column 1 with the shell, with
// no parameters, and only when it is an existing file inside the document folder
// (SetDocumentFolder) that is no program; anything else is logged and ignored.
//
// The list is a "SysListView32" child window subclassed by this object; the object outlives
// its window. Everything runs on the window's thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Code/GridView/InPlaceEditors.h"

namespace GridView {

constexpr UINT kEditListTitleChanged = WM_USER + 116;  // 1140
constexpr UINT kEditListDoubleClick = WM_USER + 114;   // 1138

struct SAttachmentType {
    int id;
    const wchar_t* name;
};
// The attachment types by id: 0 "相关资料", 1 "全文", 2 "参考文献", 3 "引证文献".
const std::vector<SAttachmentType>& AttachmentTypes();
constexpr int kFullTextType = 1;

class CEditListCtrl {
public:
    CEditListCtrl() = default;
    virtual ~CEditListCtrl();
    CEditListCtrl(const CEditListCtrl&) = delete;
    CEditListCtrl& operator=(const CEditListCtrl&) = delete;

    // A report list child of `parent` (LVS_REPORT is added to the style).
    HWND Create(DWORD style, const RECT& rect, HWND parent, UINT id);
    HWND GetHwnd() const { return m_hWnd; }

    int InsertColumn(int column, const std::wstring& caption, int width);
    // A new row with the title in column 0 (an index outside the list appends); its index.
    int InsertRow(int index, const std::wstring& title);
    // Sets the cell's text and, when the list took it, records it as the cell's tip.
    BOOL SetCellText(int row, int column, const std::wstring& text);
    std::wstring GetCellText(int row, int column) const;
    // Property 1 of the row set to 1: its type may be changed. 0 for a row without properties.
    int SetRowTypeEditable(int row);
    // After the owner deleted that row: every later row's tips move up one row.
    void RemoveRowTips(int row);
    // Every tip from that row on moves one row down (its row left without tips).
    void ShiftTipsDown(int fromRow);
    void SetCellTip(int row, int column, const std::wstring& text);
    std::wstring GetCellTip(int row, int column) const;
    void ClearCellTips();

    // Ends the open edit (1 commits, 0 cancels), as message 1090 to the list does.
    void EndEdit(int commit);
    bool IsEditing() const { return m_edit.IsOpen() || m_combo.IsOpen(); }
    HWND GetEditorHwnd() const { return m_edit.IsOpen() ? m_edit.GetHwnd() : m_combo.GetHwnd(); }

    // The folder a double click with editing off may open documents in.
    void SetDocumentFolder(const std::wstring& folder) { m_strDocumentFolder = folder; }
    // Whether that text names a document the double click may open (an existing file inside
    // the document folder that is no program); the full path through `path`.
    bool MayOpenDocument(const std::wstring& text, std::wstring* path) const;

    int m_bEditable = 1;
    int m_bTypeLocked = 0;
    int m_nFullTextRow = -1;
    int m_nEditRow = -1;
    uint16_t m_nTipHitMask = 0xFFFF;

protected:
    // A tip text handed to the tooltip (for hosts that report them).
    virtual void OnTipShown(int /*row*/, int /*column*/, const std::wstring& /*text*/) {}

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l);
    LRESULT Default(UINT m, WPARAM w, LPARAM l);
    static std::wstring TipKey(int row, int column);
    int RowCount() const;
    RECT SubItemRect(int row, int column, int part) const;
    void OnLeftButtonDown(WPARAM w, LPARAM l);
    void OnDoubleClick(WPARAM w, LPARAM l);
    void OpenTitleEditor(int row);
    void OpenTypeChooser(int row);
    void PlaceEditor();
    void UpdateToolTip(POINT p);
    void OnTipRequest(NMHDR* hdr);

    HWND m_hWnd = nullptr;
    WNDPROC m_pfnDefault = nullptr;
    HWND m_hToolTip = nullptr;
    int m_nScrollPos = 0;
    int m_nTipKey = -1;
    std::wstring m_strTip;
    std::wstring m_strDocumentFolder;
    std::map<std::wstring, std::wstring> m_tips;
    std::vector<std::map<int, int>> m_rowProperties;
    CInEdit m_edit;
    CInComboBox m_combo;
};

}  // namespace GridView
