// The input model, one for every display back end: routing of raw input to windows (hit
// tests, capture, disabled windows), WM_SETCURSOR, activation on clicks, double clicks,
// leave and hover tracking, focus and activation, key state, moving and sizing by the frame,
// cursors (the caret and input-method contexts are in InputCaret.cpp; translation, accelerators
// and the dialog manager's keys in DialogKeys.cpp).

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "Platform/Window/Display.h"
#include "Platform/Window/DisplayedImage.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/InputInternal.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/SharedInternal.h"

namespace vemo::platform::window::detail {

namespace {

// Milliseconds, compared with the difference of two raw message times.
constexpr UINT kDoubleClickTime = 500;
// Pixels the second press may lie from the first in either direction, inclusive: 2 to the left
// still counts, 3 does not.
constexpr int kDoubleClickHalf = 2;  // SM_CXDOUBLECLK / 2
constexpr UINT kHoverDefault = 400;

// The last press CookMouse handed on, for the next press to be compared with. It is emptied after
// a double click, so that a third quick press is a single click again.
struct Click {
    UINT msg = 0;
    HWND hwnd = nullptr;
    DWORD time = 0;
    POINT pt{};
    LRESULT hit = HTCLIENT;
};

// A drag of the frame run by this code rather than by the window manager; a null hwnd means none
// is under way. The start point and rectangle stay as they were when the drag began.
struct MoveSize {
    HWND hwnd = nullptr;
    int hit = 0;
    POINT start{};
    RECT rect{};
    POINT minTrack{};
};

// The input state of a thread: its focus, active window, capture, key state.
struct ThreadInput {
    // These handles may outlive their windows, so they are mostly read through Valid, which clears
    // a dead one.
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    // Bit 0x80 is down and bit 0x01 the toggle. This state follows the messages the thread has
    // retrieved, while G().async changes as soon as input is injected.
    std::array<BYTE, 256> keys{};
    Click lastClick;
    HWND leaveTrack = nullptr;
    HWND hoverTrack = nullptr;
    UINT hoverTime = kHoverDefault;
    // The id SetTimer gave, passed to it again so that the running timer is restarted instead of a
    // second one being added; 0 means none.
    UINT_PTR hoverTimer = 0;
    // Where CookMouse last routed a mouse message; TrackMouseEvent takes it as the window the
    // pointer is in.
    HWND lastTarget = nullptr;
    MoveSize moveSize;
    Caret caret;
    DWORD lastPos = 0;
    LONG lastTime = 0;
    HWND focusBeforeDeactivation = nullptr;  // given the focus back when the program is active again
};
// One per thread, so it is used without a lock. What other threads must see (capture, foreground
// window, cursor position) is kept in G() as well and changed under its lock.
thread_local ThreadInput t_in;

// Takes the stored handle by reference: a handle whose window is gone is set to null where it is
// kept, not just in the result.
HWND Valid(HWND& h) {
    if (h && !Alive(h)) h = nullptr;
    return h;
}

// Null when the window is not found. It takes S().lock itself, so it must not be called with that
// lock held.
HWND TopOf(HWND h) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    auto w = FindLocked(h);
    return w ? TopLevelOfLocked(w)->hwnd : nullptr;
}

// One disabled ancestor is enough to make a window count as disabled, though its own style lacks
// WS_DISABLED. A handle that is not found gives true.
bool Enabled(HWND h) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    for (auto w = FindLocked(h); w; w = w->parent ? FindLocked(w->parent) : nullptr) {
        if (w->style & WS_DISABLED) return false;
    }
    return true;
}

// The visible top-level window of this process under the point, highest first.
HWND TopLevelAt(POINT p) {
    std::shared_lock<std::shared_mutex> g(S().lock);
    HWND best = nullptr;
    // Lower than any window's key, whose first part is 0 or 1. Pairs compare by the first part and
    // then the stamp: a topmost window with stamp 3, {1, 3}, beats an ordinary one with stamp 9,
    // {0, 9}.
    std::pair<int, uint64_t> bestKey{-1, 0};
    for (auto& [k, w] : S().windows) {
        if (!w->TopLevel() || w->messageOnly || !(w->style & WS_VISIBLE)) continue;
        // The right and bottom edges lie outside, so two windows side by side never both hold a
        // point on their shared edge.
        if (p.x < w->rect.left || p.x >= w->rect.right || p.y < w->rect.top || p.y >= w->rect.bottom) continue;
        std::pair<int, uint64_t> key{(w->exStyle & WS_EX_TOPMOST) ? 1 : 0, w->zStamp};
        if (key > bestKey) {
            bestKey = key;
            best = w->hwnd;
        }
    }
    return best;
}

// The deepest visible child of top under the screen point.
LPARAM Packed(POINT p);

// The deepest visible window at the point. A child without children of its own that answers
// WM_NCHITTEST with HTTRANSPARENT (a group box, a static without SS_NOTIFY) lets the search go
// on with the siblings below it, as the window manager does; when only such children hold
// the point, the topmost of them is the answer.
HWND DeepestAt(HWND top, POINT screen) {
    // Goes down one level a turn, until the current window has no visible child at the point.
    HWND cur = top;
    for (;;) {
        POINT c = screen;
        ScreenToClient(cur, &c);
        HWND next = ChildWindowFromPointEx(cur, c, CWP_SKIPINVISIBLE);
        if (!next || next == cur) return cur;
        // A window with children is entered without being asked, since one of them may want the
        // point; its own answer is taken later, in CookMouse.
        if (!GetWindow(next, GW_CHILD) && SendMessageW(next, WM_NCHITTEST, 0, Packed(screen)) == HTTRANSPARENT) {
            // GW_HWNDNEXT walks downwards in the stacking order. If no sibling qualifies, next
            // stays the transparent child first found.
            for (HWND below = GetWindow(next, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
                if (!(GetWindowLongPtrW(below, GWL_STYLE) & WS_VISIBLE)) continue;
                RECT r;
                GetWindowRect(below, &r);
                if (!PtInRect(&r, screen)) continue;
                if (GetWindow(below, GW_CHILD) || SendMessageW(below, WM_NCHITTEST, 0, Packed(screen)) != HTTRANSPARENT) {
                    next = below;
                    break;
                }
            }
        }
        cur = next;
    }
}

// The shared pointer keeps the queue alive for the caller, even if the window goes meanwhile. Null
// when there is no such window.
std::shared_ptr<ThreadQueue> QueueOf(HWND h) {
    auto w = FindWindowObject(h);
    return w ? w->queue : nullptr;
}

// MK_ flags of the key state (G().lock held).
WPARAM MouseKeysLocked() {
    // The state as injected, not as retrieved: the flags are wanted for the moment of the event.
    const auto& a = G().async;
    WPARAM k = 0;
    if (a[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (a[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (a[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (a[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (a[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

// Takes the lock itself; PushMouse, which already holds it, must use MouseKeysLocked, because a
// std::mutex cannot be locked twice by one thread.
WPARAM MouseKeys() {
    std::lock_guard<std::mutex> g(G().lock);
    return MouseKeysLocked();
}

// The casts keep the low 16 bits, so a negative coordinate survives when it is read back as a
// signed word: -5 is stored as 0xFFFB.
LPARAM Packed(POINT p) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x)), static_cast<WORD>(static_cast<short>(p.y))); }

// Raw input holds plain presses; double clicks are made from them in CookMouse, so their messages
// need not be tested for.
bool IsButtonDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }
bool IsMouse(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// Fires once the mouse has rested for the hover time. The timer is killed and the tracking
// cleared, so one request gives at most one WM_MOUSEHOVER.
void CALLBACK HoverProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ThreadInput& t = t_in;
    if (t.hoverTimer == id) t.hoverTimer = 0;
    HWND h = Valid(t.hoverTrack);
    if (!h) return;
    t.hoverTrack = nullptr;
    POINT c = CursorPoint();
    RECT wr{};
    GetWindowRect(h, &wr);
    // The pointer may have left for a place from which this thread got no mouse message, so its
    // position is checked again here.
    if (c.x < wr.left || c.x >= wr.right || c.y < wr.top || c.y >= wr.bottom) return;
    ScreenToClient(h, &c);
    PostMessageW(h, WM_MOUSEHOVER, MouseKeys(), Packed(c));
}

// Starts the wait afresh. CookMouse calls it on mouse moves over the tracked window, so a pointer
// that keeps moving does not hover.
void RestartHover() {
    ThreadInput& t = t_in;
    if (!t.hoverTrack) return;
    t.hoverTimer = SetTimer(nullptr, t.hoverTimer, t.hoverTime, HoverProc);
}

// Moving or sizing by the frame: the rectangle follows the mouse from where the drag began.
void TrackMoveSize(POINT p) {
    MoveSize& ms = t_in.moveSize;
    // Measured from the start of the drag, not from the last move. An edge stopped at the minimum
    // therefore meets the mouse again at the same place when the mouse comes back.
    const LONG dx = p.x - ms.start.x, dy = p.y - ms.start.y;
    RECT r = ms.rect;
    switch (ms.hit) {
        case HTCAPTION: r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; break;
        case HTLEFT: r.left += dx; break;
        case HTRIGHT: r.right += dx; break;
        case HTTOP: r.top += dy; break;
        case HTBOTTOM: r.bottom += dy; break;
        case HTTOPLEFT: r.left += dx; r.top += dy; break;
        case HTTOPRIGHT: r.right += dx; r.top += dy; break;
        case HTBOTTOMLEFT: r.left += dx; r.bottom += dy; break;
        case HTBOTTOMRIGHT: r.right += dx; r.bottom += dy; break;
        default: break;
    }
    if (ms.hit != HTCAPTION) {
        // The moving edges stop at the minimum tracking size.
        if (r.right - r.left < ms.minTrack.x) {
            // The edge being dragged gives way and the opposite one stays. With left 100, right
            // 500, a minimum width of 120 and HTLEFT dragged by 350, left would be 450; it becomes
            // 500 - 120 = 380.
            if (ms.hit == HTLEFT || ms.hit == HTTOPLEFT || ms.hit == HTBOTTOMLEFT) r.left = r.right - ms.minTrack.x;
            else r.right = r.left + ms.minTrack.x;
        }
        if (r.bottom - r.top < ms.minTrack.y) {
            if (ms.hit == HTTOP || ms.hit == HTTOPLEFT || ms.hit == HTTOPRIGHT) r.top = r.bottom - ms.minTrack.y;
            else r.bottom = r.top + ms.minTrack.y;
        }
    }
    SetWindowPos(ms.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Turns a raw mouse message into the one its window receives; false means that nothing is to be
// delivered. The messages sent on the way run window procedures, which may destroy windows or
// change the capture or activation, hence the repeated Alive and Valid tests.
bool CookMouse(const MSG& raw, MSG* out) {
    ThreadInput& t = t_in;
    const POINT sp = raw.pt;
    // During a drag, moves and the release of the left button belong to it and reach no window.
    // Other messages take the usual way below.
    if (t.moveSize.hwnd) {
        if (!Alive(t.moveSize.hwnd)) {
            t.moveSize = MoveSize{};
        } else if (raw.message == WM_MOUSEMOVE) {
            TrackMoveSize(sp);
            return false;
        } else if (raw.message == WM_LBUTTONUP) {
            TrackMoveSize(sp);
            HWND h = t.moveSize.hwnd;
            // Cleared before WM_EXITSIZEMOVE is sent, so that its handler already finds the window
            // no longer moving (IsMovingOrSizing).
            t.moveSize = MoveSize{};
            SendMessageW(h, WM_EXITSIZEMOVE, 0, 0);
            return false;
        }
    }
    UINT msg = raw.message;
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    HWND capture = Valid(t.capture);
    if (msg == WM_MOUSEWHEEL) {
        // The window under the pointer takes the wheel, as the system scrolls the window the
        // pointer is over, focused or not (a window that holds the capture takes it first; the
        // focus when the pointer is over none of the thread's windows); DefWindowProc hands it
        // on to the parent.
        target = capture ? capture : (Alive(raw.hwnd) ? DeepestAt(raw.hwnd, sp) : nullptr);
        if (!target) target = Valid(t.focus);
        if (!target || !Enabled(target)) return false;
        *out = raw;  // the keys as they were at the notch, and the delta
        out->hwnd = target;
        out->lParam = Packed(sp);
        return true;
    }
    // A captured mouse is not hit tested: hit stays HTCLIENT, so the window gets client messages
    // even for points outside it, with negative coordinates to its left or above.
    if (capture) {
        target = capture;
    } else {
        if (!Alive(raw.hwnd)) return false;
        target = DeepestAt(raw.hwnd, sp);
        if (!Enabled(target)) return false;  // not even hit tested
        // A transparent window passes the point to its parent, which is asked in turn. The climb
        // ends at raw.hwnd at the latest, as a window is not its own child.
        for (;;) {
            hit = SendMessageW(target, WM_NCHITTEST, 0, Packed(sp));
            if (hit != HTTRANSPARENT) break;
            HWND parent = GetParent(target);
            if (!parent || !IsChild(raw.hwnd, target)) break;
            target = parent;
        }
        // The window may have been destroyed while it answered WM_NCHITTEST.
        if (!Alive(target)) return false;
    }
    // Tested again: the climb may have ended at another window, and a window holding the capture
    // has not been tested yet.
    if (!Enabled(target)) return false;
    bool eat = false;
    if (IsButtonDown(msg)) {
        HWND top = TopOf(target);
        const bool noActivate = (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
        // The target is asked only if its top-level window is not the active one.
        // MA_ACTIVATEANDEAT activates and drops the press, MA_NOACTIVATE delivers it without
        // activating.
        if (top && top != Valid(t.active) && !noActivate) {
            const LRESULT ma = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELONG(hit, msg));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) ActivateWindow(top, WA_CLICKACTIVE);
            eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
        }
    }
    // Sent before the mouse message itself, so the cursor is right by the time the window handles
    // it. A window that holds the capture keeps the cursor it has set.
    if (!capture && Alive(target)) SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELONG(hit, msg));
    // Leaving a tracked window.
    if (Valid(t.leaveTrack) && t.leaveTrack != target) {
        // Posted and then forgotten: the window must call TrackMouseEvent again to hear of the
        // next leave.
        PostMessageW(t.leaveTrack, WM_MOUSELEAVE, 0, 0);
        t.leaveTrack = nullptr;
    }
    // Going to another window ends the hover without a message. The timer may still fire;
    // HoverProc then finds nothing tracked.
    if (Valid(t.hoverTrack) && t.hoverTrack != target) {
        t.hoverTrack = nullptr;
    } else if (msg == WM_MOUSEMOVE) {
        RestartHover();
    }
    // Recorded even for a press that is about to be eaten, since the pointer is over the window
    // all the same.
    t.lastTarget = target;
    if (eat || !Alive(target)) return false;
    *out = raw;
    out->hwnd = target;
    // Client messages carry client coordinates and key flags; the frame's messages, below, carry
    // screen coordinates and the hit code.
    if (hit == HTCLIENT || capture) {
        POINT c = sp;
        ScreenToClient(target, &c);
        if (IsButtonDown(msg)) {
            const Click& last = t.lastClick;
            bool dbl = false;
            {
                std::shared_lock<std::shared_mutex> g(S().lock);
                auto w = FindLocked(target);
                dbl = w && (w->cls->style & CS_DBLCLKS);
            }
            // The times are unsigned, so the difference holds across a wrap of the clock: from
            // 0xFFFFFF00 to 0x00000064 is 0x164, or 356 ms, still a double click.
            if (dbl && last.msg == msg && last.hwnd == target && last.hit == HTCLIENT && raw.time - last.time <= kDoubleClickTime &&
                std::abs(sp.x - last.pt.x) <= kDoubleClickHalf && std::abs(sp.y - last.pt.y) <= kDoubleClickHalf) {
                // The distance from press to double click is the same for the three buttons: 0x201
                // to 0x203 for the left, 0x204 to 0x206 for the right, 0x207 to 0x209 for the
                // middle.
                msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                t.lastClick = Click{};
            } else {
                // The hit is left at its default, HTCLIENT, which the test above requires of the
                // earlier press; a press on the frame can thus not pair with one in the client
                // area.
                t.lastClick = Click{msg, target, raw.time, sp};
            }
        }
        out->message = msg;
        out->wParam = LOWORD(raw.wParam);  // the keys as they were when the event happened
        out->lParam = Packed(c);
    } else {
        // A second press on the frame soon after the first, at the same place and on the same
        // part of it, is a double click there (whatever the class's styles).
        if (IsButtonDown(msg)) {
            const Click& last = t.lastClick;
            if (last.msg == msg && last.hwnd == target && last.hit == hit && raw.time - last.time <= kDoubleClickTime &&
                std::abs(sp.x - last.pt.x) <= kDoubleClickHalf && std::abs(sp.y - last.pt.y) <= kDoubleClickHalf) {
                msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                t.lastClick = Click{};
            } else {
                t.lastClick = Click{msg, target, raw.time, sp, hit};
            }
        }
        // The frame's messages run parallel to the client ones, 0x160 lower: WM_LBUTTONDOWN
        // (0x201) becomes WM_NCLBUTTONDOWN (0xA1), and the double clicks move along with them.
        out->message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = Packed(sp);
    }
    return true;
}

// Picks the target from the focus as it is now; raw.hwnd is merely the foreground window at the
// time of the injection. A key with neither a focus nor an active window, or with a disabled
// target, is dropped.
bool CookKey(const MSG& raw, MSG* out) {
    ThreadInput& t = t_in;
    HWND target = Valid(t.focus);
    if (!target) target = Valid(t.active);
    if (!target || !Enabled(target)) return false;
    *out = raw;
    out->hwnd = target;
    // Keys without a focus window go to the active window as system keys.
    if (!t.focus && (raw.message == WM_KEYDOWN || raw.message == WM_KEYUP))
        out->message = raw.message == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    return true;
}

}  // namespace

// The calling thread's own caret; the reference must not be handed to another thread.
Caret& ThreadCaret() { return t_in.caret; }

POINT CursorPoint() {
    std::lock_guard<std::mutex> g(G().lock);
    return G().cursor;
}

// Whatever is not a mouse message follows the focus, WM_IME_CHAR from InjectImeChar included.
bool CookInput(const MSG& raw, MSG* cooked) {
    if (IsMouse(raw.message)) return CookMouse(raw, cooked);
    return CookKey(raw, cooked);
}

// Brings the thread's key state, message time and position up to this message. GetKeyState thus
// answers as of the message being handled, even if further input already waits in the queue.
void InputRetrieved(const MSG& m) {
    ThreadInput& t = t_in;
    t.lastPos = MAKELONG(static_cast<WORD>(static_cast<short>(m.pt.x)), static_cast<WORD>(static_cast<short>(m.pt.y)));
    t.lastTime = static_cast<LONG>(m.time);
    auto setKey = [&t](UINT vk, bool down) {
        vk &= 0xFF;
        // Flips only when the key goes from up to down, so repeats leave it alone. From 0: press
        // 0x81, repeat 0x81, release 0x01, next press 0x80, release 0.
        if (down && !(t.keys[vk] & 0x80)) t.keys[vk] ^= 0x01;  // the toggle
        t.keys[vk] = static_cast<BYTE>((t.keys[vk] & 0x01) | (down ? 0x80 : 0));
    };
    switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: setKey(static_cast<UINT>(m.wParam), true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: setKey(static_cast<UINT>(m.wParam), false); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: setKey(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: setKey(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: setKey(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: setKey(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: setKey(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: setKey(VK_MBUTTON, false); break;
        default: break;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
        const UINT vk = static_cast<UINT>(m.wParam);
        const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        // A key that names its side also sets the general one, so that code asking for VK_SHIFT
        // sees either Shift key.
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) setKey(VK_SHIFT, down);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) setKey(VK_CONTROL, down);
        if (vk == VK_LMENU || vk == VK_RMENU) setKey(VK_MENU, down);
    }
}

// Drops what this thread's input state holds of a window that goes, without sending it messages.
// The shared capture and foreground are cleared only if they still name it, as another thread may
// have set its own since.
void InputWindowGone(HWND h) {
    ThreadInput& t = t_in;
    if (t.capture == h) {
        t.capture = nullptr;
        std::lock_guard<std::mutex> g(G().lock);
        if (G().capture == h) G().capture = nullptr;
    }
    if (t.focus == h) t.focus = nullptr;
    if (t.leaveTrack == h) t.leaveTrack = nullptr;
    if (t.hoverTrack == h) t.hoverTrack = nullptr;
    CaretOfWindowGone(h);
    if (t.moveSize.hwnd == h) t.moveSize = MoveSize{};
    if (t.active == h) {
        t.active = nullptr;
        std::lock_guard<std::mutex> g(G().lock);
        if (G().foreground == h) G().foreground = nullptr;
    }
}

void RaiseTopLevel(HWND h) {
    std::unique_lock<std::shared_mutex> g(S().lock);
    // The counter only grows here, so the window stamped last is the highest of its group (topmost
    // or not) in TopLevelAt. The exclusive lock covers both the stamp and the counter.
    if (auto w = FindLocked(h)) w->zStamp = ++G().z;
}

void DeactivateProgram() {
    ThreadInput& t = t_in;
    HWND old = Valid(t.active);
    if (!old) return;
    // Noted before any message is sent, because a handler of WM_ACTIVATE may move or drop the
    // focus.
    t.focusBeforeDeactivation = Valid(t.focus);
    // Cleared first, so that handlers of the messages below already find no active window.
    t.active = nullptr;
    {
        std::lock_guard<std::mutex> g(G().lock);
        if (G().foreground == old) G().foreground = nullptr;
    }
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), 0);
    SendMessageW(old, WM_ACTIVATEAPP, FALSE, 0);
    // Read again, since the handlers may have changed the focus or destroyed its window.
    if (HWND f = Valid(t.focus)) {
        t.focus = nullptr;
        SendMessageW(f, WM_KILLFOCUS, 0, 0);
    }
}

void ReactivateProgram(HWND top) {
    ThreadInput& t = t_in;
    // Taken and cleared before the activation, so that a focus remembered once is given back at
    // most once.
    HWND before = Valid(t.focusBeforeDeactivation);
    t.focusBeforeDeactivation = nullptr;
    ActivateWindow(top, WA_ACTIVE);
    // Goes back only within the window being activated, and not if a handler of WM_ACTIVATE has
    // put the focus there already.
    if (before && TopOf(before) == TopOf(top) && Enabled(before) && GetFocus() != before) SetFocus(before);
}

void ActivateNextTopLevel(HWND h, bool deactivateWhenNone) {
    HWND next = nullptr;
    {
        std::shared_lock<std::shared_mutex> g(S().lock);
        std::pair<int, uint64_t> bestKey{-1, 0};
        const DWORD tid = CurrentThreadId();
        for (auto& [k, w] : S().windows) {
            // Only this thread's windows qualify, because ActivateWindow works on the calling
            // thread's input state.
            if (w->hwnd == h || !w->TopLevel() || w->messageOnly || w->tid != tid) continue;
            if (!(w->style & WS_VISIBLE) || (w->style & (WS_DISABLED | WS_MINIMIZE)) || (w->exStyle & WS_EX_NOACTIVATE))
                continue;
            const std::pair<int, uint64_t> key{(w->exStyle & WS_EX_TOPMOST) ? 1 : 0, w->zStamp};
            if (key > bestKey) {
                bestKey = key;
                next = w->hwnd;
            }
        }
    }
    // Activated after the lock is released: ActivateWindow takes S().lock itself and sends
    // messages.
    if (next) {
        ActivateWindow(next, WA_ACTIVE);
        return;
    }
    // None can take it (the others are disabled, say, under a modal window that goes): h is
    // active no more, until the program activates a window again.
    ThreadInput& t = t_in;
    if (!deactivateWhenNone || Valid(t.active) != h) return;
    t.active = nullptr;
    {
        std::lock_guard<std::mutex> g(G().lock);
        if (G().foreground == h) G().foreground = nullptr;
    }
    SendMessageW(h, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(h) ? 1 : 0), 0);
    // A focus outside h and its children is left where it is.
    if (HWND f = Valid(t.focus); f && (f == h || IsChild(h, f))) {
        t.focus = nullptr;
        SendMessageW(f, WM_KILLFOCUS, 0, 0);
    }
}

void ActivateWindow(HWND h, int how) {
    ThreadInput& t = t_in;
    // A child stands for its top-level window, as only those are activated. An unknown handle does
    // nothing.
    h = TopOf(h);
    if (!h) return;
    HWND old = Valid(t.active);
    if (old == h) return;
    // With no window active before, the program itself becomes active, and WM_ACTIVATEAPP is sent
    // ahead of the window's own messages.
    const bool appWasInactive = old == nullptr;
    if (old) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(h));
    }
    // Set before WM_ACTIVATE is sent: a handler that calls SetFocus then finds its window active
    // already and does not start the activation again.
    t.active = h;
    {
        std::lock_guard<std::mutex> g(G().lock);
        // From now on injected keys go to this window's queue (PushToFocus).
        G().foreground = h;
    }
    // Must stay outside the block below, as it takes S().lock itself.
    RaiseTopLevel(h);
    {
        // The last active pop-up of the owner chain.
        std::unique_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        for (auto o = w && w->owner ? FindLocked(w->owner) : nullptr; o; o = o->owner ? FindLocked(o->owner) : nullptr)
            o->lastActivePopup = h;
    }
    if (appWasInactive) SendMessageW(h, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageW(h, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(h, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(h) ? 1 : 0), reinterpret_cast<LPARAM>(old));
}

// The first test keeps a null handle from matching the empty state.
bool IsMovingOrSizing(HWND top) { return t_in.moveSize.hwnd && t_in.moveSize.hwnd == top; }

void StartMoveSize(HWND h, int hit, POINT screen) {
    HWND top = TopOf(h);
    if (!top) return;
    // The display is asked first; the drag is run here, through CookMouse and TrackMoveSize, only
    // if it declines.
    if (TheDisplay().BeginMoveSize(top, hit, screen)) {
        // The window manager moves or sizes it, and takes the button's release: the button
        // is up for this program from now on.
        {
            std::lock_guard<std::mutex> g(G().lock);
            G().async[VK_LBUTTON] = 0;
        }
        // Clears the down bit and keeps the toggle. Without this GetKeyState would report the
        // button held until the next click, for its release never arrives.
        t_in.keys[VK_LBUTTON] &= 0x01;
        return;
    }
    MoveSize ms;
    ms.hwnd = top;
    ms.hit = hit;
    ms.start = screen;
    GetWindowRect(top, &ms.rect);
    const MINMAXINFO mmi = MinMaxInfoOf(top);
    ms.minTrack = mmi.ptMinTrackSize;
    SendMessageW(top, WM_ENTERSIZEMOVE, 0, 0);
    // Set only after WM_ENTERSIZEMOVE has been handled; from here CookMouse gives the mouse moves
    // to the drag.
    t_in.moveSize = ms;
}

}  // namespace vemo::platform::window::detail

using namespace vemo::platform::window::detail;

// ---- Injection ----------------------------------------------------------------------------

namespace vemo::platform::window {

namespace {

// wheel: the delta (a signed word). The raw message carries the MK_ flags of that moment.
bool PushMouse(UINT msg, POINT screen, int wheel) {
    // Queues the raw event for the window with the capture, or else the top-level window at the
    // point; the child is found later, in CookMouse. The cursor position is stored even if no
    // window takes the event and the result is false.
    HWND top = nullptr;
    WPARAM keys = 0;
    {
        std::lock_guard<std::mutex> g(G().lock);
        G().cursor = screen;
        top = G().capture;
        keys = MouseKeysLocked();
    }
    // The lock is released by now: the searches that follow take the window table's lock instead.
    if (top && !Alive(top)) top = nullptr;
    if (!top) top = TopLevelAt(screen);
    if (!top) return false;
    auto q = QueueOf(top);
    if (!q) return false;
    MSG raw{};
    raw.hwnd = top;
    raw.message = msg;
    // Keys in the low word, delta in the high one: a delta of -120 with the left button held gives
    // 0xFF880001. CookMouse strips the high word for messages other than the wheel.
    raw.wParam = MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<short>(wheel)));
    raw.lParam = Packed(screen);
    raw.time = static_cast<DWORD>(ClockNow());
    raw.pt = screen;
    return PushInput(*q, raw);
}

// Queues for the foreground window, which may belong to another thread; that thread's CookKey then
// finds its focus. False when there is no live foreground window.
bool PushToFocus(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND fg = nullptr;
    {
        std::lock_guard<std::mutex> g(G().lock);
        fg = G().foreground;
    }
    if (!fg || !Alive(fg)) return false;
    auto q = QueueOf(fg);
    if (!q) return false;
    MSG raw{};
    raw.hwnd = fg;
    raw.message = msg;
    raw.wParam = wParam;
    raw.lParam = lParam;
    raw.time = static_cast<DWORD>(ClockNow());
    raw.pt = CursorPoint();
    return PushInput(*q, raw);
}

}  // namespace

bool InjectMouseMove(POINT screen) { return PushMouse(WM_MOUSEMOVE, screen, 0); }

bool InjectMouseButton(POINT screen, MouseButton button, bool down) {
    const UINT base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    const UINT vk = button == MouseButton::Left ? VK_LBUTTON : button == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
    {
        // The button's state changes before the event is pushed, so the flags of a press include
        // the button itself and those of its release do not.
        std::lock_guard<std::mutex> g(G().lock);
        G().async[vk] = down ? 0x80 : 0;
    }
    // Each button's release message follows its press by one: 0x201 and 0x202 for the left.
    return PushMouse(down ? base : base + 1, screen, 0);
}

bool InjectMouseWheel(POINT screen, int delta) {
    return PushMouse(WM_MOUSEWHEEL, screen, delta);
}

bool InjectKey(UINT vk, bool down) {
    bool alt, ctrl, wasDown;
    {
        std::lock_guard<std::mutex> g(G().lock);
        // Read before the state is overwritten; it tells a repeat from a first press.
        wasDown = (G().async[vk & 0xFF] & 0x80) != 0;
        G().async[vk & 0xFF] = down ? 0x80 : 0;
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) G().async[VK_SHIFT] = down ? 0x80 : 0;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) G().async[VK_CONTROL] = down ? 0x80 : 0;
        if (vk == VK_LMENU || vk == VK_RMENU) G().async[VK_MENU] = down ? 0x80 : 0;
        // Read after the update, so pressing Alt counts as Alt held. On its release alt is already
        // false, and the test of VK_MENU below is what still makes that a system key.
        alt = (G().async[VK_MENU] & 0x80) != 0;
        ctrl = (G().async[VK_CONTROL] & 0x80) != 0;
    }
    // Alt (without Ctrl) and F10 make system keys; Alt itself too.
    const bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
    const UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Repeat count 1, a scan code of our own, context (Alt), previous state, transition.
    LPARAM l = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
    // For 'A' (0x41) without Alt, the first press gives 0x00410001, a repeat 0x40410001 and the
    // release 0xC0410001.
    if (alt) l |= 1L << 29;
    if (!down || wasDown) l |= 1L << 30;
    if (!down) l |= 1UL << 31;
    // The cast through DWORD keeps 32 bits and fills with zeros above them, so a release is not
    // sign-extended to a negative number where LPARAM is wider.
    return PushToFocus(msg, vk, static_cast<LPARAM>(static_cast<DWORD>(l)));
}

bool InjectImeChar(uint32_t ch) { return PushToFocus(WM_IME_CHAR, ch, 1); }

// The character a key types on a US layout, 0 for none. It looks at its arguments alone, not at
// the key state, so Caps Lock has no part in it.
uint32_t CharOfKey(UINT vk, bool shift, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        // Control with a letter gives the control characters, 1 for A to 26 for Z, with or without
        // Shift.
        if (control) return vk - 'A' + 1;
        return shift ? vk : vk + 32;
    }
    if (control) return 0;
    // Indexed by the digit: Shift+2 is the entry at 2, '@'.
    static const char kShiftDigits[] = ")!@#$%^&*(";
    if (vk >= '0' && vk <= '9') return shift ? static_cast<uint32_t>(kShiftDigits[vk - '0']) : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    struct Oem {
        UINT vk;
        char plain, shifted;
    };
    static const Oem kOem[] = {{VK_OEM_1, ';', ':'},    {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
                               {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                               {VK_OEM_3, '`', '~'},    {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
                               {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_MULTIPLY, '*', '*'},
                               {VK_ADD, '+', '+'},      {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
                               {VK_DIVIDE, '/', '/'}};
    for (const Oem& o : kOem) {
        if (o.vk == vk) return static_cast<uint32_t>(shift ? o.shifted : o.plain);
    }
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_TAB: return '\t';
        case VK_BACK: return '\b';
        case VK_ESCAPE: return 0x1B;
        default: return 0;
    }
}

// The reverse of CharOfKey for keys without Control. When no key types the character it returns
// false and leaves both results untouched.
bool KeyOfChar(uint32_t ch, UINT* vk, bool* shift) {
    // The keypad is left out, so '*' is found as Shift+8 and '+' as Shift+VK_OEM_PLUS.
    static const UINT kKeys[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', VK_OEM_1, VK_OEM_PLUS,
                                 VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4,
                                 VK_OEM_5, VK_OEM_6, VK_OEM_7, VK_SPACE, VK_RETURN, VK_TAB};
    if (ch >= 'a' && ch <= 'z') {
        *vk = ch - 32;
        *shift = false;
        return true;
    }
    if (ch >= 'A' && ch <= 'Z') {
        *vk = ch;
        *shift = true;
        return true;
    }
    for (UINT k : kKeys) {
        // Unshifted first: a space, which the key types either way, is reported without Shift.
        for (bool s : {false, true}) {
            if (CharOfKey(k, s, false) == ch) {
                *vk = k;
                *shift = s;
                return true;
            }
        }
    }
    return false;
}

}  // namespace vemo::platform::window

// ---- Capture, focus, activation ----------------------------------------------------------

HWND SetCapture(HWND hWnd) {
    ThreadInput& t = t_in;
    HWND old = Valid(t.capture);
    auto w = FindWindowObject(hWnd);
    // A window of another thread cannot take the capture; the holder stays and is returned.
    if (!w || w->tid != CurrentThreadId()) return old;
    if (old == hWnd) return old;
    t.capture = hWnd;
    {
        // The shared copy sends later events straight to this window's queue, wherever the pointer
        // is (PushMouse).
        std::lock_guard<std::mutex> g(G().lock);
        G().capture = hWnd;
    }
    // Sent after the change, so that the old holder finds the new one in GetCapture.
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture() {
    ThreadInput& t = t_in;
    HWND old = Valid(t.capture);
    t.capture = nullptr;
    {
        std::lock_guard<std::mutex> g(G().lock);
        // Another thread may hold the shared capture by now; its capture is left alone.
        if (G().capture == old) G().capture = nullptr;
    }
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Valid(t_in.capture); }

HWND SetFocus(HWND hWnd) {
    ThreadInput& t = t_in;
    HWND old = Valid(t.focus);
    if (!hWnd) {
        t.focus = nullptr;
        if (old) SendMessageW(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    auto w = FindWindowObject(hWnd);
    if (!w || w->tid != CurrentThreadId()) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A disabled window, or one inside a disabled window, is refused and the focus stays where it
    // is.
    if (!Enabled(hWnd)) return nullptr;
    if (old == hWnd) return old;
    HWND top = TopOf(hWnd);
    // The focus lies within the active window, so the top-level window is activated first.
    if (top != Valid(t.active)) {
        ActivateWindow(top, WA_ACTIVE);  // its WM_ACTIVATE may have moved the focus already
        old = Valid(t.focus);
        if (old == hWnd) return old;
    }
    t.focus = hWnd;
    if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // The handler of WM_KILLFOCUS may have destroyed the window or moved the focus on; then
    // WM_SETFOCUS would be false news.
    if (Alive(hWnd) && t.focus == hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return Valid(t_in.focus); }

HWND SetActiveWindow(HWND hWnd) {
    HWND old = Valid(t_in.active);
    auto w = FindWindowObject(hWnd);
    if (!w || w->tid != CurrentThreadId()) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    ActivateWindow(hWnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return Valid(t_in.active); }

BOOL SetForegroundWindow(HWND hWnd) {
    auto w = FindWindowObject(hWnd);
    if (!w) return ForeignWindow(hWnd) ? ForeignSetForeground(hWnd) : FALSE;
    if (w->tid == CurrentThreadId()) {
        ActivateWindow(hWnd, WA_ACTIVE);
    } else {
        // Another thread's active window cannot be changed from here, so just the shared
        // foreground moves, and injected keys go to that thread.
        std::lock_guard<std::mutex> g(G().lock);
        G().foreground = TopOf(hWnd);
    }
    // A window already shown comes to the front of the screen's other programs' windows too.
    if (Display* d = ChosenDisplay(); d && IsWindowVisible(TopOf(hWnd))) d->Foreground(TopOf(hWnd));
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard<std::mutex> g(G().lock);
    HWND h = G().foreground;
    return h;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_STYLE);
    if (!IsWindow(hWnd)) return FALSE;
    const bool wasDisabled = (style & WS_DISABLED) != 0;
    // Already as asked: no style change and no WM_ENABLE. The result tells whether the window was
    // disabled before, not whether the call succeeded.
    if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
    // A disabled window cannot have the focus; a window inside it keeps it (a modal window
    // that takes the activation takes it, and gives it back when it ends).
    if (!bEnable && t_in.focus == hWnd) SetFocus(nullptr);
    style = bEnable ? (style & ~static_cast<LONG_PTR>(WS_DISABLED)) : (style | WS_DISABLED);
    SetWindowLongPtrW(hWnd, GWL_STYLE, style);
    if (Display* d = ChosenDisplay(); d && !(style & WS_CHILD) && FindWindowObject(hWnd)) d->EnabledChanged(hWnd);
    // Sent once the style has changed, so that IsWindowEnabled in the handler gives the new state.
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    // Looks at the window's own style only, whereas input routing (Enabled) also counts disabled
    // parents.
    return (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_DISABLED) ? FALSE : TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT e) {
    if (!e || e->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadInput& t = t_in;
    // A query fills in the structure and changes no tracking. Valid has just cleared dead handles,
    // so the window read next is a live one or null.
    if (e->dwFlags & TME_QUERY) {
        e->dwFlags = (Valid(t.leaveTrack) ? TME_LEAVE : 0) | (Valid(t.hoverTrack) ? TME_HOVER : 0);
        e->hwndTrack = t.leaveTrack ? t.leaveTrack : t.hoverTrack;
        e->dwHoverTime = t.hoverTime;
        return TRUE;
    }
    if (!Alive(e->hwndTrack)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Cancelling clears the tracking and leaves the timer to run out; HoverProc then sends
    // nothing.
    if (e->dwFlags & TME_CANCEL) {
        if ((e->dwFlags & TME_LEAVE) && t.leaveTrack == e->hwndTrack) t.leaveTrack = nullptr;
        if ((e->dwFlags & TME_HOVER) && t.hoverTrack == e->hwndTrack) t.hoverTrack = nullptr;
        return TRUE;
    }
    // Judged by the last routed mouse message, not by the cursor's present position.
    const bool inside = Valid(t.lastTarget) == e->hwndTrack;
    // If the pointer is not in the window, it has left already: WM_MOUSELEAVE is posted at once,
    // as no later move would cause it.
    if (e->dwFlags & TME_LEAVE) {
        if (inside) t.leaveTrack = e->hwndTrack;
        else PostMessageW(e->hwndTrack, WM_MOUSELEAVE, 0, 0);
    }
    if ((e->dwFlags & TME_HOVER) && inside) {
        t.hoverTrack = e->hwndTrack;
        t.hoverTime = e->dwHoverTime == HOVER_DEFAULT ? kHoverDefault : e->dwHoverTime;
        RestartHover();
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    *lpPoint = CursorPoint();
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    // Goes in as a mouse move, so the window there gets its messages as if the user had moved the
    // mouse. With no window to take it, the position is stored all the same.
    if (!vemo::platform::window::InjectMouseMove(POINT{X, Y})) {
        std::lock_guard<std::mutex> g(G().lock);
        G().cursor = POINT{X, Y};
    }
    return TRUE;
}

DWORD GetMessagePos() { return t_in.lastPos; }
LONG GetMessageTime() { return t_in.lastTime; }

SHORT GetKeyState(int nVirtKey) {
    const BYTE b = t_in.keys[nVirtKey & 0xFF];
    // Down is the sign bit and the toggle is bit 0: a stored 0x81 gives 0x8001, which is negative
    // as a SHORT.
    return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int vKey) {
    std::lock_guard<std::mutex> g(G().lock);
    // The state at this moment, ahead of messages still queued. Bit 0 is never set, so it tells
    // nothing of presses between two calls.
    return (G().async[vKey & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR old;
    {
        std::lock_guard<std::mutex> g(G().lock);
        old = G().shape;
        G().shape = hCursor;
    }
    // Outside the lock, and only on a real change: WM_SETCURSOR comes with nearly every mouse
    // message, and handlers tend to set the same cursor again.
    if (old != hCursor) TheDisplay().CursorChanged(hCursor);
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> g(G().lock);
    return G().shape;
}

UINT GetDoubleClickTime() { return kDoubleClickTime; }
