// The "msctls_trackbar32" class: a thumb on a channel over a range (0 to 100 at first), with
// tick marks. Dragging the thumb sends WM_HSCROLL (WM_VSCROLL for TBS_VERT) with
// TB_THUMBTRACK and the position while it moves, TB_THUMBPOSITION and TB_ENDTRACK at the
// release; a click on the channel pages toward it; the arrow, page and Home/End keys move by
// the line size, the page size or to the ends. The parent may draw parts itself through
// NM_CUSTOMDRAW (TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB in dwItemSpec).
#include <algorithm>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kMargin = 8;
constexpr int kThumbAlong = 11;
constexpr int kThumbAcross = 20;
constexpr int kChannel = 4;

class Trackbar {
public:
    Trackbar(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        switch (m) {
            case WM_GETDLGCODE:
                return DLGC_WANTARROWS;
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
            case WM_ENABLE:
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_LBUTTONDOWN: {
                if (GetFocus() != h_) SetFocus(h_);
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                const RECT thumb = ThumbRect();
                SetCapture(h_);
                if (PtInRect(&thumb, p)) {
                    dragging_ = true;
                    grab_ = Along(p) - (Vertical() ? thumb.top : thumb.left);
                } else {
                    paging_ = true;
                    Move(Along(p) < (Vertical() ? thumb.top : thumb.left) ? pos_ - page_ : pos_ + page_,
                         Along(p) < (Vertical() ? thumb.top : thumb.left) ? TB_PAGEUP : TB_PAGEDOWN);
                }
                return 0;
            }
            case WM_MOUSEMOVE:
                if (dragging_) {
                    const int at = PosAt(Along(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}) - grab_ + kThumbAlong / 2);
                    if (at != pos_) Move(at, TB_THUMBTRACK);
                }
                return 0;
            case WM_LBUTTONUP:
                if (dragging_ || paging_) {
                    const bool dragged = dragging_;
                    dragging_ = paging_ = false;
                    if (GetCapture() == h_) ReleaseCapture();
                    if (dragged) Scroll(TB_THUMBPOSITION);
                    Scroll(TB_ENDTRACK);
                }
                return 0;
            case WM_CAPTURECHANGED:
                dragging_ = paging_ = false;
                return 0;
            case WM_KEYDOWN: {
                switch (w) {
                    case VK_LEFT:
                    case VK_UP: Move(pos_ - line_, TB_LINEUP); break;
                    case VK_RIGHT:
                    case VK_DOWN: Move(pos_ + line_, TB_LINEDOWN); break;
                    case VK_PRIOR: Move(pos_ - page_, TB_PAGEUP); break;
                    case VK_NEXT: Move(pos_ + page_, TB_PAGEDOWN); break;
                    case VK_HOME: Move(min_, TB_TOP); break;
                    case VK_END: Move(max_, TB_BOTTOM); break;
                    default: return 0;
                }
                keyMoved_ = true;
                return 0;
            }
            case WM_KEYUP:
                if (keyMoved_) {
                    keyMoved_ = false;
                    Scroll(TB_ENDTRACK);
                }
                return 0;
            case TBM_GETPOS:
                return pos_;
            case TBM_GETRANGEMIN:
                return min_;
            case TBM_GETRANGEMAX:
                return max_;
            case TBM_SETPOS:
                SetPos(static_cast<int>(l), w != 0);
                return 0;
            case TBM_SETRANGE:
                SetRange(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)), w != 0);
                return 0;
            case TBM_SETRANGEMIN:
                SetRange(static_cast<int>(l), max_, w != 0);
                return 0;
            case TBM_SETRANGEMAX:
                SetRange(min_, static_cast<int>(l), w != 0);
                return 0;
            case TBM_SETTICFREQ:
                freq_ = std::max(1, static_cast<int>(w));
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case TBM_SETPAGESIZE: {
                const int old = page_;
                page_ = static_cast<int>(l);
                return old;
            }
            case TBM_GETPAGESIZE:
                return page_;
            case TBM_SETLINESIZE: {
                const int old = line_;
                line_ = static_cast<int>(l);
                return old;
            }
            case TBM_GETLINESIZE:
                return line_;
            case TBM_GETTHUMBRECT:
                if (auto* r = reinterpret_cast<RECT*>(l)) *r = ThumbRect();
                return 0;
            case TBM_GETCHANNELRECT:
                if (auto* r = reinterpret_cast<RECT*>(l)) *r = ChannelRect();
                return 0;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    bool Vertical() const { return (GetWindowLongW(h_, GWL_STYLE) & TBS_VERT) != 0; }
    int Along(POINT p) const { return Vertical() ? p.y : p.x; }

    // A rectangle given along and across the channel's direction.
    RECT Oriented(int a0, int c0, int a1, int c1) const { return Vertical() ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1}; }
    int Length() const {
        RECT c;
        GetClientRect(h_, &c);
        return Vertical() ? c.bottom : c.right;
    }
    int Start() const { return kMargin + kThumbAlong / 2; }
    int End() const { return std::max(Start() + 1, Length() - kMargin - kThumbAlong / 2); }
    int Offset(int pos) const {
        const long long span = static_cast<long long>(max_) - min_;
        if (span <= 0) return Start();
        return Start() + static_cast<int>((static_cast<long long>(End() - Start()) * (pos - min_)) / span);
    }
    int PosAt(int along) const {
        const long long span = static_cast<long long>(max_) - min_;
        const int width = End() - Start();
        if (span <= 0 || width <= 0) return min_;
        const long long at = std::clamp(along - Start(), 0, width);
        return min_ + static_cast<int>((at * span + width / 2) / width);
    }
    RECT ChannelRect() const {
        const int c0 = kMargin + (kThumbAcross - kChannel) / 2;
        return Oriented(kMargin, c0, Length() - kMargin, c0 + kChannel);
    }
    RECT ThumbRect() const {
        const int a = Offset(pos_) - kThumbAlong / 2;
        return Oriented(a, kMargin, a + kThumbAlong, kMargin + kThumbAcross);
    }

    void SetRange(int low, int high, bool redraw) {
        min_ = low;
        max_ = std::max(low, high);
        pos_ = std::clamp(pos_, min_, max_);
        if (redraw) InvalidateRect(h_, nullptr, FALSE);
    }
    void SetPos(int pos, bool redraw) {
        pos_ = std::clamp(pos, min_, max_);
        if (redraw) InvalidateRect(h_, nullptr, FALSE);
    }
    void Move(int pos, UINT code) {
        const int old = pos_;
        pos_ = std::clamp(pos, min_, max_);
        if (pos_ != old) InvalidateRect(h_, nullptr, FALSE);
        Scroll(code);
    }
    void Scroll(UINT code) {
        HWND parent = GetParent(h_);
        if (!parent) return;
        const WORD at = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos_) : 0;
        SendMessageW(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, at), reinterpret_cast<LPARAM>(h_));
    }

    // One part: ITEMPREPAINT when the parent asked for item stages, the default drawing unless
    // it answered CDRF_SKIPDEFAULT, ITEMPOSTPAINT when it asked.
    template <class Draw>
    void Part(HDC dc, NMCUSTOMDRAW& cd, bool items, DWORD part, const RECT& rect, Draw draw) {
        LRESULT answer = CDRF_DODEFAULT;
        cd.dwItemSpec = part;
        cd.rc = rect;
        cd.uItemState = (part == TBCD_THUMB && dragging_) ? CDIS_SELECTED : 0;
        if (items) answer = CustomDraw(h_, &cd, CDDS_ITEMPREPAINT);
        if (!(answer & CDRF_SKIPDEFAULT)) draw();
        if (items && (answer & CDRF_NOTIFYPOSTPAINT)) {
            cd.rc = rect;
            CustomDraw(h_, &cd, CDDS_ITEMPOSTPAINT);
        }
        (void)dc;
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        NMCUSTOMDRAW cd{};
        cd.hdc = dc;
        cd.rc = c;
        const LRESULT pre = CustomDraw(h_, &cd, CDDS_PREPAINT);
        if (pre & CDRF_SKIPDEFAULT) return;
        const bool items = (pre & CDRF_NOTIFYITEMDRAW) != 0;
        HBRUSH ground = ParentBrush(h_, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
        FillRect(dc, &c, ground);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE));
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        if (!(style & TBS_NOTICKS)) {
            const int c0 = kMargin + kThumbAcross + 2;
            Part(dc, cd, items, TBCD_TICS, Oriented(Start(), c0, End() + 1, c0 + 4), [&] {
                const COLORREF tick = GetSysColor(COLOR_BTNTEXT);
                auto mark = [&](int pos) {
                    const int a = Offset(pos);
                    Fill(dc, Oriented(a, c0, a + 1, c0 + 4), tick);
                };
                mark(min_);
                if (style & TBS_AUTOTICKS) {
                    const long long count = (static_cast<long long>(max_) - min_) / freq_;
                    // Ticks closer than two pixels are left out, so a huge range stays cheap.
                    if (count > 0 && (End() - Start()) / count >= 2)
                        for (long long t = min_ + freq_; t < max_; t += freq_) mark(static_cast<int>(t));
                }
                mark(max_);
            });
        }
        const RECT channel = ChannelRect();
        Part(dc, cd, items, TBCD_CHANNEL, channel, [&] {
            Frame(dc, channel, RGB(214, 214, 214));
            RECT in = channel;
            InflateRect(&in, -1, -1);
            Fill(dc, in, RGB(231, 234, 234));
        });
        if (!(style & TBS_NOTHUMB)) {
            const RECT thumb = ThumbRect();
            Part(dc, cd, items, TBCD_THUMB, thumb, [&] {
                Frame(dc, thumb, enabled ? RGB(0, 120, 215) : RGB(204, 204, 204));
                RECT in = thumb;
                InflateRect(&in, -1, -1);
                Fill(dc, in, !enabled ? RGB(204, 204, 204) : dragging_ ? RGB(204, 204, 204) : RGB(0, 122, 217));
            });
        }
        if (GetFocus() == h_) {
            RECT f = c;
            DrawFocusRect(dc, &f);
        }
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            cd.rc = c;
            cd.dwItemSpec = 0;
            CustomDraw(h_, &cd, CDDS_POSTPAINT);
        }
    }

    HWND h_;
    int min_ = 0, max_ = 100, pos_ = 0, page_ = 20, line_ = 1, freq_ = 1;
    bool dragging_ = false, paging_ = false, keyMoved_ = false;
    int grab_ = 0;
};

}  // namespace

namespace detail {
void RegisterTrackbarClass() { RegisterControlClass(TRACKBAR_CLASSW, ControlProc<Trackbar>); }
}  // namespace detail

}  // namespace vemo::platform::controls
