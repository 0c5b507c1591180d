// The "Button" class: push buttons (default, flat, owner-drawn), check boxes (two and three
// states), radio buttons with their WS_GROUP groups, group boxes.
//
// A click is a press and a release inside the button (mouse, or Space while focused) or
// BM_CLICK; automatic kinds change their check first, then BN_CLICKED goes to the parent.
#include <algorithm>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// Side of the square check or radio mark in pixels. Paint derives the mark's place and the label's
// offset from it, so both follow a change here.
constexpr int kBoxSize = 13;

// State of one button window. Proc turns mouse, keyboard and BM_ messages into changes of pushed_,
// tracking_ and check_, which only invalidate the window; Paint later draws from those fields. The
// mouse, Space and BM_CLICK all meet in Click, the one place that sends BN_CLICKED.
class Button {
public:
    Button(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_SETTEXT:
            case WM_ENABLE:
                // The default procedure runs first so that the new text or enabled state is
                // already stored when the repaint reads it back.
                r = DefWindowProcW(h_, m, w, l);
                InvalidateRect(h_, nullptr, FALSE);
                return r;
            case WM_NCHITTEST:
                // A group box lets the mouse through, so the controls it surrounds get their
                // clicks even when it lies above them.
                if (Type() == BS_GROUPBOX) return HTTRANSPARENT;
                break;
            case WM_GETDLGCODE:
                // The dialog manager uses these codes to move the default-button look between push
                // buttons and to treat radio buttons as a group for the arrow keys.
                switch (Type()) {
                    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                    case BS_RADIOBUTTON:
                    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
                    case BS_GROUPBOX: return DLGC_STATIC;
                    default: return DLGC_BUTTON;
                }
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                // Losing the focus while pressed cancels the press without a click: a later button
                // release finds tracking_ false and a later Space release finds pushed_ false.
                // tracking_ is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back
                // into this procedure at once.
                if (m == WM_KILLFOCUS && pushed_) {
                    tracking_ = false;
                    SetPushed(false);
                    if (GetCapture() == h_) ReleaseCapture();
                }
                InvalidateRect(h_, nullptr, FALSE);
                if (Style() & BS_NOTIFY) NotifyCommand(h_, m == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
                return 0;
            case WM_LBUTTONDBLCLK:
                // For the remaining kinds the second press of a double click counts as an ordinary
                // press, so fast clicking on a push button or check box gives one click per press.
                if ((Style() & BS_NOTIFY) || Type() == BS_OWNERDRAW || IsRadio()) {
                    NotifyCommand(h_, BN_DOUBLECLICKED);
                    return 0;
                }
                [[fallthrough]];
            case WM_LBUTTONDOWN:
                if (Type() == BS_GROUPBOX) return 0;
                if (GetFocus() != h_) SetFocus(h_);
                SetCapture(h_);
                tracking_ = true;
                SetPushed(true);
                return 0;
            case WM_MOUSEMOVE:
                // Dragging off the button lifts it and dragging back presses it again; tracking_
                // stays true throughout, so only the place of the release decides whether it is a
                // click.
                if (tracking_) SetPushed(Inside(l));
                return 0;
            case WM_LBUTTONUP:
                if (tracking_) {
                    // The press is fully wound up before Click. With tracking_ already false, the
                    // WM_CAPTURECHANGED from ReleaseCapture does nothing, and the parent's
                    // BN_CLICKED handler, which may open a dialog, runs with the capture released
                    // and the button up.
                    tracking_ = false;
                    const bool inside = Inside(l);
                    SetPushed(false);
                    if (GetCapture() == h_) ReleaseCapture();
                    if (inside) Click();
                }
                return 0;
            case WM_CAPTURECHANGED:
                // The capture was taken away in the middle of a press, so the press ends without a
                // click.
                if (tracking_) {
                    tracking_ = false;
                    SetPushed(false);
                }
                return 0;
            case WM_KEYDOWN:
                // Space is ignored while a mouse press is under way. Key repeat is harmless
                // because SetPushed returns early when nothing changes.
                if (w == VK_SPACE && !tracking_) SetPushed(true);
                return 0;
            case WM_KEYUP:
                // Requiring pushed_ means that a Space pressed in another window and released here
                // does not click.
                if (w == VK_SPACE && pushed_ && !tracking_) {
                    SetPushed(false);
                    Click();
                }
                return 0;
            case WM_CHAR:
                return 0;
            case BM_GETCHECK:
                return IsCheckable() ? check_ : BST_UNCHECKED;
            case BM_SETCHECK: {
                if (!IsCheckable()) return 0;
                const int wanted = static_cast<int>(w) & 3;
                // A two-state button cannot show the third state, so BST_INDETERMINATE (2) sent to
                // one is stored as BST_CHECKED (1).
                const int check = (wanted == BST_INDETERMINATE && !Is3State()) ? BST_CHECKED : std::min(wanted, 2);
                if (check != check_) {
                    check_ = check;
                    InvalidateRect(h_, nullptr, FALSE);
                }
                return 0;
            }
            case BM_GETSTATE:
                // The check state fills the two low bits and the flags lie above it: checked,
                // pushed and focused gives 1 | 4 | 8 = 13.
                return (IsCheckable() ? check_ : 0) | (pushed_ ? BST_PUSHED : 0) | (GetFocus() == h_ ? BST_FOCUS : 0);
            case BM_SETSTATE:
                SetPushed(w != 0);
                return 0;
            case BM_SETSTYLE: {
                // Only the low 16 bits, the button's own styles, are replaced; the general window
                // styles stay. For example 0x50010003 with w = 0x0009 becomes 0x50010009.
                const DWORD style = (Style() & ~0xFFFFu) | static_cast<DWORD>(LOWORD(w));
                SetWindowLongW(h_, GWL_STYLE, static_cast<LONG>(style));
                if (l) InvalidateRect(h_, nullptr, FALSE);
                return 0;
            }
            case BM_CLICK:
                // A disabled window gets no mouse or key input but still receives sent messages,
                // hence the explicit test.
                if (IsWindowEnabled(h_)) Click();
                return 0;
            case BM_SETIMAGE: {
                // The previous handle goes back to the sender. This class never destroys an image,
                // so ownership stays outside and the handle must stay valid while it is set.
                HANDLE old = image_;
                image_ = reinterpret_cast<HANDLE>(l);
                imageType_ = static_cast<UINT>(w);
                InvalidateRect(h_, nullptr, FALSE);
                return reinterpret_cast<LRESULT>(old);
            }
            case BM_GETIMAGE:
                // A handle is returned only when the caller asks for the type that was stored with
                // it.
                return static_cast<UINT>(w) == imageType_ ? reinterpret_cast<LRESULT>(image_) : 0;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    // Read from the window each time rather than cached, so a style changed by BM_SETSTYLE or
    // SetWindowLongW takes effect at the next message or paint.
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    DWORD Type() const { return Style() & BS_TYPEMASK; }
    bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
    bool Is3State() const { return Type() == BS_3STATE || Type() == BS_AUTO3STATE; }
    bool IsCheckable() const {
        const DWORD t = Type();
        return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || IsRadio();
    }
    bool Inside(LPARAM l) const {
        // While the mouse is captured the coordinates can be negative or beyond the window, so
        // they are taken as signed values. PtInRect leaves out the right and bottom edges: in a
        // client area 80 wide, x = 79 is inside and x = 80 is not.
        RECT c;
        GetClientRect(h_, &c);
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        return PtInRect(&c, p) != FALSE;
    }

    void SetPushed(bool pushed) {
        // WM_MOUSEMOVE calls this for every move of a drag; returning early avoids a repaint each
        // time.
        if (pushed == pushed_) return;
        pushed_ = pushed;
        InvalidateRect(h_, nullptr, FALSE);
    }

    void Click() {
        // Only the automatic kinds change their own check; for the others the parent does it in
        // answer to BN_CLICKED. The change comes before the notification, so a parent that asks
        // for BM_GETCHECK in its handler sees the new state.
        switch (Type()) {
            case BS_AUTOCHECKBOX:
                SendMessageW(h_, BM_SETCHECK, check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
                break;
            case BS_AUTO3STATE:
                // Cycles unchecked (0), checked (1), indeterminate (2) and back to 0.
                SendMessageW(h_, BM_SETCHECK, static_cast<WPARAM>((check_ + 1) % 3), 0);
                break;
            case BS_AUTORADIOBUTTON:
                CheckInGroup();
                break;
            default:
                break;
        }
        NotifyCommand(h_, BN_CLICKED);
    }

    // Checks this radio button and unchecks the automatic radio buttons of its group: the
    // siblings from the nearest WS_GROUP at or before it up to the next WS_GROUP.
    void CheckInGroup() {
        HWND first = h_;
        // A button that carries WS_GROUP itself is the start. If no earlier sibling has the style,
        // the walk ends at the first sibling.
        while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
            HWND prev = GetWindow(first, GW_HWNDPREV);
            if (!prev) break;
            first = prev;
        }
        for (HWND s = first; s; s = GetWindow(s, GW_HWNDNEXT)) {
            // The start normally has WS_GROUP too and must not end the loop. With A (WS_GROUP), B,
            // C, D (WS_GROUP) and a click on C, first is A; A and B are unchecked, C is skipped
            // and D stops the walk.
            if (s != first && (GetWindowLongW(s, GWL_STYLE) & WS_GROUP)) break;
            if (s == h_) continue;
            if (IsClass(s, WC_BUTTONW) &&
                (static_cast<DWORD>(GetWindowLongW(s, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(s, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        // Checked last, once the others are cleared, so two buttons of the group are never left
        // checked together by this walk.
        SendMessageW(h_, BM_SETCHECK, BST_CHECKED, 0);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        const DWORD type = Type();
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        const bool focused = GetFocus() == h_;
        // The parent draws an owner-drawn button entirely, background included, so nothing below
        // runs for it.
        if (type == BS_OWNERDRAW) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_BUTTON;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(h_));
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (pushed_ ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) | (focused ? ODS_FOCUS : 0);
            di.hwndItem = h_;
            di.hDC = dc;
            di.rcItem = c;
            if (HWND parent = GetParent(h_)) SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            return;
        }
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        HBRUSH ground = ParentBrush(h_, dc, WM_CTLCOLORBTN, COLOR_BTNFACE);
        // The colour is read back from the device context after the WM_CTLCOLORBTN step, so a text
        // colour the parent sets there is used; a disabled button is grey regardless.
        const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColor);
        const std::wstring text = WindowText(h_);
        const DWORD style = Style();
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX || (style & BS_PUSHLIKE)) {
            PaintPush(dc, c, text, ground, enabled, focused, type == BS_DEFPUSHBUTTON, (style & BS_FLAT) != 0);
        } else if (type == BS_GROUPBOX) {
            PaintGroup(dc, c, text, ground);
        } else {
            FillRect(dc, &c, ground);
            // Centres the mark vertically: in a client height of 20 it runs from (20 - 13) / 2 = 3
            // to 16. The label starts 4 pixels to its right, at 17.
            RECT box{0, (c.bottom - kBoxSize) / 2, kBoxSize, (c.bottom - kBoxSize) / 2 + kBoxSize};
            RECT label{kBoxSize + 4, 0, c.right, c.bottom};
            // Mirrors the layout: in a width of 100 the mark covers 87 to 100 and the label 0 to
            // 83.
            if (style & BS_LEFTTEXT) {
                OffsetRect(&box, c.right - kBoxSize, 0);
                label = RECT{0, 0, c.right - kBoxSize - 4, c.bottom};
            }
            UINT state = IsRadio() ? DFCS_BUTTONRADIO : (Is3State() && check_ == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
            if (check_ != BST_UNCHECKED) state |= DFCS_CHECKED;
            if (pushed_) state |= DFCS_PUSHED;
            if (!enabled) state |= DFCS_INACTIVE;
            if (style & BS_FLAT) state |= DFCS_FLAT;
            DrawFrameControl(dc, &box, DFC_BUTTON, state);
            UINT format = DT_SINGLELINE | DT_VCENTER;
            // BS_CENTER is BS_LEFT and BS_RIGHT combined, so both bits must be tested before
            // BS_RIGHT alone, which would also match centred text.
            if ((style & BS_CENTER) == BS_CENTER) format |= DT_CENTER;
            else if (style & BS_RIGHT) format |= DT_RIGHT;
            // DT_VCENTER works only with DT_SINGLELINE, so both go when the text may wrap.
            if (style & BS_MULTILINE) format = (format & ~(DT_SINGLELINE | DT_VCENTER)) | DT_WORDBREAK;
            RECT measured = label;
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, format);
            if (focused && !text.empty()) {
                // DT_CALCRECT draws nothing and overwrites its rectangle with the text's extent,
                // hence the separate copy. A text 16 high in a client height of 20 gets a focus
                // rectangle from 1 to 19.
                DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
                const int height = measured.bottom - measured.top;
                RECT f{measured.left - 1, (c.bottom - height) / 2 - 1, measured.right + 1, (c.bottom + height) / 2 + 1};
                DrawFocusRect(dc, &f);
            }
        }
        SelectObject(dc, oldFont);
    }

    void PaintPush(HDC dc, const RECT& c, const std::wstring& text, HBRUSH ground, bool enabled, bool focused,
                   bool isDefault, bool flat) {
        FillRect(dc, &c, ground);
        // A check box or radio button with BS_PUSHLIKE shows its check by staying down.
        const bool down = pushed_ || ((Style() & BS_PUSHLIKE) && check_ == BST_CHECKED);
        RECT face = c;
        // The first match wins: disabled, then down, then default or focused, then normal.
        const COLORREF border = !enabled ? RGB(191, 191, 191)
                                : down    ? RGB(0, 84, 153)
                                : (isDefault || focused) ? RGB(0, 120, 215)
                                          : RGB(173, 173, 173);
        Frame(dc, face, border);
        InflateRect(&face, -1, -1);
        // The default button gets a second frame one pixel further in, which makes its border look
        // twice as thick.
        if (isDefault && enabled && !flat) {
            Frame(dc, face, border);
            InflateRect(&face, -1, -1);
        }
        Fill(dc, face, !enabled ? RGB(204, 204, 204) : down ? RGB(204, 228, 247) : flat ? GetSysColor(COLOR_BTNFACE) : RGB(225, 225, 225));
        if (image_ && imageType_ == IMAGE_ICON) {
            const int size = 16;
            DrawIconEx(dc, (c.right - size) / 2, (c.bottom - size) / 2, static_cast<HICON>(image_), size, size, 0, nullptr, DI_NORMAL);
        }
        RECT label = c;
        // The label moves one pixel right and down with the pressed face.
        if (down) OffsetRect(&label, 1, 1);
        const UINT format = (Style() & BS_MULTILINE) ? DT_CENTER | DT_WORDBREAK : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, format);
        if (focused) {
            RECT f = c;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    }

    void PaintGroup(HDC dc, const RECT& c, const std::wstring& text, HBRUSH ground) {
        // A transparent group box shows the sibling windows laid into it (a child dialog) and
        // fills only around them.
        const int saved = SaveDC(dc);
        if (GetWindowLongW(h_, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
            for (HWND s = GetWindow(h_, GW_HWNDFIRST); s; s = GetWindow(s, GW_HWNDNEXT)) {
                if (s == h_ || !IsWindowVisible(s)) continue;
                RECT r;
                GetWindowRect(s, &r);
                // Turns the sibling's screen rectangle into this window's client coordinates,
                // which the clip region uses.
                MapWindowPoints(nullptr, h_, reinterpret_cast<POINT*>(&r), 2);
                ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
            }
        }
        FillRect(dc, &c, ground);
        // Drops the exclusions again, so that the frame and caption below are not clipped by the
        // siblings.
        RestoreDC(dc, saved);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        // The top line runs through the middle of the caption: with a text height of 16 it lies at
        // y = 8.
        RECT frame{c.left, c.top + tm.tmHeight / 2, c.right, c.bottom};
        Frame(dc, frame, RGB(220, 220, 220));
        if (text.empty()) return;
        RECT label{8, 0, c.right - 8, tm.tmHeight};
        // Shrinks label to the text, so that only the part of the frame behind the caption is
        // painted out. A caption 40 wide gives label 8 to 48 and back 6 to 50.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_CALCRECT);
        RECT back{label.left - 2, label.top, label.right + 2, label.bottom};
        FillRect(dc, &back, ground);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE);
    }

    HWND h_;
    FontHolder font_;
    // Kept whatever the kind, but BM_GETCHECK and BM_GETSTATE report it only while the style is a
    // checkable one.
    int check_ = BST_UNCHECKED;
    // True while the button looks pressed, whether by mouse, Space or BM_SETSTATE.
    bool pushed_ = false;
    // True only during a mouse press. Dragged outside, the button has tracking_ true and pushed_
    // false; held by Space it is the reverse.
    bool tracking_ = false;
    HANDLE image_ = nullptr;
    UINT imageType_ = IMAGE_BITMAP;
};

}  // namespace

namespace detail {
void RegisterButtonClass() { RegisterControlClass(WC_BUTTONW, ControlProc<Button>); }
}  // namespace detail

}  // namespace vemo::platform::controls
