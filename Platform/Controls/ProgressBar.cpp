// The "msctls_progress32" class: a range (0 to 100 at first), a position kept inside it and
// a step; drawn as a frame filled from the left (from the bottom with PBS_VERTICAL) by the
// share of the range the position has reached.
#include <algorithm>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr COLORREF kBar = RGB(6, 176, 37);
constexpr COLORREF kTrough = RGB(230, 230, 230);

class ProgressBar {
public:
    ProgressBar(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        switch (m) {
            case PBM_SETRANGE: {
                const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
                SetRange(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
                return old;
            }
            case PBM_SETRANGE32: {
                const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
                SetRange(static_cast<int>(w), static_cast<int>(l));
                return old;
            }
            case PBM_GETRANGE:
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
                if (span > 0 && next > high_) next = low_ + (next - low_) % span;
                if (span > 0 && next < low_) next = high_ - (low_ - next) % span;
                return SetPos(static_cast<int>(next));
            }
            case PBM_SETBARCOLOR:
                return Swap(bar_, static_cast<COLORREF>(l));
            case PBM_SETBKCOLOR:
                return Swap(back_, static_cast<COLORREF>(l));
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    void SetRange(int low, int high) {
        low_ = low;
        high_ = high;
        pos_ = std::clamp(pos_, std::min(low_, high_), std::max(low_, high_));
        InvalidateRect(h_, nullptr, FALSE);
    }
    int SetPos(int pos) {
        const int old = pos_;
        pos_ = std::clamp(pos, std::min(low_, high_), std::max(low_, high_));
        if (pos_ != old) InvalidateRect(h_, nullptr, FALSE);
        return old;
    }
    LRESULT Swap(COLORREF& slot, COLORREF value) {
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
        const long long span = static_cast<long long>(high_) - low_;
        if (span <= 0) return;
        RECT done = inner;
        if (GetWindowLongW(h_, GWL_STYLE) & PBS_VERTICAL)
            done.top = inner.bottom - static_cast<LONG>((inner.bottom - inner.top) * (pos_ - low_) / span);
        else
            done.right = inner.left + static_cast<LONG>((inner.right - inner.left) * (pos_ - low_) / span);
        if (done.right > done.left && done.bottom > done.top) Fill(dc, done, bar_ == CLR_DEFAULT ? kBar : bar_);
    }

    HWND h_;
    int low_ = 0, high_ = 100, pos_ = 0, step_ = 10;
    COLORREF bar_ = CLR_DEFAULT, back_ = CLR_DEFAULT;
};

}  // namespace

namespace detail {
void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASSW, ControlProc<ProgressBar>, 0); }
}  // namespace detail

}  // namespace vemo::platform::controls
