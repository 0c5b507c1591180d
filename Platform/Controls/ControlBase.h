#pragma once
// Inside the controls library: what every standard control's window shares (not a public
// header).
//
// A control is a C++ object bound to its window by the first window long (made at
// WM_NCCREATE, deleted after WM_NCDESTROY); ControlProc<T> routes every other message to
// T::Proc. The helpers send the parent's notices, ask the parent's colours and run custom
// draw stages.

#include <functional>
#include <string>

#include "Platform/Controls/CommCtrl.h"

namespace vemo::platform::controls::detail {

// Registers a global class whose procedure is proc and whose window extra holds the object.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style = CS_DBLCLKS, LPCWSTR cursor = IDC_ARROW,
                          int background = -1);

template <class T>
LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* o = new T(h, *reinterpret_cast<CREATESTRUCTW*>(l));
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(o));
        return DefWindowProcW(h, m, w, l);
    }
    auto* o = reinterpret_cast<T*>(GetWindowLongPtrW(h, 0));
    if (!o) return DefWindowProcW(h, m, w, l);
    if (m == WM_NCDESTROY) {
        SetWindowLongPtrW(h, 0, 0);
        delete o;
        return DefWindowProcW(h, m, w, l);
    }
    return o->Proc(m, w, l);
}

// WM_PAINT (BeginPaint, paint(dc), EndPaint) and WM_ERASEBKGND (left to the painting):
// true when the message was one of them, its answer in *r.
template <class PaintFn>
bool PaintMessage(HWND h, UINT m, LRESULT* r, PaintFn&& paint) {
    if (m == WM_ERASEBKGND) {
        *r = 1;
        return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (dc) paint(dc);
    EndPaint(h, &ps);
    *r = 0;
    return true;
}

// The control's font: what WM_SETFONT gave, else DEFAULT_GUI_FONT.
class FontHolder {
public:
    HFONT Get() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    // WM_SETFONT / WM_GETFONT; true when the message was one of them (result in *r).
    bool Handle(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        if (m == WM_SETFONT) {
            font_ = reinterpret_cast<HFONT>(w);
            if (LOWORD(l)) InvalidateRect(h, nullptr, TRUE);
            *r = 0;
            return true;
        }
        if (m == WM_GETFONT) {
            *r = reinterpret_cast<LRESULT>(font_);
            return true;
        }
        return false;
    }

private:
    HFONT font_ = nullptr;
};

std::wstring WindowText(HWND h);
// The metrics of the font in the window's context.
TEXTMETRICW FontMetrics(HWND h, HFONT font);
// Whether the mouse has moved from a press far enough to start a drag (SM_CXDRAG, SM_CYDRAG).
bool BeyondDragDistance(POINT press, POINT now);
// WM_COMMAND (MAKEWPARAM(id, code), control) to the parent.
void NotifyCommand(HWND control, UINT code);
// WM_NOTIFY to the parent with the header filled in; the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);
LRESULT NotifyParent(HWND control, UINT code);  // a bare NMHDR
// The brush the parent gives for WM_CTLCOLOR* (its text and background colours set on dc),
// else the system colour's brush.
HBRUSH ParentBrush(HWND control, HDC dc, UINT message, int fallbackColor);

// Sends one custom-draw stage (cd->hdr filled in here) and answers the parent's CDRF_ flags;
// 0 when the control has no parent.
LRESULT CustomDraw(HWND control, NMCUSTOMDRAW* cd, DWORD stage);

// Owner drawing by the control's parent. MeasureOwnerItem sends WM_MEASUREITEM (the item,
// its data, the proposed height) and answers the height the parent leaves (1 to 32767);
// DrawOwnerItem sends WM_DRAWITEM. Both with the control's id; false/the proposal without a parent.
UINT MeasureOwnerItem(HWND control, UINT ctlType, UINT item, ULONG_PTR data, UINT height);
bool DrawOwnerItem(HWND control, UINT ctlType, HDC dc, UINT item, UINT action, UINT state, const RECT& r,
                   ULONG_PTR data);

// Solid fills and frames without keeping brushes.
void Fill(HDC dc, const RECT& r, COLORREF c);
void Frame(HDC dc, const RECT& r, COLORREF c);

// Whether the window's class is `name` (without regard to case).
bool IsClass(HWND h, LPCWSTR name);

// The focused window is this one or inside it.
bool HasFocus(HWND h);

// The top-level window holding h (h itself when it is one).
HWND TopLevelOf(HWND h);
// The work area of the monitor nearest the screen point.
RECT WorkAreaAt(POINT screen);

// The loop of a modal box or dialog on the calling thread, until done() is true: take(msg)
// sees each message first (true: handled), the rest is translated and dispatched. False when
// a WM_QUIT ended it (its code in *quitCode; post it again once the window is gone).
bool RunModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& take, WPARAM* quitCode);
// Where a top-level window of this size goes: centred on `around` (the owner's window
// rectangle) or, without an owner, on the work area of the owner's (else the primary)
// monitor, kept inside that work area. The top-left corner.
POINT CentredPlace(HWND owner, int width, int height, const RECT* around = nullptr);
// The corner moved so that a window of this size lies inside the work area.
POINT Inside(POINT corner, int width, int height, const RECT& work);

// Between a combo box and its drop-down list (our own windows only).
constexpr UINT kListOfCombo = WM_USER + 0x3F0;   // to the list: wParam the combo
constexpr UINT kListTrack = WM_USER + 0x3F1;     // to the list: shown, hot item = selection, capture
constexpr UINT kListMoveHot = WM_USER + 0x3F2;   // to the list: wParam the step (int), 0 answers the hot item
constexpr UINT kComboListDone = WM_USER + 0x3F3;  // to the combo: wParam TRUE for a choice, lParam the item
// Between a date and time picker and its drop-down month calendar (our own windows only).
constexpr UINT kCalendarNotifyTo = WM_USER + 0x3F9;  // to the calendar: wParam the picker its notices go to
constexpr UINT kCalendarTrack = WM_USER + 0x3FA;     // to the calendar: wParam TRUE dropped (mouse captured), FALSE closed
constexpr UINT kCalendarDismiss = WM_USER + 0x3FB;   // to the picker: a press outside the calendar, or its capture lost
// To a tooltip from the windows it watches (TTF_SUBCLASS): wParam the window being destroyed.
constexpr UINT kToolWindowGone = WM_USER + 0x3F4;
// A message of a tool's window as TTM_RELAYEVENT takes it: with the message's time and place.
MSG RelayedMessage(HWND h, UINT m, WPARAM w, LPARAM l);

// The classes' registrations (each file of a control has its own).
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterProgressClass();
void RegisterTrackbarClass();
void RegisterListBoxClasses();
void RegisterComboBoxClass();
void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterSysLinkClass();
void RegisterToolTipClass();
void RegisterToolbarClass();
void RegisterTabControlClass();
void RegisterUpDownClass();
void RegisterDateTimePickClass();
void RegisterMonthCalendarClass();
// MessageBoxW's presenter (MessageBoxes.h).
void InstallMessageBoxPresenter();
// CreateDialogParamW's maker of dialogs from module templates (Dialogs.h).
void InstallDialogTemplateMaker();

}  // namespace vemo::platform::controls::detail
