// The "msctls_progress32" class: a range (0 to 100 at first), a position kept inside it and
// a step; drawn as a frame filled from the left (from the bottom with PBS_VERTICAL) by the
// share of the range the position has reached. With PBS_MARQUEE, PBM_SETMARQUEE starts (a
// timer of the given period, 30 ms for 0) or stops a block that runs along the bar instead;
// PBM_SETSTATE colours the bar green (normal), red (error) or yellow (paused).
#include <algorithm>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// Each progress bar window has a ProgressBar object whose Proc changes the range, position,
// colours or marquee state and then invalidates the window. Nothing is drawn at that moment: Paint
// works the whole picture out again from the fields when a paint message comes. SetRange and
// SetPos both clamp the position, so it stays between the two ends whichever message moved it. In
// marquee style a timer advances a step counter, and Paint places the block from that counter
// instead of from the position.
constexpr COLORREF kBar = RGB(6, 176, 37);
constexpr COLORREF kTrough = RGB(230, 230, 230);
constexpr COLORREF kErrorBar = RGB(218, 38, 38);
constexpr COLORREF kPausedBar = RGB(218, 203, 38);
constexpr UINT_PTR kMarqueeTimer = 1;

class ProgressBar {
public:
    ProgressBar(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        // Painting messages are tried first and, once handled, do not reach the switch.
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        switch (m) {
            case PBM_SETRANGE: {
                // The old range is packed into one result, low end in the low word, so just 16
                // bits of each end come back. PBM_GETRANGE gives the full values.
                const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
                // The casts through short keep the sign: a word of 0xFFFF is read as -1, not
                // 65535.
                SetRange(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
                return old;
            }
            case PBM_SETRANGE32: {
                const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
                SetRange(static_cast<int>(w), static_cast<int>(l));
                return old;
            }
            case PBM_GETRANGE:
                // The structure is optional; the return value gives one end either way, the low
                // one when w is nonzero.
                if (auto* range = reinterpret_cast<PBRANGE*>(l)) *range = PBRANGE{low_, high_};
                return w ? low_ : high_;
            case PBM_SETPOS:
                return SetPos(static_cast<int>(w));
            case PBM_DELTAPOS:
                return SetPos(pos_ + static_cast<int>(w));
            case PBM_GETPOS:
                return pos_;
            case PBM_SETSTEP: {
                const int old = step_;
                step_ = static_cast<int>(w);
                return old;
            }
            case PBM_STEPIT: {
                // Past the end the bar starts over from the beginning.
                long long next = static_cast<long long>(pos_) + step_;
                const long long span = static_cast<long long>(high_) - low_;
                // With 0 to 100, position 95 and step 10, next is 105 and wraps to 5. Landing
                // exactly on 100 does not wrap, so a full bar can be shown. An empty range skips
                // the wrap, which would divide by zero.
                if (span > 0 && next > high_) next = low_ + (next - low_) % span;
                // The same for a negative step: from 5 by -10, next is -5 and becomes 95.
                if (span > 0 && next < low_) next = high_ - (low_ - next) % span;
                return SetPos(static_cast<int>(next));
            }
            case PBM_SETBARCOLOR:
                return Swap(bar_, static_cast<COLORREF>(l));
            case PBM_SETBKCOLOR:
                return Swap(back_, static_cast<COLORREF>(l));
            case PBM_SETMARQUEE:
                if (!(GetWindowLongW(h_, GWL_STYLE) & PBS_MARQUEE)) return FALSE;
                marquee_ = w != 0;
                // Setting a timer with the same window and id replaces the old one, so a repeated
                // start just changes the period.
                if (marquee_) SetTimer(h_, kMarqueeTimer, l ? static_cast<UINT>(l) : 30, nullptr);
                else KillTimer(h_, kMarqueeTimer);
                InvalidateRect(h_, nullptr, FALSE);
                return TRUE;
            case WM_TIMER:
                // Timers with another id go on to DefWindowProcW.
                if (w != kMarqueeTimer) break;
                ++marqueeStep_;
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case PBM_SETSTATE: {
                if (w < PBST_NORMAL || w > PBST_PAUSED) return 0;
                const int old = state_;
                state_ = static_cast<int>(w);
                InvalidateRect(h_, nullptr, FALSE);
                return old;
            }
            case PBM_GETSTATE:
                return state_;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    void SetRange(int low, int high) {
        low_ = low;
        high_ = high;
        // The ends may come reversed, and std::clamp needs its lower bound first, hence the min
        // and max.
        pos_ = std::clamp(pos_, std::min(low_, high_), std::max(low_, high_));
        InvalidateRect(h_, nullptr, FALSE);
    }
    int SetPos(int pos) {
        const int old = pos_;
        pos_ = std::clamp(pos, std::min(low_, high_), std::max(low_, high_));
        // Setting the same position again causes no repaint.
        if (pos_ != old) InvalidateRect(h_, nullptr, FALSE);
        return old;
    }
    LRESULT Swap(COLORREF& slot, COLORREF value) {
        // The old value may be CLR_DEFAULT; a caller that sends it back gets the built-in colour
        // again.
        const COLORREF old = slot;
        slot = value;
        InvalidateRect(h_, nullptr, FALSE);
        return static_cast<LRESULT>(old);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        Frame(dc, c, RGB(188, 188, 188));
        RECT inner = c;
        InflateRect(&inner, -1, -1);
        Fill(dc, inner, back_ == CLR_DEFAULT ? kTrough : back_);
        // Error and paused states win over a colour set by PBM_SETBARCOLOR, which shows only in
        // the normal state.
        const COLORREF bar = state_ == PBST_ERROR    ? kErrorBar
                             : state_ == PBST_PAUSED ? kPausedBar
                             : bar_ == CLR_DEFAULT   ? kBar
                                                     : bar_;
        if (GetWindowLongW(h_, GWL_STYLE) & PBS_MARQUEE) {
            // A block of a fifth of the bar, moving 4 pixels a step and coming in again at the left.
            if (!marquee_) return;
            const int width = inner.right - inner.left, block = std::max(1, width / 5);
            // For an inner width of 100 the block is 20 wide and this runs from -20 to 96 in steps
            // of 4, then starts over, so the block slides in from beyond the left edge. The width
            // test matters for a client area one pixel wide: the inner width is then -1, the block
            // 1, and the divisor would be 0.
            const int at = width > 0 ? (marqueeStep_ * 4) % (width + block) - block : 0;
            RECT run{std::max(inner.left, inner.left + at), inner.top, std::min(inner.right, inner.left + at + block),
                     inner.bottom};
            if (run.right > run.left) Fill(dc, run, bar);
            return;
        }
        const long long span = static_cast<long long>(high_) - low_;
        // An empty or reversed range leaves just the trough, and the divisions below never see
        // zero.
        if (span <= 0) return;
        RECT done = inner;
        if (GetWindowLongW(h_, GWL_STYLE) & PBS_VERTICAL)
            done.top = inner.bottom - static_cast<LONG>((inner.bottom - inner.top) * (pos_ - low_) / span);
        else
            done.right = inner.left + static_cast<LONG>((inner.right - inner.left) * (pos_ - low_) / span);
        // At the low end the filled part has no size and is skipped.
        if (done.right > done.left && done.bottom > done.top) Fill(dc, done, bar);
    }

    HWND h_;
    int low_ = 0, high_ = 100, pos_ = 0, step_ = 10;
    COLORREF bar_ = CLR_DEFAULT, back_ = CLR_DEFAULT;
    int state_ = PBST_NORMAL;
    bool marquee_ = false;
    // Not reset when the marquee stops, so a restarted block goes on from where it was.
    int marqueeStep_ = 0;
};

}  // namespace

namespace detail {
void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASSW, ControlProc<ProgressBar>, 0); }
}  // namespace detail

}  // namespace vemo::platform::controls
