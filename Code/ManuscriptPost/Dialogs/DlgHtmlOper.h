#pragma once
// CDlgHtmlOper: what the service's dialogs share and the COM object sets before it shows one.
// The HTML dialogs derive from it; until a definition has one of its own, this base is the
// plain dialog every definition shows: its page's title as caption and first line, the page's
// text, the incoming text of a modal chain (control 1002) and the buttons "确定" (IDOK, also
// Enter) and "取消" (IDCANCEL, also Esc and closing the window).
//
// Contract:
//  - The page (m_pagePath, UTF-8 HTML) is read at each showing. Hand-on text: the text of its
//    element with id "handon" (ANSI), read after a showing that ended with IDOK. Selected row:
//    the id of its first element of class "selected" without its first four characters (ANSI).
//    Table view: the task manager's view named by the first element's "data-view" attribute.
//  - DoModal(owner) runs the dialog on the calling thread until it ends and answers IDOK (1)
//    or IDCANCEL (2); 0 when a WM_QUIT ended it (the quit is posted again); -1 when the window
//    cannot be made or is open already. Before a dialog that chooses a journal's style (mode 1)
//    ends with a code, the check operation (when set) is asked; 0 keeps the dialog open. ShowModeless makes the window once (no owner),
//    shows it and brings it to the top.
//  - While its window lives, a dialog with an entry text is in the running-window registry
//    under that text. When the entry names a caller window, the window gets the registered
//    message "InitPaperSubmitWnd" (wParam the entry's number, lParam this window) when the
//    dialog opens and "ClosePaperSubmitWnd" (the same parameters) when it ends.
//  - 0x467 (WM_USER + 103) brings the dialog forward, top-most for a moment, and starts timer
//    300 (200 ms).
//  - CopyFinishNotify runs on the pool thread of a finished copy: it logs, and posts 1129
//    (WM_USER + 105) to the dialog's window; OnCopyFinished then runs on the dialog's thread.
//  - Prepare runs before every modal showing and resets the per-showing state.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Window/WindowImpl.h"

class CDataManager;
class CHtmlTableDataTool;

#define WM_COPY_FINISHED (WM_USER + 105)
#define WM_BRING_TO_FRONT (WM_USER + 103)

class CDlgHtmlOper : public CWindowImpl<CDlgHtmlOper> {
public:
    DECLARE_WND_CLASS_EX(L"VemoManuscriptDialog", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_BTNFACE)

    CDlgHtmlOper(const std::wstring& pagePath, const std::string& firstFocus, const std::string& unused = {},
                 int width = -1, int height = -1);
    ~CDlgHtmlOper() override;

    void SetDataManager(std::shared_ptr<CDataManager> manager);
    std::shared_ptr<CDataManager> DataManager() const { return m_manager; }

    virtual void Prepare() {}
    INT_PTR DoModal(HWND owner);
    HWND ShowModeless();
    // Ends the showing with the code (a modeless dialog is destroyed) unless the check
    // operation refuses it; whether it ends.
    bool EndWith(unsigned code);

    // Read after a modal showing that ended with 1.
    virtual std::string HandOnText() const;
    virtual std::shared_ptr<CHtmlTableDataTool> TableTool() const;
    virtual std::string SelectedRowKey() const;
    void CopyFinishNotify(const std::string& source, const std::string& target);

    // Item `index` of an element collection of a page as an element, an input element or a
    // table: E_POINTER without an out pointer, E_NOINTERFACE for an object that is no
    // collection or an item without that interface, the collection's failure for an item not
    // there (E_FAIL when it answered none without one); the out pointer is null on every failure.
    static HRESULT GetElementByIndex(IDispatch* collection, long index, IHTMLElement** element);
    static HRESULT GetInputElementByIndex(IDispatch* collection, long index, IHTMLInputElement** element);
    static HRESULT GetTableElementByIndex(IDispatch* collection, long index, IHTMLTable** element);

    std::function<int(unsigned& endCode)> m_libraryOperation;
    std::function<bool(int value, const std::string& key, int& endCode)> m_itemOperation;
    std::function<int(CDlgHtmlOper* dialog, unsigned endCode)> m_checkOperation;
    int m_nMode = -1;           // -1 from ShowWindow, 1 from SelectNewStyle
    std::wstring m_entry;       // the key in the running-window registry; empty for none
    std::string m_incoming;     // the previous window's hand-on text in a modal chain
    int m_nItemValue = 0;       // the item dialogs' value and key
    std::string m_itemKey;
    std::wstring m_pagePath;
    std::string m_firstFocus;

    BEGIN_MSG_MAP(CDlgHtmlOper)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_BRING_TO_FRONT, OnBringToFront)
        MESSAGE_HANDLER(WM_COPY_FINISHED, OnCopyFinishedMessage)
    END_MSG_MAP()

    // The parts of the plain dialog (client coordinates), for its tests.
    static constexpr int kWidth = 480, kHeight = 300;
    static constexpr int kTitleId = 1000, kTextId = 1001, kIncomingId = 1002;

protected:
    // On the dialog's thread, once per finished copy.
    virtual void OnCopyFinished() {}

private:
    struct Page {
        std::wstring title, text, handOn, selected, view;
    };
    void LoadPage();
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBringToFront(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCopyFinishedMessage(UINT, WPARAM, LPARAM, BOOL&) {
        OnCopyFinished();
        return 0;
    }
    void TellCaller(const wchar_t* message);

    std::shared_ptr<CDataManager> m_manager;
    Page m_page;
    std::wstring m_registered;  // the entry this window is registered under
    HWND m_caller = nullptr;
    unsigned m_callerNumber = 0;
    bool m_modal = false, m_ended = false;
    unsigned m_result = IDCANCEL;
};
