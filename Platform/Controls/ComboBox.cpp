// The "ComboBox" class: a field (the chosen item's text, or an "Edit" child with
// CBS_DROPDOWN) with an arrow button, and its items in a "ComboLBox" pop-up list that drops
// below it.
//
// Opening sends CBN_DROPDOWN before the list shows; a choice in the list sends CBN_SELENDOK,
// CBN_CLOSEUP and, when the selection changed, CBN_SELCHANGE; leaving without a choice sends
// CBN_SELENDCANCEL and CBN_CLOSEUP. Up and Down on the closed field change the selection
// (CBN_SELCHANGE); F4 and Alt+Down open and close the list; while it is open the arrows move
// in it, Enter chooses and Esc leaves.
//
// Owner-drawn combo boxes have their parent measure the field and the items and draw them.
#include <algorithm>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kArrowWidth = 17;
constexpr int kEditId = 1001;

class ComboBox {
public:
    ComboBox(HWND h, const CREATESTRUCTW& cs) : h_(h), listHeight_(std::max(0, cs.cy)) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        switch (m) {
            case WM_CREATE:
                return Create() ? 0 : -1;
            case WM_NCCALCSIZE: {
                // WS_VSCROLL and WS_HSCROLL of a combo box are its list's: its own frame has no bars.
                const LRESULT r = DefWindowProcW(h_, m, w, l);
                if (auto* rc = reinterpret_cast<RECT*>(l)) {
                    const LONG_PTR style = GetWindowLongPtrW(h_, GWL_STYLE);
                    if (style & WS_VSCROLL) rc->right += GetSystemMetrics(SM_CXVSCROLL);
                    if (style & WS_HSCROLL) rc->bottom += GetSystemMetrics(SM_CYHSCROLL);
                }
                return r;
            }
            case WM_DESTROY:
                if (list_) DestroyWindow(list_);
                list_ = nullptr;
                return 0;
            case WM_SETFONT:
                font_ = reinterpret_cast<HFONT>(w);
                if (list_) SendMessageW(list_, WM_SETFONT, w, 0);
                if (edit_) SendMessageW(edit_, WM_SETFONT, w, 0);
                fieldHeight_ = 0;
                FitField();
                if (LOWORD(l)) InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(font_);
            case WM_WINDOWPOSCHANGING: {
                // A height beyond the field's is the drop-down list's.
                auto* pos = reinterpret_cast<WINDOWPOS*>(l);
                if (!(pos->flags & SWP_NOSIZE) && pos->cy > FieldHeight()) {
                    listHeight_ = pos->cy;
                    pos->cy = FieldHeight();
                }
                return 0;
            }
            case WM_SIZE:
                if (edit_) {
                    RECT c;
                    GetClientRect(h_, &c);
                    MoveWindow(edit_, 3, 2, std::max(0, static_cast<int>(c.right) - kArrowWidth - 4), std::max(0, static_cast<int>(c.bottom) - 4), TRUE);
                }
                return 0;
            case WM_GETDLGCODE:
                return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
            case WM_SETFOCUS:
                if (edit_) SetFocus(edit_);
                InvalidateRect(h_, nullptr, FALSE);
                NotifyCommand(h_, CBN_SETFOCUS);
                return 0;
            case WM_KILLFOCUS: {
                HWND to = reinterpret_cast<HWND>(w);
                if (to && (to == edit_ || to == h_)) return 0;
                if (dropped_) Close(false);
                InvalidateRect(h_, nullptr, FALSE);
                NotifyCommand(h_, CBN_KILLFOCUS);
                return 0;
            }
            case WM_ENABLE:
                if (edit_) EnableWindow(edit_, static_cast<BOOL>(w));
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                if (!edit_ && GetFocus() != h_) SetFocus(h_);
                if (edit_ && GetFocus() != edit_) SetFocus(edit_);
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                RECT c;
                GetClientRect(h_, &c);
                if (!edit_ || p.x >= c.right - kArrowWidth) {
                    if (dropped_) Close(false);
                    else Open();
                }
                return 0;
            }
            case WM_MOUSEWHEEL:
                if (!dropped_) Step(GET_WHEEL_DELTA_WPARAM(w) > 0 ? -1 : 1);
                return 0;
            case WM_SYSKEYDOWN:
                if (w == VK_DOWN || w == VK_UP) {
                    Toggle();
                    return 0;
                }
                break;
            case WM_KEYDOWN:
                Key(static_cast<UINT>(w));
                return 0;
            case WM_CHAR:
                return 0;
            case WM_COMMAND:
                if (edit_ && reinterpret_cast<HWND>(l) == edit_) {
                    if (HIWORD(w) == EN_CHANGE_CODE) NotifyCommand(h_, CBN_EDITCHANGE);
                    else if (HIWORD(w) == EN_UPDATE_CODE) NotifyCommand(h_, CBN_EDITUPDATE);
                }
                return 0;
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORLISTBOX:
                if (HWND parent = GetParent(h_)) return SendMessageW(parent, m, w, reinterpret_cast<LPARAM>(h_));
                return 0;
            case WM_SETTEXT:
                if (edit_) return SendMessageW(edit_, m, w, l);
                // A drop-down list shows items only: the text selects the item that has it.
                return Select(static_cast<int>(List(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), l))) >= 0 ? TRUE : CB_ERR;
            case WM_GETTEXT:
            case WM_GETTEXTLENGTH:
                if (edit_) return SendMessageW(edit_, m, w, l);
                return ItemText(m, w, l);
            case kComboListDone:
                Finish(w != 0, static_cast<int>(l));
                return 0;
            // Items: the list's messages.
            case CB_ADDSTRING:
            case CB_INSERTSTRING:
                return Changed(AddItem(m == CB_INSERTSTRING ? static_cast<int>(w) : -2, l));
            case CB_DELETESTRING: return Changed(List(LB_DELETESTRING, w, l));
            case CB_RESETCONTENT:
                List(LB_RESETCONTENT, 0, 0);
                if (edit_) SetWindowTextW(edit_, L"");
                InvalidateRect(h_, nullptr, FALSE);
                return CB_OKAY;
            case CB_GETCOUNT: return List(LB_GETCOUNT, 0, 0);
            case CB_GETCURSEL: return List(LB_GETCURSEL, 0, 0);
            case CB_SETCURSEL: return Select(static_cast<int>(w));
            case CB_GETLBTEXT:
            case CB_GETLBTEXTLEN:
                if (ItemsAreData()) {
                    // An item without a string reads as its data.
                    if (static_cast<int>(w) < 0 || static_cast<int>(w) >= List(LB_GETCOUNT, 0, 0)) return CB_ERR;
                    const LRESULT data = List(LB_GETITEMDATA, w, 0);
                    if (m == CB_GETLBTEXT && l) *reinterpret_cast<ULONG_PTR*>(l) = static_cast<ULONG_PTR>(data);
                    return static_cast<LRESULT>(sizeof(ULONG_PTR));
                }
                return List(m == CB_GETLBTEXT ? LB_GETTEXT : LB_GETTEXTLEN, w, l);
            case CB_GETITEMDATA: return List(LB_GETITEMDATA, w, l);
            case CB_SETITEMDATA: return List(LB_SETITEMDATA, w, l);
            case CB_FINDSTRING: return List(LB_FINDSTRING, w, l);
            case CB_FINDSTRINGEXACT: return List(LB_FINDSTRINGEXACT, w, l);
            case CB_SELECTSTRING: {
                const int at = static_cast<int>(List(LB_FINDSTRING, w, l));
                return at >= 0 ? Select(at) : CB_ERR;
            }
            case CB_GETTOPINDEX: return List(LB_GETTOPINDEX, 0, 0);
            case CB_SETTOPINDEX: return List(LB_SETTOPINDEX, w, 0);
            case CB_INITSTORAGE: return List(LB_INITSTORAGE, w, l);
            case CB_SHOWDROPDOWN:
                if (w && !dropped_) Open();
                else if (!w && dropped_) Close(false);
                return TRUE;
            case CB_GETDROPPEDSTATE:
                return dropped_ ? TRUE : FALSE;
            case CB_GETDROPPEDCONTROLRECT:
                if (auto* r = reinterpret_cast<RECT*>(l)) *r = DropRect();
                return TRUE;
            case CB_SETITEMHEIGHT:
                if (static_cast<int>(w) == -1) {
                    if (LOWORD(l) == 0) return CB_ERR;
                    fieldHeight_ = LOWORD(l);
                    FitField();
                    return CB_OKAY;
                }
                return List(LB_SETITEMHEIGHT, w, l);
            case CB_GETITEMHEIGHT:
                return static_cast<int>(w) == -1 ? FieldHeight() : List(LB_GETITEMHEIGHT, w, 0);
            case CB_SETEXTENDEDUI:
                extendedUi_ = w != 0;
                return CB_OKAY;
            case CB_GETEXTENDEDUI:
                return extendedUi_ ? TRUE : FALSE;
            case CB_SETDROPPEDWIDTH:
                droppedWidth_ = static_cast<int>(w);
                return DropRect().right - DropRect().left;
            case CB_GETDROPPEDWIDTH:
                return DropRect().right - DropRect().left;
            case CB_SETMINVISIBLE:
                if (static_cast<int>(w) <= 0) return FALSE;
                minVisible_ = static_cast<int>(w);
                return TRUE;
            case CB_GETMINVISIBLE:
                return minVisible_;
            case CB_LIMITTEXT:
                if (edit_) SendMessageW(edit_, 0x00C5 /*EM_LIMITTEXT*/, w, 0);
                return TRUE;
            case CB_GETEDITSEL:
                return edit_ ? SendMessageW(edit_, 0x00B0 /*EM_GETSEL*/, w, l) : CB_ERR;
            case CB_SETEDITSEL:
                return edit_ ? (SendMessageW(edit_, 0x00B1 /*EM_SETSEL*/, static_cast<WPARAM>(static_cast<short>(LOWORD(l))),
                                             static_cast<LPARAM>(static_cast<short>(HIWORD(l)))),
                                TRUE)
                             : CB_ERR;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    // The edit control's notice codes (its header belongs to the edit controls).
    static constexpr WORD EN_CHANGE_CODE = 0x0300;
    static constexpr WORD EN_UPDATE_CODE = 0x0400;

    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    DWORD Kind() const { return Style() & 3; }
    bool OwnerDrawn() const { return (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    bool ItemsAreData() const { return OwnerDrawn() && !(Style() & CBS_HASSTRINGS); }
    HFONT Font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    LRESULT List(UINT m, WPARAM w, LPARAM l) const { return list_ ? SendMessageW(list_, m, w, l) : CB_ERR; }

    bool Create() {
        // The list holds the items, so it lives as long as the combo box: it has no owner whose
        // destruction would take it first.
        list_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ComboLBox", L"", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
        if (!list_) return false;
        SendMessageW(list_, kListOfCombo, reinterpret_cast<WPARAM>(h_), 0);
        if (Kind() == CBS_DROPDOWN || Kind() == CBS_SIMPLE) {
            edit_ = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | 0x0080 /*ES_AUTOHSCROLL*/, 3, 2, 10, 10, h_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
        }
        if (OwnerDrawn()) {
            // The field's item is measured first (its height inside the field's borders), then the
            // items of a list of one height.
            const TEXTMETRICW tm = FontMetrics(h_, Font());
            fieldHeight_ = static_cast<int>(MeasureOwnerItem(h_, ODT_COMBOBOX, static_cast<UINT>(-1), 0,
                                                             static_cast<UINT>(tm.tmHeight))) + 6;
            if (!(Style() & CBS_OWNERDRAWVARIABLE))
                List(LB_SETITEMHEIGHT, 0,
                     MeasureOwnerItem(h_, ODT_COMBOBOX, 0, 0, static_cast<UINT>(List(LB_GETITEMHEIGHT, 0, 0))));
        }
        FitField();
        return true;
    }

    // CB_ADDSTRING (at -2) and CB_INSERTSTRING: the new item's index, CB_ERR when refused. Items
    // of an owner-drawn box without strings are the data given, in the order added; those of a
    // box of variable heights are measured as they come.
    LRESULT AddItem(int at, LPARAM l) {
        const bool data = ItemsAreData();
        const LRESULT r = at == -2 && !data
                              ? List(LB_ADDSTRING, 0, l)
                              : List(LB_INSERTSTRING, static_cast<WPARAM>(at == -2 ? -1 : at), data ? 0 : l);
        if (r < 0) return r;
        const WPARAM index = static_cast<WPARAM>(r);
        if (data) List(LB_SETITEMDATA, index, l);
        if (Style() & CBS_OWNERDRAWVARIABLE)
            List(LB_SETITEMHEIGHT, index,
                 MeasureOwnerItem(h_, ODT_COMBOBOX, static_cast<UINT>(r), data ? static_cast<ULONG_PTR>(l) : 0,
                                  static_cast<UINT>(List(LB_GETITEMHEIGHT, index, 0))));
        return r;
    }

    int FieldHeight() {
        if (fieldHeight_ == 0) {
            const TEXTMETRICW tm = FontMetrics(h_, Font());
            fieldHeight_ = std::max<int>(16, tm.tmHeight + 6);
        }
        return fieldHeight_;
    }
    void FitField() {
        RECT r;
        GetWindowRect(h_, &r);
        if (r.bottom - r.top != FieldHeight())
            SetWindowPos(h_, nullptr, 0, 0, r.right - r.left, FieldHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    LRESULT Changed(LRESULT r) {
        InvalidateRect(h_, nullptr, FALSE);
        return r;
    }
    // An index outside the items clears the selection (and answers CB_ERR).
    LRESULT Select(int at) {
        if (at < -1 || at >= List(LB_GETCOUNT, 0, 0)) at = -1;
        const LRESULT r = List(LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        ShowSelection();
        return r;
    }
    void ShowSelection() {
        if (edit_) {
            const int at = static_cast<int>(List(LB_GETCURSEL, 0, 0));
            std::wstring text;
            if (at >= 0) {
                text.resize(static_cast<size_t>(std::max<LRESULT>(0, List(LB_GETTEXTLEN, static_cast<WPARAM>(at), 0))) + 1);
                List(LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
                text.resize(text.size() - 1);
            }
            SetWindowTextW(edit_, text.c_str());
        }
        InvalidateRect(h_, nullptr, FALSE);
    }
    LRESULT ItemText(UINT m, WPARAM w, LPARAM l) {
        const int at = static_cast<int>(List(LB_GETCURSEL, 0, 0));
        const LRESULT len = at >= 0 ? List(LB_GETTEXTLEN, static_cast<WPARAM>(at), 0) : 0;
        if (m == WM_GETTEXTLENGTH) return len;
        auto* out = reinterpret_cast<LPWSTR>(l);
        if (!out || w == 0) return 0;
        std::wstring text(static_cast<size_t>(len) + 1, L'\0');
        if (at >= 0) List(LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
        const size_t n = std::min(static_cast<size_t>(len), static_cast<size_t>(w) - 1);
        std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }

    // Where the list drops, on the screen: below the field, above it when the work area ends
    // first; as many rows as fit the height the combo box was given (at least minVisible_ when
    // set), never more than the items.
    RECT DropRect() {
        RECT field;
        GetWindowRect(h_, &field);
        const int rowHeight = static_cast<int>(std::max<LRESULT>(1, List(LB_GETITEMHEIGHT, 0, 0)));
        const int count = static_cast<int>(std::max<LRESULT>(0, List(LB_GETCOUNT, 0, 0)));
        int rows = std::max(1, (listHeight_ - FieldHeight() - 2) / rowHeight);
        if (minVisible_ > 0) rows = std::max(rows, minVisible_);
        rows = std::max(1, std::min(rows, count));
        int height = rows * rowHeight + 2;
        if (Style() & CBS_OWNERDRAWVARIABLE) {
            // As many rows of their own heights as the first rows' count.
            height = 2;
            for (int i = 0; i < rows; ++i)
                height += static_cast<int>(std::max<LRESULT>(1, List(LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0)));
        }
        const int width = std::max<int>(field.right - field.left, droppedWidth_);
        const RECT work = WorkAreaAt(POINT{field.left, field.bottom});
        RECT r{field.left, field.bottom, field.left + width, field.bottom + height};
        if (r.bottom > work.bottom && field.top - height >= work.top) OffsetRect(&r, 0, field.top - height - r.top);
        if (r.right > work.right) OffsetRect(&r, work.right - r.right, 0);
        if (r.left < work.left) OffsetRect(&r, work.left - r.left, 0);
        return r;
    }

    void Open() {
        if (dropped_ || !list_) return;
        NotifyCommand(h_, CBN_DROPDOWN);
        if (!IsWindow(h_)) return;
        before_ = static_cast<int>(List(LB_GETCURSEL, 0, 0));
        const RECT r = DropRect();
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
        SetWindowPos(list_, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        dropped_ = true;
        InvalidateRect(h_, nullptr, FALSE);
        SendMessageW(list_, kListTrack, 0, 0);
    }
    void Close(bool chosen) {
        if (!dropped_) return;
        Finish(chosen, static_cast<int>(List(kListMoveHot, 0, 0)));
    }
    void Toggle() {
        if (dropped_) Close(true);
        else Open();
    }
    void Finish(bool chosen, int item) {
        if (!dropped_) return;
        dropped_ = false;
        if (GetCapture() == list_) ReleaseCapture();
        ShowWindow(list_, SW_HIDE);
        InvalidateRect(h_, nullptr, FALSE);
        if (chosen && item >= 0) {
            List(LB_SETCURSEL, static_cast<WPARAM>(item), 0);
            ShowSelection();
            NotifyCommand(h_, CBN_SELENDOK);
            NotifyCommand(h_, CBN_CLOSEUP);
            if (item != before_) NotifyCommand(h_, CBN_SELCHANGE);
        } else {
            NotifyCommand(h_, CBN_SELENDCANCEL);
            NotifyCommand(h_, CBN_CLOSEUP);
        }
    }
    void Step(int delta) {
        const int count = static_cast<int>(List(LB_GETCOUNT, 0, 0));
        if (count <= 0) return;
        const int from = static_cast<int>(List(LB_GETCURSEL, 0, 0));
        const int to = std::clamp(from < 0 ? 0 : from + delta, 0, count - 1);
        if (to == from) return;
        Select(to);
        NotifyCommand(h_, CBN_SELCHANGE);
    }
    void Key(UINT vk) {
        if (vk == VK_F4) {
            Toggle();
            return;
        }
        if (dropped_) {
            switch (vk) {
                case VK_UP: List(kListMoveHot, static_cast<WPARAM>(-1), 0); break;
                case VK_DOWN: List(kListMoveHot, 1, 0); break;
                case VK_PRIOR: List(kListMoveHot, static_cast<WPARAM>(-10), 0); break;
                case VK_NEXT: List(kListMoveHot, 10, 0); break;
                case VK_RETURN: Close(true); break;
                case VK_ESCAPE: Close(false); break;
                default: break;
            }
            return;
        }
        switch (vk) {
            case VK_UP: Step(-1); break;
            case VK_DOWN:
                if (extendedUi_) Open();
                else Step(1);
                break;
            case VK_HOME: Step(-0x10000); break;
            case VK_END: Step(0x10000); break;
            default: break;
        }
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        HBRUSH ground = ParentBrush(h_, dc, edit_ ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, COLOR_WINDOW);
        if (!edit_) ground = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
        FillRect(dc, &c, ground);
        Frame(dc, c, dropped_ ? RGB(0, 120, 215) : RGB(122, 122, 122));
        RECT arrow{c.right - kArrowWidth, 1, c.right - 1, c.bottom - 1};
        Fill(dc, arrow, dropped_ ? RGB(204, 228, 247) : GetSysColor(COLOR_WINDOW));
        // A small down arrow in the button.
        const COLORREF mark = enabled ? RGB(96, 96, 96) : GetSysColor(COLOR_GRAYTEXT);
        const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
        for (int i = 0; i < 4; ++i) Fill(dc, RECT{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1}, mark);
        if (edit_) return;
        const bool focused = GetFocus() == h_ && !dropped_;
        if (OwnerDrawn()) {
            const int at = static_cast<int>(List(LB_GETCURSEL, 0, 0));
            const UINT state = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            const LRESULT data = at >= 0 ? List(LB_GETITEMDATA, static_cast<WPARAM>(at), 0) : 0;
            DrawOwnerItem(h_, ODT_COMBOBOX, dc, static_cast<UINT>(at), ODA_DRAWENTIRE, state,
                          RECT{3, 3, c.right - kArrowWidth - 1, c.bottom - 3}, static_cast<ULONG_PTR>(data));
            return;
        }
        RECT field{2, 2, c.right - kArrowWidth - 1, c.bottom - 2};
        if (focused) Fill(dc, field, GetSysColor(COLOR_HIGHLIGHT));
        std::wstring text(static_cast<size_t>(ItemText(WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
        text.resize(static_cast<size_t>(ItemText(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
        HGDIOBJ oldFont = SelectObject(dc, Font());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor(dc));
        RECT t{field.left + 2, field.top, field.right - 1, field.bottom};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
        if (focused) DrawFocusRect(dc, &field);
    }

    HWND h_;
    HWND list_ = nullptr, edit_ = nullptr;
    HFONT font_ = nullptr;
    int listHeight_;
    int fieldHeight_ = 0, droppedWidth_ = 0, minVisible_ = 0, before_ = -1;
    bool dropped_ = false, extendedUi_ = false;
};

}  // namespace

namespace detail {
void RegisterComboBoxClass() { RegisterControlClass(WC_COMBOBOXW, ControlProc<ComboBox>); }
}  // namespace detail

}  // namespace vemo::platform::controls
