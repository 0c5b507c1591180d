// The "ListBox" class (single selection; a horizontal extent with its scroll bar) and "ComboLBox", the same list as a combo box's
// drop-down pop-up.
//
// A drop-down list follows the mouse while it is shown (the hot item is drawn selected), ends
// with a release on an item (a choice) or a press outside it (no choice), and tells its combo
// box by kComboListDone; the combo box forwards its keys with kListMoveHot.
//
// Owner drawing follows the style of the list, or of its combo box for a drop-down list (the
// combo box then fills the items' data and heights itself, and is the owner's hwndItem).
#include <algorithm>
#include <cwctype>
#include <vector>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// The text and the data are independent: an owner-drawn list without strings fills just the data,
// and its text stays empty. Height() falls back to the common height where height is 0.
struct Entry {
    std::wstring text;
    ULONG_PTR data = 0;
    int height = 0;  // of an item of a list with variable heights; 0 the list's height
};

// With prefix set, a must begin with b; otherwise both must have the same length. "Apple" against
// "ap" matches as a prefix and fails as a whole (5 characters against 2). An empty b is a prefix
// of any text.
bool SameNoCase(const std::wstring& a, const std::wstring& b, bool prefix) {
    // This length test also keeps a[i] in range below, as the loop runs over b's length.
    if (prefix ? a.size() < b.size() : a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

// Strict ordering for the sorted insert: the first differing lower-cased character decides, and
// when one text begins the other the shorter comes first, so "ab" precedes "ABC". Texts differing
// just in case compare as equal, neither being less.
bool LessNoCase(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(static_cast<wint_t>(a[i])), y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// One object per window, serving both window classes. sel_ is the committed selection and hot_ the
// item under the mouse while a drop-down list tracks; Finish() reports hot_ to the combo box
// without touching sel_. Once combo_ is set, the style questions and the owner drawing go by the
// combo box instead of this window.
class ListBox {
public:
    ListBox(HWND h, const CREATESTRUCTW& cs)
        : h_(h), dropped_(IsClass(h, L"ComboLBox")), horizontalBar_((cs.style & WS_HSCROLL) != 0) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        // Painting is taken first, and painted carries the result that PaintMessage gives for the
        // message.
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        LRESULT r = 0;
        // Font messages end here. An itemHeight_ of 0 makes ItemHeight() measure the new font on
        // its next call.
        if (font_.Handle(h_, m, w, l, &r)) {
            // The height follows the font, unless the owner measured it.
            if (m == WM_SETFONT && !OwnerDrawn()) itemHeight_ = 0;
            return r;
        }
        switch (m) {
            case WM_CREATE:
                // combo_ is still null at this point, so OwnerDrawn() and Variable() read the
                // list's own style. The font-based ItemHeight() is passed along as the starting
                // value for the owner's answer.
                if (!dropped_ && OwnerDrawn() && !Variable())
                    itemHeight_ = static_cast<int>(MeasureOwnerItem(h_, ODT_LISTBOX, 0, 0, static_cast<UINT>(ItemHeight())));
                return 0;
            case WM_GETDLGCODE:
                // Without this answer a dialog would use the arrow keys to move between its
                // controls, and Key() would not see them.
                return DLGC_WANTARROWS | DLGC_WANTCHARS;
            case WM_MOUSEACTIVATE:
                // A click in the drop-down must not take activation away from the window that
                // holds the combo box.
                return dropped_ ? MA_NOACTIVATE : DefWindowProcW(h_, m, w, l);
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                // The selected row is coloured by focus, so it has to be redrawn when the focus
                // comes or goes.
                InvalidateRect(h_, nullptr, FALSE);
                if (Style() & LBS_NOTIFY) NotifyCommand(h_, m == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                // The capture set by kListTrack also brings presses outside the list here, with
                // coordinates outside the client area. A press inside does nothing yet, because
                // the choice is made on release.
                if (tracking_) {
                    RECT c;
                    GetClientRect(h_, &c);
                    if (!PtInRect(&c, p)) Finish(false);
                    return 0;
                }
                if (GetFocus() != h_) SetFocus(h_);
                const int at = ItemAt(p);
                // Selecting comes before the double-click notice, so the parent already reads the
                // new item when LBN_DBLCLK arrives. The second press on the same item sends no
                // further LBN_SELCHANGE, as Select() ignores an unchanged index.
                if (at >= 0) Select(at, true);
                if (m == WM_LBUTTONDBLCLK && at >= 0 && (Style() & LBS_NOTIFY)) NotifyCommand(h_, LBN_DBLCLK);
                return 0;
            }
            case WM_MOUSEMOVE:
                if (tracking_) {
                    const int at = ItemAt(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                    // Off the items the last hot item stays, so it does not flicker away when the
                    // pointer leaves the list.
                    if (at >= 0) SetHot(at);
                }
                return 0;
            case WM_LBUTTONUP:
                if (tracking_) {
                    const int at = ItemAt(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                    // A release off the items leaves the list open and tracking. SetHot() comes
                    // first because Finish() reports hot_.
                    if (at >= 0) {
                        SetHot(at);
                        Finish(true);
                    }
                }
                return 0;
            case WM_CAPTURECHANGED:
                // Capture taken by another window ends the tracking with no choice. Finish()
                // clears tracking_ before it releases the capture itself, so that release does not
                // enter here a second time.
                if (tracking_ && !finishing_) Finish(false);
                return 0;
            case WM_MOUSEWHEEL: {
                // Three rows a notch, against the sign of the wheel: a delta of 120 gives -3
                // (towards the first item), -240 gives 6. SetTop() clamps the result.
                const int lines = -GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3;
                SetTop(top_ + lines);
                return 0;
            }
            case WM_KEYDOWN:
                Key(static_cast<UINT>(w));
                return 0;
            case kListOfCombo:
                // From here on sorting, owner drawing and the end of tracking go by this combo
                // box.
                combo_ = reinterpret_cast<HWND>(w);
                return 0;
            case kListTrack:
                tracking_ = true;
                // The hot item starts at the current selection, so the forwarded keys move on from
                // there.
                hot_ = sel_;
                // Shown at its size now: a list that holds every item starts at the first.
                SetTop(top_);
                if (hot_ >= 0) EnsureVisible(hot_);
                // With the capture the list sees presses outside its own window, which is how it
                // notices that it should close.
                SetCapture(h_);
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case kListMoveHot:
                // wParam is a signed step, and 0 just asks for the hot item. With 5 items and item
                // 3 hot, a step of 10 gives 4. The empty test is needed because std::clamp
                // requires its upper bound, here -1, not to be below its lower one.
                if (w && !items_.empty()) SetHot(std::clamp(hot_ + static_cast<int>(w), 0, Count() - 1));
                return hot_;
            case LB_ADDSTRING:
            case LB_INSERTSTRING: {
                Entry e;
                // An owner-drawn list without strings keeps what it is given as the item's data.
                const bool asData = !combo_ && OwnerDrawn() && !(Style() & LBS_HASSTRINGS);
                // lParam is either the value itself or a pointer to text, and the style alone
                // tells which; reading a data value as a pointer would be an invalid access. A
                // null text pointer gives an empty item.
                if (asData) e.data = static_cast<ULONG_PTR>(l);
                else if (l) e.text = reinterpret_cast<LPCWSTR>(l);
                int at = m == LB_INSERTSTRING ? static_cast<int>(w) : Count();
                // An index of -1 appends. Other indexes outside 0 to Count() are refused before
                // anything is changed.
                if (m == LB_INSERTSTRING && (at < 0 || at > Count())) {
                    if (at != -1) return LB_ERR;
                    at = Count();
                }
                // The owner is asked before the entry goes into the list, so its data is handed
                // over explicitly.
                if (!combo_ && Variable())
                    e.height = static_cast<int>(MeasureOwnerItem(h_, ODT_LISTBOX, static_cast<UINT>(at), e.data,
                                                                 static_cast<UINT>(ItemHeight())));
                // upper_bound places an equal text after those already there: "PEAR" added to
                // "apple", "Pear" goes to index 2. It relies on the items being in LessNoCase
                // order. LB_INSERTSTRING keeps the position it was given, and items kept as data
                // have no text to sort by.
                if (m == LB_ADDSTRING && Sorted() && !asData)
                    at = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), e,
                                                           [](const Entry& a, const Entry& b) { return LessNoCase(a.text, b.text); }) -
                                          items_.begin());
                items_.insert(items_.begin() + at, std::move(e));
                // Keeps the same item selected when a new one goes in at or before it: with item 2
                // selected, an insert at 1 makes it 3. A selection of -1 is below any position and
                // stays.
                if (sel_ >= at) ++sel_;
                Changed();
                return at;
            }
            case LB_DELETESTRING: {
                const int at = static_cast<int>(w);
                if (at < 0 || at >= Count()) return LB_ERR;
                items_.erase(items_.begin() + at);
                // Deleting the selected item leaves no selection, and no notification is sent. A
                // selection further down moves up by one with its item.
                if (sel_ == at) sel_ = -1;
                else if (sel_ > at) --sel_;
                // When the last item goes, this leaves hot_ at -1, meaning none.
                if (hot_ >= Count()) hot_ = Count() - 1;
                Changed();
                return Count();
            }
            case LB_RESETCONTENT:
                items_.clear();
                sel_ = hot_ = -1;
                top_ = 0;
                Changed();
                return 0;
            case LB_GETCOUNT:
                return Count();
            case LB_SETCURSEL: {
                const int at = static_cast<int>(w);
                if (at < -1 || at >= Count()) return LB_ERR;
                Select(at, false);
                // Clearing the selection with -1 also returns LB_ERR although it succeeded, so
                // callers cannot take that value as a failure in this case.
                return at < 0 ? LB_ERR : at;
            }
            case LB_GETCURSEL:
                return sel_;
            case LB_GETSEL:
                return static_cast<int>(w) >= 0 && static_cast<int>(w) < Count() ? (static_cast<int>(w) == sel_) : LB_ERR;
            case LB_GETTEXT:
            case LB_GETTEXTLEN: {
                const int at = static_cast<int>(w);
                if (at < 0 || at >= Count()) return LB_ERR;
                const std::wstring& t = items_[static_cast<size_t>(at)].text;
                // The terminating zero is copied too, so the caller's buffer needs room for the
                // LB_GETTEXTLEN result plus one. The length returned leaves the terminator out.
                if (m == LB_GETTEXT && l) std::copy(t.c_str(), t.c_str() + t.size() + 1, reinterpret_cast<LPWSTR>(l));
                return static_cast<LRESULT>(t.size());
            }
            case LB_GETITEMDATA:
            case LB_SETITEMDATA: {
                const int at = static_cast<int>(w);
                if (at < 0 || at >= Count()) return LB_ERR;
                if (m == LB_GETITEMDATA) return static_cast<LRESULT>(items_[static_cast<size_t>(at)].data);
                items_[static_cast<size_t>(at)].data = static_cast<ULONG_PTR>(l);
                return LB_OKAY;
            }
            case LB_FINDSTRING:
            case LB_FINDSTRINGEXACT:
            case LB_SELECTSTRING: {
                // wParam is the item before the first one searched, -1 for a search from the top.
                // LB_SELECTSTRING also matches by prefix, and selects without notifying the
                // parent.
                const int found = Find(static_cast<int>(w), l ? reinterpret_cast<LPCWSTR>(l) : L"", m != LB_FINDSTRINGEXACT);
                if (m == LB_SELECTSTRING && found >= 0) Select(found, false);
                return found;
            }
            case LB_GETTOPINDEX:
                return top_;
            case LB_SETTOPINDEX:
                // The lower limit of 1 lets index 0 pass on an empty list. SetTop() may still stop
                // at an earlier item than asked for, so that the list stays filled.
                if (static_cast<int>(w) < 0 || static_cast<int>(w) >= std::max(Count(), 1)) return LB_ERR;
                SetTop(static_cast<int>(w));
                return LB_OKAY;
            case LB_GETITEMRECT: {
                const int at = static_cast<int>(w);
                if (at < 0 || at >= Count() || !l) return LB_ERR;
                *reinterpret_cast<RECT*>(l) = ItemRect(at);
                return LB_OKAY;
            }
            case LB_GETITEMHEIGHT:
                // An index outside the list is not an error here: Height() answers it with the
                // common height.
                return Height(static_cast<int>(w));
            case LB_SETITEMHEIGHT:
                // Just the low word of lParam is the height, from 1 to 255. Refusing 0 matters
                // because 0 stands for "not set" in both places it is stored, and the common
                // height is also a divisor.
                if (LOWORD(l) == 0 || LOWORD(l) > 255) return LB_ERR;
                // Variable heights belong to the item of wParam, a fixed one to every item.
                if (Variable()) {
                    if (static_cast<int>(w) < 0 || static_cast<int>(w) >= Count()) return LB_ERR;
                    items_[w].height = LOWORD(l);
                } else {
                    itemHeight_ = LOWORD(l);
                }
                InvalidateRect(h_, nullptr, FALSE);
                return LB_OKAY;
            case LB_GETCARETINDEX:
                // No caret is kept apart from the selection: the selection is reported, or item 0
                // without one, and setting the caret is accepted without effect.
                return sel_ < 0 ? 0 : sel_;
            case LB_SETCARETINDEX:
                return LB_OKAY;
            case LB_INITSTORAGE:
                // Room is reserved for wParam more items; the text size in lParam is not used.
                items_.reserve(items_.size() + static_cast<size_t>(w));
                return static_cast<LRESULT>(items_.capacity());
            case LB_GETHORIZONTALEXTENT:
                return extent_;
            case LB_SETHORIZONTALEXTENT:
                extent_ = std::max(0, static_cast<int>(w));
                UpdateHorizontalBar();
                return 0;
            case WM_SIZE:
                UpdateHorizontalBar();
                return 0;
            case WM_HSCROLL: {
                RECT c;
                GetClientRect(h_, &c);
                // At least 1, so that the page commands still move in a list without width.
                const int page = std::max<int>(1, c.right - c.left);
                int to = left_;
                switch (LOWORD(w)) {
                    case SB_LINELEFT: to -= 8; break;
                    case SB_LINERIGHT: to += 8; break;
                    case SB_PAGELEFT: to -= page; break;
                    case SB_PAGERIGHT: to += page; break;
                    case SB_LEFT: to = 0; break;
                    // Deliberately past the end: SetLeft() clamps it, so an extent of 500 in a
                    // list 200 wide ends at 300.
                    case SB_RIGHT: to = extent_; break;
                    case SB_THUMBTRACK:
                    case SB_THUMBPOSITION: to = static_cast<short>(HIWORD(w)); break;
                    default: return 0;
                }
                SetLeft(to);
                return 0;
            }
            case LB_ITEMFROMPOINT: {
                const int at = ItemAt(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                // A high word of 1 tells the caller that the point is on no item; the low word is
                // then the last item, or 0 for an empty list.
                return at >= 0 ? at : MAKELONG(std::max(0, Count() - 1), 1);
            }
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Sorted() const {
        if (combo_) return (GetWindowLongW(combo_, GWL_STYLE) & CBS_SORT) != 0;
        return (Style() & LBS_SORT) != 0;
    }
    // The drop-down list draws its one-pixel frame inside its client area, so rows and heights
    // have to leave room for it.
    int Border() const { return dropped_ ? 1 : 0; }
    // The style that decides owner drawing: the combo box's for its drop-down list.
    DWORD OwnerStyle() const { return combo_ ? static_cast<DWORD>(GetWindowLongW(combo_, GWL_STYLE)) : Style(); }
    // The CBS_OWNERDRAW bits of a combo box have the same values as these LBS ones, so a single
    // mask serves both kinds of style.
    bool OwnerDrawn() const { return (OwnerStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool Variable() const { return (OwnerStyle() & LBS_OWNERDRAWVARIABLE) != 0; }
    int Height(int at) {
        if (Variable() && at >= 0 && at < Count() && items_[static_cast<size_t>(at)].height > 0)
            return items_[static_cast<size_t>(at)].height;
        return ItemHeight();
    }

    // Measured on first use and kept until itemHeight_ is set to 0 again. A font 16 high gives
    // rows of 18. The minimum of 1 matters because Visible() and ItemAt() divide by it.
    int ItemHeight() {
        if (itemHeight_ == 0) {
            const TEXTMETRICW tm = FontMetrics(h_, font_.Get());
            itemHeight_ = std::max<int>(1, tm.tmHeight + 2);
        }
        return itemHeight_;
    }
    // Counts whole rows, never less than 1. A drop-down client 92 high with rows of 18 gives (92 -
    // 2) / 18 = 5. With variable heights the count starts at top_ and so changes with the scroll
    // position.
    int Visible() {
        RECT c;
        GetClientRect(h_, &c);
        if (!Variable()) return std::max(1, (c.bottom - 2 * Border()) / ItemHeight());
        int n = 0;
        for (int y = Border(), at = top_; at < Count() && y + Height(at) <= c.bottom - Border(); y += Height(at++)) ++n;
        return std::max(1, n);
    }
    // Works for rows out of view too: those above top_ get coordinates above the list. In a
    // drop-down with top_ 2 and rows of 18, item 4 lies from 1 + 2 * 18 = 37 to 55. The horizontal
    // scroll position is not included; Paint() adds it.
    RECT ItemRect(int at) {
        RECT c;
        GetClientRect(h_, &c);
        int y = Border() + (at - top_) * ItemHeight();
        if (Variable()) {
            y = Border();
            for (int k = top_; k < at; ++k) y += Height(k);
            for (int k = at; k < top_; ++k) y -= Height(k);
        }
        return RECT{Border(), y, c.right - Border(), y + Height(at)};
    }
    // Returns -1 outside the client area, on the top border or below the last item. Any x inside
    // counts for the row, whatever its text covers.
    int ItemAt(POINT p) {
        RECT c;
        GetClientRect(h_, &c);
        if (!PtInRect(&c, p) || p.y < Border()) return -1;
        if (Variable()) {
            for (int at = top_, y = Border(); at < Count(); y += Height(at++))
                if (p.y < y + Height(at)) return at;
            return -1;
        }
        // With top_ 3, a border of 1 and rows of 18, y = 40 gives 3 + 39 / 18 = 5.
        const int at = top_ + (p.y - Border()) / ItemHeight();
        return at < Count() ? at : -1;
    }
    // Starts after the given item and wraps, testing that item last: with 4 items and after = 2
    // the order is 3, 0, 1, 2. An index out of range starts at item 0.
    int Find(int after, const std::wstring& text, bool prefix) const {
        const int n = Count();
        if (n == 0) return LB_ERR;
        const int start = (after < -1 || after >= n) ? 0 : after + 1;
        for (int i = 0; i < n; ++i) {
            const int at = (start + i) % n;
            if (SameNoCase(items_[static_cast<size_t>(at)].text, text, prefix)) return at;
        }
        return LB_ERR;
    }

    // The horizontal scroll bar of an extent wider than the list (WS_HSCROLL).
    void UpdateHorizontalBar() {
        if (!horizontalBar_) return;  // the bar's own style bit comes and goes with it
        RECT c;
        GetClientRect(h_, &c);
        // The range is inclusive, hence extent_ - 1: an extent of 500 with a page of 200 lets the
        // thumb reach 499 - 200 + 1 = 300, the same limit that SetLeft() uses.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, extent_ - 1),
                      static_cast<UINT>(std::max<LONG>(0, c.right - c.left)), left_, 0};
        // An empty range makes Windows hide the bar when the extent fits.
        if (extent_ <= c.right - c.left) si.nMax = 0, si.nPage = 0;
        // Clamped before nPos is taken, as a wider list or a smaller extent may have lowered the
        // furthest position.
        SetLeft(left_);
        si.nPos = left_;
        SetScrollInfo(h_, SB_HORZ, &si, TRUE);
    }
    void SetLeft(int left) {
        RECT c;
        GetClientRect(h_, &c);
        left = std::clamp(left, 0, std::max(0, extent_ - static_cast<int>(c.right - c.left)));
        if (left == left_) return;
        left_ = left;
        if (horizontalBar_) SetScrollPos(h_, SB_HORZ, left_, TRUE);
        InvalidateRect(h_, nullptr, FALSE);
    }

    void Changed() {
        if (!(Style() & LBS_NOREDRAW)) InvalidateRect(h_, nullptr, FALSE);
    }
    // The last top index that still fills the list (items of their own heights counted back
    // from the end).
    int MostTop() {
        // With equal heights, 10 items of which 5 fit give 5. An empty list gives 0.
        if (!Variable()) return std::max(0, Count() - Visible());
        RECT c;
        GetClientRect(h_, &c);
        int at = Count(), used = 0;
        while (at > 0 && used + Height(at - 1) <= c.bottom - 2 * Border()) used += Height(--at);
        // When even the last item is taller than the list, the loop above takes none, and the last
        // item itself becomes the top.
        return std::min(at, std::max(0, Count() - 1));
    }
    void SetTop(int top) {
        const int most = MostTop();
        top = std::clamp(top, 0, most);
        if (top == top_) return;
        top_ = top;
        InvalidateRect(h_, nullptr, FALSE);
    }
    // Scrolls no further than needed: with 5 rows in view from item 0, showing item 7 makes item 3
    // the top.
    void EnsureVisible(int at) {
        if (at < top_) SetTop(at);
        else if (at >= top_ + Visible()) SetTop(at - Visible() + 1);
    }
    // byUser separates mouse and key selections, which notify the parent, from those made by
    // messages, which do not. sel_ is set before the notice goes out, so a handler asking for
    // LB_GETCURSEL gets the new item.
    void Select(int at, bool byUser) {
        if (at == sel_) return;
        sel_ = at;
        hot_ = at;
        if (at >= 0) EnsureVisible(at);
        InvalidateRect(h_, nullptr, FALSE);
        if (byUser && (Style() & LBS_NOTIFY)) NotifyCommand(h_, LBN_SELCHANGE);
    }
    // Moves just the highlight. sel_ stays as it was, so ending without a choice needs nothing
    // undone.
    void SetHot(int at) {
        if (at == hot_) return;
        hot_ = at;
        EnsureVisible(at);
        InvalidateRect(h_, nullptr, FALSE);
    }
    void Key(UINT vk) {
        if (items_.empty()) return;
        // Without a selection the keys count from item 0, except that Down selects item 0 itself
        // instead of moving past it.
        const int from = sel_ < 0 ? 0 : sel_;
        int to = from;
        switch (vk) {
            case VK_UP: to = from - 1; break;
            case VK_DOWN: to = sel_ < 0 ? 0 : from + 1; break;
            // Paging moves by one row less than is visible, so one row of the old view remains as
            // a guide: with 5 visible rows, item 0 leads to item 4.
            case VK_PRIOR: to = from - Visible() + 1; break;
            case VK_NEXT: to = from + Visible() - 1; break;
            case VK_HOME: to = 0; break;
            case VK_END: to = Count() - 1; break;
            default: return;
        }
        // At either end the clamped index equals the selection, so Select() returns without a
        // repaint or notification.
        Select(std::clamp(to, 0, Count() - 1), true);
    }
    // Ends a drop-down list's tracking; the combo box hides the list and takes the choice.
    void Finish(bool chosen) {
        tracking_ = false;
        finishing_ = true;
        // ReleaseCapture() sends WM_CAPTURECHANGED before it returns, so tracking_ and finishing_
        // are set beforehand.
        if (GetCapture() == h_) ReleaseCapture();
        finishing_ = false;
        // Sent last, when the tracking state is already cleared, so the combo box may hide the
        // list or start a new tracking from its handler. Without a choice hot_ may be any item or
        // -1.
        if (combo_) SendMessageW(combo_, kComboListDone, chosen, hot_);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        HBRUSH ground = ParentBrush(combo_ ? combo_ : h_, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
        if (dropped_ && !combo_) ground = GetSysColorBrush(COLOR_WINDOW);
        // Read back after the brush was asked for, so that a text colour set on the DC meanwhile
        // is the one used for unselected rows.
        const COLORREF text = GetTextColor(dc);
        FillRect(dc, &c, ground);
        if (dropped_) Frame(dc, c, RGB(100, 100, 100));
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        const int shown = tracking_ ? hot_ : sel_;
        // A drop-down list counts as focused because the keyboard focus stays elsewhere while it
        // is shown.
        const bool focused = dropped_ || GetFocus() == h_;
        // One row more than fits whole, for the row cut off at the bottom edge.
        const int last = std::min(Count(), top_ + Visible() + 1);
        for (int i = top_; i < last; ++i) {
            RECT r = ItemRect(i);
            // Items as wide as the extent, shifted by the horizontal scroll position.
            if (extent_ > r.right - r.left) r.right = r.left + extent_;
            OffsetRect(&r, -left_, 0);
            const bool selected = i == shown && (focused || !dropped_);
            if (OwnerDrawn()) {
                // The focus state is left out for a drop-down list, whose highlight follows the
                // pointer.
                const UINT state = (selected ? ODS_SELECTED : 0) | (selected && focused && !dropped_ ? ODS_FOCUS : 0) |
                                   (IsWindowEnabled(combo_ ? combo_ : h_) ? 0 : ODS_DISABLED);
                DrawOwnerItem(combo_ ? combo_ : h_, combo_ ? ODT_COMBOBOX : ODT_LISTBOX, dc, static_cast<UINT>(i),
                              ODA_DRAWENTIRE, state, r, items_[static_cast<size_t>(i)].data);
                continue;
            }
            // Without the focus the selection stays visible in the button colour, with the normal
            // text colour.
            if (selected) Fill(dc, r, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            // Set for each row, as the selected row before may have left its own colour on the DC.
            SetTextColor(dc, selected && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            RECT t{r.left + 3, r.top, r.right - 2, r.bottom};
            const std::wstring& s = items_[static_cast<size_t>(i)].text;
            DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        SelectObject(dc, oldFont);
    }

    HWND h_;
    bool dropped_;
    HWND combo_ = nullptr;
    FontHolder font_;
    std::vector<Entry> items_;
    // Indexes of -1 mean none; an itemHeight_ of 0 means not measured yet.
    int sel_ = -1, hot_ = -1, top_ = 0, itemHeight_ = 0;
    bool horizontalBar_;         // made with WS_HSCROLL
    int extent_ = 0, left_ = 0;  // horizontal extent and scroll position
    bool tracking_ = false, finishing_ = false;
};

}  // namespace

namespace detail {
void RegisterListBoxClasses() {
    RegisterControlClass(WC_LISTBOXW, ControlProc<ListBox>);
    // The constructor tells the two classes apart by this name, so it must match the one tested
    // there.
    RegisterControlClass(L"ComboLBox", ControlProc<ListBox>, CS_DBLCLKS | CS_SAVEBITS);
}
}  // namespace detail

}  // namespace vemo::platform::controls
