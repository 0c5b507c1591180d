// The tree view's mouse, keys and in-place label editing (TreeViewInternal.h).
#include "Platform/Controls/TreeViewInternal.h"

#include <algorithm>

namespace vemo::platform::controls::detail {

// ---- Input -------------------------------------------------------------------------------------
void TreeView::Press(bool right, POINT p) {
    // Ending the edit and taking the focus both send notices that may change the tree, so the hit
    // test comes after them.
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
    // Noted before Select below changes selected_; otherwise the first click on an item would look
    // like a second one and start the label editing in Release.
    wasSelected_ = hit.hItem && hit.hItem == selected_;
    // With the capture the release arrives even when the mouse has left the window.
    SetCapture(h_);
    if (!hit.hItem) return;
    // A press on the button leaves the selection as it is.
    if (!right && (hit.flags & TVHT_ONITEMBUTTON)) {
        Expand(hit.hItem, TVE_TOGGLE, TVC_BYMOUSE);
        return;
    }
    if (!right && (hit.flags & TVHT_ONITEMSTATEICON)) ToggleCheck(hit.hItem);
    // With TVS_FULLROWSELECT the space to the right of the label selects as well.
    const bool onItem = (hit.flags & TVHT_ONITEM) || ((Style() & TVS_FULLROWSELECT) && (hit.flags & TVHT_ONITEMRIGHT));
    if (!right && onItem) Select(hit.hItem, TVC_BYMOUSE);
    if (right) {
        // The item under a right press is shown as the drop target until the release.
        rightTarget_ = hit.hItem;
        InvalidateRect(h_, nullptr, FALSE);
    }
}

void TreeView::ToggleCheck(TreeItem* i) {
    if (!(Style() & TVS_CHECKBOXES)) return;
    const UINT image = (i->state & TVIS_STATEIMAGEMASK) >> 12;
    // Only the state image bits change: 0x1000 becomes 0x2000 and back, and an item with no state
    // image becomes checked.
    i->state = (i->state & ~TVIS_STATEIMAGEMASK) | ((image == 2 ? 1u : 2u) << 12);
    InvalidateRect(h_, nullptr, FALSE);
}

void TreeView::Release(bool right, POINT) {
    // The release of the other button does not end the press being followed.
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
        // The menu belongs where the press was, and WM_CONTEXTMENU carries screen coordinates.
        POINT screen = pressAt_;
        ClientToScreen(h_, &screen);
        if (HWND parent = GetParent(h_))
            SendMessageW(parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h_), MAKELPARAM(screen.x, screen.y));
        return;
    }
    // The item is checked again, because the parent may have deleted it while answering NM_CLICK.
    if (!right && wasSelected_ && (pressFlags_ & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS) && Valid(pressItem_))
        BeginEdit(pressItem_);
}

void TreeView::Key(UINT vk) {
    NMTVKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    NotifyParent(h_, &kd.hdr, TVN_KEYDOWN);
    if (!IsWindow(h_)) return;
    // Taken after the notice, which may have changed the rows or the selection.
    const auto& rows = Rows();
    if (rows.empty()) return;
    TreeItem* at = selected_;
    // With nothing selected the row is -1: up goes to the first row, and so does down, as -1 + 1
    // is 0.
    const int row = at ? RowOf(at) : -1;
    TreeItem* to = nullptr;
    switch (vk) {
        case VK_UP: to = row > 0 ? rows[static_cast<size_t>(row - 1)] : (row < 0 ? rows[0] : nullptr); break;
        case VK_DOWN: to = row + 1 < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row + 1)] : nullptr; break;
        case VK_HOME: to = rows.front(); break;
        case VK_END: to = rows.back(); break;
        // A page keeps one row in common with the last: from row 10 with 5 to a page, up goes to 6
        // and down to 14.
        case VK_PRIOR: to = rows[static_cast<size_t>(std::max(0, row - PerPage() + 1))]; break;
        case VK_NEXT: to = rows[static_cast<size_t>(std::min<int>(static_cast<int>(rows.size()) - 1, row + PerPage() - 1))]; break;
        case VK_LEFT:
            // The first press collapses, the next goes to the parent. Top-level items stop here,
            // since root_ is not an item that can be selected.
            if (at && (at->state & TVIS_EXPANDED)) Expand(at, TVE_COLLAPSE, TVC_BYKEYBOARD);
            else if (at && at->parent != &root_) to = at->parent;
            break;
        case VK_RIGHT:
            // Likewise the first press expands and the next goes to the first child.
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
LRESULT CALLBACK TreeView::EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    HWND tree = GetParent(h);
    auto* self = reinterpret_cast<TreeView*>(GetWindowLongPtrW(tree, 0));
    if (!self || !self->editProc_) return DefWindowProcW(h, m, w, l);
    // In a dialog Enter and Escape would otherwise go to its buttons and not end the edit.
    if (m == WM_GETDLGCODE) return CallWindowProcW(self->editProc_, h, m, w, l) | DLGC_WANTALLKEYS;
    if (m == WM_KEYDOWN && (w == VK_RETURN || w == VK_ESCAPE)) {
        self->EndEdit(w == VK_RETURN);
        // EndEdit may have destroyed this window, so the message goes no further.
        return 0;
    }
    if (m == WM_CHAR && (w == L'\r' || w == 27)) return 0;
    return CallWindowProcW(self->editProc_, h, m, w, l);
}

HWND TreeView::BeginEdit(TreeItem* i) {
    if (edit_) EndEdit(true);
    Select(i, TVC_UNKNOWN);
    NMTVDISPINFOW di{};
    di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT | TVIF_STATE;
    di.item.hItem = i;
    di.item.lParam = i->lParam;
    di.item.state = i->state;
    std::wstring text = TextOf(i);
    di.item.pszText = text.data();
    // The size counts the closing null: "abc" gives 4.
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    // A non-zero answer refuses the editing, and the parent may also have deleted the item.
    if (NotifyParent(h_, &di.hdr, TVN_BEGINLABELEDITW) || !Valid(i)) return nullptr;
    EnsureVisible(i);
    const int row = RowOf(i);
    RECT c;
    GetClientRect(h_, &c);
    RECT r = LabelRect(i, row);
    // Room to type: 40 pixels more than the label and at least 80 in all, but not past the client
    // area. A label from 40 to 100 gets 140, or 130 in a client area that wide.
    r.right = std::min<LONG>(c.right, std::max<LONG>(r.right + 40, r.left + 80));
    edit_ = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | 0x0080 /*ES_AUTOHSCROLL*/,
                            r.left - 2, r.top, r.right - r.left + 2, r.bottom - r.top, h_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeEditId)), nullptr, nullptr);
    if (!edit_) return nullptr;
    editing_ = i;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), 0);
    editProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
    SendMessageW(edit_, 0x00B1 /*EM_SETSEL*/, 0, -1);
    SetFocus(edit_);
    return edit_;
}

bool TreeView::EndEdit(bool keep) {
    // The notices sent below can lead back here, for example when the edit loses the focus;
    // ending_ lets only the outer call finish.
    if (!edit_ || ending_) return false;
    ending_ = true;
    HWND edit = edit_;
    TreeItem* item = editing_;
    std::wstring text = WindowText(edit);
    NMTVDISPINFOW di{};
    di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
    di.item.hItem = item;
    di.item.lParam = Valid(item) ? item->lParam : 0;
    di.item.pszText = keep ? text.data() : nullptr;
    di.item.cchTextMax = keep ? static_cast<int>(text.size()) + 1 : 0;
    // Noted while the edit still exists. The tree takes the focus back only if the edit had it, so
    // a click into another control is not undone.
    const bool focused = GetFocus() == edit;
    const LRESULT take = Valid(item) ? NotifyParent(h_, &di.hdr, TVN_ENDLABELEDITW) : 0;
    // An item whose text comes from the parent stores none here; the parent keeps the new one
    // itself.
    if (keep && take && Valid(item) && !item->textCallback) {
        item->text = text;
        widest_ = -1;
    }
    // Cleared before the window goes, so that a notice of lost focus during DestroyWindow no
    // longer matches in WM_COMMAND. editProc_ stays until afterwards, because EditProc still needs
    // it to pass the closing messages on to the Edit class.
    edit_ = nullptr;
    editing_ = nullptr;
    DestroyWindow(edit);
    editProc_ = nullptr;
    if (focused && IsWindow(h_)) SetFocus(h_);
    InvalidateRect(h_, nullptr, FALSE);
    ending_ = false;
    return true;
}

}  // namespace vemo::platform::controls::detail
