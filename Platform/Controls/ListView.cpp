// The "SysListView32" class in report view (and in list mode, as one column of items as wide as
// the control): rows of texts under the columns of a "SysHeader32" child, selection (single or multiple), focus, check boxes, images, sorting,
// custom draw, the wheel, the keys and the scroll bars (a row a step down, 8 pixels across with
// the header following; RowScrollBar.h). With LVS_EX_LABELTIP a cell whose text is shown cut
// unfolds it in a tip while the mouse rests on it (CellTip.h); a double click on a divider of
// the header sizes the column on its left to its widest text (LVSCW_AUTOSIZE).
//
// Every change of an item's state goes through LVN_ITEMCHANGING (a non-zero answer keeps the
// state) and LVN_ITEMCHANGED. A press selects (and focuses) the row under it; its release
// sends NM_CLICK with the row and sub-item, unless the mouse moved away first (LVN_BEGINDRAG).
// A press on a row's check box toggles its check and does not select. Texts given as
// LPSTR_TEXTCALLBACKW and images I_IMAGECALLBACK are asked of the parent (LVN_GETDISPINFOW)
// each time they are drawn or read.
#include <algorithm>
#include <numeric>
#include <vector>

#include "Platform/Controls/CellTip.h"
#include "Platform/Controls/ControlBase.h"
#include "Platform/Controls/RowScrollBar.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// Room kept for a check box or state image. Column 0 sets aside kStateBox + 2 = 18 pixels for it,
// and the 13-pixel box StateBoxRect draws from x = 4 ends at 17, inside that room. It also sets
// the least row height, 18.
constexpr int kStateBox = 16;
// Space left and right of a cell's text. TextRect takes it off when drawing and SetColumnWidth
// adds it twice when sizing to the text, so the two must change together.
constexpr int kPad = 6;

// One text of a row. When callback is set, text is empty and the real words are asked for by
// ListView::Text; the answer is not kept here.
struct Cell {
    std::wstring text;
    bool callback = false;
};

// A row has at least one cell once Insert has stored it, and the sorted insertion reads cells[0]
// without a check on that ground. Further cells appear when a sub-item is first written, so a row
// may hold fewer cells than there are columns.
struct Row {
    std::vector<Cell> cells;  // index = sub-item
    // LVIS_ flags in the low bits, and the state image number in bits 12 to 15: 0x1000 is an
    // unchecked box, 0x2000 a checked one.
    UINT state = 0;
    int image = -1;
    LPARAM lParam = 0;
    int indent = 0;
};

// Messages enter at Proc. Three pairs must stay in step: columns_ with the header's items,
// selected_ with the number of rows that carry LVIS_SELECTED, and focus_ with the row that carries
// LVIS_FOCUSED. NotifyParent hands control to the parent, which may send messages back and change
// the rows, so indexes and row references taken before a notice need a second look after it.
class ListView {
public:
    // The header does not exist yet at this point; WM_CREATE makes it. Layout and WM_SETFONT test
    // header_ for null for that reason.
    ListView(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        switch (m) {
            case WM_CREATE:
                // The header is made with no size and Layout places it. As a child of this window
                // it sends its HDN_ notices here, to WM_NOTIFY. If it cannot be made, the -1 below
                // makes the creation of the list itself fail.
                header_ = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG |
                                                                  ((Style() & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE),
                                          0, 0, 0, 0, h_, nullptr, nullptr, nullptr);
                if (!header_) return -1;
                Layout();
                return 0;
            case WM_SETFONT:
                font_ = reinterpret_cast<HFONT>(w);
                // Zero means "not measured": the next call of RowHeight works the height out again
                // with the new font.
                rowHeight_ = 0;
                if (header_) SendMessageW(header_, WM_SETFONT, w, 0);
                Layout();
                BarLater();
                if (LOWORD(l)) InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(font_);
            case WM_SIZE:
                // Layout comes first because SetLeft moves the header only when the offset
                // changes. The two calls after it pass the present offsets again, so that they are
                // clamped to the new size: a window that grew may have been scrolled further than
                // is now allowed.
                Layout();
                SetLeft(left_);
                SetTop(top_);
                return 0;
            case WM_WINDOWPOSCHANGED:
                // Owner-drawn rows are measured again (the owner's way to change their height).
                if (OwnerDrawn()) {
                    rowHeight_ = 0;
                    InvalidateRect(h_, nullptr, FALSE);
                }
                // DefWindowProcW turns this message into WM_SIZE and WM_MOVE, so without the call
                // a resize would not reach Layout. The row height is reset before it, and WM_SIZE
                // then already works with the new one.
                return DefWindowProcW(h_, m, w, l);
            case WM_PAINT: {
                if (barDirty_) {
                    // Rows, columns or the font changed since: the bars follow before the rows
                    // are drawn beside them.
                    SetLeft(left_);
                    SetTop(top_);
                }
                // BeginPaint comes after the bars are brought up to date, so whatever SetLeft and
                // SetTop invalidate still belongs to this paint and does not cause another.
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h_, &ps);
                if (dc) Paint(dc, ps.rcPaint);
                EndPaint(h_, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                // Paint fills the client area itself; erasing here as well would make the list
                // flicker.
                return 1;
            case WM_GETDLGCODE:
                // Inside a dialog this keeps the arrow keys and characters coming to the list
                // instead of moving the focus between controls.
                return DLGC_WANTARROWS | DLGC_WANTCHARS;
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                // The colour of the selection and the focus rectangle depend on having the focus,
                // so the rows are drawn again on both messages.
                InvalidateRect(h_, nullptr, FALSE);
                NotifyParent(h_, m == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
                return 0;
            case WM_NOTIFY: {
                auto* nm = reinterpret_cast<NMHEADERW*>(l);
                if (nm && nm->hdr.hwndFrom == header_) {
                    if (nm->hdr.code == HDN_ITEMCLICKW && !(Style() & LVS_NOSORTHEADER)) {
                        NMLISTVIEW lv{};
                        // A column click concerns no row, hence -1; iSubItem carries the header's
                        // index of the column, not the sub-item mapped to it in columns_.
                        lv.iItem = -1;
                        lv.iSubItem = nm->iItem;
                        NotifyParent(h_, &lv.hdr, LVN_COLUMNCLICK);
                    } else if (nm->hdr.code == HDN_ITEMCHANGEDW) {
                        InvalidateRect(h_, nullptr, FALSE);
                        // A changed width can leave the list scrolled too far to the right. The
                        // offset is clamped at once, while the bars wait for the next paint.
                        SetLeft(left_, false);
                    } else if (nm->hdr.code == HDN_DIVIDERDBLCLICKW) {
                        SetColumnWidth(nm->iItem, LVSCW_AUTOSIZE);
                        SetLeft(left_, false);
                    }
                    return 0;
                }
                return 0;
            }
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                if (exStyle_ & LVS_EX_LABELTIP) tip_.Message(h_, m, w, l);
                Press(m == WM_RBUTTONDOWN, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, static_cast<UINT>(w));
                return 0;
            case WM_MOUSELEAVE:
                if (tip_.Window()) tip_.Message(h_, m, w, l);
                return 0;
            case WM_MOUSEMOVE:
                if (exStyle_ & LVS_EX_LABELTIP) TipAt(w, l);
                // dragged_ lets one press start at most one drag. It is set even when the press
                // hit no row: no drag notice goes out then, but Release still sends no click for
                // it.
                if (pressing_ && !dragged_) {
                    const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                    if (BeyondDragDistance(pressAt_, p)) {
                        dragged_ = true;
                        if (pressItem_ >= 0) {
                            NMLISTVIEW lv{};
                            lv.iItem = pressItem_;
                            lv.ptAction = pressAt_;
                            NotifyParent(h_, &lv.hdr, pressRight_ ? LVN_BEGINRDRAG : LVN_BEGINDRAG);
                        }
                    }
                }
                return 0;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                Release(m == WM_RBUTTONUP, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                return 0;
            case WM_CAPTURECHANGED:
                // Losing the capture ends the press, so a button release that comes later finds
                // pressing_ false and is not taken for a click.
                pressing_ = false;
                return 0;
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK: {
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                LVHITTESTINFO hit{};
                hit.pt = p;
                HitTest(&hit);
                NMITEMACTIVATE nm{};
                nm.iItem = hit.iItem;
                nm.iSubItem = hit.iSubItem;
                nm.ptAction = p;
                // Windows sends the second press of a quick pair as a double click instead of a
                // button-down. Toggling here makes two fast clicks on a check box count as two
                // toggles, the first through Press, and no double click or activation is reported
                // for them.
                if (m == WM_LBUTTONDBLCLK && (hit.flags & LVHT_ONITEMSTATEICON) && Checkboxes()) {
                    ToggleCheck(hit.iItem);
                    return 0;
                }
                NotifyParent(h_, &nm.hdr, m == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK);
                if (m == WM_LBUTTONDBLCLK && hit.iItem >= 0) {
                    NMITEMACTIVATE act = nm;
                    NotifyParent(h_, &act.hdr, LVN_ITEMACTIVATE);
                }
                return 0;
            }
            case WM_MOUSEWHEEL:
                // One notch is WHEEL_DELTA (120) and moves three rows. Turning forward gives +120
                // and top_ - 3; two notches back give -240 and top_ + 6. SetTop keeps the result
                // in range.
                SetTop(top_ - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3);
                return 0;
            case WM_VSCROLL:
                SetTop(ScrollTarget(h_, SB_VERT, w, top_, PerPage(), Count()));
                return 0;
            case WM_HSCROLL:
                SetLeft(ScrollTarget(h_, SB_HORZ, w, left_, ClientWidth(), ColumnsWidth(), 8));
                return 0;
            case WM_KEYDOWN:
                if (tip_.Window()) tip_.Message(h_, m, w, l);
                Key(static_cast<UINT>(w));
                return 0;
            case WM_CHAR:
                return 0;
            // ---- Columns ----
            case LVM_INSERTCOLUMNW: {
                const auto* col = reinterpret_cast<const LVCOLUMNW*>(l);
                if (!col) return -1;
                HDITEMW hd = HeaderItem(*col);
                // The header decides the final index, and columns_ gets its entry at the index
                // returned, not at the one asked for. If the header refuses, columns_ is left as
                // it was.
                const int at = static_cast<int>(SendMessageW(header_, HDM_INSERTITEMW, w, reinterpret_cast<LPARAM>(&hd)));
                if (at < 0) return -1;
                // Without LVCF_SUBITEM the column shows the sub-item of its own index: a column
                // placed at 2 shows sub-item 2.
                columns_.insert(columns_.begin() + at, (col->mask & LVCF_SUBITEM) ? col->iSubItem : at);
                InvalidateRect(h_, nullptr, FALSE);
                SetLeft(left_, false);
                return at;
            }
            case LVM_SETCOLUMNW:
            case LVM_GETCOLUMNW: {
                auto* col = reinterpret_cast<LVCOLUMNW*>(l);
                if (!col || static_cast<size_t>(w) >= columns_.size()) return FALSE;
                if (m == LVM_SETCOLUMNW) {
                    HDITEMW hd = HeaderItem(*col);
                    if (col->mask & LVCF_SUBITEM) columns_[static_cast<size_t>(w)] = col->iSubItem;
                    SendMessageW(header_, HDM_SETITEMW, w, reinterpret_cast<LPARAM>(&hd));
                    InvalidateRect(h_, nullptr, FALSE);
                    return TRUE;
                }
                HDITEMW hd{};
                // Width and format are read every time and copied out only when asked for. The
                // text goes from the header straight into the caller's buffer, because pszText and
                // cchTextMax are handed on; HDI_TEXT is therefore set only when the caller gave
                // LVCF_TEXT.
                hd.mask = HDI_WIDTH | HDI_FORMAT | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
                hd.pszText = col->pszText;
                hd.cchTextMax = col->cchTextMax;
                SendMessageW(header_, HDM_GETITEMW, w, reinterpret_cast<LPARAM>(&hd));
                if (col->mask & LVCF_WIDTH) col->cx = hd.cxy;
                // The justification bits have the same values in HDF_ and LVCFMT_, so they are
                // returned without translation. PaintRow reads the alignment of a cell this way.
                if (col->mask & LVCF_FMT) col->fmt = hd.fmt & HDF_JUSTIFYMASK;
                if (col->mask & LVCF_SUBITEM) col->iSubItem = columns_[static_cast<size_t>(w)];
                if (col->mask & LVCF_ORDER) col->iOrder = static_cast<int>(w);
                return TRUE;
            }
            case LVM_DELETECOLUMN:
                if (static_cast<size_t>(w) >= columns_.size()) return FALSE;
                SendMessageW(header_, HDM_DELETEITEM, w, 0);
                // The header item and its entry here go together, otherwise later columns would
                // show the wrong sub-items. The cells of the rows stay: texts keep their sub-item
                // index, and a new column can show them again.
                columns_.erase(columns_.begin() + static_cast<ptrdiff_t>(w));
                InvalidateRect(h_, nullptr, FALSE);
                SetLeft(left_, false);
                return TRUE;
            case LVM_GETCOLUMNWIDTH:
                return static_cast<size_t>(w) < columns_.size() ? ColumnWidth(static_cast<int>(w)) : 0;
            case LVM_SETCOLUMNWIDTH: {
                // The width is the signed low word. The cast to short matters for the special
                // values: a low word of 0xFFFF becomes -1, LVSCW_AUTOSIZE, and 0xFFFE becomes -2,
                // LVSCW_AUTOSIZE_USEHEADER. Without it they would be read as widths of 65535 and
                // 65534.
                const LRESULT r = SetColumnWidth(static_cast<int>(w), static_cast<int>(static_cast<short>(LOWORD(l))));
                SetLeft(left_, false);
                return r;
            }
            case LVM_GETHEADER:
                return reinterpret_cast<LRESULT>(header_);
            // ---- Items ----
            case LVM_GETITEMCOUNT:
                return Count();
            case LVM_SETITEMCOUNT:
                // Only memory is set aside for the expected rows; Count does not change and no row
                // is added.
                rows_.reserve(static_cast<size_t>(w));
                return TRUE;
            case LVM_INSERTITEMW:
                return Insert(reinterpret_cast<const LVITEMW*>(l));
            case LVM_SETITEMW:
                return SetItem(reinterpret_cast<const LVITEMW*>(l)) ? TRUE : FALSE;
            case LVM_GETITEMW:
                return GetItem(reinterpret_cast<LVITEMW*>(l)) ? TRUE : FALSE;
            case LVM_SETITEMTEXTW: {
                const auto* item = reinterpret_cast<const LVITEMW*>(l);
                if (!item || !Valid(static_cast<int>(w))) return FALSE;
                LVITEMW copy = *item;
                // The row comes from wParam and the mask is replaced, so the caller needs to fill
                // in only iSubItem and pszText. The copy leaves the caller's structure untouched.
                copy.iItem = static_cast<int>(w);
                copy.mask = LVIF_TEXT;
                return SetItem(&copy) ? TRUE : FALSE;
            }
            case LVM_GETITEMTEXTW: {
                auto* item = reinterpret_cast<LVITEMW*>(l);
                if (!item || !Valid(static_cast<int>(w)) || !item->pszText || item->cchTextMax <= 0) return 0;
                const std::wstring text = Text(static_cast<int>(w), item->iSubItem);
                // One place is kept for the terminating zero: a buffer of 10 takes at most 9
                // characters. The return value counts the characters copied, not the length of the
                // full text.
                const size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
                std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), item->pszText);
                item->pszText[n] = 0;
                return static_cast<LRESULT>(n);
            }
            case LVM_DELETEITEM:
                return Delete(static_cast<int>(w)) ? TRUE : FALSE;
            case LVM_DELETEALLITEMS:
                DeleteAll();
                return TRUE;
            case LVM_GETNEXTITEM:
                return NextItem(static_cast<int>(w), static_cast<UINT>(LOWORD(l)));
            case LVM_GETSELECTEDCOUNT:
                return selected_;
            case LVM_SETITEMSTATE: {
                const auto* item = reinterpret_cast<const LVITEMW*>(l);
                if (!item) return FALSE;
                const int at = static_cast<int>(w);
                if (at == -1) {
                    // Row -1 stands for every row. Count() is read again on each turn because
                    // ChangeState notifies the parent, which may remove rows meanwhile.
                    for (int i = 0; i < Count(); ++i) ChangeState(i, item->state, item->stateMask);
                    return TRUE;
                }
                if (!Valid(at)) return FALSE;
                ChangeState(at, item->state, item->stateMask);
                return TRUE;
            }
            case LVM_GETITEMSTATE:
                return Valid(static_cast<int>(w)) ? (rows_[static_cast<size_t>(w)].state & static_cast<UINT>(l)) : 0;
            case LVM_GETSELECTIONMARK:
                return mark_;
            case LVM_SETSELECTIONMARK: {
                const int old = mark_;
                // The mark is stored without a check; Press and Key test it with Valid before they
                // extend a selection from it.
                mark_ = static_cast<int>(l);
                return old;
            }
            case LVM_HITTEST:
            case LVM_SUBITEMHITTEST: {
                auto* hit = reinterpret_cast<LVHITTESTINFO*>(l);
                if (!hit) return -1;
                HitTest(hit);
                // The plain hit test reports no sub-item, so the one found by HitTest is put back
                // to 0.
                if (m == LVM_HITTEST) hit->iSubItem = 0;
                return hit->iItem;
            }
            case LVM_GETITEMRECT: {
                auto* rect = reinterpret_cast<RECT*>(l);
                if (!rect || !Valid(static_cast<int>(w))) return FALSE;
                *rect = ItemPart(static_cast<int>(w), 0, rect->left);
                if (rect->left == LVIR_BOUNDS || rect->left == LVIR_SELECTBOUNDS) *rect = RowRect(static_cast<int>(w));
                return TRUE;
            }
            case LVM_GETSUBITEMRECT: {
                auto* rect = reinterpret_cast<RECT*>(l);
                // The rectangle carries the question in: top is the sub-item, left the part
                // wanted. In list mode there are no columns and the limit is 1, which leaves only
                // sub-item 0.
                if (!rect || !Valid(static_cast<int>(w)) || rect->top < 0 || rect->top >= std::max<int>(1, static_cast<int>(columns_.size())))
                    return FALSE;
                const int part = rect->left;
                // For sub-item 0 the bounds are those of the whole row, not of the first cell.
                if (rect->top == 0 && part == LVIR_BOUNDS) *rect = RowRect(static_cast<int>(w));
                else *rect = ItemPart(static_cast<int>(w), rect->top, part);
                return TRUE;
            }
            case LVM_ENSUREVISIBLE:
                if (!Valid(static_cast<int>(w))) return FALSE;
                EnsureVisible(static_cast<int>(w));
                return TRUE;
            case LVM_SCROLL:
                // The amount across is in pixels, the amount down is pixels turned into whole
                // rows: 45 pixels with rows of 20 move two rows. Both setters clamp, so too large
                // an amount stops at the edge.
                SetLeft(left_ + static_cast<int>(w));
                SetTop(top_ + static_cast<int>(l) / std::max(1, RowHeight()));
                return TRUE;
            case LVM_GETTOPINDEX:
                return top_;
            case LVM_GETCOUNTPERPAGE:
                return PerPage();
            case LVM_REDRAWITEMS:
            case LVM_UPDATE:
                InvalidateRect(h_, nullptr, FALSE);
                return TRUE;
            case LVM_SETEXTENDEDLISTVIEWSTYLE: {
                const DWORD old = exStyle_;
                // The mask names the bits to change, and a mask of 0 means all of them. With
                // styles 0x21, mask 0x20 and value 0, the result is 0x01: the bit outside the mask
                // survives. The caller gets the styles from before the change.
                const DWORD mask = w ? static_cast<DWORD>(w) : 0xFFFFFFFFu;
                exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(l) & mask);
                // Turning check boxes on gives every row the unchecked state image.
                if (!(old & LVS_EX_CHECKBOXES) && (exStyle_ & LVS_EX_CHECKBOXES))
                    for (Row& r : rows_)
                        if (!(r.state & LVIS_STATEIMAGEMASK)) r.state |= INDEXTOSTATEIMAGEMASK(1);
                InvalidateRect(h_, nullptr, FALSE);
                return static_cast<LRESULT>(old);
            }
            case LVM_GETEXTENDEDLISTVIEWSTYLE:
                return static_cast<LRESULT>(exStyle_);
            case LVM_GETTOOLTIPS:
                return reinterpret_cast<LRESULT>(tip_.Window());
            case LVM_SETIMAGELIST: {
                // LVSIL_STATE (2) is the last index of images_, so the test guards the array. The
                // list destroys neither the old image list nor the one it holds; the old handle
                // goes back to the caller.
                if (w > LVSIL_STATE) return 0;
                HIMAGELIST old = images_[w];
                images_[w] = reinterpret_cast<HIMAGELIST>(l);
                // The small images take part in the row height, so it is measured again.
                rowHeight_ = 0;
                BarLater();
                return reinterpret_cast<LRESULT>(old);
            }
            case LVM_GETIMAGELIST:
                return w <= LVSIL_STATE ? reinterpret_cast<LRESULT>(images_[w]) : 0;
            case LVM_SORTITEMS:
            case LVM_SORTITEMSEX:
                return Sort(reinterpret_cast<PFNLVCOMPARE>(l), static_cast<LPARAM>(w), m == LVM_SORTITEMSEX) ? TRUE : FALSE;
            case LVM_FINDITEMW:
                return Find(static_cast<int>(w), reinterpret_cast<const LVFINDINFOW*>(l));
            case LVM_GETSTRINGWIDTHW: {
                const auto* text = reinterpret_cast<LPCWSTR>(l);
                if (!text) return 0;
                HDC dc = GetDC(h_);
                HGDIOBJ old = SelectObject(dc, Font());
                SIZE size{};
                GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
                // The old font goes back into the DC before the DC is released, since the list's
                // font must not stay selected there.
                SelectObject(dc, old);
                ReleaseDC(h_, dc);
                return size.cx;
            }
            case LVM_SETBKCOLOR: back_ = static_cast<COLORREF>(l); InvalidateRect(h_, nullptr, FALSE); return TRUE;
            // CLR_DEFAULT is kept as a mark and turned into the system colour only when it is
            // read, so a list without a colour of its own follows a change of the system colours.
            case LVM_GETBKCOLOR: return static_cast<LRESULT>(back_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : back_);
            case LVM_SETTEXTCOLOR: text_ = static_cast<COLORREF>(l); InvalidateRect(h_, nullptr, FALSE); return TRUE;
            case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_);
            case LVM_SETTEXTBKCOLOR: textBack_ = static_cast<COLORREF>(l); InvalidateRect(h_, nullptr, FALSE); return TRUE;
            case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(textBack_);
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    // Read from the window each time and not cached, so a style changed from outside with
    // SetWindowLong takes effect at the next use.
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    bool Checkboxes() const { return (exStyle_ & LVS_EX_CHECKBOXES) != 0; }
    bool FullRow() const { return (exStyle_ & LVS_EX_FULLROWSELECT) != 0; }
    HFONT Font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    int Count() const { return static_cast<int>(rows_.size()); }
    bool Valid(int at) const { return at >= 0 && at < Count(); }

    // Passes on only the fields the mask names, so setting a width leaves title and alignment
    // alone. The title pointer is borrowed from the caller and must stay valid until the header
    // message has returned.
    static HDITEMW HeaderItem(const LVCOLUMNW& col) {
        HDITEMW hd{};
        if (col.mask & LVCF_WIDTH) {
            hd.mask |= HDI_WIDTH;
            hd.cxy = col.cx;
        }
        if (col.mask & LVCF_TEXT) {
            hd.mask |= HDI_TEXT;
            hd.pszText = col.pszText;
        }
        if (col.mask & LVCF_FMT) {
            hd.mask |= HDI_FORMAT;
            // HDF_STRING must go with the alignment: the format is replaced as a whole, and
            // without this flag the header would not show its title.
            hd.fmt = (col.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
        }
        return hd;
    }

    // Rows begin at this y, so every row rectangle and hit test depends on it. The result is 0
    // while there is no header or its own style is not visible, and the first row then starts at
    // the top of the client area.
    int HeaderHeight() const {
        // The header's own style: a list in a hidden window keeps its rows where they are.
        if (!header_ || !(GetWindowLongW(header_, GWL_STYLE) & WS_VISIBLE)) return 0;
        RECT r;
        GetWindowRect(header_, &r);
        return r.bottom - r.top;
    }
    void Layout() {
        if (!header_) return;
        RECT c;
        GetClientRect(h_, &c);
        // HDM_LAYOUT fills pos with the place the header wants within the client area. With left_
        // = 40 and a client width of 300, the header is then put at x = -40 with a width of 340,
        // so its right end still meets the edge of the list.
        WINDOWPOS pos{};
        HDLAYOUT layout{&c, &pos};
        SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        // Scrolled across, the header starts left of the client area by as much as the rows.
        SetWindowPos(header_, nullptr, pos.x - left_, pos.y, pos.cx + left_, (Style() & LVS_NOCOLUMNHEADER) ? 0 : pos.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    bool OwnerDrawn() const { return (Style() & LVS_OWNERDRAWFIXED) && (Style() & LVS_TYPEMASK) == LVS_REPORT; }
    // Measured once and kept until something sets rowHeight_ to 0. The owner of owner-drawn rows
    // is asked first, with text height + 5 offered as the default; an answer of 0 falls through to
    // the usual calculation.
    int RowHeight() {
        if (rowHeight_ == 0 && OwnerDrawn()) {
            const TEXTMETRICW tm = FontMetrics(h_, Font());
            rowHeight_ = static_cast<int>(MeasureOwnerItem(h_, ODT_LISTVIEW, 0, 0, static_cast<UINT>(tm.tmHeight + 5)));
        }
        if (rowHeight_ == 0) {
            const TEXTMETRICW tm = FontMetrics(h_, Font());
            int icon = 0, unused = 0;
            if (images_[LVSIL_SMALL]) ImageList_GetIconSize(images_[LVSIL_SMALL], &unused, &icon);
            // The largest need wins: a text height of 16 with 16-pixel icons gives max(21, 18, 18)
            // = 21. The last term keeps the result above zero, which matters because PerPage and
            // HitTest divide by it.
            rowHeight_ = std::max<int>({static_cast<int>(tm.tmHeight) + 5, icon + 2, kStateBox + 2});
        }
        return rowHeight_;
    }
    int PerPage() {
        RECT c;
        GetClientRect(h_, &c);
        // Counts whole rows only: a client height of 210 less a header of 24 leaves 186, which is
        // 9 rows of 20. The least answer is 1 even in a tiny window, so paging and clamping have
        // something to work with. Paint adds one for the row that is partly visible.
        return std::max(1, static_cast<int>(c.bottom - HeaderHeight()) / RowHeight());
    }
    // Widths live in the header alone and are asked for each time, so a divider the user drags
    // counts at once without a copy to keep up to date.
    int ColumnWidth(int column) const {
        HDITEMW hd{};
        hd.mask = HDI_WIDTH;
        SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
        return hd.cxy;
    }
    // The header answers in its own coordinates and itself starts at -left_. A column that begins
    // at 120 in the header is at 70 in the client area when the list is scrolled by 50.
    int ColumnLeft(int column) const {
        RECT r{};
        SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
        return r.left - left_;
    }
    int TotalWidth() const {
        // Without columns (the one column of items of the list mode) rows span the client area.
        if (columns_.empty()) {
            RECT c;
            GetClientRect(h_, &c);
            return c.right;
        }
        int w = 0;
        for (size_t i = 0; i < columns_.size(); ++i) w += ColumnWidth(static_cast<int>(i));
        return w;
    }
    int SubItemOf(int column) const { return columns_[static_cast<size_t>(column)]; }
    // The reverse of SubItemOf. Where two columns show the same sub-item the first one is found;
    // -1 means that no column shows it.
    int ColumnOf(int subItem) const {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i] == subItem) return static_cast<int>(i);
        return -1;
    }

    LRESULT SetColumnWidth(int column, int width) {
        if (column < 0 || static_cast<size_t>(column) >= columns_.size()) return FALSE;
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
            HDC dc = GetDC(h_);
            HGDIOBJ old = SelectObject(dc, Font());
            int widest = 0;
            const int sub = SubItemOf(column);
            // Automatic sizing measures the text of every row, not just those on screen, and asks
            // the parent for each callback text on the way. On a long list this costs accordingly.
            for (int i = 0; i < Count(); ++i) {
                const std::wstring t = Text(i, sub);
                SIZE s{};
                GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &s);
                widest = std::max<int>(widest, s.cx);
            }
            if (width == LVSCW_AUTOSIZE_USEHEADER) {
                wchar_t title[260] = {};
                HDITEMW hd{};
                hd.mask = HDI_TEXT;
                hd.pszText = title;
                hd.cchTextMax = 260;
                SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
                SIZE s{};
                GetTextExtentPoint32W(dc, title, static_cast<int>(std::wcslen(title)), &s);
                widest = std::max<int>(widest, s.cx);
            }
            SelectObject(dc, old);
            ReleaseDC(h_, dc);
            // In column 0 the box and image need room too. Text of 100 pixels with check boxes and
            // 16-pixel images gives 100 + 12 + 36 = 148. TextRect takes away 2 + 36 + 2 + 6 = 46
            // again and leaves 102, enough to show the text uncut.
            width = widest + 2 * kPad + (column == 0 ? Indent() : 0);
        }
        HDITEMW hd{};
        hd.mask = HDI_WIDTH;
        hd.cxy = std::max(0, width);
        SendMessageW(header_, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
        InvalidateRect(h_, nullptr, FALSE);
        return TRUE;
    }

    // Column 0's room before its label: the check box, then the small image.
    int Indent() const {
        int x = 0;
        if (Checkboxes() || images_[LVSIL_STATE]) x += kStateBox + 2;
        if (images_[LVSIL_SMALL]) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy);
            x += cx + 2;
        }
        return x;
    }

    RECT RowRect(int at) {
        RECT c;
        GetClientRect(h_, &c);
        // Rows that are scrolled out get a rectangle too. With a header of 24, rows of 20 and top_
        // = 5, row 7 starts at y = 64 and row 4 at y = 4, behind the header. The width ends with
        // the last column; callers that need the full client width widen it themselves.
        const int y = HeaderHeight() + (at - top_) * RowHeight();
        return RECT{-left_, y, std::max<int>(TotalWidth(), 0) - left_, y + RowHeight()};
    }
    RECT CellRect(int at, int column) {
        RECT r = RowRect(at);
        if (columns_.empty()) return r;
        r.left = ColumnLeft(column);
        r.right = r.left + ColumnWidth(column);
        return r;
    }
    RECT ItemPart(int at, int subItem, int part) {
        // A sub-item that no column shows is treated as column 0. Only column 0 is divided into
        // parts; for the others the whole cell is the answer, whatever part was asked for.
        const int column = std::max(0, ColumnOf(subItem));
        RECT cell = CellRect(at, column);
        if (column != 0) return cell;
        RECT icon = cell;
        // Works from left to right. For a cell at 0 with check boxes and 16-pixel images, x goes
        // from 2 to 20, the icon takes 20 to 38 and the label starts at 38. Without an image list
        // the icon part is empty.
        int x = cell.left + 2;
        if (Checkboxes() || images_[LVSIL_STATE]) x += kStateBox + 2;
        icon.left = x;
        if (images_[LVSIL_SMALL]) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy);
            x += cx + 2;
        }
        icon.right = x;
        if (part == LVIR_ICON) return icon;
        RECT label = cell;
        label.left = x;
        if (part == LVIR_LABEL) return label;
        return cell;
    }
    // Where a cell's text is drawn (the label less its padding).
    RECT TextRect(int at, int column) {
        const int sub = columns_.empty() ? 0 : SubItemOf(column);
        const RECT label = column == 0 ? ItemPart(at, sub, LVIR_LABEL) : CellRect(at, column);
        // The label of column 0 already begins behind the box and image, so 2 pixels are enough
        // there; other columns get the full padding.
        RECT tr{label.left + (column == 0 ? 2 : kPad), label.top, label.right - kPad, label.bottom};
        // With neither box nor image the first column is padded like the rest. The list mode keeps
        // the small gap.
        if (column == 0 && !columns_.empty() && Indent() == 0) tr.left = label.left + kPad;
        return tr;
    }
    // The label tip of the cell under the mouse: its text, and whether the cell shows it cut.
    void TipAt(WPARAM w, LPARAM l) {
        LVHITTESTINFO hit{};
        hit.pt = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        HitTest(&hit);
        // Off a label the tip still gets the mouse move, but without a cell or text to go with it.
        if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL)) return tip_.Message(h_, WM_MOUSEMOVE, w, l);
        const int column = columns_.empty() ? 0 : std::max(0, ColumnOf(hit.iSubItem));
        const std::wstring text = Text(hit.iItem, hit.iSubItem);
        // This is the rectangle PaintRow draws the text in, so "cut" here means the same as on
        // screen: text of 130 pixels in a rectangle of 118 counts as cut. An empty text does not.
        const RECT tr = TextRect(hit.iItem, column);
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, Font());
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(h_, dc);
        tip_.Message(h_, WM_MOUSEMOVE, w, l, hit.iItem, column, CellRect(hit.iItem, column), text,
                     !text.empty() && size.cx > tr.right - tr.left);
    }
    RECT StateBoxRect(int at) {
        const RECT cell = CellRect(at, 0);
        // Centres the 13-pixel box in the row: at a height of 21 it starts 4 pixels down.
        const int top = cell.top + (cell.bottom - cell.top - 13) / 2;
        return RECT{cell.left + 4, top, cell.left + 4 + 13, top + 13};
    }

    void HitTest(LVHITTESTINFO* hit) {
        hit->flags = 0;
        hit->iItem = -1;
        hit->iSubItem = 0;
        RECT c;
        GetClientRect(h_, &c);
        const POINT p = hit->pt;
        // The header is tested before the row is worked out, so the subtraction below cannot
        // become negative; a negative value would round towards zero and hit the top row by
        // mistake.
        if (p.y < HeaderHeight()) {
            hit->flags = LVHT_ABOVE;
            return;
        }
        // With top_ = 5, a header of 24 and rows of 20, a point at y = 70 gives 5 + 46 / 20 = row
        // 7. Below the last row the index is not valid and the point counts as nowhere.
        const int at = top_ + (p.y - HeaderHeight()) / RowHeight();
        if (p.y >= c.bottom || !Valid(at)) {
            hit->flags = p.y >= c.bottom ? LVHT_BELOW : LVHT_NOWHERE;
            return;
        }
        // To the right of the last column there is no item, even beside a row, so a press there
        // acts like one on empty space.
        if (p.x + left_ >= TotalWidth()) {
            hit->flags = LVHT_NOWHERE;
            return;
        }
        hit->iItem = at;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const int left = ColumnLeft(static_cast<int>(i));
            if (p.x >= left && p.x < left + ColumnWidth(static_cast<int>(i))) hit->iSubItem = SubItemOf(static_cast<int>(i));
        }
        // Measured from the left of column 0, so scrolling across does not matter. With check
        // boxes and 16-pixel images, 0 to 17 is the box, 18 to 35 the image and the rest the
        // label.
        const int x = p.x - (columns_.empty() ? 0 : ColumnLeft(0));
        if (hit->iSubItem == 0 && (Checkboxes() || images_[LVSIL_STATE]) && x < kStateBox + 2) hit->flags = LVHT_ONITEMSTATEICON;
        else if (hit->iSubItem == 0 && images_[LVSIL_SMALL] && x < Indent()) hit->flags = LVHT_ONITEMICON;
        else hit->flags = LVHT_ONITEMLABEL;
    }

    // ---- Items -------------------------------------------------------------------------------
    Cell& CellOf(Row& r, int sub) {
        // Makes the missing cells, so writing sub-item 3 of a row with one cell adds two empty
        // cells before it. sub must not be negative; SetItem tests that first. The reference is
        // good only until the cells grow again.
        if (static_cast<int>(r.cells.size()) <= sub) r.cells.resize(static_cast<size_t>(sub) + 1);
        return r.cells[static_cast<size_t>(sub)];
    }
    static void Store(Cell& cell, LPCWSTR text) {
        // LPSTR_TEXTCALLBACKW is a marker value and not a readable address, so it is compared
        // before anything is copied from the pointer. A null text is stored as empty.
        cell.callback = text == LPSTR_TEXTCALLBACKW;
        cell.text = (text && !cell.callback) ? text : L"";
    }

    std::wstring Text(int at, int sub) {
        if (!Valid(at)) return {};
        Row& r = rows_[static_cast<size_t>(at)];
        // A row without a cell for this sub-item has an empty text, not an error, as cells are
        // made only when written.
        if (sub < 0 || sub >= static_cast<int>(r.cells.size())) return {};
        const Cell& cell = r.cells[static_cast<size_t>(sub)];
        if (!cell.callback) return cell.text;
        wchar_t buf[1024] = {};
        NMLVDISPINFOW di{};
        di.item.mask = LVIF_TEXT;
        di.item.iItem = at;
        di.item.iSubItem = sub;
        di.item.lParam = r.lParam;
        // The parent may write into this buffer, up to 1023 characters and the zero, or point
        // pszText at a string of its own. The answer is copied before buf goes away, and a null
        // pointer or the callback marker in reply counts as empty.
        di.item.pszText = buf;
        di.item.cchTextMax = 1024;
        NotifyParent(h_, &di.hdr, LVN_GETDISPINFOW);
        if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKW) return {};
        return std::wstring(di.item.pszText, std::wcslen(di.item.pszText));
    }
    int Image(int at) {
        Row& r = rows_[static_cast<size_t>(at)];
        // at must be a valid row. A callback image is asked for with the row's lParam; a parent
        // that does not answer leaves the 0 the structure started with.
        if (r.image != I_IMAGECALLBACK) return r.image;
        NMLVDISPINFOW di{};
        di.item.mask = LVIF_IMAGE;
        di.item.iItem = at;
        di.item.lParam = r.lParam;
        NotifyParent(h_, &di.hdr, LVN_GETDISPINFOW);
        return di.item.iImage;
    }

    LRESULT Insert(const LVITEMW* item) {
        if (!item) return -1;
        Row r;
        if (item->mask & LVIF_TEXT) Store(CellOf(r, 0), item->pszText);
        else CellOf(r, 0);
        if (item->mask & LVIF_IMAGE) r.image = item->iImage;
        if (item->mask & LVIF_PARAM) r.lParam = item->lParam;
        if (item->mask & LVIF_INDENT) r.indent = item->iIndent;
        if (item->mask & LVIF_STATE) r.state = item->state & item->stateMask;
        // Check boxes show state image 1 for unchecked and 2 for checked, so a row that comes
        // without one starts unchecked.
        if (Checkboxes() && !(r.state & LVIS_STATEIMAGEMASK)) r.state |= INDEXTOSTATEIMAGEMASK(1);
        // An index past the end appends: 99 in a list of three rows becomes 3. In a list with a
        // sort style the index is replaced below.
        int at = std::clamp(item->iItem, 0, Count());
        if (Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
            const bool down = (Style() & LVS_SORTDESCENDING) != 0;
            const std::wstring& t = r.cells[0].text;
            // A binary search, which relies on the rows being in this order already. Equal texts
            // go behind those present: a new "c" among "a", "c", "c" lands at 3. The stored text
            // is compared by character code, so capitals come before small letters and a callback
            // text counts as empty.
            at = static_cast<int>(std::upper_bound(rows_.begin(), rows_.end(), t,
                                                   [down](const std::wstring& a, const Row& b) {
                                                       return down ? b.cells[0].text < a : a < b.cells[0].text;
                                                   }) -
                                  rows_.begin());
        }
        const bool selected = (r.state & LVIS_SELECTED) != 0;
        // The old selection is cleared before the row goes in, so the notices still carry the
        // indexes the parent knows.
        if (selected && (Style() & LVS_SINGLESEL)) ClearSelection(-1);
        rows_.insert(rows_.begin() + at, std::move(r));
        if (selected) ++selected_;
        if (rows_[static_cast<size_t>(at)].state & LVIS_FOCUSED) {
            // The row that had the focus may just have moved down by one. With focus_ = 2 and a
            // focused row inserted at 1, the old one is now at 3: its flag is cleared there and
            // focus_ becomes 1. These flags change directly, without change notices.
            if (focus_ >= at) ++focus_;
            if (Valid(focus_) && focus_ != at) rows_[static_cast<size_t>(focus_)].state &= ~LVIS_FOCUSED;
            focus_ = at;
        } else if (focus_ >= at) {
            ++focus_;
        }
        // The anchor of a Shift selection stays on its row.
        if (mark_ >= at) ++mark_;
        if (at < top_ + PerPage() + 1) InvalidateRect(h_, nullptr, FALSE);
        BarLater();
        NMLISTVIEW lv{};
        lv.iItem = at;
        // Sent last, when rows, focus and mark agree, so the parent can already query the new row.
        // The index reported may differ from the one asked for.
        NotifyParent(h_, &lv.hdr, LVN_INSERTITEM);
        return at;
    }

    bool SetItem(const LVITEMW* item) {
        if (!item || !Valid(item->iItem)) return false;
        Row& r = rows_[static_cast<size_t>(item->iItem)];
        if (item->iSubItem < 0) return false;
        // With only text or image in the mask, a sub-item above 0 stores its text and leaves the
        // row's image alone, since that image belongs to the row as a whole.
        if (item->iSubItem > 0 && (item->mask & ~(LVIF_TEXT | LVIF_IMAGE)) == 0) {
            if (item->mask & LVIF_TEXT) Store(CellOf(r, item->iSubItem), item->pszText);
            InvalidateRow(item->iItem);
            return true;
        }
        if (item->mask & LVIF_TEXT) Store(CellOf(r, item->iSubItem), item->pszText);
        if (item->mask & LVIF_IMAGE) r.image = item->iImage;
        if (item->mask & LVIF_INDENT) r.indent = item->iIndent;
        if (item->mask & LVIF_PARAM) r.lParam = item->lParam;
        // State comes after the plain fields because ChangeState notifies the parent, which may
        // change rows; r is not used again after this.
        if (item->mask & LVIF_STATE) ChangeState(item->iItem, item->state, item->stateMask);
        InvalidateRow(item->iItem);
        return true;
    }
    bool GetItem(LVITEMW* item) {
        if (!item || !Valid(item->iItem)) return false;
        const Row& r = rows_[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            const std::wstring t = Text(item->iItem, item->iSubItem);
            const size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::copy(t.begin(), t.begin() + static_cast<ptrdiff_t>(n), item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & LVIF_IMAGE) item->iImage = r.image;
        if (item->mask & LVIF_PARAM) item->lParam = r.lParam;
        if (item->mask & LVIF_INDENT) item->iIndent = r.indent;
        // Only the bits the caller named in stateMask are returned.
        if (item->mask & LVIF_STATE) item->state = r.state & item->stateMask;
        return true;
    }

    bool Delete(int at) {
        if (!Valid(at)) return false;
        NMLISTVIEW lv{};
        lv.iItem = at;
        lv.lParam = rows_[static_cast<size_t>(at)].lParam;
        // The notice goes out while the row still exists, so the parent can release what lParam
        // refers to. It may also change the list, hence the second test of the index afterwards.
        NotifyParent(h_, &lv.hdr, LVN_DELETEITEM);
        if (!Valid(at)) return false;
        if (rows_[static_cast<size_t>(at)].state & LVIS_SELECTED) --selected_;
        rows_.erase(rows_.begin() + at);
        // Indexes behind the gap move up by one: deleting row 2 turns focus_ 5 into 4. Deleting
        // the focused row leaves no focus; no neighbour takes it over.
        if (focus_ == at) focus_ = -1;
        else if (focus_ > at) --focus_;
        if (mark_ == at) mark_ = -1;
        else if (mark_ > at) --mark_;
        // Passing the present top clamps it again. Ten rows, five to a page, scrolled to 5: after
        // one deletion the furthest top is 4.
        SetTop(top_);
        InvalidateRect(h_, nullptr, FALSE);
        return true;
    }
    void DeleteAll() {
        NMLISTVIEW lv{};
        lv.iItem = -1;
        // A non-zero answer means the parent does not want a notice for each row. Otherwise every
        // row is announced with its lParam before any is removed.
        const bool quiet = NotifyParent(h_, &lv.hdr, LVN_DELETEALLITEMS) != 0;
        if (!quiet) {
            for (int i = 0; i < Count(); ++i) {
                NMLISTVIEW one{};
                one.iItem = i;
                one.lParam = rows_[static_cast<size_t>(i)].lParam;
                NotifyParent(h_, &one.hdr, LVN_DELETEITEM);
            }
        }
        rows_.clear();
        selected_ = 0;
        focus_ = mark_ = -1;
        // Set directly instead of through SetTop, which would measure the rows right away; the
        // bars follow at the next paint.
        top_ = 0;
        BarLater();
    }

    int NextItem(int start, UINT flags) const {
        // Each state flag asked for must be set on the row, so selected and focused together means
        // both. No flags at all matches any row.
        auto matches = [&](int i) {
            const UINT s = rows_[static_cast<size_t>(i)].state;
            if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) return false;
            if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) return false;
            if ((flags & LVNI_CUT) && !(s & LVIS_CUT)) return false;
            if ((flags & LVNI_DROPHILITED) && !(s & LVIS_DROPHILITED)) return false;
            return true;
        };
        if (flags & LVNI_ABOVE) {
            // Searches upwards from the row before start. A start beyond the end is brought back
            // to the last row.
            for (int i = std::min(start, Count()) - 1; i >= 0; --i)
                if (matches(i)) return i;
            return -1;
        }
        // When the focus is the only state asked for, focus_ answers without a search. From -1
        // with the focus on 4 the answer is 4; from 4 it is -1, which ends a caller's loop.
        if ((flags & 0x0F) == LVNI_FOCUSED && !(flags & LVNI_BELOW)) return focus_ > start ? focus_ : -1;
        // start itself is left out, so -1 begins at row 0 and a result can be passed back in to
        // find the next one.
        for (int i = std::max(start + 1, 0); i < Count(); ++i)
            if (matches(i)) return i;
        return -1;
    }

    // One row's state change through LVN_ITEMCHANGING / LVN_ITEMCHANGED; false when nothing
    // changed or the parent refused.
    bool ChangeState(int at, UINT state, UINT mask) {
        Row& r = rows_[static_cast<size_t>(at)];
        const UINT old = r.state;
        // Only bits inside the mask change. A focused, selected and checked row, 0x2003, given
        // state 0x1000 with mask 0xF000 becomes 0x1003: unchecked, the rest kept. If nothing
        // changes the parent hears nothing.
        const UINT next = (old & ~mask) | (state & mask);
        if (next == old) return false;
        NMLISTVIEW lv{};
        lv.iItem = at;
        lv.uNewState = next;
        lv.uOldState = old;
        lv.uChanged = LVIF_STATE;
        lv.lParam = r.lParam;
        lv.ptAction = pressAt_;
        if (NotifyParent(h_, &lv.hdr, LVN_ITEMCHANGING)) return false;
        if (!Valid(at)) return false;
        // The row is looked up again because the parent may have added or removed rows during the
        // notice, which can move them in memory.
        Row& row = rows_[static_cast<size_t>(at)];
        if ((next & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
            // The other rows are cleared before this one is counted, so that while ClearSelection
            // runs, selected_ counts only those others and its loop can stop early.
            if (Style() & LVS_SINGLESEL) ClearSelection(at);
            ++selected_;
        } else if (!(next & LVIS_SELECTED) && (old & LVIS_SELECTED)) {
            --selected_;
        }
        if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
            // The row that had the focus gives it up through a change of its own, with its own
            // notices. The nested call only takes a flag away and so goes no deeper.
            if (Valid(focus_) && focus_ != at) ChangeState(focus_, 0, LVIS_FOCUSED);
            focus_ = at;
        } else if (!(next & LVIS_FOCUSED) && (old & LVIS_FOCUSED) && focus_ == at) {
            focus_ = -1;
        }
        // Worked out from the row's present state and not from next, so bits outside the mask that
        // changed during the notices are kept. The closing notice reports this final value.
        row.state = (row.state & ~mask) | (state & mask);
        InvalidateRow(at);
        lv.uNewState = row.state;
        NotifyParent(h_, &lv.hdr, LVN_ITEMCHANGED);
        return true;
    }
    void ClearSelection(int except) {
        if (selected_ == 0) return;
        // Stops as soon as no selected row is left, which spares the rest of a long list. A row
        // whose change the parent refuses stays selected and counted.
        for (int i = 0; i < Count() && selected_ > 0; ++i)
            if (i != except && (rows_[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
    }
    void SelectOnly(int at) {
        // The others are cleared first; then selection and focus are set in one change, so the
        // parent gets one pair of notices for the row. The row also becomes the anchor for later
        // Shift selections.
        ClearSelection(at);
        ChangeState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        mark_ = at;
    }
    void ToggleCheck(int at) {
        // State image 2 is the checked box and turns into 1; anything else, including no state
        // image, turns into 2. The change goes through ChangeState, so the parent can refuse it.
        // at must be a valid row.
        const UINT check = (rows_[static_cast<size_t>(at)].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? 1 : 2;
        ChangeState(at, INDEXTOSTATEIMAGEMASK(check), LVIS_STATEIMAGEMASK);
    }

    bool Sort(PFNLVCOMPARE compare, LPARAM data, bool byIndex) {
        if (!compare) return false;
        // Indexes are sorted, not rows. The compare function may read the list by index while it
        // runs, so rows_ has to stay in place until the order is settled.
        std::vector<int> order(rows_.size());
        std::iota(order.begin(), order.end(), 0);
        // Rows that compare equal keep their order, so sorting by one column and then by another
        // leaves the first order inside equal values.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const LPARAM x = byIndex ? a : rows_[static_cast<size_t>(a)].lParam;
            const LPARAM y = byIndex ? b : rows_[static_cast<size_t>(b)].lParam;
            return compare(x, y, data) < 0;
        });
        std::vector<Row> sorted;
        sorted.reserve(rows_.size());
        int focus = -1, mark = -1;
        for (size_t i = 0; i < order.size(); ++i) {
            // Focus and mark follow their rows: with order {2, 0, 1} the focused row 0 ends up at
            // 1. The selection needs no such care, since its flags move with the rows and their
            // number stays the same.
            if (order[i] == focus_) focus = static_cast<int>(i);
            if (order[i] == mark_) mark = static_cast<int>(i);
            sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
        }
        rows_ = std::move(sorted);
        focus_ = focus;
        mark_ = mark;
        InvalidateRect(h_, nullptr, FALSE);
        return true;
    }
    int Find(int start, const LVFINDINFOW* info) {
        if (!info) return -1;
        const int n = Count();
        for (int k = 0; k < n; ++k) {
            // The search begins after start, so -1 means from the first row. With five rows, start
            // 3 and LVFI_WRAP the order is 4, 0, 1, 2, 3: the start row comes last. An empty list
            // never enters the loop, so the remainder below is not taken by zero.
            const int i = start + 1 + k;
            if (i >= n && !(info->flags & LVFI_WRAP)) break;
            const int at = i % n;
            const Row& r = rows_[static_cast<size_t>(at)];
            if (info->flags & LVFI_PARAM) {
                if (r.lParam == info->lParam) return at;
            } else if ((info->flags & (LVFI_STRING | LVFI_PARTIAL)) && info->psz) {
                // The text is that of sub-item 0, asked of the parent where it is a callback. The
                // match is exact, capitals included; with LVFI_PARTIAL only the beginning has to
                // agree.
                const std::wstring t = Text(at, 0), want = info->psz;
                if ((info->flags & LVFI_PARTIAL) ? t.compare(0, want.size(), want) == 0 : t == want) return at;
            }
        }
        return -1;
    }

    // ---- Scrolling -----------------------------------------------------------------------------
    // Every move of the top row or the left edge comes here or to SetLeft and reaches the bars at
    // once; changes of the rows, columns or font reach them at the next paint (BarLater), so
    // that filling a list measures nothing before its owner is ready to answer.
    void SetTop(int top) {
        // The furthest top still fills the page: 100 rows at 9 to a page allow 0 to 91. When all
        // rows fit, the only top is 0.
        top = std::clamp(top, 0, std::max(0, Count() - PerPage()));
        if (top != top_) {
            top_ = top;
            InvalidateRect(h_, nullptr, FALSE);
        }
        // The bars are refreshed even when the top stays, because the number of rows or the page
        // size may have changed.
        UpdateBar();
    }
    void BarLater() {
        barDirty_ = true;
        // Not only for the look: it is the paint this asks for that finds barDirty_ and sets the
        // bars.
        InvalidateRect(h_, nullptr, FALSE);
    }
    void UpdateBar() {
        // Cleared first, so a BarLater that arrives while the bars are being set is kept for the
        // next paint.
        barDirty_ = false;
        const bool off = (Style() & LVS_NOSCROLL) != 0;
        ShowScrollRange(h_, SB_VERT, off, Count(), PerPage(), top_);
        // Comes after the vertical bar because that bar takes part of the client width, which is
        // read only here.
        ShowScrollRange(h_, SB_HORZ, off, ColumnsWidth(), ClientWidth(), left_);
    }
    // The columns' width across (0 in the list mode, whose one column is the client area).
    int ColumnsWidth() const { return columns_.empty() ? 0 : TotalWidth(); }
    int ClientWidth() const {
        RECT c;
        GetClientRect(h_, &c);
        return c.right;
    }
    // Columns 500 wide in a client area of 300 allow offsets from 0 to 200; in list mode only 0 is
    // possible. A real move also moves the header through Layout. barNow is false for column
    // changes, which often come in a series.
    void SetLeft(int left, bool barNow = true) {
        left = std::clamp(left, 0, std::max(0, ColumnsWidth() - ClientWidth()));
        if (left != left_) {
            left_ = left;
            Layout();
            InvalidateRect(h_, nullptr, FALSE);
        }
        if (barNow) UpdateBar();
        else BarLater();
    }
    void EnsureVisible(int at) {
        // Scrolls no further than needed: upwards the row becomes the first, downwards the last.
        // With 9 to a page and top_ = 0, row 12 gives a top of 4, which shows 4 to 12.
        if (at < top_) SetTop(at);
        else if (at >= top_ + PerPage()) SetTop(at - PerPage() + 1);
    }
    void InvalidateRow(int at) {
        // The row just after the last whole one counts as visible too, since part of it may show
        // at the bottom.
        if (at < top_ || at > top_ + PerPage()) return;
        RECT r = RowRect(at);
        RECT c;
        GetClientRect(h_, &c);
        r.right = c.right;
        InvalidateRect(h_, &r, FALSE);
    }

    // ---- Input -----------------------------------------------------------------------------------
    void Press(bool right, POINT p, UINT keys) {
        // Taking the focus sends notices in which the parent may change the list, so the hit test
        // comes after it.
        if (GetFocus() != h_) SetFocus(h_);
        LVHITTESTINFO hit{};
        hit.pt = p;
        HitTest(&hit);
        // Kept for the rest of the press: WM_MOUSEMOVE measures the drag from here, and Release
        // reports this row and sub-item. ChangeState also passes the point on in its notices.
        pressAt_ = p;
        pressRight_ = right;
        pressItem_ = hit.iItem;
        pressSub_ = hit.iSubItem;
        pressing_ = true;
        dragged_ = false;
        // With the capture the release comes here even if the mouse has left the window by then.
        SetCapture(h_);
        if (hit.iItem < 0) {
            if (!right && !(keys & MK_CONTROL)) ClearSelection(-1);
            return;
        }
        if (!right && (hit.flags & LVHT_ONITEMSTATEICON) && Checkboxes()) {
            // The press stays recorded, so the release still sends its NM_CLICK for the row.
            ToggleCheck(hit.iItem);
            return;
        }
        const bool multi = !(Style() & LVS_SINGLESEL);
        if (multi && !right && (keys & MK_CONTROL)) {
            const bool on = (rows_[static_cast<size_t>(hit.iItem)].state & LVIS_SELECTED) != 0;
            // Ctrl turns this row's selection over and leaves the others alone; the row takes the
            // focus and becomes the new anchor either way.
            ChangeState(hit.iItem, (on ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            mark_ = hit.iItem;
        } else if (multi && !right && (keys & MK_SHIFT) && Valid(mark_)) {
            // The range runs from the anchor to the row, in either direction, and mark_ stays put.
            // With the anchor at 3, Shift on 6 selects 3 to 6, and Shift on 1 after that selects 1
            // to 3. Rows already in the right state cause no notices.
            const int a = std::min(mark_, hit.iItem), b = std::max(mark_, hit.iItem);
            for (int i = 0; i < Count(); ++i)
                if ((i < a || i > b) && (rows_[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
            for (int i = a; i <= b; ++i) ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
            ChangeState(hit.iItem, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if (!(right && (rows_[static_cast<size_t>(hit.iItem)].state & LVIS_SELECTED))) {
            // The condition above leaves out a right press on a selected row: the selection stays
            // whole, so a menu opened there can apply to several rows.
            SelectOnly(hit.iItem);
        }
    }
    void Release(bool right, POINT p) {
        // The release of the other button does not end the press.
        if (!pressing_ || right != pressRight_) return;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window at
        // once.
        pressing_ = false;
        if (GetCapture() == h_) ReleaseCapture();
        if (dragged_) return;
        NMITEMACTIVATE nm{};
        // The row of the press is reported, even if the list has scrolled or the mouse has moved
        // slightly since.
        nm.iItem = pressItem_;
        nm.iSubItem = pressSub_;
        nm.ptAction = p;
        nm.uKeyFlags = (GetKeyState(VK_CONTROL) < 0 ? LVKF_CONTROL : 0) | (GetKeyState(VK_SHIFT) < 0 ? LVKF_SHIFT : 0);
        const LRESULT handled = NotifyParent(h_, &nm.hdr, right ? NM_RCLICK : NM_CLICK);
        // A right click the parent did not answer becomes WM_CONTEXTMENU, which takes screen
        // coordinates. The window is tested first because the click's handler may have destroyed
        // it.
        if (right && !handled && IsWindow(h_)) {
            POINT screen = p;
            ClientToScreen(h_, &screen);
            if (HWND parent = GetParent(h_))
                SendMessageW(parent, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h_), MAKELPARAM(screen.x, screen.y));
        }
    }
    void Key(UINT vk) {
        NMLVKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(vk);
        // The parent hears of the key first and may change or destroy the list, so the rows and
        // the focus are looked at only afterwards.
        NotifyParent(h_, &kd.hdr, LVN_KEYDOWN);
        if (!IsWindow(h_) || rows_.empty()) return;
        // Without a focus the start is -1: Down leads to row 0, and Up gives -2, which the clamp
        // below also turns into 0.
        const int from = Valid(focus_) ? focus_ : -1;
        int to = from;
        switch (vk) {
            case VK_UP: to = from - 1; break;
            case VK_DOWN: to = from + 1; break;
            case VK_HOME: to = 0; break;
            case VK_END: to = Count() - 1; break;
            // A page keeps one row in common: with 9 to a page, Page Up from row 20 leads to 12
            // and Page Down to 28.
            case VK_PRIOR: to = from - PerPage() + 1; break;
            case VK_NEXT: to = from + PerPage() - 1; break;
            case VK_SPACE:
                if (Checkboxes() && Valid(from)) ToggleCheck(from);
                return;
            case 'A':
                if (GetKeyState(VK_CONTROL) < 0 && !(Style() & LVS_SINGLESEL))
                    for (int i = 0; i < Count(); ++i) ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
                return;
            default:
                return;
        }
        to = std::clamp(to, 0, Count() - 1);
        // At either end of the list a further key press does nothing and sends no change notices.
        if (to == from) return;
        // Shift with a move extends the selection from the anchor in a multi-selection list.
        if (GetKeyState(VK_SHIFT) < 0 && !(Style() & LVS_SINGLESEL) && Valid(mark_)) {
            const int a = std::min(mark_, to), b = std::max(mark_, to);
            for (int i = 0; i < Count(); ++i)
                if ((i < a || i > b) && (rows_[static_cast<size_t>(i)].state & LVIS_SELECTED)) ChangeState(i, 0, LVIS_SELECTED);
            for (int i = a; i <= b; ++i) ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
            ChangeState(to, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
            SelectOnly(to);
        }
        // Scrolls after the selection has moved, and only if the row lies outside the page.
        EnsureVisible(to);
    }

    // ---- Painting --------------------------------------------------------------------------------
    void Paint(HDC dc, const RECT& update) {
        RECT c;
        GetClientRect(h_, &c);
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = c;
        // The answer decides which later stages the parent hears of: after erasing, per row and
        // after painting. CDRF_SKIPDEFAULT means the parent has drawn the whole list.
        const LRESULT pre = CustomDraw(h_, &cd.nmcd, CDDS_PREPAINT);
        if (pre & CDRF_SKIPDEFAULT) return;
        const COLORREF back = back_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : back_;
        Fill(dc, c, back);
        if (pre & CDRF_NOTIFYPOSTERASE) {
            cd.nmcd.rc = c;
            CustomDraw(h_, &cd.nmcd, CDDS_POSTERASE);
        }
        HGDIOBJ oldFont = SelectObject(dc, Font());
        SetBkMode(dc, TRANSPARENT);
        // One row more than fits, for the partly visible one: top_ = 5 and 9 to a page draw rows 5
        // to 14, as far as they exist.
        const int last = std::min(Count(), top_ + PerPage() + 1);
        for (int i = top_; i < last; ++i) {
            RECT row = RowRect(i);
            row.right = c.right;
            RECT overlap;
            // Rows outside the update area are passed over, which also spares asking the parent
            // for their texts and images.
            if (!IntersectRect(&overlap, &row, &update)) continue;
            PaintRow(dc, i, (pre & CDRF_NOTIFYITEMDRAW) != 0, cd);
        }
        // Drawn after the rows, since their backgrounds and selection would cover the lines.
        if (exStyle_ & LVS_EX_GRIDLINES) PaintGrid(dc, c);
        SelectObject(dc, oldFont);
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.rc = c;
            cd.nmcd.dwItemSpec = 0;
            CustomDraw(h_, &cd.nmcd, CDDS_POSTPAINT);
        }
    }

    void PaintRow(HDC dc, int at, bool itemStages, NMLVCUSTOMDRAW& cd) {
        const Row& r = rows_[static_cast<size_t>(at)];
        const bool focused = GetFocus() == h_;
        bool selected = (r.state & LVIS_SELECTED) && (focused || (Style() & LVS_SHOWSELALWAYS));
        const COLORREF textDefault = text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_;
        // cd is shared by the whole paint and still holds what the last row or the parent left in
        // it, so its fields are filled again for each row.
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(at);
        cd.nmcd.uItemState = ((r.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((r.state & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = r.lParam;
        cd.nmcd.rc = RowRect(at);
        cd.iSubItem = 0;
        cd.clrText = textDefault;
        cd.clrTextBk = textBack_;
        // Owner-drawn rows go to the owner entirely; the custom draw stages for items are not sent
        // for them.
        if (OwnerDrawn()) {
            const UINT state = (selected ? ODS_SELECTED : 0) | ((r.state & LVIS_FOCUSED) && focused ? ODS_FOCUS : 0) |
                               (IsWindowEnabled(h_) ? 0 : ODS_DISABLED);
            DrawOwnerItem(h_, ODT_LISTVIEW, dc, static_cast<UINT>(at), ODA_DRAWENTIRE, state, RowRect(at),
                          static_cast<ULONG_PTR>(r.lParam));
            return;
        }
        LRESULT answer = CDRF_DODEFAULT;
        if (itemStages) answer = CustomDraw(h_, &cd.nmcd, CDDS_ITEMPREPAINT);
        if (answer & CDRF_SKIPDEFAULT) return;
        // The parent may take the selected and focus marks off the row (uItemState).
        bool focusMark = (r.state & LVIS_FOCUSED) && focused;
        if (itemStages) {
            // The marks can only be taken away here: a flag the parent adds does not make a row
            // look selected or focused.
            selected = selected && (cd.nmcd.uItemState & CDIS_SELECTED);
            focusMark = focusMark && (cd.nmcd.uItemState & CDIS_FOCUS);
        }
        // The colours left after the row's stage are the starting point for each of its cells.
        const COLORREF rowText = cd.clrText, rowBack = cd.clrTextBk;
        const bool subStages = itemStages && (answer & CDRF_NOTIFYSUBITEMDRAW);
        const RECT rowRect = RowRect(at);
        // The row's own background (a colour the parent gave) before the sub-items' stages,
        // so that what the parent draws in them stays; then the selection.
        if (rowBack != CLR_DEFAULT && rowBack != CLR_NONE) Fill(dc, rowRect, rowBack);
        // Without the focus the selection is drawn in the button colour with ordinary text. It
        // gets that far only with LVS_SHOWSELALWAYS, because selected is false otherwise.
        const COLORREF highlight = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        const COLORREF highlightText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textDefault;
        const size_t columns = std::max<size_t>(1, columns_.size());
        for (size_t col = 0; col < columns; ++col) {
            const int sub = columns_.empty() ? 0 : SubItemOf(static_cast<int>(col));
            RECT cell = columns_.empty() ? rowRect : CellRect(at, static_cast<int>(col));
            COLORREF textColor = rowText, backColor = CLR_DEFAULT;
            if (subStages) {
                cd.nmcd.rc = cell;
                cd.iSubItem = sub;
                // Set again for each cell, so a colour the parent gave one cell does not run on
                // into the next.
                cd.clrText = rowText;
                cd.clrTextBk = rowBack;
                const LRESULT subAnswer = CustomDraw(h_, &cd.nmcd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
                if (subAnswer & CDRF_SKIPDEFAULT) continue;
                textColor = cd.clrText;
                backColor = cd.clrTextBk;
                if (backColor != CLR_DEFAULT && backColor != CLR_NONE && backColor != rowBack) Fill(dc, cell, backColor);
                // CDRF_DOERASE: the cell gets only its background.
                if (subAnswer & CDRF_DOERASE) continue;
            }
            RECT label = col == 0 ? ItemPart(at, sub, LVIR_LABEL) : cell;
            const bool paintSelected = selected && (FullRow() || col == 0);
            if (paintSelected) {
                // With full-row selection each cell paints its own piece of the band; otherwise
                // only the label of the first column is marked and the icons stay clear. The
                // selection's text colour replaces one the parent gave.
                RECT band = FullRow() ? cell : label;
                Fill(dc, band, highlight);
                textColor = highlightText;
            }
            if (col == 0) PaintIcons(dc, at);
            const std::wstring t = Text(at, sub);
            RECT tr = TextRect(at, static_cast<int>(col));
            // DT_NOPREFIX shows an "&" as it is instead of underlining the next letter, and text
            // that is too long ends in dots.
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            if (!columns_.empty()) {
                LVCOLUMNW info{};
                info.mask = LVCF_FMT;
                // Calls the message handler directly to get the column's alignment from the
                // header. Only LVCF_FMT is asked for, so the empty text pointer is not used.
                Proc(LVM_GETCOLUMNW, col, reinterpret_cast<LPARAM>(&info));
                if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) format |= DT_RIGHT;
                else if ((info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) format |= DT_CENTER;
            }
            SetTextColor(dc, textColor == CLR_DEFAULT ? textDefault : textColor);
            DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &tr, format);
            if (subStages) {
                cd.nmcd.rc = cell;
                cd.iSubItem = sub;
                (void)cd;
            }
        }
        // Drawn after the cells, whose fills would otherwise cover the rectangle.
        if (focusMark) {
            RECT f = FullRow() ? rowRect : ItemPart(at, 0, LVIR_LABEL);
            DrawFocusRect(dc, &f);
        }
        if (itemStages && (answer & CDRF_NOTIFYPOSTPAINT)) {
            cd.nmcd.rc = rowRect;
            cd.iSubItem = 0;
            CustomDraw(h_, &cd.nmcd, CDDS_ITEMPOSTPAINT);
        }
    }

    void PaintIcons(HDC dc, int at) {
        const Row& r = rows_[static_cast<size_t>(at)];
        // The state image number sits in bits 12 to 15: 0x2000 gives 2. It counts from 1, with 0
        // for none, so the image drawn from the state list is number - 1. Without a state list,
        // check boxes are drawn by the system.
        const UINT stateImage = (r.state & LVIS_STATEIMAGEMASK) >> 12;
        if (images_[LVSIL_STATE] && stateImage > 0) {
            const RECT cell = CellRect(at, 0);
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images_[LVSIL_STATE], &cx, &cy);
            ImageList_Draw(images_[LVSIL_STATE], static_cast<int>(stateImage) - 1, dc, cell.left + 2,
                           cell.top + (cell.bottom - cell.top - cy) / 2, ILD_TRANSPARENT);
        } else if (Checkboxes()) {
            RECT box = StateBoxRect(at);
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (stateImage == 2 ? DFCS_CHECKED : 0));
        }
        if (images_[LVSIL_SMALL]) {
            const int image = Image(at);
            // A negative index draws nothing, but ItemPart keeps the room, so labels with and
            // without an image line up.
            if (image >= 0) {
                const RECT icon = ItemPart(at, 0, LVIR_ICON);
                int cx = 0, cy = 0;
                ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy);
                ImageList_Draw(images_[LVSIL_SMALL], image, dc, icon.left, icon.top + (icon.bottom - icon.top - cy) / 2,
                               ILD_TRANSPARENT | ((r.state & LVIS_SELECTED) && GetFocus() == h_ ? ILD_SELECTED : 0));
            }
        }
    }

    void PaintGrid(HDC dc, const RECT& c) {
        const COLORREF line = RGB(240, 240, 240);
        const int top = HeaderHeight();
        // Lines lie on the last pixel of each row: with a header of 24 and rows of 20 at y = 43,
        // 63 and so on, down to the bottom even where there are no rows.
        for (int y = top + RowHeight() - 1; y < c.bottom; y += RowHeight()) Fill(dc, RECT{0, y, c.right, y + 1}, line);
        int x = -left_;
        for (size_t i = 0; i < columns_.size(); ++i) {
            x += ColumnWidth(static_cast<int>(i));
            Fill(dc, RECT{x - 1, top, x, c.bottom}, line);
        }
    }

    HWND h_;
    HWND header_ = nullptr;
    // Belongs to whoever sent WM_SETFONT; the list does not delete it.
    HFONT font_ = nullptr;
    std::vector<int> columns_;  // the sub-item shown in each column
    std::vector<Row> rows_;
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE.
    HIMAGELIST images_[3] = {nullptr, nullptr, nullptr};
    DWORD exStyle_ = 0;
    COLORREF back_ = CLR_DEFAULT, text_ = CLR_DEFAULT, textBack_ = CLR_DEFAULT;
    // top_ is the first row shown, mark_ the anchor for Shift selections, selected_ the number of
    // selected rows. focus_ and mark_ are -1 when there is none, and rowHeight_ is 0 until
    // measured. Insert, Delete, DeleteAll and Sort must each carry the first two indexes along.
    int top_ = 0, focus_ = -1, mark_ = -1, selected_ = 0, rowHeight_ = 0;
    int left_ = 0;  // pixels scrolled across
    bool barDirty_ = false;
    bool pressing_ = false, pressRight_ = false, dragged_ = false;
    POINT pressAt_{0, 0};
    int pressItem_ = -1, pressSub_ = 0;
    CellTip tip_;
};

}  // namespace

namespace detail {
// Has to run before the first list is created, since Windows finds a window's procedure through
// its registered class.
void RegisterListViewClass() { RegisterControlClass(WC_LISTVIEWW, ControlProc<ListView>); }
}  // namespace detail

}  // namespace vemo::platform::controls
