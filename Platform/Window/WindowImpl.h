/*
 * Wraps raw window handles and routes their messages to C++ objects. Create queues the object, and
 * the first message that reaches the start procedure takes it from the queue, ties it to the
 * handle and installs the lasting procedure. That procedure finds the object again by handle and
 * runs its message map; a map is an if chain inside a switch, built by macros, and what it
 * declines goes on to default processing. WM_NCDESTROY breaks the tie, after which the object may
 * delete itself. The message loop and module at the end keep plain pointers to objects that belong
 * to others.
 */
#pragma once
// Our window-implementation bases: a window wrapper (CWindow), window classes implemented by
// C++ objects with message maps (CWindowImpl, BEGIN_MSG_MAP ... END_MSG_MAP), modeless
// dialogs (CDialogImpl, no templates yet), the thread message loop with idle handlers and
// message filters (CMessageLoop) and the application module (CAppModule).
//
// A message map handler has the form
//     LRESULT OnX(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
// and a command handler
//     LRESULT OnCmd(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
// bHandled comes in TRUE; a handler that clears it lets the map go on (and finally the
// default procedure) as if it had not matched.

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/Window/Window.h"

namespace vemo::platform::window {

// The module whose RT_DIALOG templates a dialog class T is made from: T::GetResourceInstance()
// when T declares one (a library's dialogs name their own module), else the program's.
template <class T>
HINSTANCE DialogResourceInstance() {
    // The test runs at compile time and the untaken branch is dropped, so a T without
    // GetResourceInstance still compiles.
    if constexpr (requires { T::GetResourceInstance(); }) return T::GetResourceInstance();
    else return ModuleInstance();
}

}  // namespace vemo::platform::window

// ---- CWindow ----------------------------------------------------------------------------

class CWindow {
public:
    // Not owned: there is no destructor, so a CWindow that goes out of scope leaves its window
    // alive, and a copy is a second name for the same window.
    HWND m_hWnd;
    // CWindowImplBaseT::Create uses this rectangle when it is given none, so a replacement TBase
    // has to offer an rcDefault too.
    static inline RECT rcDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

    CWindow(HWND hWnd = nullptr) noexcept : m_hWnd(hWnd) {}
    // Changes which window is meant; the one held before is neither destroyed nor told.
    CWindow& operator=(HWND hWnd) noexcept {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const noexcept { return m_hWnd; }

    void Attach(HWND hWnd) noexcept { m_hWnd = hWnd; }
    // Gives the handle up without touching the window, which lives on under the caller's care.
    HWND Detach() noexcept {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    // The handle is cleared on success alone, so after a failed call the object still refers to
    // the window that is still there.
    BOOL DestroyWindow() {
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL SetWindowText(LPCWSTR lpszString) { return ::SetWindowTextW(m_hWnd, lpszString); }
    // nMaxCount counts the terminating null: a buffer of 32 holds 31 characters of text, and
    // longer text is cut off.
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
        return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    // Returns once the window's procedure has dealt with the message, whereas PostMessage below
    // puts it in the queue and comes back at once.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon = TRUE) {
        // The result is the icon the window had before, or null; a caller that made that icon can
        // free it now.
        return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                      reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon(BOOL bBigIcon = TRUE) const {
        return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
    }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    LONG_PTR GetWindowLongPtr(int nIndex) const { return ::GetWindowLongPtrW(m_hWnd, nIndex); }
    LONG_PTR SetWindowLongPtr(int nIndex, LONG_PTR dwNewLong) { return ::SetWindowLongPtrW(m_hWnd, nIndex, dwNewLong); }
    // Styles are 32 bits wide while the call returns a LONG_PTR, so the cast loses nothing of them
    // on 64-bit builds. GetExStyle and GetDlgCtrlID narrow in the same way.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    int GetDlgCtrlID() const { return static_cast<int>(::GetWindowLongPtrW(m_hWnd, GWLP_ID)); }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    // The null rectangle stands for the whole client area.
    BOOL Invalidate(BOOL bErase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, bErase); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
};

// ---- Message maps -----------------------------------------------------------------------

class CMessageMap {
public:
    // TRUE means handled, with lResult as the answer; on FALSE the caller goes on to default
    // processing and should not rely on lResult, which a declining handler may have written.
    // dwMsgMapID picks a section of the map, 0 being the main one.
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& lResult, DWORD dwMsgMapID = 0) = 0;

protected:
    // Protected and not virtual, so an object cannot be deleted through a CMessageMap pointer; the
    // window and dialog bases bring virtual destructors of their own.
    ~CMessageMap() = default;
};

// Opens a function and a switch that END_MSG_MAP closes, so the two must come in pairs and nothing
// but map entries belongs between them. The casts to void silence unused-parameter warnings in
// maps with few entries. The macro leaves the class in its public section, so members after the
// map need their own access specifier.
#define BEGIN_MSG_MAP(theClass)                                                                 \
public:                                                                                         \
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,       \
                                      LRESULT& lResult, DWORD dwMsgMapID = 0) {                 \
        BOOL bHandled = TRUE;                                                                   \
        (void)hWnd;                                                                             \
        (void)uMsg;                                                                             \
        (void)wParam;                                                                           \
        (void)lParam;                                                                           \
        (void)lResult;                                                                          \
        (void)bHandled;                                                                         \
        switch (dwMsgMapID) {                                                                   \
            case 0:

// The break ends the section above, so a message it did not handle leaves the switch and does not
// run on into this one. Each id becomes a case label: it must be a constant, differ from the
// others in the map, and not be 0, which BEGIN_MSG_MAP has taken.
#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

// Entries are tried in the order written and the first that handles the message ends the search.
// bHandled is set anew before the call because an earlier entry may have cleared it; otherwise a
// handler that leaves it alone would seem to have declined.
#define MESSAGE_HANDLER(msg, func)                              \
    if (uMsg == static_cast<UINT>(msg)) {                       \
        bHandled = TRUE;                                        \
        lResult = func(uMsg, wParam, lParam, bHandled);         \
        if (bHandled) return TRUE;                              \
    }

// Both ends belong to the range: WM_LBUTTONDOWN (0x0201) to WM_RBUTTONUP (0x0205) takes in five
// messages.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                    \
    if (uMsg >= static_cast<UINT>(msgFirst) && uMsg <= static_cast<UINT>(msgLast)) {      \
        bHandled = TRUE;                                                                  \
        lResult = func(uMsg, wParam, lParam, bHandled);                                   \
        if (bHandled) return TRUE;                                                        \
    }

// WM_COMMAND carries the id in the low word of wParam and the notification code in the high word.
// A wParam of 0x03000064, for instance, is id 100 with code 0x0300 (EN_CHANGE). Ids and codes are
// compared as 16-bit values, so anything above 65535 loses its upper bits first.
#define COMMAND_HANDLER(id, code, func)                                                       \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam) &&                      \
        static_cast<WORD>(code) == HIWORD(wParam)) {                                          \
        bHandled = TRUE;                                                                      \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                            \
    }

// Takes the id whatever the code, so menu picks (code 0), accelerators (code 1) and the
// notifications of a control with that id all arrive here. A handler for a control that sends
// several codes should look at wNotifyCode.
#define COMMAND_ID_HANDLER(id, func)                                                          \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam)) {                      \
        bHandled = TRUE;                                                                      \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                            \
    }

// Takes the code from whichever control sent it. Code 0 is both BN_CLICKED and a menu pick;
// hWndCtl is null for the menu.
#define COMMAND_CODE_HANDLER(code, func)                                                      \
    if (uMsg == WM_COMMAND && static_cast<WORD>(code) == HIWORD(wParam)) {                    \
        bHandled = TRUE;                                                                      \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                            \
    }

// Inclusive at both ends and compared as unsigned 16-bit values, so idFirst must not be greater
// than idLast or no id matches.
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                          \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= static_cast<WORD>(idFirst) &&                 \
        LOWORD(wParam) <= static_cast<WORD>(idLast)) {                                        \
        bHandled = TRUE;                                                                      \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled) return TRUE;                                                            \
    }

// The class name in front of the call turns virtual dispatch off and runs that base's own map; a
// plain call would come back to the map it is written in. The main section (0) is used, and if the
// base declines, the entries below are tried.
#define CHAIN_MSG_MAP(theChainClass)                                                       \
    {                                                                                      \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }

// For a map held by a member object. It gets the handle of this window, not of one of its own, and
// as an ordinary member call it can be dispatched virtually.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                  \
    {                                                                                         \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE; \
    }

// Like CHAIN_MSG_MAP, but enters the base's ALT_MSG_MAP section msgMapID. A section the base does
// not have counts as not handled.
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                   \
    {                                                                                                 \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }

// The member's section msgMapID lets one object serve several windows, with separate entries for
// each.
#define CHAIN_MSG_MAP_ALT_MEMBER(theChainMember, msgMapID)                                              \
    {                                                                                                  \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return TRUE; \
    }

// WM_NOTIFY by notification code: func(idCtrl, NMHDR*, bHandled).
#define NOTIFY_CODE_HANDLER(cd, func)                                                           \
    if (uMsg == WM_NOTIFY && lParam && static_cast<int>(cd) == static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code)) { \
        bHandled = TRUE;                                                                        \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam), bHandled);    \
        if (bHandled) return TRUE;                                                              \
    }

// A message that no entry handled, and a map id without a section, both end at the return FALSE.
#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }

// ---- Window classes of window objects ---------------------------------------------------

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    // 0 stands for no choice and gives the traits' style. Another value replaces it whole and is
    // not combined with it: passing WS_CHILD to a control with CControlWinTraits gives a window
    // without WS_VISIBLE, hidden until it is shown.
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};
typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
// Here 0 stays 0, so the window gets exactly the styles its creator passes.
typedef CWinTraits<0, 0> CNullTraits;

// The window class of a window object; registered on first Create. A class without a name
// gets one made from the address of its description ("Vemo:<hex>").
struct CWndClassInfo {
    // DECLARE_WND_CLASS and its relatives fill this in without a module handle and with
    // StartWindowProc as the procedure, which is how new windows find their objects.
    WNDCLASSEXW m_wc;
    // The existing class to build on, or null for a class that stands alone.
    LPCWSTR m_lpszOrigName;
    WNDPROC pWndProc;
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    // 0 in a fresh description; the same description serves each later Create of that class.
    ATOM m_atom;
    WCHAR m_szAutoName[32];

    // CWindowImpl::Create calls this before each window is made, with the address of the object's
    // default procedure, and treats a result of 0 as failure.
    ATOM Register(WNDPROC* pProc);
};

// The function-local static gives all objects of the class one shared description. System colours
// are given as a brush by their index plus one: COLOR_WINDOW is 5 and is stored as 6, while a
// bkgnd of -1 gives 0, a class without a background brush.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                             \
    static CWndClassInfo& GetWndClassInfo() {                                                        \
        static CWndClassInfo wc = {                                                                  \
            {sizeof(WNDCLASSEXW), static_cast<UINT>(style), StartWindowProc, 0, 0, nullptr, nullptr, \
             nullptr, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((bkgnd) + 1)), nullptr,          \
             WndClassName, nullptr},                                                                 \
            nullptr, nullptr, IDC_ARROW, TRUE, 0, {0}};                                              \
        return wc;                                                                                   \
    }

// A class of its own made from an existing one (OrigWndClassName): its styles, extra bytes,
// cursor and background, and its procedure as the default procedure of the window object.
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                        \
    static CWndClassInfo& GetWndClassInfo() {                                                        \
        static CWndClassInfo wc = {                                                                  \
            {sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, \
             WndClassName, nullptr},                                                                 \
            OrigWndClassName, nullptr, nullptr, TRUE, 0, {0}};                                       \
        return wc;                                                                                   \
    }

// The two redraw styles repaint the whole window when its width or height changes, and CS_DBLCLKS
// is what makes double-click messages arrive.
#define DECLARE_WND_CLASS(WndClassName) \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// A rectangle argument: a pointer, a reference or nothing (the default position and size).
class U_RECT {
public:
    // Keeps the address and not the values, so the RECT must live until Create returns. The
    // constructor is implicit, so a plain pointer, nullptr included, can be passed for it.
    U_RECT(LPRECT lpRect = nullptr) : m_lpRect(lpRect) {}
    U_RECT(RECT& rc) : m_lpRect(&rc) {}
    LPRECT m_lpRect;
};

// A menu handle or a child-window id.
class U_MENUorID {
public:
    U_MENUorID(HMENU hMenu) : m_hMenu(hMenu) {}
    // CreateWindowExW takes a child's id in its menu parameter; the id is widened to pointer size
    // first, and 0 becomes a null handle.
    U_MENUorID(UINT nID) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))) {}
    HMENU m_hMenu;
};

// The part of a window object that does not depend on the final class. Its address is what is
// stored for a window, as a void pointer, so conversions to and from void must go through exactly
// this type: with two bases, the address of another part of the object may differ.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public TBase, public CMessageMap {
public:
    // Where unhandled messages end up. Registering the class may change it, and SubclassWindow
    // puts the window's former procedure here.
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;
    // Points to a local of the WindowProc call now running the map, and is null outside such a
    // call; do not keep it after the handler returns.
    const MSG* m_pCurrentMsg = nullptr;

    virtual ~CWindowImplBaseT() = default;

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    // An override can put another procedure in the place of WindowProc. StartWindowProc and
    // SubclassWindow both ask here, so it then has to do the lookup and the release at
    // WM_NCDESTROY itself.
    virtual WNDPROC GetWindowProc() { return WindowProc; }
    // The last call an object gets for a window. m_hWnd is already null by then, hence the handle
    // as an argument; an object made with new can delete itself here.
    virtual void OnFinalMessage(HWND) {}

    // CallWindowProcW is needed because a procedure obtained from SetWindowLongPtrW may be a
    // handle and not an address that can be called directly.
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
    // For handlers that want the default result and then add to it: it passes on the message as it
    // came in, whatever the handler did to its own copies. Outside a map run there is no message
    // and the result is 0.
    LRESULT DefWindowProc() {
        const MSG* m = m_pCurrentMsg;
        return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }

    // The class procedure: binds the object being created to its window on the first message.
    static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        // The window does not exist for the caller of Create yet, so the object cannot be looked
        // up by handle and is taken from the queue of those being created.
        auto* self = static_cast<CWindowImplBaseT*>(vemo::platform::window::TakeCreatingObject());
        if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        // Handle and object must be tied before proc runs, since WindowProc finds the object by
        // its handle.
        self->m_hWnd = hWnd;
        vemo::platform::window::SetWindowObject(hWnd, self);
        WNDPROC proc = self->GetWindowProc();
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        // The new procedure applies from the next message on, so the one in hand has to be passed
        // along here or the object would miss it.
        return proc(hWnd, uMsg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CWindowImplBaseT*>(vemo::platform::window::GetWindowObject(hWnd));
        if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        // The time and cursor position are left at zero; handlers that need them must ask the
        // system.
        MSG msg = {hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        // A handler may send messages to its own window, so calls nest. Saving the outer pointer
        // lets its handler still use DefWindowProc() after the inner call returns.
        const MSG* previous = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lRes, 0);
        self->m_pCurrentMsg = previous;
        // Default processing overwrites whatever a declining handler left in lRes.
        if (!handled) lRes = self->DefWindowProc(uMsg, wParam, lParam);
        // The last message a window receives. The release comes after default processing, which
        // still needs the handle, and takes place whether or not the map handled the message.
        if (uMsg == WM_NCDESTROY) {
            vemo::platform::window::SetWindowObject(hWnd, nullptr);
            self->m_hWnd = nullptr;
            // Nothing after this line may use self; lRes is a local and can still be returned.
            self->OnFinalMessage(hWnd);  // may delete the object
        }
        return lRes;
    }

    // Puts the object's map in front of an existing window's procedure (which becomes the
    // default procedure) until the window is destroyed or UnsubclassWindow. FALSE when the
    // object already has a window or the window belongs to another object.
    BOOL SubclassWindow(HWND hWnd) {
        if (this->m_hWnd || !::IsWindow(hWnd) || vemo::platform::window::GetWindowObject(hWnd)) return FALSE;
        // The object is tied to the window before its procedure goes in, because WindowProc treats
        // a window without an object as foreign and gives its messages to DefWindowProcW.
        this->m_hWnd = hWnd;
        vemo::platform::window::SetWindowObject(hWnd, static_cast<CWindowImplBaseT*>(this));
        m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
        return TRUE;
    }
    // Gives the window back with its former procedure and returns its handle, or null when there
    // was none. The object can then subclass or create another window.
    HWND UnsubclassWindow() {
        HWND h = this->m_hWnd;
        if (!h) return nullptr;
        ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        // Comes after the former procedure is back in place; the other way round, a message in
        // between would find WindowProc without an object.
        vemo::platform::window::SetWindowObject(h, nullptr);
        m_pfnSuperWindowProc = ::DefWindowProcW;
        this->m_hWnd = nullptr;
        return h;
    }

    HWND Create(HWND hWndParent, U_RECT rect, LPCWSTR szWindowName, DWORD dwStyle, DWORD dwExStyle,
                U_MENUorID MenuOrID, ATOM atom, LPVOID lpCreateParam) {
        // 0 means that the class could not be registered, so nothing is queued and no window is
        // attempted.
        if (atom == 0) return nullptr;
        if (!rect.m_lpRect) rect.m_lpRect = &TBase::rcDefault;
        const RECT& r = *rect.m_lpRect;
        // rcDefault's width (0 - CW_USEDEFAULT) wraps to CW_USEDEFAULT, as the default wants.
        const int width = static_cast<int>(static_cast<long long>(r.right) - r.left);
        // The subtraction is done in 64 bits because 0 minus CW_USEDEFAULT is 2147483648, one more
        // than an int holds. An ordinary rectangle {10, 20, 210, 120} gives 200 by 100.
        const int height = static_cast<int>(static_cast<long long>(r.bottom) - r.top);
        void* self = static_cast<CWindowImplBaseT*>(this);
        // Has to happen before CreateWindowExW, which sends the window's first messages before it
        // returns.
        vemo::platform::window::PushCreatingObject(self);
        HWND h = ::CreateWindowExW(dwExStyle, MAKEINTATOM(atom), szWindowName, dwStyle, r.left, r.top, width,
                                   height, hWndParent, MenuOrID.m_hMenu, vemo::platform::window::ModuleInstance(),
                                   lpCreateParam);
        // Creation can fail before a message reaches StartWindowProc. Without this the object
        // could be left waiting and be tied to the next window made.
        vemo::platform::window::DropCreatingObject(self);
        return h;
    }
};

// T is the derived class itself, so the static calls in Create find the class description and
// styles T declares, or else those inherited here, without virtual functions.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    // Derived classes name their class with DECLARE_WND_CLASS; this one is nameless.
    static CWndClassInfo& GetWndClassInfo() {
        // Each instantiation has its own static, so two nameless classes do not share a
        // description.
        static CWndClassInfo wc = {
            {sizeof(WNDCLASSEXW), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
             CWindowImplBaseT<TBase, TWinTraits>::StartWindowProc, 0, 0, nullptr, nullptr, nullptr,
             reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), nullptr, nullptr, nullptr},
            nullptr, nullptr, IDC_ARROW, TRUE, 0, {0}};
        return wc;
    }

    HWND Create(HWND hWndParent, U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        // Registering comes first because it may set the default procedure, which has to be right
        // when the first message arrives.
        ATOM atom = T::GetWndClassInfo().Register(&this->m_pfnSuperWindowProc);
        dwStyle = T::GetWndStyle(dwStyle);
        dwExStyle = T::GetWndExStyle(dwExStyle);
        return CWindowImplBaseT<TBase, TWinTraits>::Create(hWndParent, rect, szWindowName, dwStyle, dwExStyle,
                                                           MenuOrID, atom, lpCreateParam);
    }
};

// ---- Dialogs ----------------------------------------------------------------------------

template <class TBase = CWindow>
class CDialogImplBaseT : public TBase, public CMessageMap {
public:
    virtual ~CDialogImplBaseT() = default;
    // The template's initialisation data into the dialog's combo and list boxes
    // (vemo::platform::window::ExecuteDialogInit).
    BOOL ExecuteDlgInit(int iDlgID) {
        // A value that fits in 16 bits passes as an integer resource id; a larger one would be
        // taken for a string address.
        return vemo::platform::window::ExecuteDialogInit(this->m_hWnd, vemo::platform::window::ModuleInstance(),
                                                         reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(iDlgID))));
    }
    virtual DLGPROC GetDialogProc() { return DialogProc; }
    virtual void OnFinalMessage(HWND) {}

    // Works like StartWindowProc but replaces the dialog procedure, not the window procedure, so
    // the system's dialog handling stays in place. FALSE tells it that the message was not
    // handled.
    static INT_PTR CALLBACK StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CDialogImplBaseT*>(vemo::platform::window::TakeCreatingObject());
        if (!self) return FALSE;
        self->m_hWnd = hWnd;
        vemo::platform::window::SetWindowObject(hWnd, self);
        DLGPROC proc = self->GetDialogProc();
        ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
        return proc(hWnd, uMsg, wParam, lParam);
    }

    // TRUE when the map handled the message; its result goes to DWLP_MSGRESULT (WM_INITDIALOG:
    // the result itself).
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CDialogImplBaseT*>(vemo::platform::window::GetWindowObject(hWnd));
        if (!self) return FALSE;
        LRESULT lRes = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lRes, 0);
        // Tested before handled, so the object is released even when its map declines the message.
        // The return right after it keeps the code below away from an object that may be gone.
        if (uMsg == WM_NCDESTROY) {
            vemo::platform::window::SetWindowObject(hWnd, nullptr);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);  // may delete the object
            return FALSE;
        }
        if (!handled) return FALSE;
        // Here the result says whether the system should set the focus: a handler returns TRUE to
        // accept the default control, and FALSE after setting the focus itself.
        if (uMsg == WM_INITDIALOG) return static_cast<INT_PTR>(lRes);
        ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lRes);
        // TRUE reports the message as handled; the handler's real result travels through
        // DWLP_MSGRESULT, as a dialog procedure's return value has no room for it.
        return TRUE;
    }
};

// A modeless dialog; T declares enum { IDD = <template id> }.
template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    // Queues the object as the window bases do, then builds the dialog from the template.
    // WM_INITDIALOG reaches the map, with dwInitParam as its lParam, before this returns.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        void* self = static_cast<CDialogImplBaseT<TBase>*>(this);
        vemo::platform::window::PushCreatingObject(self);
        HWND h = ::CreateDialogParamW(vemo::platform::window::DialogResourceInstance<T>(),
                                      MAKEINTRESOURCEW(static_cast<T*>(this)->IDD), hWndParent,
                                      T::StartDialogProc, dwInitParam);
        vemo::platform::window::DropCreatingObject(self);
        return h;
    }
    // The rectangle has no effect, since position and size come from the template; this form lets
    // a dialog be created with the same arguments as a window.
    HWND Create(HWND hWndParent, RECT&, LPARAM dwInitParam = 0) { return Create(hWndParent, dwInitParam); }
};

// ---- Message loop and module ------------------------------------------------------------

class CMessageFilter {
public:
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;

protected:
    ~CMessageFilter() = default;
};

class CIdleHandler {
public:
    virtual BOOL OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

// Run: GetMessageW until WM_QUIT (whose wParam it returns); each message goes first to the
// filters, the last added first (one that returns TRUE eats it), else to TranslateMessage and
// DispatchMessageW. Each time the queue is found empty after a message that is not an idle
// message (mouse moves, WM_PAINT), every idle handler is called once.
class CMessageLoop {
public:
    // Neither list owns its entries, and the loop's destructor deletes none of them, so a filter
    // or idle handler has to be removed before it is destroyed.
    std::vector<CMessageFilter*> m_aMsgFilter;
    std::vector<CIdleHandler*> m_aIdleHandler;
    MSG m_msg{};

    virtual ~CMessageLoop() = default;

    BOOL AddMessageFilter(CMessageFilter* pMessageFilter);
    BOOL RemoveMessageFilter(CMessageFilter* pMessageFilter);
    BOOL AddIdleHandler(CIdleHandler* pIdleHandler);
    BOOL RemoveIdleHandler(CIdleHandler* pIdleHandler);

    int Run();

    static BOOL IsIdleMessage(MSG* pMsg);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(int nIdleCount);

private:
    void Compact();
    int m_walking = 0;
};

// The application module: the instance handle for window classes and one message loop per
// thread.
class CAppModule {
public:
    HRESULT Init(void* pObjMap, HINSTANCE hInstance, const GUID* pLibID = nullptr);
    void Term();
    BOOL AddMessageLoop(CMessageLoop* pMsgLoop);
    BOOL RemoveMessageLoop();
    // dwThreadID 0: the calling thread.
    CMessageLoop* GetMessageLoop(DWORD dwThreadID = 0) const;
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInst; }

private:
    // Mutable so that GetMessageLoop, a const function, can lock it.
    mutable std::mutex m_lock;
    // Keyed by thread id, which allows one loop per thread. The loops belong to whoever added
    // them.
    std::map<DWORD, CMessageLoop*> m_loops;
    HINSTANCE m_hInst = nullptr;
};
