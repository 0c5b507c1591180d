// The "SysTreeView32" class's messages (TreeViewInternal.h).
#include "Platform/Controls/TreeViewInternal.h"

#include <algorithm>

#include "Platform/Controls/RowScrollBar.h"

namespace vemo::platform::controls::detail {

// ---- messages ----------------------------------------------------------------------------------
TreeView::~TreeView() {
    // Items go without notices when the window goes.
    std::vector<TreeItem*> all(live_.begin(), live_.end());
    // The links between items are plain pointers, so deleting an item does not reach its children;
    // each one in live_ is freed by itself, in whatever order the set gives.
    for (TreeItem* i : all) delete i;
}

// Painting is dealt with first, the rest goes through the switch, and what is not known here ends
// in DefWindowProcW. An item handle is the TreeItem pointer itself, so a handle from outside is
// looked up in live_ by Valid before a case reads its fields.
LRESULT TreeView::Proc(UINT m, WPARAM w, LPARAM l) {
    // A device context that comes with the message is painted into as it is (an owner's
    // off-screen buffer); the update region stays the owner's to validate.
    if ((m == WM_PAINT || m == WM_PRINTCLIENT) && w) {
        // This path leaves top_, left_ and the scroll bars alone; only the drawing goes to the
        // given context.
        Paint(reinterpret_cast<HDC>(w));
        return 0;
    }
    // Items inserted since the last paint reach the bar before the rows are drawn, so that
    // the rows are laid out beside it.
    if (m == WM_PAINT) {
        // Setting a position to itself clamps it again. If a collapse leaves 10 rows of 50 with 8
        // to a page, a top_ of 30 becomes 2. The bar across goes first, so that SetTop counts its
        // page in the height that bar leaves.
        SetLeft(left_);
        SetTop(top_);
    }
    if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
    switch (m) {
        case WM_SETFONT:
            font_ = reinterpret_cast<HFONT>(w);
            // Zero makes ItemHeight measure again with the new font; a height set through
            // TVM_SETITEMHEIGHT stays. The label widths depend on the font too, hence widest_
            // below.
            if (!customHeight_) itemHeight_ = 0;
            widest_ = -1;
            if (LOWORD(l)) InvalidateRect(h_, nullptr, FALSE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        case WM_SIZE:
            // A larger window may lower the furthest position allowed: 20 rows scrolled to 15 with
            // 5 to a page must go back to 10 once 10 fit.
            SetLeft(left_);
            SetTop(top_);
            return 0;
        case WM_GETDLGCODE:
            // Without this answer a dialog would use the arrow keys to move between its controls,
            // and Key would not see them.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The colours of the selected row depend on the focus, and without TVS_SHOWSELALWAYS
            // its mark goes away with it.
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
                    // Set even when no drag notice follows, so that one press starts at most one
                    // drag and Release sends no click after the mouse has moved away.
                    dragged_ = true;
                    // The item may have been deleted since the press. The notice carries the point
                    // of the press, not the present one, since that is where the dragged item
                    // lies.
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
            // Another window took the mouse, so the release may not come here. Release clears the
            // flag itself before it gives up the capture, and the message that brings changes
            // nothing for it.
            pressing_ = false;
            return 0;
        case WM_LBUTTONDBLCLK: {
            TVHITTESTINFO hit{POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, 0, nullptr};
            HitTest(&hit);
            // A non-zero answer from the parent takes the place of the toggle. The button counts
            // here as well: the second of two quick clicks arrives as this message instead of
            // WM_LBUTTONDOWN, so Press does not see it.
            if (NotifyParent(h_, NM_DBLCLK) == 0 && hit.hItem && (hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) && IsWindow(h_))
                Expand(hit.hItem, TVE_TOGGLE, TVC_BYMOUSE);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // Three rows a notch, and turning away from the user goes up: a delta of 120 takes 3
            // from top_, one of -240 adds 6. SetTop keeps the result in range.
            SetTop(top_ - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3);
            return 0;
        case WM_VSCROLL:
            // SetTop does not move the edit child with the rows, so it would stay behind over
            // another item. SetLeft does move it, and WM_HSCROLL therefore leaves the editing
            // open.
            if (edit_) EndEdit(true);
            SetTop(ScrollTarget(h_, SB_VERT, w, top_, PerPage(), static_cast<int>(Rows().size())));
            return 0;
        case WM_HSCROLL:
            SetLeft(ScrollTarget(h_, SB_HORZ, w, left_, ClientWidth(), Widest(), 8));
            return 0;
        case WM_KEYDOWN:
            Key(static_cast<UINT>(w));
            return 0;
        case WM_CHAR:
            return 0;
        case WM_COMMAND:
            // An edit that loses the focus keeps its text. While EndEdit is already running, its
            // ending_ flag turns this call away.
            if (edit_ && reinterpret_cast<HWND>(l) == edit_ && HIWORD(w) == 0x0200 /*EN_KILLFOCUS*/) EndEdit(true);
            return 0;
        case TVM_INSERTITEMW:
            return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTW*>(l)));
        case TVM_DELETEITEM: {
            TreeItem* i = reinterpret_cast<TreeItem*>(l);
            // No handle, like TVI_ROOT, empties the whole tree. root_.first is read anew each
            // round because Delete takes that item out of the list.
            if (i == TVI_ROOT || !i) {
                while (root_.first) Delete(root_.first);
                return TRUE;
            }
            if (!Valid(i)) return FALSE;
            Delete(i);
            return TRUE;
        }
        case TVM_EXPAND:
            return Valid(reinterpret_cast<TreeItem*>(l)) ? Expand(reinterpret_cast<TreeItem*>(l), static_cast<UINT>(w), TVC_UNKNOWN) : FALSE;
        case TVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(l);
            if (!rect) return FALSE;
            // The caller passes the item's handle in the first bytes of the rectangle that takes
            // the answer, so it must be read before the rectangle is written.
            TreeItem* i = *reinterpret_cast<TreeItem**>(rect);
            if (!Valid(i)) return FALSE;
            const int row = RowOf(i);
            // An item without a row, such as one under a collapsed parent, has no rectangle to
            // give.
            if (row < 0) return FALSE;
            *rect = w ? LabelRect(i, row) : RowRect(row);
            return TRUE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(live_.size());
        case TVM_GETINDENT:
            return indent_;
        case TVM_SETINDENT:
            // An indent below 4 is raised to 4. Labels start after the indent, so the widest one
            // is measured again.
            indent_ = std::max(static_cast<int>(w), 4);
            widest_ = -1;
            InvalidateRect(h_, nullptr, FALSE);
            return 0;
        case TVM_SETIMAGELIST: {
            const int which = w == TVSIL_STATE ? 1 : 0;
            HIMAGELIST old = images_[which];
            images_[which] = reinterpret_cast<HIMAGELIST>(l);
            widest_ = -1;
            // The row height follows the icon height unless the owner fixed it. The former list is
            // handed back and not destroyed here.
            if (!customHeight_) itemHeight_ = 0;
            InvalidateRect(h_, nullptr, FALSE);
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(images_[w == TVSIL_STATE ? 1 : 0]);
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(Next(reinterpret_cast<TreeItem*>(l), static_cast<UINT>(w)));
        case TVM_SELECTITEM: {
            TreeItem* i = reinterpret_cast<TreeItem*>(l);
            // A null item passes: it clears the selection or the drop mark. Only TVGN_FIRSTVISIBLE
            // refuses it further down.
            if (i && !Valid(i)) return FALSE;
            // The low byte holds the code; flags such as TVSI_NOSINGLEEXPAND lie above it and are
            // dropped.
            switch (w & 0xFF) {
                case TVGN_CARET:
                    return Select(i, TVC_UNKNOWN) ? TRUE : FALSE;
                case TVGN_DROPHILITE:
                    // The old mark goes before the new one is set, so that naming the same item
                    // twice leaves it marked. The old item may have been deleted meanwhile, hence
                    // the check.
                    if (Valid(drop_)) drop_->state &= ~TVIS_DROPHILITED;
                    drop_ = i;
                    if (i) i->state |= TVIS_DROPHILITED;
                    InvalidateRect(h_, nullptr, FALSE);
                    return TRUE;
                case TVGN_FIRSTVISIBLE:
                    if (!i) return FALSE;
                    // This comes first so that the item has a row for RowOf to find. SetTop may
                    // still stop short: with 20 rows and 8 to a page, row 18 is shown with row 12
                    // on top.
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
            // Here the handle comes in w and the mask in l, unlike the other item messages.
            return Valid(reinterpret_cast<TreeItem*>(w)) ? (reinterpret_cast<TreeItem*>(w)->state & static_cast<UINT>(l)) : 0;
        case TVM_EDITLABELW:
            return reinterpret_cast<LRESULT>(Valid(reinterpret_cast<TreeItem*>(l)) ? BeginEdit(reinterpret_cast<TreeItem*>(l)) : nullptr);
        case TVM_GETEDITCONTROL:
            return reinterpret_cast<LRESULT>(edit_);
        case TVM_ENDEDITLABELNOW:
            // w says whether to cancel, so zero keeps the text.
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
            TreeItem* parent = nullptr;
            PFNTVCOMPARE compare = nullptr;
            LPARAM data = 0;
            if (m == TVM_SORTCHILDREN) {
                parent = reinterpret_cast<TreeItem*>(l);
            } else if (auto* cb = reinterpret_cast<TVSORTCB*>(l)) {
                parent = cb->hParent;
                compare = cb->lpfnCompare;
                data = cb->lParam;
            }
            // Null and TVI_ROOT both stand for the hidden root_, which is not a handle that Valid
            // would be asked about.
            if (!parent || parent == TVI_ROOT) parent = &root_;
            else if (!Valid(parent)) return FALSE;
            // Only TVM_SORTCHILDREN can go down into the levels below, and only when w is not
            // zero; it passes no compare function.
            Sort(parent, compare, data, m == TVM_SORTCHILDREN && w != 0);
            return TRUE;
        }
        case TVM_ENSUREVISIBLE:
            if (!Valid(reinterpret_cast<TreeItem*>(l))) return FALSE;
            EnsureVisible(reinterpret_cast<TreeItem*>(l));
            return TRUE;
        case TVM_SETITEMHEIGHT: {
            // Read before the change, as it is the answer; a height not yet measured is measured
            // now.
            const int old = ItemHeight();
            if (static_cast<int>(w) == -1) {
                customHeight_ = false;
                itemHeight_ = 0;
            } else {
                customHeight_ = true;
                // Without TVS_NONEVENHEIGHT the lowest bit is cleared, so 21 becomes 20; with the
                // style 21 stays. A 1 rounded down to 0 is raised to 1 again, because 0 would mean
                // "not measured" and PerPage divides by the height.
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
            // CLR_DEFAULT means that no colour was set. The caller gets -1 for it, while Paint
            // looks up the system colour each time.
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
            // A zero mask means all bits. With 0x5 set, a mask of 0x4 and a value of 0 leave 0x1;
            // a mask of 0 and a value of 0x2 leave 0x2.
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

void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEWW, ControlProc<TreeView>); }

}  // namespace vemo::platform::controls::detail
