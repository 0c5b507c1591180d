#pragma once
// The tabs of a view tab strip as data: their order, the selected tab, and the notices the
// strip sends its parent when tabs are inserted, removed, selected, moved and dragged. The
// window (hit-testing, painting, capture) sits on top and hands the notices on as WM_NOTIFY.
//
// Contract:
//   - `notify(code, first, second)` is called for each notice; `first` is the tab concerned
//     (the old selection for -552/-551, the starting position for -563/-572), `second` the
//     other position where the notice has one (else -1). Its answer is the parent's.
//   - Inserting a tab into an empty set, or with `select`, selects it with -552 and -551.
//   - Removing tabs keeps the same tab selected when it stays; removing the selected tab
//     selects (with notices) the one taking its place, or the one before it when it was last;
//     removing the only tab leaves no selection and sends no selection notice.
//   - A -552 answered 1 vetoes the change. Out-of-range positions answer false (-1 for
//     SetCurSel's veto) and change nothing.
//   - A drag moves the tab live; Escape (CancelDrag) puts it back and sends -573.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Windows.h"

namespace OwerDrawControl {

namespace ViewTabNotice {
inline constexpr int kClick = -2;
inline constexpr int kDblClk = -3;
inline constexpr int kRClick = -5;
inline constexpr int kRDblClk = -6;
inline constexpr int kSelChange = -551;
inline constexpr int kSelChanging = -552;
inline constexpr int kInserted = -561;
inline constexpr int kDeleting = -562;
inline constexpr int kMoved = -563;
inline constexpr int kClose = -565;
inline constexpr int kBeginDrag = -571;
inline constexpr int kEndDrag = -572;
inline constexpr int kCancelDrag = -573;
inline constexpr int kMClick = -574;
inline constexpr int kMDblClk = -575;
}  // namespace ViewTabNotice

template <class Item>
class ViewTabSet {
public:
    using Notify = std::function<LRESULT(int code, int first, int second)>;

    explicit ViewTabSet(Notify notify) : m_notify(std::move(notify)) {}

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    Item* GetItem(int pos) { return InRange(pos) ? m_items[static_cast<size_t>(pos)].get() : nullptr; }
    int GetCurSel() const { return m_sel; }

    int InsertItem(int pos, std::unique_ptr<Item> item, bool select) {
        if (pos < 0 || pos > GetItemCount()) pos = GetItemCount();
        m_items.insert(m_items.begin() + pos, std::move(item));
        if (m_sel >= pos) ++m_sel;
        Send(ViewTabNotice::kInserted, pos, -1);
        if (GetItemCount() == 1 || select) SetCurSel(pos, true);
        return pos;
    }

    bool DeleteItem(int pos, bool selectAnother, bool notify) {
        if (!InRange(pos)) return false;
        if (notify && Send(ViewTabNotice::kDeleting, pos, -1) == 1) return false;
        m_items.erase(m_items.begin() + pos);
        const int count = GetItemCount();
        if (m_sel > pos) {
            --m_sel;
        } else if (m_sel == pos) {
            m_sel = -1;
            if (count > 0) {
                const int next = pos < count ? pos : count - 1;
                if (selectAnother)
                    SetCurSel(next, true);
                else if (pos < count)
                    m_sel = pos;
            }
        }
        return true;
    }

    // Removes every tab, telling the parent of each with -562 (whose answer cannot keep it
    // now), without selection notices.
    void DeleteAll() {
        while (!m_items.empty()) {
            Send(ViewTabNotice::kDeleting, GetItemCount() - 1, -1);
            m_items.pop_back();
        }
        m_sel = -1;
    }

    int SetCurSel(int pos, bool notify) {
        const int old = m_sel;
        if (!InRange(pos) || pos == old) return old;
        if (notify && Send(ViewTabNotice::kSelChanging, old, pos) == 1) return -1;
        m_sel = pos;
        if (notify) Send(ViewTabNotice::kSelChange, old, pos);
        return old;
    }

    bool MoveItem(int from, int to, bool followSelection, bool notify) {
        if (!InRange(from) || !InRange(to)) return false;
        if (from == to) return true;
        std::unique_ptr<Item> item = std::move(m_items[static_cast<size_t>(from)]);
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, std::move(item));
        const int sel = m_sel;
        if (sel == from) {
            if (followSelection) {
                // The selection follows its tab to the new place, with notices; a veto leaves
                // the selection at the old position, which now shows another tab.
                if (Send(ViewTabNotice::kSelChanging, from, to) != 1) {
                    m_sel = to;
                    Send(ViewTabNotice::kSelChange, from, to);
                }
            }
        } else if (sel >= 0) {
            if (from < sel && to >= sel) m_sel = sel - 1;
            else if (from > sel && to <= sel) m_sel = sel + 1;
        }
        if (notify) Send(ViewTabNotice::kMoved, from, to);
        return true;
    }

    // Dragging. BeginDrag answers false when the parent cancels with -571.
    bool BeginDrag(int pos) {
        if (!InRange(pos) || Send(ViewTabNotice::kBeginDrag, pos, -1) != 0) return false;
        m_dragStart = m_dragAt = pos;
        return true;
    }
    bool Dragging() const { return m_dragStart >= 0; }
    int DragPosition() const { return m_dragAt; }
    // The pointer at `along` (x on a horizontal strip, y on a vertical one) over the tabs as
    // shown: the dragged tab takes the place of the tab under the pointer once the pointer has
    // passed that tab's middle in the direction of travel. Answers whether the tab moved.
    bool DragTo(int along, const std::vector<RECT>& shown, bool vertical) {
        if (!Dragging()) return false;
        for (int i = 0; i < static_cast<int>(shown.size()) && i < GetItemCount(); ++i) {
            const RECT& rc = shown[static_cast<size_t>(i)];
            const int lo = vertical ? rc.top : rc.left, hi = vertical ? rc.bottom : rc.right;
            if (i == m_dragAt || along < lo || along >= hi) continue;
            const int middle = (lo + hi) / 2;
            if ((i > m_dragAt && along > middle) || (i < m_dragAt && along < middle)) {
                MoveItem(m_dragAt, i, true, false);
                m_dragAt = i;
                return true;
            }
        }
        return false;
    }
    void EndDrag() {
        if (!Dragging()) return;
        Send(ViewTabNotice::kEndDrag, m_dragStart, m_dragAt);
        m_dragStart = m_dragAt = -1;
    }
    void CancelDrag() {
        if (!Dragging()) return;
        const int start = m_dragStart;
        MoveItem(m_dragAt, start, true, false);
        m_dragStart = m_dragAt = -1;
        Send(ViewTabNotice::kCancelDrag, start, -1);
    }

private:
    bool InRange(int pos) const { return pos >= 0 && pos < GetItemCount(); }
    LRESULT Send(int code, int first, int second) { return m_notify ? m_notify(code, first, second) : 0; }

    Notify m_notify;
    std::vector<std::unique_ptr<Item>> m_items;
    int m_sel = -1;
    int m_dragStart = -1;
    int m_dragAt = -1;
};

}  // namespace OwerDrawControl
