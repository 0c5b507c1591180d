#pragma once
// Our MFC bases: the application object (CWinApp), window objects (CWnd) with message maps
// (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP, ON_ macros), modal dialogs from templates
// (CDialog) with data exchange (DDX_/DDV_), control wrappers, device contexts (CDC,
// CPaintDC, MFC::CMemDC), module states (AFX_MANAGE_STATE), the ActiveX control container
// with event sink maps (BEGIN_EVENTSINK_MAP ... ON_EVENT ... END_EVENTSINK_MAP) and
// reflected notices (ON_NOTIFY_REFLECT).
//
// Window objects: a CWnd is bound to its window by Attach (temporary), by SubclassWindow /
// SubclassDlgItem / DDX_Control, by CreateEx, or as a dialog; a bound window's messages go to
// the object's WindowProc: its message map (OnWndMsg) first, then the procedure that was
// there before (DefWindowProc). Notices of child controls (WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM...) are first offered, reflected (OCM__BASE + message), to the
// child's object when the child is bound to one; a child's ON_NOTIFY_REFLECT or
// ON_CONTROL_REFLECT that takes the notice keeps it from the parent's map. FromHandle of a
// window without an object gives a temporary object of this thread (kept until the thread's
// next idle time, as in MFC: do not keep its pointer).
//
// The application: one CWinApp object per program; the program's main (Platform::MfcMain)
// calls AfxWinMain, which runs InitInstance: FALSE ends the program with ExitInstance's code
// (the code of a WM_QUIT posted before, else 0) without running a message loop; TRUE runs the
// loop (Run) until WM_QUIT and ends with ExitInstance's code. In a shared library the object is
// made, and InitInstance run, when the library is loaded (AfxInitLibraryApp).
//
// Dialogs: DoModal makes the dialog from the RT_DIALOG template IDD of the resource module of
// the active module state (AFX_MANAGE_STATE), else of the program, owned by the parent given,
// else by the application's main window, else by the thread's active window (disabled while
// the dialog runs, active again after it); the dialog's RT_DLGINIT data
// of the same id fill its combo and list boxes (ExecuteDlgInit) before OnInitDialog; the
// default OnInitDialog calls UpdateData(FALSE); OnOK calls UpdateData(TRUE) and ends with IDOK
// only when it succeeds; OnCancel ends with IDCANCEL. ActiveX hosts of the template
// ("AtlAxWin140" items, Controls/AxHost.h) get the dialog's event sink: once the dialog exists
// each hosted control whose default source interface is known (IProvideClassInfo2, else its
// IDispatch connection point) is advised, and its events reach OnEventSink with the item's id.
//
// Data exchange (UpdateData(TRUE) saves, FALSE shows): DDX_Text of texts (CString), ints,
// UINTs, longs, floats and doubles: saving reads at most 31 characters of a number, skips
// leading blanks, takes a decimal number followed only by blanks ("0" alone is a number,
// anything else that reads as 0 is not); a field that fails, or a DDV_MinMax* range that does
// not hold, gets the default beep (MessageBeep(-1), in the UI trace) and the focus (an edit's
// whole text selected), and the exchange stops with UpdateData answering FALSE. Showing writes
// ints in decimal, floats with up to 6 significant digits (FLT_DIG) and doubles 15 (DBL_DIG).

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Com/Bstr.h"
#include "Platform/Com/ClassInfo.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/AtlTypes.h"

// ---- Text ----------------------------------------------------------------------------------

// MFC's string class, as far as data exchange and the dialogs use it.
class CString : public std::wstring {
public:
    CString() = default;
    CString(const wchar_t* s) : std::wstring(s ? s : L"") {}
    CString(const std::wstring& s) : std::wstring(s) {}
    operator const wchar_t*() const { return c_str(); }
    int GetLength() const { return static_cast<int>(size()); }
    BOOL IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    const wchar_t* GetString() const { return c_str(); }
    CString& Trim();
};

// ---- Module states -----------------------------------------------------------------------

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle = nullptr;  // the module (null: the program)
    HINSTANCE m_hCurrentResourceHandle = nullptr;  // where its resources are looked up
};

// The state of the module this is compiled into (each shared library has its own).
namespace {
[[maybe_unused]] AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE state{};
    static bool made = false;
    if (!made) {
        state.m_hCurrentInstanceHandle = vemo::platform::ModuleHandleOfAddress(&state);
        state.m_hCurrentResourceHandle = state.m_hCurrentInstanceHandle;
        made = true;
    }
    return &state;
}
}  // namespace

// The state of the program (the thread's state when none is active).
AFX_MODULE_STATE* AfxGetAppModuleState();
AFX_MODULE_STATE* AfxGetModuleState();
// Makes the state the thread's own for the object's life (AFX_MANAGE_STATE).
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManageState(p)
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxGetInstanceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
// The module where a resource is: the active state's resource module when it holds it, else
// the program.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);

// Registers the class (as RegisterClassW); TRUE also when it is registered already. Windows
// of such a class made by CWnd::CreateEx get their object's map from the first message.
BOOL AfxRegisterClass(WNDCLASSW* wndClass);
// Enables the ActiveX control container (the hosts are registered); always TRUE.
BOOL AfxEnableControlContainer();
// The ids of the MFC resources used here.
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_TOOLBAR 0xE800

// ---- Device contexts -----------------------------------------------------------------------

class CDC {
public:
    HDC m_hDC = nullptr;
    CDC() = default;
    virtual ~CDC() = default;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC hdc);
    BOOL Attach(HDC hdc) {
        m_hDC = hdc;
        return hdc != nullptr;
    }
    HDC Detach() {
        HDC h = m_hDC;
        m_hDC = nullptr;
        return h;
    }
    BOOL CreateCompatibleDC(CDC* dc) { return (m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)) != nullptr; }
    BOOL DeleteDC() {
        const BOOL ok = m_hDC && ::DeleteDC(m_hDC);
        m_hDC = nullptr;
        return ok;
    }
    HGDIOBJ SelectObject(HGDIOBJ o) { return ::SelectObject(m_hDC, o); }
    void FillSolidRect(LPCRECT r, COLORREF c) {
        const COLORREF old = ::SetBkColor(m_hDC, c);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, L"", 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
        RECT r{x, y, x + cx, y + cy};
        FillSolidRect(&r, c);
    }
    int FillRect(LPCRECT r, HBRUSH b) { return ::FillRect(m_hDC, r, b); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int DrawText(LPCWSTR text, int count, LPRECT r, UINT format) { return ::DrawTextW(m_hDC, text, count, r, format); }
    BOOL TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
    BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL GetTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hDC, tm); }
    CSize GetTextExtent(LPCWSTR text, int count) const {
        SIZE s{};
        ::GetTextExtentPoint32W(m_hDC, text, count, &s);
        return CSize(s);
    }
};

class CWnd;

// BeginPaint for the window's life of the object, EndPaint after.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

// GetDC / ReleaseDC.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

namespace MFC {
// Drawing into an off-screen bitmap of the rectangle (logical coordinates of dc), copied to dc
// when the object is destroyed; the context starts with dc's pixels of the rectangle, font,
// colours and background mode.
class CMemDC : public CDC {
public:
    CMemDC(CDC& dc, const CRect& rect);
    CMemDC(CDC& dc, CWnd* wnd);  // the window's client area
    ~CMemDC() override;
    CDC& GetDC() { return *this; }

private:
    void Make(const CRect& rect);
    CDC& m_target;
    CRect m_rect;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};
}  // namespace MFC

// ---- Windows -------------------------------------------------------------------------------

class CDataExchange;
struct AFX_EVENTSINK;

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
};

class CWnd : public CCmdTarget {
public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return this ? m_hWnd : nullptr; }
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    static CWnd* FromHandle(HWND h);
    static CWnd* FromHandlePermanent(HWND h);

    // Binding without taking over messages (Attach) and with (SubclassWindow).
    BOOL Attach(HWND h);
    HWND Detach();
    BOOL SubclassWindow(HWND h);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPWSTR buffer, int count) const { return ::GetWindowTextW(m_hWnd, buffer, count); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, m, w, l); }
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, m, w, l); }
    LRESULT SendDlgItemMessage(int id, UINT m, WPARAM w = 0, LPARAM l = 0) const {
        return ::SendDlgItemMessageW(m_hWnd, id, m, w, l);
    }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const {
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(r));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(r) + 1);
    }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const {
        ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(r));
        ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(r) + 1);
    }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    BOOL ShowWindow(int how) { return ::ShowWindow(m_hWnd, how); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // The ActiveX control this window hosts (not referenced; null when it hosts none).
    IUnknown* GetControlUnknown();

    // Data exchange between the controls and the members (DoDataExchange).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange*) {}

    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message map (the macros below); TRUE when an entry took the message (*result its
    // answer).
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The event sink map (the macros below): an event of the hosted control of item id.
    virtual BOOL OnEventSink(UINT id, DISPID dispid, DISPPARAMS* params);
    // After WM_NCDESTROY, once the window is gone (may delete the object).
    virtual void PostNcDestroy() {}

    // Handlers the ON_WM_ macros call (the default processing when not overridden).
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    int OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
    void OnDestroy() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnClose() { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    void OnHScroll(UINT, UINT, CWnd*) { Default(); }
    void OnVScroll(UINT, UINT, CWnd*) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
    // The default processing of the message being handled.
    LRESULT Default();

    // The sinks of the ActiveX controls of this window's children (dialogs do it themselves).
    void ConnectControlSinks();
    void DisconnectControlSinks();

protected:
    WNDPROC m_pfnSuper = nullptr;
    bool m_permanent = false;  // bound by SubclassWindow, CreateEx or as a dialog
    const MSG* m_pCurrentMsg = nullptr;
    std::vector<std::shared_ptr<AFX_EVENTSINK>> m_sinks;

public:
    // Inside the layer: the procedure of every bound window.
    static LRESULT CALLBACK AfxWndProc(HWND h, UINT m, WPARAM w, LPARAM l);
    LRESULT CallWindowProcOfObject(UINT m, WPARAM w, LPARAM l);
    void BindPermanent(HWND h, WNDPROC super);
};

// ---- Message maps --------------------------------------------------------------------------

#define DECLARE_MESSAGE_MAP() \
public:                       \
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                              \
    BOOL theClass::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) { \
        typedef theClass ThisClass;                                                         \
        typedef baseClass TheBaseClass;                                                     \
        (void)sizeof(ThisClass*);                                                           \
        if (false) {

#define END_MESSAGE_MAP()                                              \
    }                                                                  \
    return TheBaseClass::OnWndMsg(message, wParam, lParam, pResult); \
    }

// A command (menu, accelerator, button click) of the id.
#define ON_COMMAND(id, fn)                                                                                      \
    }                                                                                                           \
    if (message == WM_COMMAND && LOWORD(wParam) == static_cast<WORD>(id) && HIWORD(wParam) <= 1) {           \
        (this->*(fn))();                                                                                        \
        *pResult = 0;                                                                                           \
        return TRUE;                                                                                            \
    }                                                                                                           \
    if (false) {
#define ON_COMMAND_RANGE(first, last, fn)                                                                      \
    }                                                                                                          \
    if (message == WM_COMMAND && LOWORD(wParam) >= static_cast<WORD>(first) &&                               \
        LOWORD(wParam) <= static_cast<WORD>(last) && HIWORD(wParam) <= 1) {                                    \
        (this->*(fn))(LOWORD(wParam));                                                                         \
        *pResult = 0;                                                                                          \
        return TRUE;                                                                                           \
    }                                                                                                          \
    if (false) {
// A control's notice code by WM_COMMAND.
#define ON_CONTROL(code, id, fn)                                                                                   \
    }                                                                                                              \
    if (message == WM_COMMAND && lParam && LOWORD(wParam) == static_cast<WORD>(id) &&                              \
        HIWORD(wParam) == static_cast<WORD>(code)) {                                                               \
        (this->*(fn))();                                                                                           \
        *pResult = 0;                                                                                              \
        return TRUE;                                                                                               \
    }                                                                                                              \
    if (false) {
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
// WM_NOTIFY of the code from the control: fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(notifyCode, id, fn)                                                                                    \
    }                                                                                                              \
    if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode) && \
        reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id)) {                                   \
        *pResult = 0;                                                                                              \
        (this->*(fn))(reinterpret_cast<NMHDR*>(lParam), pResult);                                                  \
        return TRUE;                                                                                               \
    }                                                                                                              \
    if (false) {
// In a control's own map: its notice reflected back from the parent.
#define ON_NOTIFY_REFLECT(notifyCode, fn)                                                                                \
    }                                                                                                              \
    if (message == OCM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode)) { \
        *pResult = 0;                                                                                              \
        (this->*(fn))(reinterpret_cast<NMHDR*>(lParam), pResult);                                                  \
        return TRUE;                                                                                               \
    }                                                                                                              \
    if (false) {
#define ON_CONTROL_REFLECT(code, fn)                                                                     \
    }                                                                                                    \
    if (message == OCM_COMMAND && HIWORD(wParam) == static_cast<WORD>(code)) {                           \
        (this->*(fn))();                                                                                 \
        *pResult = 0;                                                                                    \
        return TRUE;                                                                                     \
    }                                                                                                    \
    if (false) {
// Any message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn)                                   \
    }                                                         \
    if (message == static_cast<UINT>(msg)) {                  \
        *pResult = (this->*(fn))(wParam, lParam);             \
        return TRUE;                                          \
    }                                                         \
    if (false) {
#define ON_REGISTERED_MESSAGE(var, fn) ON_MESSAGE(var, fn)

#define VEMO_AFX_ON(msg, call) \
    }                          \
    if (message == (msg)) {    \
        call;                  \
        return TRUE;           \
    }                          \
    if (false) {
#define ON_WM_PAINT() VEMO_AFX_ON(WM_PAINT, (this->OnPaint(), *pResult = 0))
#define ON_WM_ERASEBKGND() \
    VEMO_AFX_ON(WM_ERASEBKGND, *pResult = this->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
#define ON_WM_CREATE() VEMO_AFX_ON(WM_CREATE, *pResult = this->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)))
#define ON_WM_DESTROY() VEMO_AFX_ON(WM_DESTROY, (this->OnDestroy(), *pResult = 0))
#define ON_WM_SIZE() \
    VEMO_AFX_ON(WM_SIZE, (this->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)), *pResult = 0))
#define ON_WM_TIMER() VEMO_AFX_ON(WM_TIMER, (this->OnTimer(static_cast<UINT_PTR>(wParam)), *pResult = 0))
#define ON_WM_CLOSE() VEMO_AFX_ON(WM_CLOSE, (this->OnClose(), *pResult = 0))
#define VEMO_AFX_POINT CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))
#define ON_WM_LBUTTONDOWN() VEMO_AFX_ON(WM_LBUTTONDOWN, (this->OnLButtonDown(static_cast<UINT>(wParam), VEMO_AFX_POINT), *pResult = 0))
#define ON_WM_LBUTTONUP() VEMO_AFX_ON(WM_LBUTTONUP, (this->OnLButtonUp(static_cast<UINT>(wParam), VEMO_AFX_POINT), *pResult = 0))
#define ON_WM_LBUTTONDBLCLK() \
    VEMO_AFX_ON(WM_LBUTTONDBLCLK, (this->OnLButtonDblClk(static_cast<UINT>(wParam), VEMO_AFX_POINT), *pResult = 0))
#define ON_WM_RBUTTONDOWN() VEMO_AFX_ON(WM_RBUTTONDOWN, (this->OnRButtonDown(static_cast<UINT>(wParam), VEMO_AFX_POINT), *pResult = 0))
#define ON_WM_MOUSEMOVE() VEMO_AFX_ON(WM_MOUSEMOVE, (this->OnMouseMove(static_cast<UINT>(wParam), VEMO_AFX_POINT), *pResult = 0))
#define ON_WM_MOUSEWHEEL()                                                                                   \
    VEMO_AFX_ON(WM_MOUSEWHEEL, *pResult = this->OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), \
                                                             VEMO_AFX_POINT))
#define ON_WM_HSCROLL()                                                                                         \
    VEMO_AFX_ON(WM_HSCROLL, (this->OnHScroll(LOWORD(wParam), HIWORD(wParam),                                    \
                                             CWnd::FromHandle(reinterpret_cast<HWND>(lParam))), *pResult = 0))
#define ON_WM_VSCROLL()                                                                                         \
    VEMO_AFX_ON(WM_VSCROLL, (this->OnVScroll(LOWORD(wParam), HIWORD(wParam),                                    \
                                             CWnd::FromHandle(reinterpret_cast<HWND>(lParam))), *pResult = 0))
#define ON_WM_SETFOCUS() \
    VEMO_AFX_ON(WM_SETFOCUS, (this->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))), *pResult = 0))
#define ON_WM_KILLFOCUS() \
    VEMO_AFX_ON(WM_KILLFOCUS, (this->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))), *pResult = 0))
#define ON_WM_GETDLGCODE() VEMO_AFX_ON(WM_GETDLGCODE, *pResult = this->OnGetDlgCode())
#define ON_WM_CTLCOLOR()                                                                                            \
    }                                                                                                               \
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {                                             \
        *pResult = reinterpret_cast<LRESULT>(this->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),      \
                                                              CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),    \
                                                              message - WM_CTLCOLORMSGBOX));                        \
        return TRUE;                                                                                                \
    }                                                                                                               \
    if (false) {
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// ---- Event sink maps ------------------------------------------------------------------------

// Parameter lists of ON_EVENT (the handler's own types are what counts).
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_PVARIANT "\x4C"

namespace vemo::platform::mfc {

// One event argument as the handler's parameter type.
template <class A>
A SinkArg(const VARIANT& v) {
    using T = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*>) {
        const VARIANT* x = &v;
        while (x->vt == (VT_BYREF | VT_VARIANT) && x->pvarVal) x = x->pvarVal;
        if (x->vt == VT_BSTR) return x->bstrVal ? x->bstrVal : const_cast<wchar_t*>(L"");
        if (x->vt == (VT_BYREF | VT_BSTR) && x->pbstrVal) return *x->pbstrVal ? *x->pbstrVal : const_cast<wchar_t*>(L"");
        return const_cast<wchar_t*>(L"");
    } else if constexpr (std::is_same_v<T, VARIANT*> || std::is_same_v<T, const VARIANT*>) {
        return const_cast<VARIANT*>(&v);
    } else if constexpr (std::is_same_v<T, IDispatch*>) {
        return vemo::platform::com::ArgObject(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        vemo::platform::com::ArgDouble(v, &d);
        return static_cast<T>(d);
    } else {
        LONG n = 0;
        vemo::platform::com::ArgInt(v, &n);
        return static_cast<T>(n);
    }
}

template <class C, class R, class... A, size_t... I>
void CallSinkAt(C* self, R (C::*fn)(A...), DISPPARAMS* p, std::index_sequence<I...>) {
    // DISPPARAMS hold the last argument first.
    (self->*fn)(SinkArg<A>(p->rgvarg[sizeof...(A) - 1 - I])...);
}

// Calls the handler with the event's arguments; FALSE when their number differs.
template <class C, class R, class... A>
BOOL CallSink(C* self, R (C::*fn)(A...), DISPPARAMS* p) {
    if (!p || p->cArgs != sizeof...(A)) return FALSE;
    CallSinkAt(self, fn, p, std::index_sequence_for<A...>{});
    return TRUE;
}

}  // namespace vemo::platform::mfc

#define DECLARE_EVENTSINK_MAP() \
public:                         \
    BOOL OnEventSink(UINT nCtrlID, DISPID dispid, DISPPARAMS* pParams) override;
#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                  \
    BOOL theClass::OnEventSink(UINT nCtrlID, DISPID dispid, DISPPARAMS* pParams) { \
        typedef theClass ThisClass;                                               \
        typedef baseClass TheBaseClass;                                           \
        (void)sizeof(ThisClass*);
#define ON_EVENT(theClass, id, dispidEvent, pfnHandler, vtsParams)                                         \
    if (nCtrlID == static_cast<UINT>(id) && dispid == static_cast<DISPID>(dispidEvent)) {                  \
        if (::vemo::platform::mfc::CallSink(static_cast<theClass*>(this), pfnHandler, pParams)) return TRUE; \
    }
#define END_EVENTSINK_MAP() \
    return TheBaseClass::OnEventSink(nCtrlID, dispid, pParams); \
    }

// ---- Data exchange ------------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // The control of the id, the one the DDV_ functions after it check.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    // Beeps, gives the prepared control the focus and stops the exchange (UpdateData FALSE).
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    HWND m_hWndLastControl = nullptr;
    UINT m_idLastControl = 0;
};

void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
// Binds the control object to the item (SubclassDlgItem), once.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Checked on saving only, against the control of the DDX_ before them.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int count);

// ---- Dialogs -------------------------------------------------------------------------------

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr)
        : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

    // Runs the dialog modally: IDOK, IDCANCEL or EndDialog's value; -1 when it cannot be made.
    virtual INT_PTR DoModal();
    // Makes a modeless dialog (a WS_CHILD template: a child of the parent, for pages).
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The template's dialog initialisation data (RT_DLGINIT of the id) into its controls.
    BOOL ExecuteDlgInit(LPCWSTR templateName);
    void NextDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static INT_PTR CALLBACK AfxDlgProc(HWND h, UINT m, WPARAM w, LPARAM l);

protected:
    UINT m_nIDHelp = 0;
    LPCWSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    bool m_modal = false;
    LPCWSTR TemplateName() const { return m_lpszTemplateName ? m_lpszTemplateName : MAKEINTRESOURCEW(m_nIDHelp); }
};

// ---- Control wrappers ---------------------------------------------------------------------

class CStatic : public CWnd {};
class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
};
class CEdit : public CWnd {
public:
    void SetSel(int start, int end, BOOL noScroll = FALSE) {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        (void)noScroll;
    }
    void LimitText(int count) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(count)); }
};
class CComboBox : public CWnd {
public:
    int AddString(LPCWSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
};
class CListBox : public CWnd {
public:
    int AddString(LPCWSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
    void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
    int GetHorizontalExtent() const { return static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
};
class CTabCtrl : public CWnd {
public:
    LONG InsertItem(int item, LPCWSTR text) {
        TCITEMW t{};
        t.mask = TCIF_TEXT;
        t.pszText = const_cast<LPWSTR>(text);
        return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&t)));
    }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(i))); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    BOOL GetItemRect(int i, LPRECT r) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r))); }
    void AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(r)); }
};
class CSpinButtonCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    int GetPos32(BOOL* error = nullptr) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
    CWnd* SetBuddy(CWnd* buddy) {
        return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->GetSafeHwnd()))));
    }
};
class CListCtrl : public CWnd {
public:
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
};
class CTreeCtrl : public CWnd {
public:
    HTREEITEM GetSelectedItem() const {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
};

// ---- Application -----------------------------------------------------------------------------

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    // The message loop: until WM_QUIT; answers ExitInstance().
    virtual int Run();
    // The code the program ends with: a WM_QUIT's that reached the thread, else 0.
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* msg);

    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;  // the command line after the program's name
    CWnd* m_pMainWnd = nullptr;
    int m_nExitCode = 0;
};

// The application object of the active module state, else of the program.
CWinApp* AfxGetApp();
// After a shared library's application object: its InitInstance runs when the library loads.
#define AFX_LIBRARY_APP(app)                                       \
    namespace {                                                    \
    struct AfxLibraryAppInit {                                     \
        AfxLibraryAppInit() { (app).InitInstance(); }              \
    } g_afxLibraryAppInit;                                         \
    }
CWnd* AfxGetMainWnd();
// The program's run of its application object (Platform::MfcMain's main calls it).
int AfxWinMain();
// PostQuitMessage on the calling thread.
void AfxPostQuitMessage(int exitCode);
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT help = 0);
