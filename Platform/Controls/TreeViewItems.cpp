// The tree view's items: their links, fields, selection, expansion and order (TreeViewInternal.h).
#include "Platform/Controls/TreeViewInternal.h"

#include <algorithm>

namespace vemo::platform::controls::detail {

// ---- Structure ---------------------------------------------------------------------------------
TreeItem* TreeView::Insert(const TVINSERTSTRUCTW* ins) {
    if (!ins) return nullptr;
    TreeItem* parent = ins->hParent;
    // A null parent and TVI_ROOT both mean root_, whose children are the top-level items. Linked
    // items therefore always have a parent pointer, and Link and Unlink need no special case for
    // the top level.
    if (!parent || parent == TVI_ROOT) parent = &root_;
    else if (!Valid(parent)) return nullptr;
    auto* item = new TreeItem();
    const TVITEMW& src = ins->item;
    if (src.mask & TVIF_TEXT) SetText(item, src.pszText);
    if (src.mask & TVIF_IMAGE) item->image = src.iImage;
    if (src.mask & TVIF_SELECTEDIMAGE) item->selectedImage = src.iSelectedImage;
    if (src.mask & TVIF_PARAM) item->lParam = src.lParam;
    // The caller's state counts only where stateMask covers it. TVIS_SELECTED is dropped because
    // Select alone sets that bit, together with selected_.
    if (src.mask & TVIF_STATE) item->state = src.state & src.stateMask & ~(TVIS_SELECTED);
    if ((Style() & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK)) item->state |= 0x1000;
    if (src.mask & TVIF_CHILDREN) {
        item->children = src.cChildren;
        item->childrenGiven = true;
    }
    TreeItem* after = ins->hInsertAfter;
    if (after == TVI_SORT) {
        after = nullptr;
        // The walk stops at the first sibling with a greater text, so an equal text lands behind
        // its equals. With siblings "a" and "c", a new "b" ends with after at "a"; when the first
        // sibling is already greater, after stays null and the item goes first.
        for (TreeItem* c = parent->first; c; c = c->next) {
            if (TextOf(c) > item->text) break;
            after = c;
        }
        Link(parent, after, item);
    } else if (after == TVI_FIRST) {
        Link(parent, nullptr, item);
    } else if (after == TVI_LAST || !after || after == TVI_ROOT || !Valid(after) || after->parent != parent) {
        // Appending is also the fallback for a null, unknown or foreign hInsertAfter. Valid comes
        // before the read of after->parent, so a stale handle is not followed.
        Link(parent, parent->last, item);
    } else {
        Link(parent, after, item);
    }
    live_.insert(item);
    rowsDirty_ = true;
    // IsShown(parent) does not ask whether the parent itself is open. A collapsed parent on show
    // is repainted too, since its HasChildren answer may just have changed.
    if (parent == &root_ || IsShown(parent)) InvalidateRect(h_, nullptr, FALSE);
    return item;
}

// Puts an item that is in no sibling list behind after, or first when after is null. It touches
// neither live_ nor rowsDirty_; callers see to those. after->next has to be read into item->next
// before it is overwritten, or the rest of the list would be lost.
void TreeView::Link(TreeItem* parent, TreeItem* after, TreeItem* item) {
    item->parent = parent;
    item->prev = after;
    item->next = after ? after->next : parent->first;
    if (item->next) item->next->prev = item;
    else parent->last = item;
    if (after) after->next = item;
    else parent->first = item;
}

// Closes the gap in the sibling list and moves the parent's first or last when the item stood at
// an end. The item keeps its parent pointer and its own children.
void TreeView::Unlink(TreeItem* item) {
    TreeItem* parent = item->parent;
    if (item->prev) item->prev->next = item->next;
    else parent->first = item->next;
    if (item->next) item->next->prev = item->prev;
    else parent->last = item->prev;
    item->prev = item->next = nullptr;
}

void TreeView::Delete(TreeItem* item) {
    // The edit ends while the item is still linked and alive. Whether the selection lies inside is
    // also settled now, because IsAncestor walks parent pointers that are freed below.
    if (edit_ && editing_ && (editing_ == item || IsAncestor(item, editing_))) EndEdit(false);
    const bool selectedInside = selected_ && (selected_ == item || IsAncestor(item, selected_));
    TreeItem* parent = item->parent;
    Unlink(item);
    // Collects the subtree with each parent ahead of its children, then walks it backwards so that
    // children go before their parents. For A with children B and C the order is A, C, B, and the
    // deletions run B, C, A. The explicit stack keeps deep trees from deep recursion.
    std::vector<TreeItem*> order;
    std::vector<TreeItem*> stack{item};
    while (!stack.empty()) {
        TreeItem* i = stack.back();
        stack.pop_back();
        order.push_back(i);
        for (TreeItem* c = i->first; c; c = c->next) stack.push_back(c);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TreeItem* i = *it;
        NMTREEVIEWW nm{};
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = i;
        nm.itemOld.lParam = i->lParam;
        // The notice goes out before the item leaves live_ and is freed, so the parent window can
        // still use the handle and release what lParam refers to.
        NotifyParent(h_, &nm.hdr, TVN_DELETEITEMW);
        live_.erase(i);
        if (drop_ == i) drop_ = nullptr;
        if (pressItem_ == i) pressItem_ = nullptr;
        delete i;
    }
    // A parent that lost its last child is closed, unless its child count was given explicitly:
    // HasChildren may then still answer yes without any linked child.
    if (parent != &root_ && !parent->first && !parent->childrenGiven) parent->state &= ~TVIS_EXPANDED;
    rowsDirty_ = true;
    if (selectedInside) {
        // Cleared before Select, which would otherwise take the freed item for the old selection.
        // The notices therefore describe an empty old item.
        selected_ = nullptr;
        // The selection moves to a neighbour, as the user would expect after a delete.
        TreeItem* next = nullptr;
        // The parent is preferred, and the first top-level item follows when a top-level item was
        // deleted. In an emptied tree nothing is selected and no selection notice is sent.
        if (parent != &root_) next = parent;
        if (!next) next = root_.first;
        if (next) Select(next, TVC_UNKNOWN);
    }
    SetTop(top_);
    InvalidateRect(h_, nullptr, FALSE);
}

// Strict: an item is not its own ancestor, so callers that mean the whole subtree also compare for
// equality.
bool TreeView::IsAncestor(const TreeItem* a, const TreeItem* i) {
    for (const TreeItem* p = i->parent; p; p = p->parent)
        if (p == a) return true;
    return false;
}

// Linked children settle the question. Without them only a given count matters: exactly 1 means
// yes, and I_CHILDRENCALLBACK asks the parent window each time.
bool TreeView::HasChildren(const TreeItem* i) const {
    if (i->first) return true;
    if (!i->childrenGiven) return false;
    if (i->children == I_CHILDRENCALLBACK) return AskChildren(i);
    return i->children == 1;
}

bool TreeView::AskChildren(const TreeItem* i) const {
    NMTVDISPINFOW di{};
    di.item.mask = TVIF_CHILDREN | TVIF_HANDLE | TVIF_PARAM;
    di.item.hItem = const_cast<TreeItem*>(i);
    di.item.lParam = i->lParam;
    // Preset to 1, so a parent window that leaves the notice unanswered counts as saying there are
    // children.
    di.item.cChildren = 1;
    NotifyParent(h_, &di.hdr, TVN_GETDISPINFOW);
    // The handler may have inserted children or set a fixed count during the notice. Both outrank
    // the value it left in the structure.
    if (i->first) return true;
    if (i->childrenGiven && i->children != I_CHILDRENCALLBACK) return i->children == 1;
    return di.item.cChildren != 0;
}

int TreeView::Level(const TreeItem* i) const {
    int level = 0;
    for (const TreeItem* p = i->parent; p && p != &root_; p = p->parent) ++level;
    return level;
}

// Only the ancestors count; the item's own expanded bit plays no part. A top-level item is always
// shown.
bool TreeView::IsShown(const TreeItem* i) const {
    for (const TreeItem* p = i->parent; p && p != &root_; p = p->parent)
        if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
}

// The flat list of shown items from top to bottom, rebuilt only after rowsDirty_ was set. Children
// are pushed last to first so that they pop first to last: an open A with B and C, followed by D,
// gives A, B, C, D. The returned reference is to rows_ itself, so a later rebuild changes it.
const std::vector<TreeItem*>& TreeView::Rows() {
    if (!rowsDirty_) return rows_;
    rows_.clear();
    std::vector<TreeItem*> stack;
    for (TreeItem* c = root_.last; c; c = c->prev) stack.push_back(c);
    while (!stack.empty()) {
        TreeItem* i = stack.back();
        stack.pop_back();
        rows_.push_back(i);
        if (i->state & TVIS_EXPANDED)
            for (TreeItem* c = i->last; c; c = c->prev) stack.push_back(c);
    }
    rowsDirty_ = false;
    widest_ = -1;
    return rows_;
}

// A linear search; -1 means the item sits below a collapsed ancestor.
int TreeView::RowOf(const TreeItem* i) {
    const auto& rows = Rows();
    const auto it = std::find(rows.begin(), rows.end(), i);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

TreeItem* TreeView::Next(TreeItem* i, UINT code) {
    const bool none = !i || i == TVI_ROOT;
    // A stale handle is refused before the code is looked at, even for codes such as TVGN_ROOT
    // that need no item.
    if (!none && !Valid(i)) return nullptr;
    switch (code) {
        case TVGN_ROOT: return root_.first;
        case TVGN_CARET: return selected_;
        case TVGN_DROPHILITE: return drop_;
        case TVGN_FIRSTVISIBLE: {
            const auto& rows = Rows();
            return top_ < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(top_)] : nullptr;
        }
        case TVGN_LASTVISIBLE: {
            const auto& rows = Rows();
            // This is the last row of the whole expanded tree, not the last one that fits in the
            // window.
            return rows.empty() ? nullptr : rows.back();
        }
        default: break;
    }
    if (none) return code == TVGN_CHILD ? root_.first : nullptr;
    switch (code) {
        case TVGN_NEXT: return i->next;
        case TVGN_PREVIOUS: return i->prev;
        // root_ is internal and is never handed out, so a top-level item reports no parent.
        case TVGN_PARENT: return i->parent == &root_ ? nullptr : i->parent;
        case TVGN_CHILD: return i->first;
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            const int row = RowOf(i);
            if (row < 0) return nullptr;
            const int to = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
            const auto& rows = Rows();
            return to >= 0 && to < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(to)] : nullptr;
        }
        default: return nullptr;
    }
}

// ---- Items' fields -----------------------------------------------------------------------------
void TreeView::SetText(TreeItem* i, LPCWSTR text) {
    i->textCallback = text == LPSTR_TEXTCALLBACKW;
    i->text = (text && !i->textCallback) ? text : L"";
}

// Callback texts are not stored: each call sends a notice. The handler may fill buf or point
// pszText at a string of its own, so the result is copied at once. The zeroed buffer makes an
// unanswered notice an empty text.
std::wstring TreeView::TextOf(TreeItem* i) {
    if (!i->textCallback) return i->text;
    wchar_t buf[1024] = {};
    NMTVDISPINFOW di{};
    di.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    di.item.hItem = i;
    di.item.lParam = i->lParam;
    di.item.pszText = buf;
    di.item.cchTextMax = 1024;
    NotifyParent(h_, &di.hdr, TVN_GETDISPINFOW);
    return di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW ? std::wstring(di.item.pszText) : std::wstring();
}

void TreeView::Describe(TreeItem* i, TVITEMW* out) {
    out->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out->hItem = i;
    out->lParam = i ? i->lParam : 0;
    out->state = i ? i->state : 0;
    out->stateMask = 0xFFFF;
}

bool TreeView::GetItem(TVITEMW* item) {
    if (!item || !Valid(item->hItem)) return false;
    TreeItem* i = item->hItem;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::wstring t = TextOf(i);
        // One place is kept for the terminator: "abcdef" with cchTextMax 4 comes back as "abc".
        const size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy(t.begin(), t.begin() + static_cast<ptrdiff_t>(n), item->pszText);
        item->pszText[n] = 0;
    }
    if (item->mask & TVIF_IMAGE) item->iImage = i->image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = i->selectedImage;
    if (item->mask & TVIF_PARAM) item->lParam = i->lParam;
    if (item->mask & TVIF_STATE) item->state = i->state & item->stateMask;
    // No notice is sent here; an item set to I_CHILDRENCALLBACK without linked children returns
    // that value as it is.
    if (item->mask & TVIF_CHILDREN) item->cChildren = i->first ? 1 : (i->childrenGiven ? i->children : 0);
    return true;
}

bool TreeView::SetItem(const TVITEMW* item) {
    if (!item || !Valid(item->hItem)) return false;
    TreeItem* i = item->hItem;
    if (item->mask & TVIF_TEXT) {
        SetText(i, item->pszText);
        widest_ = -1;
    }
    if (item->mask & TVIF_IMAGE) i->image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE) i->selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_PARAM) i->lParam = item->lParam;
    if (item->mask & TVIF_CHILDREN) {
        i->children = item->cChildren;
        i->childrenGiven = true;
    }
    if (item->mask & TVIF_STATE) {
        // Selection is left out of the merge and goes through Select below, with its notices. A
        // request to clear TVIS_SELECTED has no effect.
        const UINT mask = item->stateMask & ~(TVIS_SELECTED);
        const UINT before = i->state;
        // Bits outside the mask survive: state 0x1020 with mask 0xF000 and new state 0x2000
        // becomes 0x2020. A changed expanded bit only marks the rows for a rebuild; the expand
        // notices belong to Expand.
        i->state = (i->state & ~mask) | (item->state & mask);
        if ((before ^ i->state) & TVIS_EXPANDED) rowsDirty_ = true;
        if ((item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED)) Select(i, TVC_UNKNOWN);
    }
    InvalidateRect(h_, nullptr, FALSE);
    return true;
}

// ---- Selection and expansion -------------------------------------------------------------------
bool TreeView::Select(TreeItem* i, UINT action) {
    if (i == selected_) {
        if (i) EnsureVisible(i);
        return true;
    }
    NMTREEVIEWW nm{};
    nm.action = action;
    Describe(selected_, &nm.itemOld);
    Describe(i, &nm.itemNew);
    if (NotifyParent(h_, &nm.hdr, TVN_SELCHANGINGW)) return false;
    // The handler of the notice may have deleted the new item or the old one, so both are checked
    // again before they are touched. A vanished old item is reported as empty in the second
    // notice.
    if (i && !Valid(i)) return false;
    if (Valid(selected_)) selected_->state &= ~TVIS_SELECTED;
    TreeItem* old = Valid(selected_) ? selected_ : nullptr;
    selected_ = i;
    if (i) {
        i->state |= TVIS_SELECTED;
        EnsureVisible(i);
    }
    InvalidateRect(h_, nullptr, FALSE);
    NMTREEVIEWW done{};
    done.action = action;
    Describe(old, &done.itemOld);
    Describe(i, &done.itemNew);
    NotifyParent(h_, &done.hdr, TVN_SELCHANGEDW);
    return true;
}

LRESULT TreeView::Expand(TreeItem* i, UINT code, UINT action) {
    const bool open = (i->state & TVIS_EXPANDED) != 0;
    // The low two bits hold the action and the flags lie above them. TVE_COLLAPSERESET is tested
    // on code itself, and a toggle is resolved first so that the notices carry a plain expand or
    // collapse.
    UINT op = code & 3;
    if (op == TVE_TOGGLE) op = open ? TVE_COLLAPSE : TVE_EXPAND;
    // An item already in the wanted state is left alone without notices. The exception is a reset,
    // which must still delete the children of an item that is already closed.
    if ((op == TVE_EXPAND) == open && !(code & TVE_COLLAPSERESET)) return FALSE;
    if (op == TVE_EXPAND && !HasChildren(i)) return FALSE;
    {
        NMTREEVIEWW nm{};
        nm.action = op;
        Describe(i, &nm.itemNew);
        // Sent before the state changes, which lets the parent window fill in children or refuse
        // with a nonzero answer. It may also delete the item, hence the check after it.
        if (NotifyParent(h_, &nm.hdr, TVN_ITEMEXPANDINGW)) return FALSE;
        if (!Valid(i)) return FALSE;
    }
    if (op == TVE_EXPAND) {
        i->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        i->state &= ~TVIS_EXPANDED;
        if (code & TVE_COLLAPSERESET) {
            // After a reset the item looks as if it had never been opened. Each Delete unlinks the
            // first child, so reading i->first again moves the loop on until none is left.
            i->state &= ~TVIS_EXPANDEDONCE;
            while (i->first) Delete(i->first);
        }
        // A selection inside the collapsed item moves to it.
        if (selected_ && IsAncestor(i, selected_)) Select(i, action);
    }
    rowsDirty_ = true;
    SetTop(top_);
    InvalidateRect(h_, nullptr, FALSE);
    NMTREEVIEWW nm{};
    nm.action = op;
    Describe(i, &nm.itemNew);
    NotifyParent(h_, &nm.hdr, TVN_ITEMEXPANDEDW);
    return TRUE;
}

void TreeView::EnsureVisible(TreeItem* i) {
    bool changed = false;
    for (TreeItem* p = i->parent; p && p != &root_; p = p->parent)
        if (!(p->state & TVIS_EXPANDED)) {
            Expand(p, TVE_EXPAND, TVC_UNKNOWN);
            changed = true;
        }
    if (changed) rowsDirty_ = true;
    const int row = RowOf(i);
    // The parent window can refuse to open an ancestor. The item then has no row and there is
    // nothing to scroll to.
    if (row < 0) return;
    // Scrolls no further than needed: with 10 rows per page and top_ 0, row 12 gives a top of 3,
    // which shows rows 3 to 12.
    if (row < top_) SetTop(row);
    else if (row >= top_ + PerPage()) SetTop(row - PerPage() + 1);
    // Across, the label's left edge comes into view, and its whole label when it fits.
    const RECT label = LabelRect(i, row);
    const int width = ClientWidth();
    // With a client width of 300, a label from 250 to 340 moves by min(250, 40) = 40 and ends at
    // the right edge. One from 250 to 700 moves by min(250, 400) = 250, so its start stays in
    // view.
    if (label.left < 0) SetLeft(left_ + label.left);
    else if (label.right > width) SetLeft(left_ + std::min<int>(label.left, label.right - width));
}

void TreeView::Sort(TreeItem* parent, PFNTVCOMPARE compare, LPARAM data, bool recurse) {
    std::vector<TreeItem*> stack{parent};
    while (!stack.empty()) {
        TreeItem* p = stack.back();
        stack.pop_back();
        std::vector<TreeItem*> kids;
        for (TreeItem* c = p->first; c; c = c->next) kids.push_back(c);
        // Stable, so items that compare equal keep their order. Without a compare function the
        // texts decide, and callback texts are asked for again at each comparison.
        std::stable_sort(kids.begin(), kids.end(), [&](TreeItem* a, TreeItem* b) {
            return compare ? compare(a->lParam, b->lParam, data) < 0 : TextOf(a) < TextOf(b);
        });
        // The sibling list is emptied and rebuilt by appending in sorted order. The items
        // themselves stay the same, so handles, selection and subtrees are untouched.
        p->first = p->last = nullptr;
        for (TreeItem* k : kids) {
            k->prev = k->next = nullptr;
            Link(p, p->last, k);
            if (recurse) stack.push_back(k);
        }
    }
    rowsDirty_ = true;
    InvalidateRect(h_, nullptr, FALSE);
}

}  // namespace vemo::platform::controls::detail
