// The "msctls_updown32" class: two arrow buttons stepping a position, with a buddy window
// (TabUpDown.h).
#include <algorithm>
#include <cwchar>
#include <string>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a held arrow waits for the first repeat, then WM_TIMER sets the same timer again
// with the shorter interval.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 100;
// The buddy's property naming its up-down control, and its procedure before the subclass.
constexpr wchar_t kBuddyOf[] = L"VemoUpDownOf";
constexpr wchar_t kBuddyProc[] = L"VemoUpDownProc";

std::wstring Grouped(int value, bool thousands) {
    // Widened before the sign is turned, because the lowest int has no positive counterpart in
    // int.
    std::wstring digits = std::to_wstring(value < 0 ? -static_cast<long long>(value) : value);
    if (thousands) {
        // Works from the right, so the places still to come do not shift: 1234567 becomes 1234,567
        // and then 1,234,567. Three digits or fewer get no comma.
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), L",");
    }
    return value < 0 ? L"-" + digits : digits;
}

// The buddy's number ("," between digits allowed); false when its text is none.
bool ParseNumber(const std::wstring& text, int* out) {
    std::wstring digits;
    for (wchar_t c : text) {
        if (c != L',' && c != L' ') digits += c;
    }
    if (digits.empty()) return false;
    wchar_t* end = nullptr;
    const long v = std::wcstol(digits.c_str(), &end, 10);
    // The whole text must be a number: "1,234" gives 1234, while "12a" stops at the "a" and is
    // refused, leaving *out as it was.
    if (!end || *end) return false;
    *out = static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    return true;
}

LRESULT CALLBACK BuddyProc(HWND h, UINT m, WPARAM w, LPARAM l);

// The state of one up-down control. With UDS_SETBUDDYINT the buddy's text is a second copy of pos_
// that the user can edit, so it is read back before a step or a position query and rewritten after
// a change.
class UpDown {
public:
    UpDown(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_CREATE:
                if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(h_, GW_HWNDPREV));
                return 0;
            case WM_DESTROY:
                // Gives the buddy its own window procedure back and removes the property that
                // leads BuddyProc to this object.
                SetBuddy(nullptr);
                return 0;
            case WM_ENABLE:
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case UDM_SETRANGE:
                // The low word is the upper end and the high word the lower one. The casts to
                // short keep negative ends: 0xFFFB is read as -5.
                upper_ = static_cast<short>(LOWORD(l));
                lower_ = static_cast<short>(HIWORD(l));
                pos_ = Clamp(pos_);
                return 0;
            case UDM_SETRANGE32:
                lower_ = static_cast<int>(w);
                upper_ = static_cast<int>(l);
                pos_ = Clamp(pos_);
                return 0;
            case UDM_GETRANGE:
                return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
            case UDM_GETRANGE32:
                if (w) *reinterpret_cast<int*>(w) = lower_;
                if (l) *reinterpret_cast<int*>(l) = upper_;
                return 0;
            case UDM_SETPOS:
                return SetPos(static_cast<short>(LOWORD(l)));
            case UDM_SETPOS32:
                return SetPos(static_cast<int>(l));
            case UDM_GETPOS: {
                const bool ok = ReadBuddy();
                // The position is cut to its low 16 bits, and a high word of 1 says that the
                // buddy's text was no number or lay out of range.
                return MAKELONG(static_cast<WORD>(pos_), ok ? 0 : 1);
            }
            case UDM_GETPOS32: {
                const bool ok = ReadBuddy();
                if (l) *reinterpret_cast<BOOL*>(l) = ok ? FALSE : TRUE;
                return pos_;
            }
            case UDM_SETBUDDY: {
                HWND old = buddy_;
                SetBuddy(reinterpret_cast<HWND>(w));
                return reinterpret_cast<LRESULT>(old);
            }
            case UDM_GETBUDDY:
                return reinterpret_cast<LRESULT>(buddy_);
            case UDM_SETBASE: {
                const int old = base_;
                if (w != 10 && w != 16) return 0;
                base_ = static_cast<int>(w);
                return old;
            }
            case UDM_GETBASE:
                return base_;
            case UDM_SETACCEL:
            case UDM_GETACCEL:
                return 0;
            case WM_LBUTTONDOWN:
            // With CS_DBLCLKS the second press of a quick pair arrives as a double click, so it
            // has to step like any other press.
            case WM_LBUTTONDBLCLK: {
                if (!IsWindowEnabled(h_)) return 0;
                pressed_ = ArrowAt(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                SetCapture(h_);
                InvalidateRect(h_, nullptr, FALSE);
                Step(pressed_);
                SetTimer(h_, kRepeatTimer, kFirstRepeat, nullptr);
                return 0;
            }
            case WM_TIMER:
                if (w != kRepeatTimer || !pressed_) break;
                SetTimer(h_, kRepeatTimer, kRepeat, nullptr);
                Step(pressed_);
                return 0;
            case WM_LBUTTONUP:
            case WM_CAPTURECHANGED:
                if (pressed_) {
                    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
                    // procedure; that nested call then finds nothing pressed and does nothing.
                    pressed_ = 0;
                    KillTimer(h_, kRepeatTimer);
                    if (m == WM_LBUTTONUP) ReleaseCapture();
                    InvalidateRect(h_, nullptr, FALSE);
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

    // Up and Down reaching the buddy (UDS_ARROWKEYS); true when the key was taken.
    bool BuddyKey(WPARAM key) {
        if (!(Style() & UDS_ARROWKEYS) || !IsWindowEnabled(h_)) return false;
        const bool horizontal = (Style() & UDS_HORZ) != 0;
        if (key == (horizontal ? VK_RIGHT : VK_UP)) Step(+1);
        else if (key == (horizontal ? VK_LEFT : VK_DOWN)) Step(-1);
        else return false;
        return true;
    }
    WNDPROC BuddyOldProc() const { return buddyProc_; }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    // The ends may stand in either order, but std::clamp needs the smaller one first.
    int Clamp(int v) const { return std::clamp(v, std::min(lower_, upper_), std::max(lower_, upper_)); }
    // Returns the position before the change, as the UDM_SETPOS messages answer. Unlike Step, it
    // sends the parent neither UDN_DELTAPOS nor a scroll message.
    int SetPos(int v) {
        const int old = pos_;
        pos_ = Clamp(v);
        ShowInBuddy();
        return old;
    }

    // +1 for the arrow towards the upper end (up, or right with UDS_HORZ), -1 the other.
    int ArrowAt(POINT p) const {
        RECT c;
        GetClientRect(h_, &c);
        if (Style() & UDS_HORZ) return p.x >= (c.left + c.right) / 2 ? +1 : -1;
        return p.y < (c.top + c.bottom) / 2 ? +1 : -1;
    }

    void Step(int arrow) {
        if (!arrow) return;
        // Takes over a number typed into the buddy since the last step. A text that is no number
        // leaves pos_ as it was.
        ReadBuddy();
        // The +1 arrow moves towards upper_, whichever end is larger. In the default range, lower_
        // 100 and upper_ 0, it takes 50 to 49.
        const int delta = upper_ >= lower_ ? arrow : -arrow;
        NMUPDOWN nm{};
        nm.iPos = pos_;
        nm.iDelta = delta;
        if (NotifyParent(h_, &nm.hdr, UDN_DELTAPOS)) return;  // the parent keeps the position
        const int low = std::min(lower_, upper_), high = std::max(lower_, upper_);
        // The delta is read back from the structure because the parent may have changed it in the
        // notice. The sum is formed in long long so that it cannot overflow near the limits of
        // int.
        long long next = static_cast<long long>(pos_) + nm.iDelta;
        // Wrapping goes to the opposite end and not by the excess: in 0 to 100, a step of +5 from
        // 98 gives 0 with UDS_WRAP and 100 without.
        if (next > high) next = (Style() & UDS_WRAP) ? low : high;
        else if (next < low) next = (Style() & UDS_WRAP) ? high : low;
        pos_ = static_cast<int>(next);
        ShowInBuddy();
        // Sent after pos_ and the buddy are up to date, so a handler reads the new value. The
        // message holds only the low 16 bits of the position.
        if (HWND parent = GetParent(h_)) {
            SendMessageW(parent, (Style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                         MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(h_));
        }
    }

    void ShowInBuddy() {
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return;
        std::wstring text;
        if (base_ == 16) {
            wchar_t buf[16];
            // Shows the low 16 bits in four digits: 255 becomes 0x00FF and -1 becomes 0xFFFF.
            std::swprintf(buf, 16, L"0x%04X", static_cast<unsigned>(pos_) & 0xFFFFu);
            text = buf;
        } else {
            text = Grouped(pos_, !(Style() & UDS_NOTHOUSANDS));
        }
        SetWindowTextW(buddy_, text.c_str());
    }
    // True when there is nothing to read or the number lies in range. A number outside still moves
    // pos_ to the nearest end: "150" in 0 to 100 sets 100 and returns false.
    bool ReadBuddy() {
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return true;
        int v = 0;
        if (!ParseNumber(WindowText(buddy_), &v)) return false;
        pos_ = Clamp(v);
        return v == pos_;
    }

    void SetBuddy(HWND buddy) {
        // The old buddy may have been destroyed before this control, so it is touched only while
        // it is still a window.
        if (buddy_ && IsWindow(buddy_)) {
            if (buddyProc_) SetWindowLongPtrW(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddyProc_));
            RemovePropW(buddy_, kBuddyOf);
        }
        buddy_ = buddy;
        buddyProc_ = nullptr;
        if (!buddy_) return;
        // The property is set before the procedure is swapped, because BuddyProc finds its control
        // through it from the first message on.
        SetPropW(buddy_, kBuddyOf, h_);
        buddyProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc)));
        Align();
        ShowInBuddy();
    }
    // The control at the buddy's right (left) edge, as high as it; the buddy narrower by it.
    void Align() {
        const DWORD style = Style();
        if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !GetParent(h_)) return;
        RECT b, me;
        GetWindowRect(buddy_, &b);
        GetWindowRect(h_, &me);
        // The rectangle is in screen coordinates, but SetWindowPos places a child in its parent's
        // client coordinates.
        MapWindowPoints(nullptr, GetParent(h_), reinterpret_cast<POINT*>(&b), 2);
        const int width = std::max<LONG>(me.right - me.left, 1);
        const int height = b.bottom - b.top;
        // A buddy from 10 to 110 and a control 17 wide: the buddy shrinks to 83 and the control
        // goes to 93, so together they fill the old width.
        if (style & UDS_ALIGNRIGHT) {
            SetWindowPos(buddy_, nullptr, 0, 0, b.right - b.left - width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(h_, nullptr, b.right - width, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            SetWindowPos(buddy_, nullptr, b.left + width, b.top, b.right - b.left - width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(h_, nullptr, b.left, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        const bool horizontal = (Style() & UDS_HORZ) != 0;
        RECT first = c, second = c;  // up (left) and down (right)
        // The halves meet at the same midpoint that ArrowAt tests; the two must change together,
        // or a click would press the other arrow.
        if (horizontal) first.right = second.left = (c.left + c.right) / 2;
        else first.bottom = second.top = (c.top + c.bottom) / 2;
        const UINT inactive = IsWindowEnabled(h_) ? 0 : DFCS_INACTIVE;
        const bool upPressed = pressed_ == +1, downPressed = pressed_ == -1;
        // Up is the "+1" arrow; with UDS_HORZ the right one.
        RECT up = horizontal ? second : first, down = horizontal ? first : second;
        DrawFrameControl(dc, &up, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | inactive | (upPressed ? DFCS_PUSHED : 0));
        DrawFrameControl(dc, &down, DFC_SCROLL,
                         (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | inactive | (downPressed ? DFCS_PUSHED : 0));
    }

    HWND h_;
    FontHolder font_;
    int lower_ = 100, upper_ = 0, pos_ = 0, base_ = 10;
    // The arrow held down, +1 or -1 as ArrowAt gives it, or 0 for none. The timer steps only while
    // it is not 0.
    int pressed_ = 0;
    HWND buddy_ = nullptr;
    WNDPROC buddyProc_ = nullptr;
};

// Follows the property from the buddy to its control and takes the object's pointer from the
// control's window bytes. The class check comes first, because another class would keep something
// else there.
UpDown* UpDownOf(HWND buddy) {
    HWND control = static_cast<HWND>(GetPropW(buddy, kBuddyOf));
    if (!control || !IsClass(control, UPDOWN_CLASSW)) return nullptr;
    return reinterpret_cast<UpDown*>(GetWindowLongPtrW(control, 0));
}

LRESULT CALLBACK BuddyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    UpDown* u = UpDownOf(h);
    if (!u) return DefWindowProcW(h, m, w, l);
    WNDPROC old = u->BuddyOldProc();
    // A key that caused a step stops here, so the buddy does not also move its caret with it.
    if (m == WM_KEYDOWN && u->BuddyKey(w)) return 0;
    // Adds the arrow keys to what the buddy asks for itself; in a dialog they would otherwise move
    // the focus and not reach BuddyKey.
    if (m == WM_GETDLGCODE) {
        const LRESULT code = old ? CallWindowProcW(old, h, m, w, l) : 0;
        return code | DLGC_WANTARROWS;
    }
    return old ? CallWindowProcW(old, h, m, w, l) : DefWindowProcW(h, m, w, l);
}

}  // namespace

namespace detail {
void RegisterUpDownClass() { RegisterControlClass(UPDOWN_CLASSW, ControlProc<UpDown>, CS_DBLCLKS); }
}  // namespace detail

}  // namespace vemo::platform::controls
