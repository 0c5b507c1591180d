// The tree view's layout, scroll bar, hit tests and painting (TreeViewInternal.h).
#include "Platform/Controls/TreeViewInternal.h"

#include <algorithm>

#include "Platform/Controls/RowScrollBar.h"

namespace vemo::platform::controls::detail {

// ---- Geometry ----------------------------------------------------------------------------------
int TreeView::ItemHeight() {
    // Zero means that the height is to be measured; the result is kept until the font or the
    // images change or a fixed height is set.
    if (itemHeight_ == 0) {
        const TEXTMETRICW tm = FontMetrics(h_, Font());
        int cy = 0, cx = 0;
        if (images_[0]) ImageList_GetIconSize(images_[0], &cx, &cy);
        // The larger of text plus 4 and icon plus 2: a 13-pixel font with 16-pixel icons gives
        // max(17, 18) = 18. Without icons it gives 17, and adding the lowest bit below makes that
        // 18 too.
        itemHeight_ = std::max<int>(static_cast<int>(tm.tmHeight) + 4, cy + 2);
        if (!(Style() & TVS_NONEVENHEIGHT)) itemHeight_ += itemHeight_ & 1;
    }
    return itemHeight_;
}

int TreeView::PerPage() {
    RECT c;
    GetClientRect(h_, &c);
    // Whole rows only: 100 pixels at 18 a row give 5. The minimum of 1 keeps paging and clamping
    // meaningful in a window lower than one row.
    return std::max(1, static_cast<int>(c.bottom) / ItemHeight());
}

void TreeView::SetTop(int top) {
    const int count = static_cast<int>(Rows().size());
    // The last page stays full: 12 rows with 5 to a page allow 0 to 7, and fewer rows than a page
    // allow only 0.
    top = std::clamp(top, 0, std::max(0, count - PerPage()));
    if (top != top_) {
        top_ = top;
        InvalidateRect(h_, nullptr, FALSE);
    }
    // Done even when the top row stays, since the number of rows or the page may have changed.
    ShowScrollRange(h_, SB_VERT, (Style() & TVS_NOSCROLL) != 0, count, PerPage(), top_);
}

void TreeView::SetLeft(int left) {
    const int width = ClientWidth();
    // Widest does not depend on left_, so the limit is the same wherever the view stands: labels
    // 300 wide in 200 pixels allow 0 to 100.
    left = std::clamp(left, 0, std::max(0, Widest() - width));
    if (left != left_) {
        // The label being edited moves with its item.
        if (edit_) {
            RECT e{};
            GetWindowRect(edit_, &e);
            POINT at{e.left, e.top};
            ScreenToClient(h_, &at);
            // The shift is the old position less the new one, so it must be worked out before
            // left_ changes: going from 0 to 24 moves the edit 24 pixels to the left.
            SetWindowPos(edit_, nullptr, at.x + left_ - left, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        left_ = left;
        InvalidateRect(h_, nullptr, FALSE);
    }
    // The bar is set only when what the labels ask of it changed: an owner that scrolls across
    // by itself (a tree list's columns) keeps the bar it set meanwhile.
    const BarAsked asked{(Style() & (TVS_NOSCROLL | TVS_NOHSCROLL)) != 0, Widest(), width, left_};
    if (asked == acrossAsked_) return;
    // Stored before the bar is touched: should showing it bring a WM_SIZE, the SetLeft inside
    // finds the same figures and returns.
    acrossAsked_ = asked;
    ShowScrollRange(h_, SB_HORZ, asked.off, asked.count, asked.page, asked.pos);
}

int TreeView::Widest() {
    // The rows first: laid out again, they are measured again.
    const std::vector<TreeItem*>& shown = Rows();
    if (widest_ >= 0) return widest_;
    // A copy: a parent asked for a text may insert items meanwhile.
    const std::vector<TreeItem*> rows = shown;
    HDC dc = GetDC(h_);
    HGDIOBJ old = SelectObject(dc, Font());
    int widest = 0;
    for (TreeItem* i : rows) {
        // Asking for an earlier item's text may have deleted this one, and the copied list would
        // still hold it.
        if (!Valid(i)) continue;
        const std::wstring t = TextOf(i);
        SIZE s{};
        GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
        // Adding left_ undoes its subtraction in IndentOf. An item on level 1 with TVS_LINESATROOT
        // and an indent of 19 starts at 40; a 16-pixel icon takes 19 and a 50-pixel text 54, so
        // its label ends at 113.
        widest = std::max<int>(widest, IndentOf(i) + left_ + StateWidth() + ImageWidth() + s.cx + 4);
    }
    SelectObject(dc, old);
    ReleaseDC(h_, dc);
    widest_ = widest;
    return widest_;
}

int TreeView::ClientWidth() {
    RECT c;
    GetClientRect(h_, &c);
    return c.right;
}

RECT TreeView::RowRect(int row) {
    RECT c;
    GetClientRect(h_, &c);
    // Rows above top_ get negative positions. With top_ at 3 and a height of 18, row 5 covers 36
    // to 54.
    const int y = (row - top_) * ItemHeight();
    return RECT{0, y, c.right, y + ItemHeight()};
}

int TreeView::IndentOf(const TreeItem* i) const {
    const bool atRoot = (Style() & TVS_LINESATROOT) != 0;
    // TVS_LINESATROOT gives the top level a step of its own, which leaves room for its buttons:
    // with an indent of 19 such an item starts at 21 instead of 2.
    return (Level(i) + (atRoot ? 1 : 0)) * indent_ + 2 - left_;
}

int TreeView::ImageWidth() const {
    if (!images_[0]) return 0;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images_[0], &cx, &cy);
    // Three pixels separate the icon from the label. Each item takes this width, with an image or
    // not, so that the labels of a level line up.
    return cx + 3;
}

int TreeView::TextWidth(TreeItem* i) {
    HDC dc = GetDC(h_);
    HGDIOBJ old = SelectObject(dc, Font());
    const std::wstring t = TextOf(i);
    SIZE s{};
    GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
    SelectObject(dc, old);
    ReleaseDC(h_, dc);
    return s.cx;
}

RECT TreeView::LabelRect(TreeItem* i, int row) {
    const RECT r = RowRect(row);
    const int left = IndentOf(i) + StateWidth() + ImageWidth();
    // The 4 pixels are the margin around the text, which PaintItem starts 2 pixels in; Widest must
    // add the same amount.
    return RECT{left, r.top, left + TextWidth(i) + 4, r.bottom};
}

RECT TreeView::ButtonRect(TreeItem* i, int row) {
    const RECT r = RowRect(row);
    // The button is centred half an indent before the item. For a start of 21 and an indent of 19
    // the centre is 12 and the box covers 8 to 17: nine pixels, an odd number, so that the bars of
    // the plus have a middle.
    const int centre = IndentOf(i) - indent_ / 2;
    const int mid = (r.top + r.bottom) / 2;
    return RECT{centre - 4, mid - 4, centre + 5, mid + 5};
}

void TreeView::HitTest(TVHITTESTINFO* hit) {
    // Cleared first, so that a point outside the client area or below the last row answers with no
    // item. The tests run in order, and a point beyond a corner gets only the first flag that
    // fits.
    hit->hItem = nullptr;
    RECT c;
    GetClientRect(h_, &c);
    const POINT p = hit->pt;
    if (p.y < 0) { hit->flags = TVHT_ABOVE; return; }
    if (p.y >= c.bottom) { hit->flags = TVHT_BELOW; return; }
    if (p.x < 0) { hit->flags = TVHT_TOLEFT; return; }
    if (p.x >= c.right) { hit->flags = TVHT_TORIGHT; return; }
    // The division gives rows below the top one: y 40 at a height of 18 is row 2, and with top_ at
    // 3 that is row 5.
    const int row = top_ + p.y / ItemHeight();
    const auto& rows = Rows();
    if (row >= static_cast<int>(rows.size())) { hit->flags = TVHT_NOWHERE; return; }
    TreeItem* i = rows[static_cast<size_t>(row)];
    hit->hItem = i;
    const int indent = IndentOf(i);
    const RECT label = LabelRect(i, row);
    const RECT button = ButtonRect(i, row);
    // The button takes presses 2 pixels beyond each side and over the row's full height. The other
    // conditions must match showButton in PaintItem, or a button that is not drawn would answer.
    // The tests after it go from left to right; without check boxes or images their columns are
    // zero wide and cannot match.
    if ((Style() & TVS_HASBUTTONS) && HasChildren(i) && p.x >= button.left - 2 && p.x < button.right + 2 &&
        (Level(i) > 0 || (Style() & TVS_LINESATROOT)))
        hit->flags = TVHT_ONITEMBUTTON;
    else if (p.x < indent) hit->flags = TVHT_ONITEMINDENT;
    else if (p.x < indent + StateWidth()) hit->flags = TVHT_ONITEMSTATEICON;
    else if (p.x < label.left) hit->flags = TVHT_ONITEMICON;
    else if (p.x < label.right) hit->flags = TVHT_ONITEMLABEL;
    else hit->flags = TVHT_ONITEMRIGHT;
}

// ---- Painting ----------------------------------------------------------------------------------
void TreeView::Paint(HDC dc) {
    RECT c;
    GetClientRect(h_, &c);
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = c;
    const LRESULT pre = CustomDraw(h_, &cd.nmcd, CDDS_PREPAINT);
    // The owner has drawn everything, so not even the background is filled.
    if (pre & CDRF_SKIPDEFAULT) return;
    const COLORREF back = back_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : back_;
    const COLORREF text = text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_;
    Fill(dc, c, back);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    const auto& rows = Rows();
    const bool focused = HasFocus(h_);
    const DWORD style = Style();
    // One row more than a page, for the one cut off at the bottom: 100 pixels at 18 a row hold 5
    // whole rows and 10 pixels of a sixth.
    const int last = std::min<int>(static_cast<int>(rows.size()), top_ + PerPage() + 1);
    for (int row = top_; row < last; ++row) {
        TreeItem* i = rows[static_cast<size_t>(row)];
        const RECT r = RowRect(row);
        // While the right button is held on an item, that item alone carries the mark and the
        // selected one is drawn plain.
        const bool selected = i == selected_ && (focused || (style & TVS_SHOWSELALWAYS)) && !rightTarget_;
        const bool target = i == rightTarget_ || (i->state & TVIS_DROPHILITED);
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(i);
        cd.nmcd.rc = r;
        cd.nmcd.lItemlParam = i->lParam;
        cd.nmcd.uItemState = (i == selected_ ? CDIS_SELECTED : 0) | (i == selected_ && focused ? CDIS_FOCUS : 0);
        cd.iLevel = Level(i);
        // These two colours are a proposal: the parent may change them in its answer to
        // CDDS_ITEMPREPAINT, and PaintItem gets what then stands in cd.
        cd.clrText = (selected || target) && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text;
        // A selection shown without the focus is grey, while a drop target keeps the highlight
        // colour.
        cd.clrTextBk = (selected || target) ? GetSysColor(focused || target ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : back;
        LRESULT answer = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) answer = CustomDraw(h_, &cd.nmcd, CDDS_ITEMPREPAINT);
        if (!(answer & CDRF_SKIPDEFAULT)) PaintItem(dc, i, row, cd.clrText, cd.clrTextBk, selected || target, back);
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            // Set again because the parent could write to the structure during the first notice.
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

void TreeView::PaintItem(HDC dc, TreeItem* i, int row, COLORREF textColor, COLORREF textBack, bool marked, COLORREF back) {
    const DWORD style = Style();
    const RECT r = RowRect(row);
    RECT label = LabelRect(i, row);
    if (style & TVS_FULLROWSELECT) label.right = r.right;
    // Paint has already filled the client area with back, so only a different colour is laid on.
    // CLR_DEFAULT and CLR_NONE are not colours to fill with.
    if (textBack != back && textBack != CLR_DEFAULT && textBack != CLR_NONE) Fill(dc, marked ? label : label, textBack);
    const bool showButton = (style & TVS_HASBUTTONS) && HasChildren(i) && (Level(i) > 0 || (style & TVS_LINESATROOT));
    if (showButton) {
        const RECT b = ButtonRect(i, row);
        Frame(dc, b, RGB(145, 145, 145));
        const int mid = (b.top + b.bottom) / 2, cx = (b.left + b.right) / 2;
        Fill(dc, RECT{b.left + 2, mid, b.right - 2, mid + 1}, RGB(64, 64, 64));
        // The level bar is there in both states; the upright one makes the minus a plus while the
        // item is collapsed.
        if (!(i->state & TVIS_EXPANDED)) Fill(dc, RECT{cx, b.top + 2, cx + 1, b.bottom - 2}, RGB(64, 64, 64));
    }
    if (style & TVS_CHECKBOXES) {
        // The 13-pixel box stands one pixel into the 16-pixel column that StateWidth reserves,
        // centred in the row: at a height of 18 it starts 2 pixels down.
        const int top = r.top + (r.bottom - r.top - 13) / 2, left = IndentOf(i) + 1;
        const RECT box{left, top, left + 13, top + 13};
        Fill(dc, box, RGB(255, 255, 255));
        Frame(dc, box, RGB(112, 112, 112));
        // The state image number lies in bits 12 to 15, so 0x2000 reads as 2, checked.
        if (((i->state & TVIS_STATEIMAGEMASK) >> 12) == 2) {
            // The tick is made of columns 3 pixels high: three going down to the right, then five
            // going up.
            for (int k = 0; k < 3; ++k) Fill(dc, RECT{left + 3 + k, top + 5 + k, left + 4 + k, top + 8 + k}, RGB(0, 0, 0));
            for (int k = 0; k < 5; ++k) Fill(dc, RECT{left + 6 + k, top + 6 - k, left + 7 + k, top + 9 - k}, RGB(0, 0, 0));
        }
    }
    if (images_[0]) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images_[0], &cx, &cy);
        // A negative index draws nothing, but the column stays empty beside the label.
        const int image = i == selected_ ? i->selectedImage : i->image;
        if (image >= 0)
            ImageList_Draw(images_[0], image, dc, IndentOf(i) + StateWidth(), r.top + (r.bottom - r.top - cy) / 2,
                           ILD_TRANSPARENT);
    }
    // The edit child covers this label, so neither its text nor the focus frame is drawn.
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
    // The grey of a cut item gives way on a marked row, whose text colour is chosen to suit its
    // background.
    SetTextColor(dc, (i->state & TVIS_CUT) && !marked ? GetSysColor(COLOR_GRAYTEXT) : textColor);
    const std::wstring t = TextOf(i);
    RECT tr{label.left + 2, label.top, label.right, label.bottom};
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (bold) {
        // The font must leave the device context before it is deleted.
        SelectObject(dc, oldFont);
        DeleteObject(bold);
    }
    if (i == selected_ && GetFocus() == h_) DrawFocusRect(dc, &label);
}

}  // namespace vemo::platform::controls::detail
