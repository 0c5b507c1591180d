#pragma once
// The skin engine's entry: a host makes a factory with IUIFactory::NewUIFactory, names its
// skin once (a file, or a text under a key) and asks the factory for windows, widget
// templates, resources and drawings of that skin.
//
// Every factory of a process shares one skin cache: a skin file or key is loaded on the
// first request that needs it and kept until UnloadSkins (for all factories) or until the
// last factory goes. A skin file name without ":" and not starting with "/" is read from the
// running program's folder; the cache key is the name exactly as given (letter case counts).
//
// Handles handed out (bitmap, icon, font, string text) belong to the skin's resources; the
// memory block of GetImageData belongs to the caller. Nothing here throws or logs by itself;
// the loader logs what it cannot read.

#include <functional>
#include <memory>
#include <string>

#include "Header/PaneWorks/PaneWorksExport.h"
#include "Platform/Base/Geometry.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/WindowTypes.h"

struct HFONT__;
typedef HFONT__* HFONT;

namespace Oru {

// Control events, one bit each (bit 23 has no event).
enum EVENTTYPE {
    UIEVENT_MOUSEMOVE = 0x1,
    UIEVENT_MOUSELEAVE = 0x2,
    UIEVENT_MOUSEENTER = 0x4,
    UIEVENT_MOUSEHOVER = 0x8,
    UIEVENT_KEYDOWN = 0x10,
    UIEVENT_KEYUP = 0x20,
    UIEVENT_CHAR = 0x40,
    UIEVENT_SYSKEY = 0x80,
    UIEVENT_KILLFOCUS = 0x100,
    UIEVENT_SETFOCUS = 0x200,
    UIEVENT_LBUTTONDOWN = 0x400,
    UIEVENT_LBUTTONUP = 0x800,
    UIEVENT_RBUTTONDOWN = 0x1000,
    UIEVENT_RBUTTONUP = 0x2000,
    UIEVENT_DBLCLICK = 0x4000,
    UIEVENT_CONTEXTMENU = 0x8000,
    UIEVENT_VSCROLL = 0x10000,
    UIEVENT_HSCROLL = 0x20000,
    UIEVENT_SCROLLWHEEL = 0x40000,
    UIEVENT_DRAWITEM = 0x80000,
    UIEVENT_TIMER = 0x100000,
    UIEVENT_TEXTCHANGED = 0x200000,
    UIEVENT_NOTIFY = 0x400000,
    UIEVENT_COMMAND = 0x1000000,
    UIEVENT_RECT_CHANGED = 0x2000000,
    UIEVENT_CHECK_ITEM_CHANGE = 0x4000000,
    UIEVENT_COMBO_SEL_CHANGE = 0x8000000,
};

// Draw states handed to draw objects; check items add 0x200 (unchecked) and 0x400 (third
// state), default push buttons 0x800.
enum {
    DRAWSTATE_FOCUSED = 0x1,
    DRAWSTATE_SELECTED = 0x2,
    DRAWSTATE_DISABLED = 0x4,
    DRAWSTATE_HOT = 0x8,
    DRAWSTATE_PUSHED = 0x10,
    DRAWSTATE_CHECKED = 0x20,
    DRAWSTATE_READONLY = 0x40,
    DRAWSTATE_CAPTURED = 0x80,
    DRAWSTATE_NORMAL = 0x100,
};

class ICtrlUnit;
class IUIWindow;

// The event record sent with "WM_DUI_EVENT_NOTIFY"; valid only while the message is sent.
struct SUIEventNotify {
    EVENTTYPE event;
    ICtrlUnit* ctrl;
    UINT wParam;
    LPARAM lParam;
};

// What a host can do to a skin while it loads: add resources to one of its packs.
class PANEWORKS_API IResManager {
public:
    // Adds a resource of kind 0 colour, 1 string, 2 font, 3 image or 4 GIF with that id and
    // value text to the pack with that id; FALSE (nothing changed) for pack id -1, a pack the
    // skin does not have, or another kind.
    virtual BOOL AddResource(int resId, const wchar_t* value, int kind, int packId) = 0;

protected:
    ~IResManager() = default;
};

// The host's callback object of a window and of a skin load; not owned by the engine.
class PANEWORKS_API IUINotifyEventCallback {
public:
    virtual ~IUINotifyEventCallback() = default;
    // A control's event (no handler set on the window); nonzero when handled.
    virtual int OnNotifyEvent(EVENTTYPE event, const std::shared_ptr<ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam) {
        (void)event, (void)ctrl, (void)wParam, (void)lParam;
        return 0;
    }
    // Once per load, after the resource packs are read and before anything else is built.
    virtual int OnLoadResource(IResManager* resManager) {
        (void)resManager;
        return 0;
    }
    // Before each message a modal loop dispatches; nonzero keeps it from being dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg) {
        (void)msg;
        return FALSE;
    }
    // While a modal loop's queue is empty; nonzero asks for more idle calls.
    virtual BOOL OnIdle(int idleCount) {
        (void)idleCount;
        return FALSE;
    }
    // A modal window is asked to close; zero keeps it open, *result ends its loop.
    virtual BOOL OnClose(int* result) {
        (void)result;
        return TRUE;
    }
    // Once, while the window is created.
    virtual void OnInitWindow(const std::shared_ptr<IUIWindow>& window) { (void)window; }
};

// A control of a skinned window (the control kinds extend it). Rectangles of GetRect by kind:
// 0 layout rectangle (painting-surface coordinates), 1 the same minus the scroll offset
// (client coordinates), 2 the part last painted, 3 kind 1 on the screen, 4 the content size.
class PANEWORKS_API ICtrlUnit {
public:
    virtual ~ICtrlUnit() = default;
    virtual int GetID() = 0;
    virtual std::wstring GetName() = 0;
    // Index among the parent's children; -1 without parent.
    virtual int GetIndex() = 0;
    // Never null ("" without text).
    virtual const wchar_t* GetText() = 0;
    virtual void Enable(BOOL enable) = 0;
    virtual BOOL IsEnabled() = 0;
    // Replaces the position when the text parses; FALSE keeps the old one.
    virtual BOOL SetPos(const wchar_t* position) = 0;
    // FALSE when nothing changed (show must be 0 or 1 and differ from the current state).
    virtual BOOL Show(BOOL show, BOOL redraw, BOOL relayoutParent) = 0;
    virtual BOOL IsVisible() = 0;
    virtual int GetState() = 0;
    virtual BOOL SetState(int state) = 0;
    virtual void SetTextRes(int stringId) = 0;
    virtual void SetText(const wchar_t* text) = 0;
    virtual RECT* GetRect(RECT* out, int kind) = 0;
    virtual void SetToolTip(const wchar_t* text) = 0;
    virtual BOOL SetFocus() = 0;
    virtual void AddDraw(int drawId) = 0;
    virtual int ReservedA(int, int) { return 0; }
    virtual int ReservedB(int) { return 0; }
    virtual void ClearDraws() = 0;
    virtual void SetDrawParam(int param) = 0;
    virtual int GetDrawParam() = 0;
    // An image file drawn over the control at each paint (null: none).
    virtual int SetImageFile(const wchar_t* path) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void GetParent(std::shared_ptr<ICtrlUnit>& out) = 0;
};

// A control holding child controls, laid out by their positions, clipped and scrolled.
class PANEWORKS_API ICtrlContainer {
public:
    virtual ~ICtrlContainer() = default;
    // FALSE for an empty pointer or an object that is no engine control.
    virtual BOOL AddChild(std::shared_ptr<ICtrlUnit> child) = 0;
    // A clone of the skin's widget template, with a new id or a name; empty when none.
    virtual void AddWidget(std::shared_ptr<ICtrlUnit>& out, int newId, int widgetId) = 0;
    virtual void AddWidgetNamed(std::shared_ptr<ICtrlUnit>& out, const wchar_t* name, int widgetId) = 0;
    virtual void InsertWidgetNamed(std::shared_ptr<ICtrlUnit>& out, std::wstring name, int widgetId, int index) = 0;
    virtual void InsertWidget(std::shared_ptr<ICtrlUnit>& out, int newId, int widgetId, int index) = 0;
    // Depth first in child order unless directOnly.
    virtual void FindChild(std::shared_ptr<ICtrlUnit>& out, int id, BOOL directOnly) = 0;
    virtual void GetChildAt(std::shared_ptr<ICtrlUnit>& out, int index) = 0;
    virtual void LayoutChildren() = 0;
    virtual BOOL RemoveChild(const std::shared_ptr<ICtrlUnit>& child) = 0;
    virtual BOOL RemoveChildById(int id) {
        (void)id;
        return TRUE;
    }
    virtual BOOL ReservedIndexOp(int) { return TRUE; }
    virtual BOOL RemoveAllChildren() = 0;
    virtual void ReservedChildQuery(std::shared_ptr<ICtrlUnit>& out) = 0;
    virtual void ReservedChildLookup(std::shared_ptr<ICtrlUnit>& out, std::shared_ptr<ICtrlUnit> child) = 0;
    virtual int GetChildCount(int reserved) = 0;
    virtual void ScrollToChild(int id) = 0;
    virtual void ScrollToChildAt(int index) = 0;
    virtual void ScrollToChildNamed(std::wstring name) = 0;
};

// A check item: check boxes, radio items, four-state items and checkable buttons.
class PANEWORKS_API ICtrlCheckItem {
public:
    virtual ~ICtrlCheckItem() = default;
    // The previous value.
    virtual int SetCheck(int check) = 0;
    virtual int GetCheck() = 0;
    virtual int SetGroupID(int groupId) = 0;
    virtual int GetGroupID() = 0;
};

// A container that files its check items by group and keeps one radio item checked in each.
class PANEWORKS_API ICtrlContainerEx {
public:
    virtual ~ICtrlContainerEx() = default;
    // The first checked member of the group in filing order; empty when none.
    virtual void GetGroupChecked(std::shared_ptr<ICtrlUnit>& out, int groupId) = 0;
};

// A drop-down list of texts; a new selection is raised as UIEVENT_COMBO_SEL_CHANGE.
class PANEWORKS_API ICtrlComBox {
public:
    virtual ~ICtrlComBox() = default;
    // The stored index, unchecked (-1 or beyond the list are possible).
    virtual int GetCurSel() = 0;
    // "A|B|C" or "@ID" of a string resource holding such a list; items are trimmed and empty
    // ones dropped. FALSE, with nothing changed, for an empty or blank text.
    virtual BOOL SetItems(const wchar_t* items) = 0;
    // Clamped into the list (-1 on an empty one) and shown; raises no event. Always TRUE.
    virtual BOOL SetCurSel(int index) = 0;
};

// A place in a skinned layout for a child window the host made: the window is moved onto the
// control's rectangle at each layout and enabled with the control; its life stays the host's.
class PANEWORKS_API ICtrlOutWnd {
public:
    virtual ~ICtrlOutWnd() = default;
    // Always TRUE; nothing moves before the next layout. Null stops the hosting.
    virtual BOOL SetOutWnd(HWND window) = 0;
    virtual HWND GetOutWnd() = 0;
};

// A horizontal progress bar: a value shown as the share of a range the bar fills.
class PANEWORKS_API ICtrlProcessBar {
public:
    virtual ~ICtrlProcessBar() = default;
    // Both stored unchecked; the bar is repainted and laid out again.
    virtual void SetRange(int min, int max) = 0;
    virtual void GetRange(int* min, int* max) = 0;
    // Stored unchecked and unclamped; the bar is repainted and laid out again.
    virtual void SetPercent(int value) = 0;
    virtual int GetPercent() = 0;
    // TRUE when the visibility changed (the parent is laid out again).
    virtual BOOL Show(BOOL show, BOOL redraw) = 0;
};

// The rich edit's own operations.
class PANEWORKS_API ICtrlRichEdit {
public:
    virtual ~ICtrlRichEdit() = default;
    // Selects the whole text (at once, or when the text services are made).
    virtual void SelectAll() = 0;
    // Shows every occurrence of the keyword in the colour; 1 when shown or the keyword is
    // empty, 0 without text or occurrence.
    virtual int HighlightKeyword(const wchar_t* keyword, COLORREF colour, BOOL caseInsensitive) = 0;
    // Line spacing of the whole text in lines (1.0 changes nothing).
    virtual int SetLineSpace(float factor) = 0;
};

typedef std::function<int(EVENTTYPE, const std::shared_ptr<ICtrlUnit>&, UINT, LPARAM)> UIEventHandler;

// A skinned window. Create shows it as a child (style 0: WS_CHILD | WS_VISIBLE |
// WS_CLIPSIBLINGS | WS_CLIPCHILDREN); DoModal runs it modally until its end message, whose
// value it answers (-1 when it cannot be created); DoModalPopup also ends on a click outside;
// ShowPopup shows it without activation and answers -1 when it is dismissed.
class PANEWORKS_API IUIWindow {
public:
    virtual ~IUIWindow() = default;
    virtual int GetID() = 0;
    virtual HWND Create(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) = 0;
    virtual int DoModal(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) = 0;
    virtual int DoModalPopup(HWND parent, DWORD style, DWORD exStyle, const RECT* rect) = 0;
    virtual int ShowPopup(HWND parent, DWORD style, DWORD exStyle, const RECT* rect, BOOL fitToContent) = 0;
    virtual HWND GetHWND() = 0;
    virtual void FindCtrl(std::shared_ptr<ICtrlUnit>& out, int id) = 0;
    virtual void SetTitle(const wchar_t* title) = 0;
    virtual void SetNotifyWnd(HWND window) = 0;
    virtual void SetMouseActivate(BOOL activate) = 0;
    virtual BOOL PostRelayout(WPARAM redraw) = 0;
    virtual BOOL EndModal(UINT msg, WPARAM result, LPARAM lParam, BOOL* handled) = 0;
    virtual void SetEventHandler(UIEventHandler handler) = 0;
};

// Registered message ids, filled when the library is loaded: a control event delivered to a
// host window, and a request to play (wParam nonzero) or pause the GIF of the control whose id
// is lParam.
PANEWORKS_API extern UINT WM_DUI_EVENT_NOTIFY;
PANEWORKS_API extern UINT WM_DUI_PLAYGIF_NOTIFY;

class PANEWORKS_API IUIFactory {
public:
    // A new factory on every call; the argument plays no part.
    static std::shared_ptr<IUIFactory> NewUIFactory(unsigned int reserved = 0);

    virtual ~IUIFactory();
    // Remembers the name (null: empty); nothing is loaded here.
    virtual void SetSkinFile(const wchar_t* fileName) = 0;
    // Remembers key and text (null: empty). With a non-empty key, CreateUIWindow reads the
    // text skin under that key; every other operation keeps using the skin file.
    virtual void SetSkinText(const wchar_t* key, const wchar_t* xmlText) = 0;
    // Empties the skin cache of the process (the draw-set cache stays).
    virtual void UnloadSkins() = 0;
    virtual std::shared_ptr<IUIWindow> CreateUIWindow(int windowId, IUINotifyEventCallback* callback,
                                                      BOOL newInstance) = 0;
    // Resources of the skin file's pack with the lowest id; null or 0 when there is none.
    virtual HBITMAP GetImageBitmap(int resId, int reserved) = 0;
    virtual const wchar_t* GetStringText(int resId, int reserved) = 0;
    virtual HFONT GetFont(int resId, int reserved) = 0;
    virtual HICON GetImageIcon(int resId, int reserved) = 0;
    virtual COLORREF GetColorRef(int resId, int reserved) = 0;
    virtual DWORD GetColorArgb(int resId, int reserved) = 0;
    // A new fixed block with a copy of the image file's bytes (the caller frees it).
    virtual HGLOBAL GetImageData(int resId, int reserved) = 0;
    virtual std::shared_ptr<ICtrlUnit> GetWidget(int widgetId) = 0;
    // Draws the draw objects of a list such as "@5|@7"; -1 for a blank list.
    virtual int DrawSkinItem(const wchar_t* drawList, HDC hdc, RECT rect, int state, const wchar_t* text, int param,
                             int reserved) = 0;
    virtual BOOL MeasureSkinItem(const wchar_t* drawList, HDC hdc, RECT* rect, int state, const wchar_t* text,
                                 int param, int reserved) = 0;

protected:
    IUIFactory();
    IUIFactory(const IUIFactory&);
    IUIFactory& operator=(const IUIFactory&);
};

}  // namespace Oru
