// The "SysTreeView32" class: items in levels under the root, expanded and collapsed through
// TVN_ITEMEXPANDINGW (a non-zero answer refuses) and TVN_ITEMEXPANDEDW, one selected item
// through TVN_SELCHANGINGW (a non-zero answer refuses) and TVN_SELCHANGEDW, label editing in
// an "Edit" child, custom draw, drag starts, the keys, the wheel and the vertical scroll bar (an
// item a step, RowScrollBar.h; a press on the bar ends a label edit, keeping its text).
//
// TVS_CHECKBOXES: every item shows a check box (its state image, TVIS_STATEIMAGEMASK: 1
// unchecked, 2 checked; new items start at 1) in a 16-pixel column between the indent and the
// image, hit as TVHT_ONITEMSTATEICON; a press on it, or the space key on the selected item,
// turns 1 into 2 and back.
//
// A press on an item's button expands or collapses it; on the item it selects it; its release
// sends NM_CLICK (NM_RCLICK, then WM_CONTEXTMENU to the parent when that is not answered),
// unless the mouse moved away first (TVN_BEGINDRAGW). A click on the label of the item that
// was already selected starts its label editing (TVS_EDITLABELS).
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Platform/Controls/ControlBase.h"
#include "Platform/Controls/RowScrollBar.h"

struct _TREEITEM {
    std::wstring text;
    bool textCallback = false;
    int image = 0, selectedImage = 0;
    int children = 0;  // cChildren as given (1 or I_CHILDRENCALLBACK make a button without items)
    bool childrenGiven = false;
    UINT state = 0;
    LPARAM lParam = 0;
    _TREEITEM* parent = nullptr;
    _TREEITEM* first = nullptr;
    _TREEITEM* last = nullptr;
    _TREEITEM* next = nullptr;
    _TREEITEM* prev = nullptr;
};

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kEditId = 1;

using Item = _TREEITEM;

class TreeView {
public:
    TreeView(HWND h, const CREATESTRUCTW&) : h_(h) {}
    ~TreeView() {
        // Items go without notices when the window goes.
        std::vector<Item*> all(live_.begin(), live_.end());
        for (Item* i : all) delete i;
    }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        // A device context that comes with the message is painted into as it is (an owner's
        // off-screen buffer); the update region stays the owner's to validate.
        if ((m == WM_PAINT || m == WM_PRINTCLIENT) && w) {
            Paint(reinterpret_cast<HDC>(w));
            return 0;
        }
        // Items inserted since the last paint reach the bar before the rows are drawn, so that
        // the rows are laid out beside it.
        if (m == WM_PAINT) SetTop(top_);
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        switch (m) {
            case WM_SETFONT:
                font_ = reinterpret_cast<HFONT>(w);
                if (!customHeight_) itemHeight_ = 0;
                if (LOWORD(l)) InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(font_);
            case WM_SIZE:
                SetTop(top_);
                return 0;
            case WM_GETDLGCODE:
                return DLGC_WANTARROWS | DLGC_WANTCHARS;
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                InvalidateRect(h_, nullptr, FALSE);
                NotifyParent(h_, m == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
                return 0;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                Press(m == WM_RBUTTONDOWN, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                return 0;
            case WM_MOUSEMOVE:
                if (pressing_ && !dragged_) {
                    const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                    if (BeyondDragDistance(pressAt_, p)) {
                        dragged_ = true;
                        if (Valid(pressItem_) && !(Style() & TVS_DISABLEDRAGDROP)) {
                            NMTREEVIEWW nm{};
                            Describe(pressItem_, &nm.itemNew);
                            nm.ptDrag = pressAt_;
                            NotifyParent(h_, &nm.hdr, pressRight_ ? TVN_BEGINRDRAGW : TVN_BEGINDRAGW);
                        }
                    }
                }
                return 0;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                Release(m == WM_RBUTTONUP, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                return 0;
            case WM_CAPTURECHANGED:
                pressing_ = false;
                return 0;
            case WM_LBUTTONDBLCLK: {
                TVHITTESTINFO hit{POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, 0, nullptr};
                HitTest(&hit);
                if (NotifyParent(h_, NM_DBLCLK) == 0 && hit.hItem && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) && IsWindow(h_))
                    Expand(hit.hItem, TVE_TOGGLE, TVC_BYMOUSE);
                return 0;
            }
            case WM_MOUSEWHEEL:
                SetTop(top_ - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3);
                return 0;
            case WM_VSCROLL:
                if (edit_) EndEdit(true);
                SetTop(ScrollTarget(h_, SB_VERT, w, top_, PerPage(), static_cast<int>(Rows().size())));
                return 0;
            case WM_KEYDOWN:
                Key(static_cast<UINT>(w));
                return 0;
            case WM_CHAR:
                return 0;
            case WM_COMMAND:
                if (edit_ && reinterpret_cast<HWND>(l) == edit_ && HIWORD(w) == 0x0200 /*EN_KILLFOCUS*/) EndEdit(true);
                return 0;
            case TVM_INSERTITEMW:
                return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTW*>(l)));
            case TVM_DELETEITEM: {
                Item* i = reinterpret_cast<Item*>(l);
                if (i == TVI_ROOT || !i) {
                    while (root_.first) Delete(root_.first);
                    return TRUE;
                }
                if (!Valid(i)) return FALSE;
                Delete(i);
                return TRUE;
            }
            case TVM_EXPAND:
                return Valid(reinterpret_cast<Item*>(l)) ? Expand(reinterpret_cast<Item*>(l), static_cast<UINT>(w), TVC_UNKNOWN) : FALSE;
            case TVM_GETITEMRECT: {
                auto* rect = reinterpret_cast<RECT*>(l);
                if (!rect) return FALSE;
                Item* i = *reinterpret_cast<Item**>(rect);
                if (!Valid(i)) return FALSE;
                const int row = RowOf(i);
                if (row < 0) return FALSE;
                *rect = w ? LabelRect(i, row) : RowRect(row);
                return TRUE;
            }
            case TVM_GETCOUNT:
                return static_cast<LRESULT>(live_.size());
            case TVM_GETINDENT:
                return indent_;
            case TVM_SETINDENT:
                indent_ = std::max(static_cast<int>(w), 4);
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case TVM_SETIMAGELIST: {
                const int which = w == TVSIL_STATE ? 1 : 0;
                HIMAGELIST old = images_[which];
                images_[which] = reinterpret_cast<HIMAGELIST>(l);
                if (!customHeight_) itemHeight_ = 0;
                InvalidateRect(h_, nullptr, FALSE);
                return reinterpret_cast<LRESULT>(old);
            }
            case TVM_GETIMAGELIST:
                return reinterpret_cast<LRESULT>(images_[w == TVSIL_STATE ? 1 : 0]);
            case TVM_GETNEXTITEM:
                return reinterpret_cast<LRESULT>(Next(reinterpret_cast<Item*>(l), static_cast<UINT>(w)));
            case TVM_SELECTITEM: {
                Item* i = reinterpret_cast<Item*>(l);
                if (i && !Valid(i)) return FALSE;
                switch (w & 0xFF) {
                    case TVGN_CARET:
                        return Select(i, TVC_UNKNOWN) ? TRUE : FALSE;
                    case TVGN_DROPHILITE:
                        if (Valid(drop_)) drop_->state &= ~TVIS_DROPHILITED;
                        drop_ = i;
                        if (i) i->state |= TVIS_DROPHILITED;
                        InvalidateRect(h_, nullptr, FALSE);
                        return TRUE;
                    case TVGN_FIRSTVISIBLE:
                        if (!i) return FALSE;
                        EnsureVisible(i);
                        SetTop(RowOf(i));
                        return TRUE;
                    default:
                        return FALSE;
                }
            }
            case TVM_GETITEMW:
                return GetItem(reinterpret_cast<TVITEMW*>(l)) ? TRUE : FALSE;
            case TVM_SETITEMW:
                return SetItem(reinterpret_cast<const TVITEMW*>(l)) ? TRUE : FALSE;
            case TVM_GETITEMSTATE:
                return Valid(reinterpret_cast<Item*>(w)) ? (reinterpret_cast<Item*>(w)->state & static_cast<UINT>(l)) : 0;
            case TVM_EDITLABELW:
                return reinterpret_cast<LRESULT>(Valid(reinterpret_cast<Item*>(l)) ? BeginEdit(reinterpret_cast<Item*>(l)) : nullptr);
            case TVM_GETEDITCONTROL:
                return reinterpret_cast<LRESULT>(edit_);
            case TVM_ENDEDITLABELNOW:
                return EndEdit(w == 0) ? TRUE : FALSE;
            case TVM_GETVISIBLECOUNT:
                return PerPage();
            case TVM_HITTEST: {
                auto* hit = reinterpret_cast<TVHITTESTINFO*>(l);
                if (!hit) return 0;
                HitTest(hit);
                return reinterpret_cast<LRESULT>(hit->hItem);
            }
            case TVM_SORTCHILDREN:
            case TVM_SORTCHILDRENCB: {
                Item* parent = nullptr;
                PFNTVCOMPARE compare = nullptr;
                LPARAM data = 0;
                if (m == TVM_SORTCHILDREN) {
                    parent = reinterpret_cast<Item*>(l);
                } else if (auto* cb = reinterpret_cast<TVSORTCB*>(l)) {
                    parent = cb->hParent;
                    compare = cb->lpfnCompare;
                    data = cb->lParam;
                }
                if (!parent || parent == TVI_ROOT) parent = &root_;
                else if (!Valid(parent)) return FALSE;
                Sort(parent, compare, data, m == TVM_SORTCHILDREN && w != 0);
                return TRUE;
            }
            case TVM_ENSUREVISIBLE:
                if (!Valid(reinterpret_cast<Item*>(l))) return FALSE;
                EnsureVisible(reinterpret_cast<Item*>(l));
                return TRUE;
            case TVM_SETITEMHEIGHT: {
                const int old = ItemHeight();
                if (static_cast<int>(w) == -1) {
                    customHeight_ = false;
                    itemHeight_ = 0;
                } else {
                    customHeight_ = true;
                    itemHeight_ = std::max(1, static_cast<int>(w) & ~((Style() & TVS_NONEVENHEIGHT) ? 0 : 1));
                }
                InvalidateRect(h_, nullptr, FALSE);
                return old;
            }
            case TVM_GETITEMHEIGHT:
                return ItemHeight();
            case TVM_SETBKCOLOR: {
                const COLORREF old = back_;
                back_ = static_cast<COLORREF>(l);
                InvalidateRect(h_, nullptr, FALSE);
                return static_cast<LRESULT>(old == CLR_DEFAULT ? static_cast<COLORREF>(-1) : old);
            }
            case TVM_GETBKCOLOR:
                return static_cast<LRESULT>(back_ == CLR_DEFAULT ? static_cast<COLORREF>(-1) : back_);
            case TVM_SETTEXTCOLOR: {
                const COLORREF old = text_;
                text_ = static_cast<COLORREF>(l);
                InvalidateRect(h_, nullptr, FALSE);
                return static_cast<LRESULT>(old == CLR_DEFAULT ? static_cast<COLORREF>(-1) : old);
            }
            case TVM_GETTEXTCOLOR:
                return static_cast<LRESULT>(text_ == CLR_DEFAULT ? static_cast<COLORREF>(-1) : text_);
            case TVM_SETLINECOLOR: {
                const COLORREF old = line_;
                line_ = static_cast<COLORREF>(l);
                return static_cast<LRESULT>(old);
            }
            case TVM_SETEXTENDEDSTYLE: {
                const DWORD old = exStyle_;
                const DWORD mask = w ? static_cast<DWORD>(w) : 0xFFFFFFFFu;
                exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(l) & mask);
                return static_cast<LRESULT>(old);
            }
            case TVM_GETEXTENDEDSTYLE:
                return static_cast<LRESULT>(exStyle_);
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    HFONT Font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    bool Valid(const Item* i) const { return i && live_.count(const_cast<Item*>(i)) != 0; }

    // ---- Structure ---------------------------------------------------------------------------
    Item* Insert(const TVINSERTSTRUCTW* ins) {
        if (!ins) return nullptr;
        Item* parent = ins->hParent;
        if (!parent || parent == TVI_ROOT) parent = &root_;
        else if (!Valid(parent)) return nullptr;
        auto* item = new Item();
        const TVITEMW& src = ins->item;
        if (src.mask & TVIF_TEXT) SetText(item, src.pszText);
        if (src.mask & TVIF_IMAGE) item->image = src.iImage;
        if (src.mask & TVIF_SELECTEDIMAGE) item->selectedImage = src.iSelectedImage;
        if (src.mask & TVIF_PARAM) item->lParam = src.lParam;
        if (src.mask & TVIF_STATE) item->state = src.state & src.stateMask & ~(TVIS_SELECTED);
        if ((Style() & TVS_CHECKBOXES) && !(item->state & TVIS_STATEIMAGEMASK)) item->state |= 0x1000;
        if (src.mask & TVIF_CHILDREN) {
            item->children = src.cChildren;
            item->childrenGiven = true;
        }
        Item* after = ins->hInsertAfter;
        if (after == TVI_SORT) {
            after = nullptr;
            for (Item* c = parent->first; c; c = c->next) {
                if (TextOf(c) > item->text) break;
                after = c;
            }
            Link(parent, after, item);
        } else if (after == TVI_FIRST) {
            Link(parent, nullptr, item);
        } else if (after == TVI_LAST || !after || after == TVI_ROOT || !Valid(after) || after->parent != parent) {
            Link(parent, parent->last, item);
        } else {
            Link(parent, after, item);
        }
        live_.insert(item);
        rowsDirty_ = true;
        if (parent == &root_ || IsShown(parent)) InvalidateRect(h_, nullptr, FALSE);
        return item;
    }
    static void Link(Item* parent, Item* after, Item* item) {
        item->parent = parent;
        item->prev = after;
        item->next = after ? after->next : parent->first;
        if (item->next) item->next->prev = item;
        else parent->last = item;
        if (after) after->next = item;
        else parent->first = item;
    }
    static void Unlink(Item* item) {
        Item* parent = item->parent;
        if (item->prev) item->prev->next = item->next;
        else parent->first = item->next;
        if (item->next) item->next->prev = item->prev;
        else parent->last = item->prev;
        item->prev = item->next = nullptr;
    }
    // Deletes the item and its descendants, each with TVN_DELETEITEMW (children first), without
    // recursion so that deep trees go as well.
    void Delete(Item* item) {
        if (edit_ && editing_ && (editing_ == item || IsAncestor(item, editing_))) EndEdit(false);
        const bool selectedInside = selected_ && (selected_ == item || IsAncestor(item, selected_));
        Item* parent = item->parent;
        Unlink(item);
        std::vector<Item*> order;
        std::vector<Item*> stack{item};
        while (!stack.empty()) {
            Item* i = stack.back();
            stack.pop_back();
            order.push_back(i);
            for (Item* c = i->first; c; c = c->next) stack.push_back(c);
        }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Item* i = *it;
            NMTREEVIEWW nm{};
            nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
            nm.itemOld.hItem = i;
            nm.itemOld.lParam = i->lParam;
            NotifyParent(h_, &nm.hdr, TVN_DELETEITEMW);
            live_.erase(i);
            if (drop_ == i) drop_ = nullptr;
            if (pressItem_ == i) pressItem_ = nullptr;
            delete i;
        }
        if (parent != &root_ && !parent->first && !parent->childrenGiven) parent->state &= ~TVIS_EXPANDED;
        rowsDirty_ = true;
        if (selectedInside) {
            selected_ = nullptr;
            // The selection moves to a neighbour, as the user would expect after a delete.
            Item* next = nullptr;
            if (parent != &root_) next = parent;
            if (!next) next = root_.first;
            if (next) Select(next, TVC_UNKNOWN);
        }
        SetTop(top_);
        InvalidateRect(h_, nullptr, FALSE);
    }
    static bool IsAncestor(const Item* a, const Item* i) {
        for (const Item* p = i->parent; p; p = p->parent)
            if (p == a) return true;
        return false;
    }
    bool HasChildren(const Item* i) const {
        if (i->first) return true;
        if (!i->childrenGiven) return false;
        if (i->children == I_CHILDRENCALLBACK) return AskChildren(i);
        return i->children == 1;
    }
    // I_CHILDRENCALLBACK: the parent tells whether the item has children (TVN_GETDISPINFOW
    // with TVIF_CHILDREN; it may insert them, or set the item's count, meanwhile). A parent
    // that does not answer leaves the button.
    bool AskChildren(const Item* i) const {
        NMTVDISPINFOW di{};
        di.item.mask = TVIF_CHILDREN | TVIF_HANDLE | TVIF_PARAM;
        di.item.hItem = const_cast<Item*>(i);
        di.item.lParam = i->lParam;
        di.item.cChildren = 1;
        NotifyParent(h_, &di.hdr, TVN_GETDISPINFOW);
        if (i->first) return true;
        if (i->childrenGiven && i->children != I_CHILDRENCALLBACK) return i->children == 1;
        return di.item.cChildren != 0;
    }
    int Level(const Item* i) const {
        int level = 0;
        for (const Item* p = i->parent; p && p != &root_; p = p->parent) ++level;
        return level;
    }
    // All ancestors expanded.
    bool IsShown(const Item* i) const {
        for (const Item* p = i->parent; p && p != &root_; p = p->parent)
            if (!(p->state & TVIS_EXPANDED)) return false;
        return true;
    }

    const std::vector<Item*>& Rows() {
        if (!rowsDirty_) return rows_;
        rows_.clear();
        std::vector<Item*> stack;
        for (Item* c = root_.last; c; c = c->prev) stack.push_back(c);
        while (!stack.empty()) {
            Item* i = stack.back();
            stack.pop_back();
            rows_.push_back(i);
            if (i->state & TVIS_EXPANDED)
                for (Item* c = i->last; c; c = c->prev) stack.push_back(c);
        }
        rowsDirty_ = false;
        return rows_;
    }
    int RowOf(const Item* i) {
        const auto& rows = Rows();
        const auto it = std::find(rows.begin(), rows.end(), i);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }

    Item* Next(Item* i, UINT code) {
        const bool none = !i || i == TVI_ROOT;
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
                return rows.empty() ? nullptr : rows.back();
            }
            default: break;
        }
        if (none) return code == TVGN_CHILD ? root_.first : nullptr;
        switch (code) {
            case TVGN_NEXT: return i->next;
            case TVGN_PREVIOUS: return i->prev;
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

    // ---- Items' fields -----------------------------------------------------------------------
    static void SetText(Item* i, LPCWSTR text) {
        i->textCallback = text == LPSTR_TEXTCALLBACKW;
        i->text = (text && !i->textCallback) ? text : L"";
    }
    std::wstring TextOf(Item* i) {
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
    void Describe(Item* i, TVITEMW* out) {
        out->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        out->hItem = i;
        out->lParam = i ? i->lParam : 0;
        out->state = i ? i->state : 0;
        out->stateMask = 0xFFFF;
    }
    bool GetItem(TVITEMW* item) {
        if (!item || !Valid(item->hItem)) return false;
        Item* i = item->hItem;
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            const std::wstring t = TextOf(i);
            const size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::copy(t.begin(), t.begin() + static_cast<ptrdiff_t>(n), item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & TVIF_IMAGE) item->iImage = i->image;
        if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = i->selectedImage;
        if (item->mask & TVIF_PARAM) item->lParam = i->lParam;
        if (item->mask & TVIF_STATE) item->state = i->state & item->stateMask;
        if (item->mask & TVIF_CHILDREN) item->cChildren = i->first ? 1 : (i->childrenGiven ? i->children : 0);
        return true;
    }
    bool SetItem(const TVITEMW* item) {
        if (!item || !Valid(item->hItem)) return false;
        Item* i = item->hItem;
        if (item->mask & TVIF_TEXT) SetText(i, item->pszText);
        if (item->mask & TVIF_IMAGE) i->image = item->iImage;
        if (item->mask & TVIF_SELECTEDIMAGE) i->selectedImage = item->iSelectedImage;
        if (item->mask & TVIF_PARAM) i->lParam = item->lParam;
        if (item->mask & TVIF_CHILDREN) {
            i->children = item->cChildren;
            i->childrenGiven = true;
        }
        if (item->mask & TVIF_STATE) {
            const UINT mask = item->stateMask & ~(TVIS_SELECTED);
            const UINT before = i->state;
            i->state = (i->state & ~mask) | (item->state & mask);
            if ((before ^ i->state) & TVIS_EXPANDED) rowsDirty_ = true;
            if ((item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED)) Select(i, TVC_UNKNOWN);
        }
        InvalidateRect(h_, nullptr, FALSE);
        return true;
    }

    // ---- Selection and expansion -------------------------------------------------------------
    bool Select(Item* i, UINT action) {
        if (i == selected_) {
            if (i) EnsureVisible(i);
            return true;
        }
        NMTREEVIEWW nm{};
        nm.action = action;
        Describe(selected_, &nm.itemOld);
        Describe(i, &nm.itemNew);
        if (NotifyParent(h_, &nm.hdr, TVN_SELCHANGINGW)) return false;
        if (i && !Valid(i)) return false;
        if (Valid(selected_)) selected_->state &= ~TVIS_SELECTED;
        Item* old = Valid(selected_) ? selected_ : nullptr;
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
    LRESULT Expand(Item* i, UINT code, UINT action) {
        const bool open = (i->state & TVIS_EXPANDED) != 0;
        UINT op = code & 3;
        if (op == TVE_TOGGLE) op = open ? TVE_COLLAPSE : TVE_EXPAND;
        if ((op == TVE_EXPAND) == open && !(code & TVE_COLLAPSERESET)) return FALSE;
        if (op == TVE_EXPAND && !HasChildren(i)) return FALSE;
        {
            NMTREEVIEWW nm{};
            nm.action = op;
            Describe(i, &nm.itemNew);
            if (NotifyParent(h_, &nm.hdr, TVN_ITEMEXPANDINGW)) return FALSE;
            if (!Valid(i)) return FALSE;
        }
        if (op == TVE_EXPAND) {
            i->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        } else {
            i->state &= ~TVIS_EXPANDED;
            if (code & TVE_COLLAPSERESET) {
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
    void EnsureVisible(Item* i) {
        bool changed = false;
        for (Item* p = i->parent; p && p != &root_; p = p->parent)
            if (!(p->state & TVIS_EXPANDED)) {
                Expand(p, TVE_EXPAND, TVC_UNKNOWN);
                changed = true;
            }
        if (changed) rowsDirty_ = true;
        const int row = RowOf(i);
        if (row < 0) return;
        if (row < top_) SetTop(row);
        else if (row >= top_ + PerPage()) SetTop(row - PerPage() + 1);
    }
    void Sort(Item* parent, PFNTVCOMPARE compare, LPARAM data, bool recurse) {
        std::vector<Item*> stack{parent};
        while (!stack.empty()) {
            Item* p = stack.back();
            stack.pop_back();
            std::vector<Item*> kids;
            for (Item* c = p->first; c; c = c->next) kids.push_back(c);
            std::stable_sort(kids.begin(), kids.end(), [&](Item* a, Item* b) {
                return compare ? compare(a->lParam, b->lParam, data) < 0 : TextOf(a) < TextOf(b);
            });
            p->first = p->last = nullptr;
            for (Item* k : kids) {
                k->prev = k->next = nullptr;
                Link(p, p->last, k);
                if (recurse) stack.push_back(k);
            }
        }
        rowsDirty_ = true;
        InvalidateRect(h_, nullptr, FALSE);
    }

    // ---- Geometry ------------------------------------------------------------------------------
    int ItemHeight() {
        if (itemHeight_ == 0) {
            const TEXTMETRICW tm = FontMetrics(h_, Font());
            int cy = 0, cx = 0;
            if (images_[0]) ImageList_GetIconSize(images_[0], &cx, &cy);
            itemHeight_ = std::max<int>(static_cast<int>(tm.tmHeight) + 4, cy + 2);
            if (!(Style() & TVS_NONEVENHEIGHT)) itemHeight_ += itemHeight_ & 1;
        }
        return itemHeight_;
    }
    int PerPage() {
        RECT c;
        GetClientRect(h_, &c);
        return std::max(1, static_cast<int>(c.bottom) / ItemHeight());
    }
    // The bar follows every move of the top row here; items inserted meanwhile reach it at the
    // next paint or move.
    void SetTop(int top) {
        const int count = static_cast<int>(Rows().size());
        top = std::clamp(top, 0, std::max(0, count - PerPage()));
        if (top != top_) {
            top_ = top;
            InvalidateRect(h_, nullptr, FALSE);
        }
        ShowScrollRange(h_, SB_VERT, (Style() & TVS_NOSCROLL) != 0, count, PerPage(), top_);
    }
    RECT RowRect(int row) {
        RECT c;
        GetClientRect(h_, &c);
        const int y = (row - top_) * ItemHeight();
        return RECT{0, y, c.right, y + ItemHeight()};
    }
    int IndentOf(const Item* i) const {
        const bool atRoot = (Style() & TVS_LINESATROOT) != 0;
        return (Level(i) + (atRoot ? 1 : 0)) * indent_ + 2;
    }
    int ImageWidth() const {
        if (!images_[0]) return 0;
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images_[0], &cx, &cy);
        return cx + 3;
    }
    int StateWidth() const { return (Style() & TVS_CHECKBOXES) ? 16 : 0; }
    int TextWidth(Item* i) {
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, Font());
        const std::wstring t = TextOf(i);
        SIZE s{};
        GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
        SelectObject(dc, old);
        ReleaseDC(h_, dc);
        return s.cx;
    }
    RECT LabelRect(Item* i, int row) {
        const RECT r = RowRect(row);
        const int left = IndentOf(i) + StateWidth() + ImageWidth();
        return RECT{left, r.top, left + TextWidth(i) + 4, r.bottom};
    }
    RECT ButtonRect(Item* i, int row) {
        const RECT r = RowRect(row);
        const int centre = IndentOf(i) - indent_ / 2;
        const int mid = (r.top + r.bottom) / 2;
        return RECT{centre - 4, mid - 4, centre + 5, mid + 5};
    }
    void HitTest(TVHITTESTINFO* hit) {
        hit->hItem = nullptr;
        RECT c;
        GetClientRect(h_, &c);
        const POINT p = hit->pt;
        if (p.y < 0) { hit->flags = TVHT_ABOVE; return; }
        if (p.y >= c.bottom) { hit->flags = TVHT_BELOW; return; }
        if (p.x < 0) { hit->flags = TVHT_TOLEFT; return; }
        if (p.x >= c.right) { hit->flags = TVHT_TORIGHT; return; }
        const int row = top_ + p.y / ItemHeight();
        const auto& rows = Rows();
        if (row >= static_cast<int>(rows.size())) { hit->flags = TVHT_NOWHERE; return; }
        Item* i = rows[static_cast<size_t>(row)];
        hit->hItem = i;
        const int indent = IndentOf(i);
        const RECT label = LabelRect(i, row);
        const RECT button = ButtonRect(i, row);
        if ((Style() & TVS_HASBUTTONS) && HasChildren(i) && p.x >= button.left - 2 && p.x < button.right + 2 &&
            (Level(i) > 0 || (Style() & TVS_LINESATROOT)))
            hit->flags = TVHT_ONITEMBUTTON;
        else if (p.x < indent) hit->flags = TVHT_ONITEMINDENT;
        else if (p.x < indent + StateWidth()) hit->flags = TVHT_ONITEMSTATEICON;
        else if (p.x < label.left) hit->flags = TVHT_ONITEMICON;
        else if (p.x < label.right) hit->flags = TVHT_ONITEMLABEL;
        else hit->flags = TVHT_ONITEMRIGHT;
    }

    // ---- Input ------------------------------------------------------------------------------------
    void Press(bool right, POINT p) {
        if (edit_) EndEdit(true);
        if (GetFocus() != h_) SetFocus(h_);
        TVHITTESTINFO hit{p, 0, nullptr};
        HitTest(&hit);
        pressAt_ = p;
        pressRight_ = right;
        pressItem_ = hit.hItem;
        pressFlags_ = hit.flags;
        pressing_ = true;
        dragged_ = false;
        wasSelected_ = hit.hItem && hit.hItem == selected_;
        SetCapture(h_);
        if (!hit.hItem) return;
        if (!right && (hit.flags & TVHT_ONITEMBUTTON)) {
            Expand(hit.hItem, TVE_TOGGLE, TVC_BYMOUSE);
            return;
        }
        if (!right && (hit.flags & TVHT_ONITEMSTATEICON)) ToggleCheck(hit.hItem);
        const bool onItem = (hit.flags & TVHT_ONITEM) || ((Style() & TVS_FULLROWSELECT) && (hit.flags & TVHT_ONITEMRIGHT));
        if (!right && onItem) Select(hit.hItem, TVC_BYMOUSE);
        if (right) {
            // The item under a right press is shown as the drop target until the release.
            rightTarget_ = hit.hItem;
            InvalidateRect(h_, nullptr, FALSE);
        }
    }
    void ToggleCheck(Item* i) {
        if (!(Style() & TVS_CHECKBOXES)) return;
        const UINT image = (i->state & TVIS_STATEIMAGEMASK) >> 12;
        i->state = (i->state & ~TVIS_STATEIMAGEMASK) | ((image == 2 ? 1u : 2u) << 12);
        InvalidateRect(h_, nullptr, FALSE);
    }
    void Release(bool right, POINT) {
        if (!pressing_ || right != pressRight_) return;
        pressing_ = false;
        if (GetCapture() == h_) ReleaseCapture();
        if (rightTarget_) {
            rightTarget_ = nullptr;
            InvalidateRect(h_, nullptr, FALSE);
        }
        if (dragged_) return;
        const LRESULT handled = NotifyParent(h_, right ? NM_RCLICK : NM_CLICK);
        if (!IsWindow(h_)) return;
        if (right && !handled) {
            POINT screen = pressAt_;
            ClientToScreen(h_, &screen);
            if (HWND parent = GetParent(h_))
                SendMessageW(parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h_), MAKELPARAM(screen.x, screen.y));
            return;
        }
        if (!right && wasSelected_ && (pressFlags_ & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS) && Valid(pressItem_))
            BeginEdit(pressItem_);
    }
    void Key(UINT vk) {
        NMTVKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(vk);
        NotifyParent(h_, &kd.hdr, TVN_KEYDOWN);
        if (!IsWindow(h_)) return;
        const auto& rows = Rows();
        if (rows.empty()) return;
        Item* at = selected_;
        const int row = at ? RowOf(at) : -1;
        Item* to = nullptr;
        switch (vk) {
            case VK_UP: to = row > 0 ? rows[static_cast<size_t>(row - 1)] : (row < 0 ? rows[0] : nullptr); break;
            case VK_DOWN: to = row + 1 < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row + 1)] : nullptr; break;
            case VK_HOME: to = rows.front(); break;
            case VK_END: to = rows.back(); break;
            case VK_PRIOR: to = rows[static_cast<size_t>(std::max(0, row - PerPage() + 1))]; break;
            case VK_NEXT: to = rows[static_cast<size_t>(std::min<int>(static_cast<int>(rows.size()) - 1, row + PerPage() - 1))]; break;
            case VK_LEFT:
                if (at && (at->state & TVIS_EXPANDED)) Expand(at, TVE_COLLAPSE, TVC_BYKEYBOARD);
                else if (at && at->parent != &root_) to = at->parent;
                break;
            case VK_RIGHT:
                if (at && HasChildren(at) && !(at->state & TVIS_EXPANDED)) Expand(at, TVE_EXPAND, TVC_BYKEYBOARD);
                else if (at && at->first) to = at->first;
                break;
            case VK_F2:
                if (at && (Style() & TVS_EDITLABELS)) BeginEdit(at);
                break;
            case VK_SPACE:
                if (at) ToggleCheck(at);
                break;
            default:
                break;
        }
        if (to) Select(to, TVC_BYKEYBOARD);
    }

    // ---- Label editing -----------------------------------------------------------------------------
    static LRESULT CALLBACK EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
        HWND tree = GetParent(h);
        auto* self = reinterpret_cast<TreeView*>(GetWindowLongPtrW(tree, 0));
        if (!self || !self->editProc_) return DefWindowProcW(h, m, w, l);
        if (m == WM_GETDLGCODE) return CallWindowProcW(self->editProc_, h, m, w, l) | DLGC_WANTALLKEYS;
        if (m == WM_KEYDOWN && (w == VK_RETURN || w == VK_ESCAPE)) {
            self->EndEdit(w == VK_RETURN);
            return 0;
        }
        if (m == WM_CHAR && (w == L'\r' || w == 27)) return 0;
        return CallWindowProcW(self->editProc_, h, m, w, l);
    }
    HWND BeginEdit(Item* i) {
        if (edit_) EndEdit(true);
        Select(i, TVC_UNKNOWN);
        NMTVDISPINFOW di{};
        di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT | TVIF_STATE;
        di.item.hItem = i;
        di.item.lParam = i->lParam;
        di.item.state = i->state;
        std::wstring text = TextOf(i);
        di.item.pszText = text.data();
        di.item.cchTextMax = static_cast<int>(text.size()) + 1;
        if (NotifyParent(h_, &di.hdr, TVN_BEGINLABELEDITW) || !Valid(i)) return nullptr;
        EnsureVisible(i);
        const int row = RowOf(i);
        RECT c;
        GetClientRect(h_, &c);
        RECT r = LabelRect(i, row);
        r.right = std::min<LONG>(c.right, std::max<LONG>(r.right + 40, r.left + 80));
        edit_ = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | 0x0080 /*ES_AUTOHSCROLL*/,
                                r.left - 2, r.top, r.right - r.left + 2, r.bottom - r.top, h_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
        if (!edit_) return nullptr;
        editing_ = i;
        SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), 0);
        editProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
        SendMessageW(edit_, 0x00B1 /*EM_SETSEL*/, 0, -1);
        SetFocus(edit_);
        return edit_;
    }
    // Ends the label editing: the new text (or NULL when abandoned) to the parent, which
    // answers whether the item takes it.
    bool EndEdit(bool keep) {
        if (!edit_ || ending_) return false;
        ending_ = true;
        HWND edit = edit_;
        Item* item = editing_;
        std::wstring text = WindowText(edit);
        NMTVDISPINFOW di{};
        di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
        di.item.hItem = item;
        di.item.lParam = Valid(item) ? item->lParam : 0;
        di.item.pszText = keep ? text.data() : nullptr;
        di.item.cchTextMax = keep ? static_cast<int>(text.size()) + 1 : 0;
        const bool focused = GetFocus() == edit;
        const LRESULT take = Valid(item) ? NotifyParent(h_, &di.hdr, TVN_ENDLABELEDITW) : 0;
        if (keep && take && Valid(item) && !item->textCallback) item->text = text;
        edit_ = nullptr;
        editing_ = nullptr;
        DestroyWindow(edit);
        editProc_ = nullptr;
        if (focused && IsWindow(h_)) SetFocus(h_);
        InvalidateRect(h_, nullptr, FALSE);
        ending_ = false;
        return true;
    }

    // ---- Painting ---------------------------------------------------------------------------------
    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = c;
        const LRESULT pre = CustomDraw(h_, &cd.nmcd, CDDS_PREPAINT);
        if (pre & CDRF_SKIPDEFAULT) return;
        const COLORREF back = back_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : back_;
        const COLORREF text = text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_;
        Fill(dc, c, back);
        HGDIOBJ oldFont = SelectObject(dc, Font());
        SetBkMode(dc, TRANSPARENT);
        const auto& rows = Rows();
        const bool focused = HasFocus(h_);
        const DWORD style = Style();
        const int last = std::min<int>(static_cast<int>(rows.size()), top_ + PerPage() + 1);
        for (int row = top_; row < last; ++row) {
            Item* i = rows[static_cast<size_t>(row)];
            const RECT r = RowRect(row);
            const bool selected = i == selected_ && (focused || (style & TVS_SHOWSELALWAYS)) && !rightTarget_;
            const bool target = i == rightTarget_ || (i->state & TVIS_DROPHILITED);
            cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(i);
            cd.nmcd.rc = r;
            cd.nmcd.lItemlParam = i->lParam;
            cd.nmcd.uItemState = (i == selected_ ? CDIS_SELECTED : 0) | (i == selected_ && focused ? CDIS_FOCUS : 0);
            cd.iLevel = Level(i);
            cd.clrText = (selected || target) && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text;
            cd.clrTextBk = (selected || target) ? GetSysColor(focused || target ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : back;
            LRESULT answer = CDRF_DODEFAULT;
            if (pre & CDRF_NOTIFYITEMDRAW) answer = CustomDraw(h_, &cd.nmcd, CDDS_ITEMPREPAINT);
            if (!(answer & CDRF_SKIPDEFAULT)) PaintItem(dc, i, row, cd.clrText, cd.clrTextBk, selected || target, back);
            if (answer & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.rc = r;
                CustomDraw(h_, &cd.nmcd, CDDS_ITEMPOSTPAINT);
            }
        }
        SelectObject(dc, oldFont);
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.rc = c;
            cd.nmcd.dwItemSpec = 0;
            CustomDraw(h_, &cd.nmcd, CDDS_POSTPAINT);
        }
    }
    void PaintItem(HDC dc, Item* i, int row, COLORREF textColor, COLORREF textBack, bool marked, COLORREF back) {
        const DWORD style = Style();
        const RECT r = RowRect(row);
        RECT label = LabelRect(i, row);
        if (style & TVS_FULLROWSELECT) label.right = r.right;
        if (textBack != back && textBack != CLR_DEFAULT && textBack != CLR_NONE) Fill(dc, marked ? label : label, textBack);
        const bool showButton = (style & TVS_HASBUTTONS) && HasChildren(i) && (Level(i) > 0 || (style & TVS_LINESATROOT));
        if (showButton) {
            const RECT b = ButtonRect(i, row);
            Frame(dc, b, RGB(145, 145, 145));
            const int mid = (b.top + b.bottom) / 2, cx = (b.left + b.right) / 2;
            Fill(dc, RECT{b.left + 2, mid, b.right - 2, mid + 1}, RGB(64, 64, 64));
            if (!(i->state & TVIS_EXPANDED)) Fill(dc, RECT{cx, b.top + 2, cx + 1, b.bottom - 2}, RGB(64, 64, 64));
        }
        if (style & TVS_CHECKBOXES) {
            const int top = r.top + (r.bottom - r.top - 13) / 2, left = IndentOf(i) + 1;
            const RECT box{left, top, left + 13, top + 13};
            Fill(dc, box, RGB(255, 255, 255));
            Frame(dc, box, RGB(112, 112, 112));
            if (((i->state & TVIS_STATEIMAGEMASK) >> 12) == 2) {
                for (int k = 0; k < 3; ++k) Fill(dc, RECT{left + 3 + k, top + 5 + k, left + 4 + k, top + 8 + k}, RGB(0, 0, 0));
                for (int k = 0; k < 5; ++k) Fill(dc, RECT{left + 6 + k, top + 6 - k, left + 7 + k, top + 9 - k}, RGB(0, 0, 0));
            }
        }
        if (images_[0]) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_[0], &cx, &cy);
            const int image = i == selected_ ? i->selectedImage : i->image;
            if (image >= 0)
                ImageList_Draw(images_[0], image, dc, IndentOf(i) + StateWidth(), r.top + (r.bottom - r.top - cy) / 2,
                               ILD_TRANSPARENT);
        }
        if (editing_ == i) return;
        HFONT bold = nullptr;
        HGDIOBJ oldFont = nullptr;
        if (i->state & TVIS_BOLD) {
            LOGFONTW lf{};
            GetObjectW(Font(), sizeof lf, &lf);
            lf.lfWeight = FW_BOLD;
            bold = CreateFontIndirectW(&lf);
            oldFont = SelectObject(dc, bold);
        }
        SetTextColor(dc, (i->state & TVIS_CUT) && !marked ? GetSysColor(COLOR_GRAYTEXT) : textColor);
        const std::wstring t = TextOf(i);
        RECT tr{label.left + 2, label.top, label.right, label.bottom};
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (bold) {
            SelectObject(dc, oldFont);
            DeleteObject(bold);
        }
        if (i == selected_ && GetFocus() == h_) DrawFocusRect(dc, &label);
    }

    HWND h_;
    HFONT font_ = nullptr;
    Item root_;
    std::unordered_set<Item*> live_;
    std::vector<Item*> rows_;
    bool rowsDirty_ = true;
    Item* selected_ = nullptr;
    Item* drop_ = nullptr;
    Item* rightTarget_ = nullptr;
    HIMAGELIST images_[2] = {nullptr, nullptr};
    int indent_ = 19, itemHeight_ = 0, top_ = 0;
    bool customHeight_ = false;
    COLORREF back_ = CLR_DEFAULT, text_ = CLR_DEFAULT, line_ = CLR_DEFAULT;
    DWORD exStyle_ = 0;
    // The press being followed.
    bool pressing_ = false, pressRight_ = false, dragged_ = false, wasSelected_ = false;
    POINT pressAt_{0, 0};
    Item* pressItem_ = nullptr;
    UINT pressFlags_ = 0;
    // Label editing.
    HWND edit_ = nullptr;
    Item* editing_ = nullptr;
    WNDPROC editProc_ = nullptr;
    bool ending_ = false;
};

}  // namespace

namespace detail {
void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEWW, ControlProc<TreeView>); }
}  // namespace detail

}  // namespace vemo::platform::controls
