#pragma once
// The functions of the window facility.

#include <functional>
#include <string>

#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"
#include "Platform/Window/WindowTypes.h"

// ---- Classes ----------------------------------------------------------------------------
// Class names are compared without regard to case. A class is looked up by name and module
// instance first, then by name alone. The class atom is per process.
ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx);
BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

// System cursors and icons: opaque handles, one per id (the display shows the matching cursor).
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);

// ---- Windows ----------------------------------------------------------------------------
// hWndParent HWND_MESSAGE makes a message-only window. WM_NCCREATE (FALSE fails) and
// WM_CREATE (-1 fails) receive the CREATESTRUCTW; WS_VISIBLE shows the window afterwards.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
HWND CreateWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                   int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                   LPVOID lpParam);
// Only the owning thread may destroy a window. Owned windows go first; then WM_DESTROY to the
// window and its children (parents first), WM_NCDESTROY (children first). Its timers and the
// messages still posted to it are discarded.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
// The parent of a child window, the owner of an owned pop-up, else NULL.
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
// The desktop: GetWindow(GetDesktopWindow(), GW_CHILD) walks the top-level windows of every
// process of the root, newest first, with GW_HWNDNEXT.
HWND GetDesktopWindow();
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// Top-level windows of every process of the root (message-only windows excluded); class and
// title are compared without regard to case; either may be NULL. FindWindowExW with parent
// NULL searches the top-level windows, with HWND_MESSAGE the message-only windows, with a
// window of this process its children.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
LONG GetWindowLongW(HWND hWnd, int nIndex);

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);

BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);

// Properties; those of top-level windows are visible to other processes.
BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);

// Update region: a visible window with one gets WM_PAINT when its queue is otherwise empty;
// DefWindowProcW(WM_PAINT) validates it.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
// The update area is one rectangle: a region adds its bounding box (null: the client area).
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);

// ---- Painting ---------------------------------------------------------------------------
// Each top-level window has one backing store (its whole window rectangle), made on first
// use and freed with the window; a window's device context draws on it at the window's
// client origin, clipped to the client area and its ancestors' (less the visible children
// with WS_CLIPCHILDREN and the siblings above with WS_CLIPSIBLINGS). NULL for a window that
// does not exist (ERROR_INVALID_WINDOW_HANDLE) or a backing store above 32767 pixels a side
// (ERROR_NOT_ENOUGH_MEMORY). Usable from any thread. ReleaseDC: 1 when hDC is a context of
// that window and is released now, else 0.
HDC GetDC(HWND hWnd);
// The same over the whole window rectangle (non-client area included).
HDC GetWindowDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
// Takes the update rectangle (validating it), sends WM_ERASEBKGND when an erase is pending
// (DefWindowProcW fills with the class brush) and returns a context clipped to it.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags);

// ---- Placement --------------------------------------------------------------------------
// Window rectangles are in the parent's client coordinates for child windows, in screen
// coordinates for top-level ones; GetWindowRect answers in screen coordinates. The client
// area is what WM_NCCALCSIZE leaves (DefWindowProcW: the frame of the style, AdjustWindowRectEx).
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL BringWindowToTop(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// Returns the offset added (LOWORD x, HIWORD y); either window may be NULL (the screen).
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// The deepest visible, enabled-or-not window of this process under the screen point.
HWND WindowFromPoint(POINT Point);
// The child of hWndParent (or itself) under the point in its client coordinates.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
HWND GetLastActivePopup(HWND hWnd);
HWND GetTopWindow(HWND hWnd);
// Top-level windows of this process in z order (topmost first), then stops when proc says FALSE.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);

// ---- Input ------------------------------------------------------------------------------
// One input model for every back end: the mouse goes to the window under it (or the capture),
// after WM_NCHITTEST and WM_SETCURSOR; keys go to the focus window. Disabled windows get no
// input. Focus, activation and capture belong to the thread of the window.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
// The screen position of the last message retrieved (LOWORD x, HIWORD y) and its time.
DWORD GetMessagePos();
LONG GetMessageTime();
// High bit: down; low bit: toggled (as Caps Lock).
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
UINT GetDoubleClickTime();
// The caret: one per thread, hidden when made (ShowCaret counts against HideCaret), blinking
// by a timer of GetCaretBlinkTime; drawn over the display without changing the backing store.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(LPPOINT lpPoint);
UINT GetCaretBlinkTime();
// Input method contexts: one per window; the composition window is recorded (and placed at
// the caret where an input method is shown).
HIMC ImmGetContext(HWND hWnd);
BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
BOOL ImmSetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm);
BOOL ImmGetCompositionWindow(HIMC hIMC, LPCOMPOSITIONFORM lpCompForm);
// Accelerator tables: WM_KEYDOWN / WM_SYSKEYDOWN matching an entry become WM_COMMAND
// (HIWORD 1) sent to hWnd.
HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
// The accelerator table `name` of a module's resources (RT_ACCELERATOR), as a new table of
// CreateAcceleratorTableW (destroying it is allowed, not needed). NULL when there is none.
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
// Thread keyboard hooks (WH_KEYBOARD for one thread of this process; other kinds and the
// whole desktop are refused with ERROR_INVALID_PARAMETER): every key message (WM_KEYDOWN,
// WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP) the thread takes from its queue first goes to its
// hooks, the latest first, as (HC_ACTION, virtual key, key data with bit 31 set for a
// release); a non-zero answer discards the message. A hook passes on with CallNextHookEx.
typedef struct HHOOK__* HHOOK;
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
#define WH_KEYBOARD 2
#define HC_ACTION 0
HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
// The dialog manager's keys for hDlg and its children: Tab / Shift+Tab through WS_TABSTOP
// children, Enter the default button (IDOK), Esc IDCANCEL. TRUE when the message was taken.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// The next (previous) visible, enabled control of hCtl's group among hDlg's children,
// wrapping within the group (a group starts at a WS_GROUP control and runs to the next);
// hCtl itself when it is the only one. NULL for a window that is not hDlg's child.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
// QS_ flags: HIWORD what is in the queue, LOWORD what arrived since the last look.
DWORD GetQueueStatus(UINT flags);

// ---- Screens ----------------------------------------------------------------------------
// Headless: VEMO_SCREEN ("1920x1080" by default, one monitor with a 40-pixel task bar at the
// bottom of its work area; "W1xH1+X1+Y1,W2xH2+X2+Y2" for several, the first primary).
int GetSystemMetrics(int nIndex);
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData);
BOOL EnumDisplayDevicesW(LPCWSTR lpDevice, DWORD iDevNum, PDISPLAY_DEVICEW lpDisplayDevice, DWORD dwFlags);
BOOL EnumDisplaySettingsW(LPCWSTR lpszDeviceName, DWORD iModeNum, DEVMODEW* lpDevMode);

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- Dialogs ------------------------------------------------------------------------------
// A modeless dialog of the class "#32770". With a template name the module's RT_DIALOG
// template makes it (through the maker the controls layer sets when it loads, below);
// without a name, or when the module has no such template, it is a hidden pop-up with a
// caption. Its messages go to lpDialogFunc; it gets WM_INITDIALOG with dwInitParam.
HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

// ---- Messages ---------------------------------------------------------------------------
// To a window of any thread, or of another process of the root (integer parameters only).
// Messages below WM_USER that carry pointers cannot be posted (ERROR_MESSAGE_SYNC_ONLY); a
// queue holds at most 10000 posted messages (ERROR_NOT_ENOUGH_QUOTA). hWnd NULL posts to
// the calling thread.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// Same thread: the procedure is called directly. Other thread: the caller blocks and, while
// it waits, serves messages sent to its own thread. Other process: WM_COPYDATA crosses with
// its bytes, other messages with integer parameters; 0 when the peer is gone.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                            UINT uTimeout, PDWORD_PTR lpdwResult);
// Sent messages are served first, then posted messages in order, WM_QUIT, WM_PAINT and
// WM_TIMER. 0 on WM_QUIT, -1 on error.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
// Returns when input arrived that the thread has not yet looked at (sent messages are served).
BOOL WaitMessage();
// TRUE while the window procedure handles a message sent by another thread or process.
BOOL InSendMessage();
// Returns WAIT_OBJECT_0 + i for handle i, WAIT_OBJECT_0 + nCount for new input of the wake
// mask, WAIT_TIMEOUT or WAIT_FAILED. Handles are those of Platform/System/Handle.h.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask);
// 0xC000..0xFFFF, equal for the same name (case ignored) in every process of the root.
UINT RegisterWindowMessageW(LPCWSTR lpString);

// ---- Timers -----------------------------------------------------------------------------
// A window timer (hWnd of the calling thread) is keyed by (hWnd, nIDEvent) and returns the
// id (1 for id 0); setting it again replaces its period. A thread timer (hWnd NULL) gets a
// new id unless nIDEvent names one of the thread's timers. WM_TIMER (wParam the id, lParam
// the TIMERPROC) is produced when the queue is otherwise empty, once per expiry however late.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- Message boxes, common controls -----------------------------------------------------
// Answered by the script's queued "answer", else by the responder (below); on a display,
// with no script running and no responder set, the presenter (below) shows the box to its
// user when one is set. Otherwise no window is shown.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// MessageBoxW (the language of the buttons is not chosen).
int MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId);
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
void InitCommonControls();

namespace vemo::platform::window {

// The clock that drives timers and MSG::time, in milliseconds. SetClockForTests replaces it
// (an empty function restores the steady clock); call ClockAdvanced after moving it so that
// waiting threads look at their timers again.
void SetClockForTests(std::function<ULONGLONG()> nowMs);
void ClockAdvanced();
ULONGLONG ClockNow();

// A foreign widget (a GTK widget of the display back end, by its pointer) shown at the
// child window's rectangle and placed, sized, shown and hidden with it. Headless: recorded.
bool EmbedForeign(HWND hWnd, void* handle);

// The display back end of this process: "headless" or "gtk" (chosen before the first window:
// VEMO_HEADLESS=1 or no DISPLAY gives headless).
const char* DisplayBackend();
// Returns once what was presented (EndPaint, ReleaseDC) has been drawn on the screen and the
// display server has it (at most 5 s); at once headless. For snapshots and measurements.
void FlushDisplay();
// Work under way on another thread or in another process that will change what a window
// shows (a page being drawn): BeginPendingPaint and EndPendingPaint pair up, on the UI thread,
// and hold a UI script's replay meanwhile (HoldUiScript). Snapshots wait for it:
// WaitForPendingPaints serves the calling thread's messages until no such work is under way
// (true, at once when none is) or `timeoutMs` passed first (false).
void BeginPendingPaint();
void EndPendingPaint();
bool WaitForPendingPaints(DWORD timeoutMs);

// Answers MessageBoxW. The default appends one line to VEMO_ROOT/messagebox.log (UTF-8, tab
// separated: local time, process id, caption, text, type in hex, answer; tabs, line breaks
// and backslashes escaped as \t, \n, \r, \\) and answers the default button. An empty
// function restores the default.
using MessageBoxResponder =
    std::function<int(HWND, const std::wstring& text, const std::wstring& caption, UINT type)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
// The button a box of this type answers by default (MB_DEFBUTTONn of its button set).
int DefaultMessageBoxAnswer(UINT type);
// Shows a message box to its user and answers what was chosen, its window rectangle on the
// screen in *shownAt (the controls layer sets one when it loads). An empty function removes it.
using MessageBoxPresenter = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption,
                                              UINT type, RECT* shownAt)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// Makes a modeless dialog from the module's RT_DIALOG template for CreateDialogParamW; sets
// *found false (and makes nothing) when the module has no such template. Null removes it.
using DialogTemplateMaker = HWND (*)(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param,
                                     bool* found);
void SetDialogTemplateMaker(DialogTemplateMaker maker);

// Support of the window-implementation bases (WindowImpl.h): the C++ object bound to a
// window, and the object being created by the calling thread (a stack, for nested creation).
void SetWindowObject(HWND hWnd, void* object);
void* GetWindowObject(HWND hWnd);
void PushCreatingObject(void* object);
void* TakeCreatingObject();               // the top, removed; null when none
void DropCreatingObject(void* object);    // removes it if still on top (creation failed)
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
// The dialog's initialisation data (the module's RT_DLGINIT resource of the template's name:
// records of a control id, a message, a length and the bytes of a text) given to its combo and
// list boxes as CB_ADDSTRING and LB_ADDSTRING. TRUE also without data; FALSE when the data end
// before their closing 0 or a record reaches past them (ERROR_INVALID_DATA, nothing past
// them read) or a record names no control of the dialog (ERROR_CONTROL_ID_NOT_FOUND; the
// other records are still given).
BOOL ExecuteDialogInit(HWND dialog, HINSTANCE module, LPCWSTR templateName);
// The instance that CAppModule::Init was given (else null).
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// True while the window procedure handles a message that this thread sent with SendMessage
// (not one posted, nor one sent by another thread or process): a message whose parameters are
// addresses is only trusted then.
bool MessageSentByThisThread();

// True when a descendant of the window (depth first in child order) has a text, read up to
// 1000 characters, that contains `text`; for a window of this process or of another process
// of the root (asked through its endpoint). False for a window that is not there.
bool DescendantHasText(HWND window, const std::wstring& text);

}  // namespace vemo::platform::window

namespace vemo::platform::gdi {

// Writes the window's client area as drawn so far to a PNG file; the path may use "\" or "/".
// False when the window does not exist or the file cannot be written.
bool SaveWindowSurfacePng(HWND hWnd, const std::wstring& path);

}  // namespace vemo::platform::gdi
