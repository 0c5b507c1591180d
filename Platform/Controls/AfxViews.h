#pragma once
// More of our MFC bases, as thin classes over the controls: the rich edit wrapper
// (CRichEditCtrl), objects made by class name (CRuntimeClass, DECLARE_DYNCREATE /
// IMPLEMENT_DYNCREATE / RUNTIME_CLASS), the form view (CFormView), command state updates
// (CCmdUI, ON_UPDATE_COMMAND_UI) and the feature-pack tool bar's few calls (CMFCToolBar).
//
// Form views: Create makes the view's dialog template (IDD, a child template) as a child of
// the parent with the requested style, id and rectangle; OnInitialUpdate runs when
// WM_INITIALUPDATE is sent; SetScrollSizes gives the view a vertical scroll bar over its total
// height (the children scroll with the view). A form view deletes itself once its window is
// gone, as views do.
//
// Updates: a command target answers ON_UPDATE_COMMAND_UI(id, fn) entries of its message map;
// CCmdUI::DoUpdate asks the target and, when no entry answers and disableIfNoHandler is set,
// disables the item. The tool bar's OnUpdateCmdUI runs it for every button with the bar's
// Enable / SetCheck acting on the button; WM_IDLEUPDATECMDUI (wParam the disable flag) to the
// bar updates it against its owner (the window its commands go to).

#include "Platform/Controls/Afx.h"

// ---- Rich edit -------------------------------------------------------------------------------

class CRichEditCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(RICHEDIT_CLASSW, L"", style, rect, parent, id);
    }
    void SetSel(long start, long end) {
        CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(end)};
        SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    }
    void SetSel(CHARRANGE& r) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r)); }
    void GetSel(long& start, long& end) const {
        CHARRANGE r{};
        SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
        start = r.cpMin;
        end = r.cpMax;
    }
    void GetSel(CHARRANGE& r) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r)); }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
        SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
    }
    CString GetSelText() const;
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
    DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const {
        cf.cbSize = sizeof cf;
        return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
    }
    BOOL SetSelectionCharFormat(CHARFORMAT2W& cf) {
        cf.cbSize = sizeof cf;
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
    }
    BOOL SetDefaultCharFormat(CHARFORMAT2W& cf) {
        cf.cbSize = sizeof cf;
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
    }
    BOOL SetParaFormat(PARAFORMAT2& pf) {
        pf.cbSize = sizeof pf;
        return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
    }
    int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
    int CharFromPos(CPoint pt) const {
        POINTL p{pt.x, pt.y};
        return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
    }
    BOOL SetReadOnly(BOOL on = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(on))); }
    COLORREF SetBackgroundColor(BOOL useSysColor, COLORREF color) {
        return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(useSysColor), static_cast<LPARAM>(color)));
    }
    DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask))); }
};

// ---- Objects by class name ---------------------------------------------------------------------

struct CRuntimeClass {
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();
    // A new object of the class (the caller owns it); null for a class that cannot be made.
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(theClass)          \
public:                                      \
    static const CRuntimeClass class##theClass; \
    static CCmdTarget* CreateObject();
#define IMPLEMENT_DYNCREATE(theClass, baseClass)                                       \
    const CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject}; \
    CCmdTarget* theClass::CreateObject() { return new theClass; }
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// ---- Form views --------------------------------------------------------------------------------

#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define MM_TEXT 1

class CFormView : public CDialog {
public:
    explicit CFormView(UINT templateId) : CDialog(templateId) {}

    BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    virtual void OnInitialUpdate() {}
    void SetScrollSizes(int mapMode, SIZE total);
    CSize GetTotalSize() const { return m_total; }
    CPoint GetScrollPosition() const { return CPoint(0, m_scrollY); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

private:
    void UpdateBars();
    void ScrollTo(int y);

    CSize m_total{0, 0};
    int m_scrollY = 0;
};

// ---- Command updates -----------------------------------------------------------------------------

// The message an update entry answers: wParam the command id, lParam the CCmdUI.
#define VEMO_WM_UPDATE_COMMAND_UI 0x036F

class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { (void)on; m_bEnableChanged = TRUE; }
    virtual void SetCheck(int check = 1) { (void)check; }
    // Asks the target's update entry; FALSE when none answered.
    BOOL DoUpdate(CWnd* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;  // the control the item belongs to
    BOOL m_bEnableChanged = FALSE;
};

#define ON_UPDATE_COMMAND_UI(id, fn)                                                         \
    }                                                                                        \
    if (message == VEMO_WM_UPDATE_COMMAND_UI && static_cast<UINT>(wParam) == static_cast<UINT>(id)) { \
        (this->*(fn))(reinterpret_cast<CCmdUI*>(lParam));                                    \
        *pResult = 1;                                                                        \
        return TRUE;                                                                         \
    }                                                                                        \
    if (false) {
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                           \
    }                                                                                         \
    if (message == VEMO_WM_UPDATE_COMMAND_UI && static_cast<UINT>(wParam) >= static_cast<UINT>(first) && \
        static_cast<UINT>(wParam) <= static_cast<UINT>(last)) {                               \
        (this->*(fn))(reinterpret_cast<CCmdUI*>(lParam));                                     \
        *pResult = 1;                                                                         \
        return TRUE;                                                                          \
    }                                                                                         \
    if (false) {

// ---- Tool bars -----------------------------------------------------------------------------------

#define CBRS_ALIGN_TOP 0x1000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_SIZE_DYNAMIC 0x0040L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)

class CMFCToolBar : public CWnd {
public:
    // An empty "ToolbarWindow32" child of the parent (the parent gets its commands).
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  CRect borders = CRect(1, 1, 1, 1), UINT id = AFX_IDW_TOOLBAR);
    // The buttons and pictures of TOOLBAR resource id (and its BITMAP) from the active module
    // state's resources; the cold, hot and disabled picture ids are not used.
    BOOL LoadToolBar(UINT id, UINT cold = 0, UINT menu = 0, BOOL locked = FALSE, UINT disabled = 0, UINT menuDisabled = 0,
                     UINT hot = 0);
    BOOL RemoveButton(int index) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index))); }
    int CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }
    int GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const {
        SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
    }
    // The size of the buttons in one row with the bar's borders.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    void SetPaneStyle(DWORD style) { m_paneStyle = style; }
    DWORD GetPaneStyle() const { return m_paneStyle; }
    // Where the bar's commands go (TB_SETPARENT).
    void SetOwner(CWnd* owner);
    CWnd* GetOwner() const { return m_owner; }
    void SetRouteCommandsViaFrame(BOOL viaFrame) { m_viaFrame = viaFrame; }
    // Every button's state from the target's update entries.
    virtual void OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    DWORD m_paneStyle = 0;
    CWnd* m_owner = nullptr;
    BOOL m_viaFrame = TRUE;
};
