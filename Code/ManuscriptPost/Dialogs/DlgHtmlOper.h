#pragma once
// CDlgHtmlOper: the base of the service's dialogs and the dialog of the personal journal lists.
// Its user interface is one page file (the product folder's "投稿\" + the definition's page)
// shown by the layer's page view (Html/PageView.h), which runs nothing of the page: what a page
// would do by script the dialog does natively.
//
// Contract:
//  - Showing: DoModal(owner) runs the dialog on the calling thread until it ends and answers
//    its result (1 OK, 2 cancel; 0 when a WM_QUIT ended it, which is posted again; -1 when the
//    window cannot be made or is open already). ShowModeless makes the window once, shows it
//    and brings it to the top. The window stays hidden until its page's document completed:
//    then it is sized from the body's "dlg_width"/"dlg_height" (else the page's extent, the
//    height plus 20) plus its frame, clamped to the primary work area and centred there, and
//    shown; its caption is the page's title. It gets WM_SIZE (SIZE_RESTORED) also when that
//    size did not change.
//  - Page clicks are commands by the clicked element's id (OnHtmlEvent); the list behaviour
//    (rows, selection, check boxes, counts, tabs, sorting, row commands) works on the current
//    table tool (a row's check box ticked on also selects its row, so that the row commands
//    act on the journal ticked), and the export and import of the personal list write and
//    read ".zyp" files.
//  - Keys: Backspace, Escape, F1-F12, every key with Ctrl, Home/Left/Right with Alt never reach
//    the page; Escape cancels the dialog and Return (outside a text input, unless the dialog
//    takes it there too: ReturnInTextInputIsOk) is OK. A thread
//    keyboard hook gives the page Ctrl+C, Ctrl+V, Ctrl+X (Copy, Paste, Cut) and Delete while a
//    hooked dialog is the active window. The page has no context menu.
//  - Window id "NAME[@HWND[#CODE]]" (read by ParseEntryText): while its window lives a dialog
//    with an id is in the process's window registry. The asking window gets the registered
//    message "InitPaperSubmitWnd" (wParam the code, lParam the dialog) when the dialog opens
//    and "ClosePaperSubmitWnd" (wParam the code, lParam the result) when it closes; an OK on a
//    file request (code >= 0xFFF00000: file-code index in bits 16-19, position in bits 0-15)
//    first sends WM_COPYDATA with the selected journal's file at that position (its path,
//    NUL included, data word the code; only a file below the product folder); a position past
//    the journal's files keeps the dialog open ("选择的期刊没有样式文件" for style files).
//  - While its window lives the dialog's sink is connected to the process's style editor (when
//    one can be made): a name given to a new style is refused ("样式名称重复，请重新输入样式名称！")
//    when a self-defined journal of the personal list ("DB:local:SDJ") has that "p_cname" (as
//    stored, or unescaped as the journal shows it); a name another sink refused already is left
//    refused without a second box.
//  - CopyFinishNotify may run on any thread: it logs and posts WM_USER + 105 to the dialog.
//  - The page file is refused (the error page shows) when another account can write it.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/ShapeCraft/IStyleEditObj.h"
#include "Platform/Com/DispEvent.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Html/PageView.h"
#include "Platform/Window/WindowImpl.h"

class CDataManager;
class CHtmlTableDataTool;
struct TableColumn;
using DBCell = std::shared_ptr<std::string>;

#define WM_BRING_TO_FRONT (WM_USER + 103)
#define WM_SHOW_TEXT (WM_USER + 104)
#define WM_COPY_FINISHED (WM_USER + 105)

// The usage codes the dialogs report.
enum : int {
    kUsageSubmit = 202, kUsageDelete = 203, kUsageAdd = 204, kUsageNew = 205, kUsageEdit = 206,
    kUsageExport = 207, kUsageImport = 208, kUsageWrite = 217,
};

class CDlgHtmlOper : public CWindowImpl<CDlgHtmlOper>,
                     public vemo::platform::html::PageEventHandler,
                     public IDispEventSimpleImpl<1, CDlgHtmlOper, &DIID__IStyleEditObjEvents> {
public:
    DECLARE_WND_CLASS_EX(L"VemoManuscriptDialog", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_BTNFACE)

    // (page path, table-tool name, selected key, width, height; below 1: the work area)
    CDlgHtmlOper(const std::wstring& pagePath, const std::string& toolName, const std::string& selectedKey = {},
                 int width = -1, int height = -1);
    ~CDlgHtmlOper() override;

    void SetDataManager(std::shared_ptr<CDataManager> manager);
    std::shared_ptr<CDataManager> DataManager() const { return m_manager; }

    virtual void Prepare() { ClearChecked(); }
    INT_PTR DoModal(HWND owner);
    HWND ShowModeless();
    // Ends the showing with the code (a modeless dialog is destroyed) unless the check
    // operation of a style choice refuses it; whether it ends.
    bool EndWith(unsigned code);

    // Read after a modal showing that ended with 1: the selected journal's key (else the
    // page's "handon" element's text), the current table tool (else the page's "data-view").
    virtual std::string HandOnText() const;
    virtual std::shared_ptr<CHtmlTableDataTool> TableTool() const;
    virtual std::string SelectedRowKey() const { return GetSelectedKey(); }
    bool CopyFinishNotify(const std::string& source, const std::string& target);
    void PostMessageText(const std::wstring& text);

    // Element collections of the read-only document object (Html/HtmlElements.h).
    static HRESULT GetElementByIndex(IDispatch* collection, long index, IHTMLElement** element);
    static HRESULT GetInputElementByIndex(IDispatch* collection, long index, IHTMLInputElement** element);
    static HRESULT GetTableElementByIndex(IDispatch* collection, long index, IHTMLTable** element);

    // ---- the page ----
    vemo::platform::html::PageView* Page() const;
    vemo::platform::html::PageNode* ById(const std::wstring& id) const;
    // A click on the element as the page reports one (the dispatch by its id).
    virtual void OnHtmlEvent(vemo::platform::html::PageNode* source);
    bool OnPageEvent(vemo::platform::html::PageView& view, vemo::platform::html::PageEvent& event) override;
    virtual void OnDocumentComplete();
    void ResizeWindow(int width);
    void CenterOnOwner();
    // The page's "autosize" as the host runs it: not defined by a page file, so it stays pending.
    bool CallAutosize();
    // Runs the list timer (400) now when it is pending (test hosts; the timer does the same).
    void FlushPendingTimers();

    // ---- registry and notices ----
    bool ParseWindowId(HWND* caller, unsigned* code) const;
    virtual void CloseDlg(unsigned result);
    void OnOk();

    // ---- the list ----
    void RenderRows(int first, int end);
    virtual void ShowRows() { RenderRows(0, -1); }
    void HighlightSelectedRow();
    void ClearSelectedRow();
    void UpdateToolbar(bool rowSelected);
    std::string GetSelectedKey() const;
    void SyncCheckAll();
    virtual void ClearChecked();
    virtual bool CanCheckMore() { return true; }
    virtual std::string GetNextClassify() { return {}; }
    HRESULT UpdateCounts();
    void SetTabActive(const std::string& toolName, bool on);
    void OnToolChanged(const std::string& toolName);
    void ResetSortMark();
    int OpenJournalLibrary(unsigned* result = nullptr);
    int OpenNewPage(unsigned* result = nullptr);
    int OpenEditPage();
    int AddJournalFromStyle(const DBCell& stylePath, const DBCell& journalName);
    const std::set<std::string>& CheckedKeys() const { return m_checked; }
    std::shared_ptr<CHtmlTableDataTool> CurrentTool() const { return m_tool; }
    int TotalCount() const { return m_totalCount; }

    // ---- the ".zyp" file ----
    bool ExportItem(const std::vector<std::string>& keys, const std::string& archive);
    bool ImportItem(const std::string& archive);

    // Set by the creator.
    std::function<int(unsigned& endCode)> m_libraryOperation;
    // (the journal's values, empty for a new one; its key, empty for a new one; the end code)
    std::function<bool(std::map<std::string, DBCell>& values, const std::string& key, int& endCode)> m_itemOperation;
    std::function<int(CDlgHtmlOper* dialog, unsigned endCode)> m_checkOperation;
    // The classification the creator keeps to show next (taken once; empty when none).
    std::function<std::string()> m_takeNextClassify;
    int m_nMode = -1;           // -1 from ShowWindow, 1 from SelectNewStyle
    std::wstring m_entry;       // the window id; empty for none
    std::string m_incoming;     // the previous window's hand-on text in a modal chain
    std::wstring m_pagePath;
    std::string m_firstFocus;   // the table-tool name

    // Told of every dialog's first complete document, its copy notices and its end (test hosts).
    class Observer {
    public:
        virtual void DocumentReady(CDlgHtmlOper& dialog) = 0;
        virtual void Ended(CDlgHtmlOper& dialog, unsigned result) = 0;
        // A finished copy of the data manager reached the dialog (WM_USER + 105), its rows drawn again.
        virtual void CopyFinished(CDlgHtmlOper&) {}

    protected:
        ~Observer() = default;
    };
    static void SetObserver(Observer* observer);

    // The style editor's question whether a new style may take the name.
    void IsNewFileNameValid(BSTR newName, VARIANT_BOOL* valid);
    // Whether the sink is connected to the style editor now.
    bool StyleEditorConnected() const { return m_styleEditor != nullptr; }

    BEGIN_SINK_MAP(CDlgHtmlOper)
    SINK_ENTRY_INFO(1, DIID__IStyleEditObjEvents, DISPID_IsNewFileNameValid, &CDlgHtmlOper::IsNewFileNameValid,
                    &kNameEventInfo)
    END_SINK_MAP()

    BEGIN_MSG_MAP(CDlgHtmlOper)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_BRING_TO_FRONT, OnBringToFront)
        MESSAGE_HANDLER(WM_SHOW_TEXT, OnShowText)
        MESSAGE_HANDLER(WM_COPY_FINISHED, OnCopyFinishedMessage)
        MESSAGE_HANDLER(kDocumentCompleteMessage, OnDocumentCompleteMessage)
    END_MSG_MAP()

    static constexpr UINT kDocumentCompleteMessage = WM_USER + 110;
    static constexpr int kPageId = 1001, kIncomingId = 1002;
    static constexpr UINT_PTR kFrontTimer = 300, kListTimer = 400;

protected:
    // On the dialog's thread, once per finished copy (after the rows are shown again).
    virtual void OnCopyFinished() {}
    // Whether Return in a text input of the page is the dialog's OK too (else it stays the input's).
    virtual bool ReturnInTextInputIsOk() const { return false; }
    // The index of the first shown row (a dialog that pages its rows).
    int PageStart() const { return m_pageStart; }
    void SetPageStart(int start) { m_pageStart = start; }
    // The table header shown is forgotten (the next page's header is shown afresh).
    void ForgetShownHeader() { m_shownHeaderId.clear(); }
    void ReportUsage(int code);
    // The first-load flag (set at construction and by ClearChecked) and the selected row's id.
    int FirstLoad() const { return m_firstLoad; }
    void SetSelectedRowId(const std::wstring& id) { m_selectedRowId = id; }
    // The page element helpers.
    void SetClass(vemo::platform::html::PageNode* node, const std::wstring& cls);
    void SetText(vemo::platform::html::PageNode* node, const std::wstring& text);
    void PageChanged();

private:
    friend class CPageKeys;
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    // The focus given to the dialog (activated again, say after a box of its own closed) goes
    // on to its page, which takes the keys.
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBringToFront(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowText(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCopyFinishedMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDocumentCompleteMessage(UINT, WPARAM, LPARAM, BOOL&);
    void BringToFront();
    void OfferNewPublication();
    // The data manager's copy notices come to this dialog again (a dialog opened from it took them).
    void KeepCopyNotices();
    void OnListTimer();
    void ConnectStyleEditor();
    void DisconnectStyleEditor();
    void InstallKeyboardHook();
    void RemoveKeyboardHook();
    bool OnKeyDown(WPARAM key, LPARAM data);
    static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
    bool SendFileAnswer(HWND caller, unsigned code, bool* keepOpen);
    void OnCheckBox(vemo::platform::html::PageNode* box);
    void OnCheckAll(vemo::platform::html::PageNode* box);
    void OnClassify(const std::string& id);
    void OnSort(vemo::platform::html::PageNode* header, const std::string& id);
    void OnTableLink(const std::string& id);
    void OnExportCommand();
    void OnImportCommand();
    void OnSaveHtml();
    void SelectRow(vemo::platform::html::PageNode* row);
    std::vector<TableColumn> HeaderColumns(vemo::platform::html::PageNode* header) const;
    void Info(const std::wstring& text);
    bool ImportMergeByName(HANDLE file, const std::vector<std::string>& keys,
                           const std::shared_ptr<class CDBTableData>& catalogue,
                           const std::shared_ptr<class CDBTableData>& personal, std::set<std::string>& kept);

    std::shared_ptr<CDataManager> m_manager;
    HWND m_page = nullptr;
    std::unique_ptr<class CPageKeys> m_keys;
    HWND m_incomingText = nullptr;
    std::wstring m_registered;  // the id this window is registered under
    bool m_modal = false, m_ended = false, m_documentDone = false;
    unsigned m_result = IDCANCEL;
    HHOOK m_hook = nullptr;
    IStyleEditObj* m_styleEditor = nullptr;  // counted while the sink is connected to it
    static inline _ATL_FUNC_INFO kNameEventInfo = {CC_STDCALL, VT_EMPTY, 2, {VT_BSTR, VT_BYREF | VT_BOOL}};
    std::set<std::string> m_checked;
    std::shared_ptr<CHtmlTableDataTool> m_tool;
    std::vector<std::shared_ptr<CHtmlTableDataTool>> m_connected;
    int m_totalCount = 0;
    int m_pageStart = 0;
    int m_autosizePending = 0;
    int m_personalChanged = 0;
    std::wstring m_selectedRowId;
    std::wstring m_shownHeaderId;
    std::wstring m_sortedHeaderId;
    int m_firstLoad = 1;
    int m_width = -1, m_height = -1;
    bool m_listTimerPending = false;
    // What the page hands on, kept when a showing ends (the page goes with the window).
    std::string m_keptHandOn, m_keptView;
    void KeepHandOn();
};

// The usage report of one dialog command (an empty text with the code), through the running
// web-service client; without one nothing is sent.
void ReportSubmissionUsage(int code);

// Stores a self-defined journal in "DB:detail:SDJ" and "DB:local:SDJ" (both rows or neither):
// "p_id" the catalogue's next key when empty, "p_submitURL" "#" when empty, "p_ename" the MD5
// of "p_cname", the file names from the local paths; an empty key inserts, another updates.
bool SavePersonalJournal(std::map<std::string, DBCell>& values, const std::shared_ptr<CDataManager>& manager,
                         const std::string& key);
