#pragma once
// CWndNoteSets: the side pane "标注集" (kind 4): the annotations of the open document, one
// row each in a report list (ListCtrl, id 288; columns "类型" with the kind's icon, "页码" with
// "第%d页" and "描述" with the kind text), in the order the reader lists them, new ones at
// the end. Selecting a row tells the owner (id, comment mark, 2); the row's menu item "删除"
// (32999) tells it (id, comment mark, 3). The pane never changes the document.
//
// Kinds: the reader reports 1 highlight, 2 underline, 3 line, 4 rectangle, 5 curve, 6 ellipse
// and 19 note (any commented mark); NoteSetType maps them onto the pane's type numbers (0
// bookmark, 1, 3, 4, 9, 7, 10, 19), NoteSetLook gives a type's kind text and icon: a
// commented mark shows the note icon "@50464", a commented rectangle reads "笔记", other
// commented kinds get "笔记" appended; types outside the table get no row.
//
// The comment test reads the annotation's item XML (reader call 45): its "Item" element's
// IsComment equal to 1. The parser resolves no DTD and no external entity; text that does not
// parse counts as uncommented. An annotation without id, page or item XML gets no row.
// Row keys count up from 1 and restart after Clear (not after LoadAnnotations).
// Everything runs on the window's thread.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Code/VemoLumio/OwerDrawControl/ListCtrl.h"
#include "Code/VemoLumio/Panes/PaneWindow.h"
#include "Platform/Com/Dispatch.h"

struct SListData {
    std::wstring sId;
    int nComment = 0;
    std::wstring sIcon;
};

enum ENoteSetsWndNotify { eNoteSetsClosed = 1, eNoteSetsSelect = 2, eNoteSetsDelete = 3 };

// The pane's type of a reader kind, -1 for a kind the pane does not list.
int NoteSetType(int readerKind);
struct SNoteSetLook {
    std::wstring kind;  // empty: no row
    std::wstring icon;
};
SNoteSetLook NoteSetLook(int type, bool commented);
// Whether an item XML says IsComment="1" (false for text that does not parse).
bool ItemXmlHasComment(const std::wstring& xml);

class CWndNoteSets : public View::CPaneWindow {
public:
    static constexpr int kListId = 288;
    static constexpr UINT kCmdDelete = 32999;

    ~CWndNoteSets() override;
    HWND Create(HWND parent) override { return CreatePaneWindow(parent); }
    void Clear() override;
    virtual HWND CreatePaneWindow(HWND parent) { return CreatePaneHwnd(parent); }
    virtual void SetNotifyCallback(std::function<int(std::wstring, int, ENoteSetsWndNotify)> callback) {
        m_fnNotify = std::move(callback);
    }
    // Rebuilds the rows from the reader's annotation list (nothing for a null reader).
    void LoadAnnotations(IDispatch* reader);
    // 0: a row for the new annotation at the end; 1: the deleted annotation's row removed.
    void OnAnnotationChanged(IDispatch* reader, int action, IUnknown* annotation);
    // Selects the row (as a click does); false outside the list.
    bool SelectRow(int row);
    // The "删除" command on the selected row.
    void DeleteSelected() { OnDeleteCommand(); }

    struct SRow {
        int key;
        std::wstring page, kind;
        std::shared_ptr<SListData> data;
    };
    std::vector<SRow> Rows();
    HWND ListWindow() const { return m_list.m_hWnd; }

protected:
    LRESULT OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnPaneSize(int width, int height) override;

private:
    bool AddAnnotationRow(IDispatch* annotation, IDispatch* reader, int* row);
    int SelectedRow() const;
    std::shared_ptr<SListData> DataOfRow(int row, int* key = nullptr) const;
    void OnDeleteCommand();
    void DeleteAllRows();

    ListCtrl m_list;
    int m_nKey = 0;
    std::map<int, std::shared_ptr<SListData>> m_mapData;
    std::function<int(std::wstring, int, ENoteSetsWndNotify)> m_fnNotify;
};
