// The "SysHeader32" class: a row of column titles. A click on a title sends HDN_ITEMCLICKW;
// dragging a divider resizes the column on its left: HDN_BEGINTRACKW (non-zero refuses the
// drag), then HDN_TRACKW on every move with the width the column would take (non-zero ends
// the drag there), then HDN_ENDTRACKW at the release. With HDS_FULLDRAG the column follows
// every move (HDN_ITEMCHANGINGW / HDN_ITEMCHANGEDW each time); without it the column takes its
// width once, at the release. A double click on a divider sends HDN_DIVIDERDBLCLICKW. The sort
// marks of HDF_SORTUP / HDF_SORTDOWN are drawn at the title's right.
#include <algorithm>
#include <vector>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kDividerGrip = 4;

struct Column {
    std::wstring text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    // Kept for callers that set or ask for HDI_IMAGE; Paint draws no image.
    int image = -1;
};

// A column's index is also its place from the left, and positions are not stored but summed from
// the widths. A press starts either a divider drag (tracking_) or a title press (pressed_), each
// holding a column index, with -1 for none.
class Header {
public:
    Header(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        // The font holder and then the paint helper see each message first; what they handle never
        // reaches the switch below.
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_ENABLE:
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_LBUTTONDOWN: {
                if (!IsWindowEnabled(h_)) return 0;  // a disabled header neither sizes nor clicks
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                const int divider = DividerAt(p.x);
                if (divider >= 0) {
                    // Asked before any drag state or the capture is set, so a refusal leaves
                    // nothing to undo.
                    if (Notify(HDN_BEGINTRACKW, divider)) return 0;
                    tracking_ = divider;
                    // The x at which the column's width would be zero, which keeps the pointer's
                    // offset from the divider. A column from 50 to 150 pressed at 152 gives 152 -
                    // 100 = 52; a move to 182 then gives a width of 130, with no jump at the
                    // start.
                    trackStart_ = p.x - cols_[static_cast<size_t>(divider)].width;
                    trackWidth_ = cols_[static_cast<size_t>(divider)].width;
                } else {
                    // This is -1 for a press to the right of the last title; the release then
                    // sends no click.
                    pressed_ = ItemAt(p.x);
                    InvalidateRect(h_, nullptr, FALSE);
                }
                // With the capture, moves and the release still arrive when the pointer leaves the
                // narrow header.
                SetCapture(h_);
                return 0;
            }
            case WM_LBUTTONDBLCLK: {
                if (!IsWindowEnabled(h_)) return 0;
                const int divider = DividerAt(GET_X_LPARAM(l));
                if (divider >= 0) {
                    Notify(HDN_DIVIDERDBLCLICKW, divider);
                    return 0;
                }
                return Proc(WM_LBUTTONDOWN, w, l);  // on a title: a press like any other
            }
            case WM_MOUSEMOVE:
                if (tracking_ >= 0) {
                    const int width = std::max(0, GET_X_LPARAM(l) - trackStart_);
                    HDITEMW item = WidthItem(width);
                    if (Notify(HDN_TRACKW, tracking_, &item)) {
                        EndTrack();
                        return 0;
                    }
                    // Stored only once the parent has let the width pass. If it lets 120 pass and
                    // ends the drag at 130, EndTrack still works with 120.
                    trackWidth_ = width;
                    if (GetWindowLongW(h_, GWL_STYLE) & HDS_FULLDRAG) Resize(tracking_, width);
                }
                return 0;
            case WM_LBUTTONUP: {
                // Copied first, because releasing the capture sends WM_CAPTURECHANGED back to this
                // window, which resets both fields.
                const int tracked = tracking_, at = pressed_;
                if (tracked >= 0) {
                    EndTrack();
                    return 0;
                }
                pressed_ = -1;
                if (GetCapture() == h_) ReleaseCapture();
                if (at >= 0) {
                    InvalidateRect(h_, nullptr, FALSE);
                    // A click counts only when the button comes up over the title it went down on,
                    // and only for a header with HDS_BUTTONS.
                    if (ItemAt(GET_X_LPARAM(l)) == at && (GetWindowLongW(h_, GWL_STYLE) & HDS_BUTTONS)) {
                        Notify(HDN_ITEMCLICKW, at);
                    }
                }
                return 0;
            }
            // When the capture goes elsewhere in the middle of a press or drag, it is abandoned:
            // the column stays at the width it has, and neither a click nor HDN_ENDTRACKW is sent.
            case WM_CAPTURECHANGED:
                tracking_ = pressed_ = -1;
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case HDM_GETITEMCOUNT:
                return static_cast<LRESULT>(cols_.size());
            case HDM_INSERTITEMW: {
                const auto* item = reinterpret_cast<const HDITEMW*>(l);
                if (!item) return -1;
                // An index past the end appends: with three columns, 99 becomes 3. A negative one
                // inserts at the front.
                const int at = std::clamp(static_cast<int>(w), 0, static_cast<int>(cols_.size()));
                cols_.insert(cols_.begin() + at, Column{});
                Apply(cols_[static_cast<size_t>(at)], *item);
                InvalidateRect(h_, nullptr, FALSE);
                return at;
            }
            case HDM_DELETEITEM:
                // Compared unsigned, so a negative index turns into a huge one and is refused by
                // the same test.
                if (static_cast<size_t>(w) >= cols_.size()) return FALSE;
                cols_.erase(cols_.begin() + static_cast<ptrdiff_t>(w));
                InvalidateRect(h_, nullptr, FALSE);
                return TRUE;
            case HDM_GETITEMW: {
                auto* item = reinterpret_cast<HDITEMW*>(l);
                if (!item || static_cast<size_t>(w) >= cols_.size()) return FALSE;
                const Column& c = cols_[static_cast<size_t>(w)];
                if (item->mask & HDI_WIDTH) item->cxy = c.width;
                if (item->mask & HDI_FORMAT) item->fmt = c.fmt;
                if (item->mask & HDI_LPARAM) item->lParam = c.lParam;
                if (item->mask & HDI_IMAGE) item->iImage = c.image;
                // Columns cannot be reordered here, so the order is the index itself.
                if (item->mask & HDI_ORDER) item->iOrder = static_cast<int>(w);
                if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
                    // One place is kept for the terminating zero, so "Modified" read with
                    // cchTextMax 5 comes back as "Modi".
                    const size_t n = std::min(c.text.size(), static_cast<size_t>(item->cchTextMax - 1));
                    std::copy(c.text.begin(), c.text.begin() + static_cast<ptrdiff_t>(n), item->pszText);
                    item->pszText[n] = 0;
                }
                return TRUE;
            }
            case HDM_SETITEMW: {
                const auto* item = reinterpret_cast<const HDITEMW*>(l);
                if (!item || static_cast<size_t>(w) >= cols_.size()) return FALSE;
                if ((item->mask & HDI_WIDTH) && item->cxy != cols_[static_cast<size_t>(w)].width) {
                    Resize(static_cast<int>(w), item->cxy);
                }
                Apply(cols_[static_cast<size_t>(w)], *item);
                InvalidateRect(h_, nullptr, FALSE);
                return TRUE;
            }
            case HDM_GETITEMRECT: {
                auto* rect = reinterpret_cast<RECT*>(l);
                if (!rect || static_cast<size_t>(w) >= cols_.size()) return FALSE;
                *rect = ItemRect(static_cast<int>(w));
                return TRUE;
            }
            case HDM_LAYOUT: {
                auto* layout = reinterpret_cast<HDLAYOUT*>(l);
                if (!layout || !layout->prc || !layout->pwpos) return FALSE;
                // The header takes a strip off the top of the caller's rectangle. With a text
                // height of 16, Height() is 24, so a rectangle 400 wide with its top at 0 yields a
                // header of 400 by 24 and a top of 24 for the rest. A hidden header takes nothing.
                const int height = (GetWindowLongW(h_, GWL_STYLE) & HDS_HIDDEN) ? 0 : Height();
                *layout->pwpos = WINDOWPOS{h_, nullptr, layout->prc->left, layout->prc->top,
                                           layout->prc->right - layout->prc->left, height, SWP_NOZORDER | SWP_NOACTIVATE};
                // Moved only after the window position was filled in, which needs the original
                // top.
                layout->prc->top += height;
                return TRUE;
            }
            case HDM_HITTEST: {
                auto* hit = reinterpret_cast<HDHITTESTINFO*>(l);
                if (!hit) return -1;
                // Dividers are tried before titles, as in WM_LBUTTONDOWN, because their grips lie
                // over the edges of the titles. The other way round, the part of a grip inside a
                // column would never be found.
                hit->iItem = DividerAt(hit->pt.x);
                hit->flags = hit->iItem >= 0 ? HHT_ONDIVIDER : 0;
                if (hit->iItem < 0) {
                    hit->iItem = ItemAt(hit->pt.x);
                    hit->flags = hit->iItem >= 0 ? HHT_ONHEADER : HHT_NOWHERE;
                }
                return hit->iItem;
            }
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    // Copies only the fields named in the mask and sends no notices; repainting is left to the
    // caller. Callback text is not supported: the column keeps the text it had.
    static void Apply(Column& c, const HDITEMW& item) {
        if (item.mask & HDI_WIDTH) c.width = std::max(0, item.cxy);
        if (item.mask & HDI_FORMAT) c.fmt = item.fmt;
        if (item.mask & HDI_LPARAM) c.lParam = item.lParam;
        if (item.mask & HDI_IMAGE) c.image = item.iImage;
        if ((item.mask & HDI_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW) c.text = item.pszText;
    }
    int Height() {
        const TEXTMETRICW tm = FontMetrics(h_, font_.Get());
        return tm.tmHeight + 8;
    }
    // The index must be valid; callers check it first. With widths 100, 50 and 80, column 2 spans
    // 150 to 230.
    RECT ItemRect(int at) const {
        RECT c;
        GetClientRect(h_, &c);
        int x = 0;
        for (int i = 0; i < at; ++i) x += cols_[static_cast<size_t>(i)].width;
        return RECT{x, 0, x + cols_[static_cast<size_t>(at)].width, c.bottom};
    }
    int ItemAt(int x) const {
        int left = 0;
        for (size_t i = 0; i < cols_.size(); ++i) {
            // The right edge is exclusive, so neighbours never share an x and a column of width
            // zero is never hit.
            if (x >= left && x < left + cols_[i].width) return static_cast<int>(i);
            left += cols_[i].width;
        }
        return -1;
    }
    int DividerAt(int x) const {
        int right = 0;
        for (size_t i = 0; i < cols_.size(); ++i) {
            right += cols_[i].width;
            // The grip reaches kDividerGrip pixels to both sides: a divider at 100 answers for 96
            // to 103. Where grips overlap the left column wins, so with widths 100 and 5 the
            // second divider, at 105, is left with 104 to 108.
            if (x >= right - kDividerGrip && x < right + kDividerGrip) return static_cast<int>(i);
        }
        return -1;
    }
    // The end of a divider drag: the column takes the width of the last move (at once without
    // HDS_FULLDRAG), then HDN_ENDTRACKW.
    void EndTrack() {
        const int tracked = tracking_;
        // Cleared before the capture is released and before the parent is told, so a message
        // handled meanwhile finds no drag in progress.
        tracking_ = pressed_ = -1;
        if (GetCapture() == h_) ReleaseCapture();
        // The parent may have deleted columns during the drag, since HDM_DELETEITEM does not touch
        // the drag state.
        if (tracked < 0 || static_cast<size_t>(tracked) >= cols_.size()) return;
        HDITEMW item = WidthItem(trackWidth_);
        Notify(HDN_ENDTRACKW, tracked, &item);
        // With HDS_FULLDRAG the last move has normally set this width already, and the test spares
        // the parent a second pair of change notices.
        if (cols_[static_cast<size_t>(tracked)].width != trackWidth_) Resize(tracked, trackWidth_);
    }
    // A header notice about column `item` (with its width when `width` is given) to the parent;
    // the parent's answer.
    LRESULT Notify(UINT code, int item, HDITEMW* width = nullptr) {
        NMHEADERW nm{};
        nm.iItem = item;
        // Null for notices that carry no width, such as HDN_ITEMCLICKW and HDN_BEGINTRACKW, so a
        // parent must not read pitem there.
        nm.pitem = width;
        return NotifyParent(h_, &nm.hdr, code);
    }
    static HDITEMW WidthItem(int width) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        return item;
    }
    void Resize(int at, int width) {
        HDITEMW item = WidthItem(width);
        // The parent may refuse the change with a non-zero answer, or alter it, as it gets a
        // pointer to this item. If 20 was asked and it writes 50, the column becomes 50 wide.
        if (Notify(HDN_ITEMCHANGINGW, at, &item)) return;
        cols_[static_cast<size_t>(at)].width = std::max(0, item.cxy);
        InvalidateRect(h_, nullptr, FALSE);
        // The stored width is put back so that HDN_ITEMCHANGEDW reports what the column really
        // has, for example 0 when -5 was asked.
        item.cxy = cols_[static_cast<size_t>(at)].width;
        Notify(HDN_ITEMCHANGEDW, at, &item);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        Fill(dc, c, GetSysColor(COLOR_WINDOW));
        // The previous font is kept and selected again at the end, so the device context does not
        // go back with the control's font still in it.
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(h_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        for (size_t i = 0; i < cols_.size(); ++i) {
            const RECT r = ItemRect(static_cast<int>(i));
            // Columns run from left to right, so once one starts beyond the client area the rest
            // do too.
            if (r.left >= c.right) break;
            // The pressed shade goes down before the divider line and the text, which would
            // otherwise be covered by it.
            if (static_cast<int>(i) == pressed_) Fill(dc, r, RGB(204, 228, 247));
            Fill(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom - 2}, RGB(229, 229, 229));
            const Column& col = cols_[i];
            RECT t{r.left + 6, r.top, r.right - 6, r.bottom};
            if (col.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
                // A small triangle at the right, pointing up or down.
                const int cx = t.right - 5, cy = (r.top + r.bottom) / 2;
                // If both sort flags are set, the mark points up.
                const bool up = (col.fmt & HDF_SORTUP) != 0;
                for (int k = 0; k < 4; ++k) {
                    // Row k is 2k + 1 pixels wide, so the rows measure 1, 3, 5 and 7. The tip is
                    // at cy - 2 when pointing up and at cy + 1 when pointing down; both marks fill
                    // the same four rows.
                    const int y = up ? cy - 2 + k : cy + 1 - k;
                    Fill(dc, RECT{cx - k, y, cx + k + 1, y + 1}, RGB(96, 96, 96));
                }
                // Keeps the title clear of the mark. In a column from 0 to 100 the text area ends
                // at 94 and the mark covers 86 to 92, so the text now ends at 80.
                t.right -= 14;
            }
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            // Without either flag the text is left-aligned, which is DrawText's default.
            if ((col.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) format |= DT_RIGHT;
            else if ((col.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) format |= DT_CENTER;
            DrawTextW(dc, col.text.c_str(), static_cast<int>(col.text.size()), &t, format);
        }
        // Drawn last and over the full client width, so the bottom line also runs under the space
        // to the right of the last column.
        Fill(dc, RECT{c.left, c.bottom - 1, c.right, c.bottom}, RGB(229, 229, 229));
        SelectObject(dc, oldFont);
    }

    HWND h_;
    FontHolder font_;
    std::vector<Column> cols_;
    int pressed_ = -1, tracking_ = -1, trackStart_ = 0, trackWidth_ = 0;
};

}  // namespace

namespace detail {
void RegisterHeaderClass() { RegisterControlClass(WC_HEADERW, ControlProc<Header>); }
}  // namespace detail

}  // namespace vemo::platform::controls
