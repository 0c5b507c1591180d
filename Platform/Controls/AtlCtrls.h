/*
 * Turns typed C++ calls into window messages for the standard and common controls. CControlT adds
 * creation and font handling to a window base, and the control templates derive from it, so the
 * state they report lives in the window itself and is asked for again on each call. COwnerDraw
 * works the other way round: a message map receives an owner-draw notice, resets a handled flag,
 * calls the derived class's function and passes the flag back to the map. Toolbar creation is only
 * forwarded here, with the module filled in.
 */
#pragma once
// Our WTL control wrappers (CListViewCtrl, CHeaderCtrl, CEdit, CComboBox, CListBox, CTabCtrl,
// CUpDownCtrl, CToolBarCtrl, CButton, CStatic, as templates over a window base), the
// owner-draw mix-in COwnerDraw<T>, and the toolbar made from a TOOLBAR resource
// (CFrameWindowImplBase<>::CreateSimpleToolBarCtrl).
//
// COwnerDraw<T>: WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM and WM_DELETEITEM call T's
// DrawItem, MeasureItem, CompareItem and DeleteItem (map 0: as the parent; map 1: the same
// notices reflected back to the control, OCM_*). The default MeasureItem gives the font's
// height (menus: the menu height), DeleteItem does nothing, CompareItem answers 0.
//
// CreateSimpleToolBarCtrl(parent, id, initialSeparator, style, controlId): the RT_TOOLBAR
// resource `id` of the module (version 1, the button width and height, the count, then one
// command id per button, 0 for a separator) and the BITMAP of the same id make a
// "ToolbarWindow32" child: one enabled push button per command, the i-th button image i; a
// bitmap of more than 4 bits per pixel becomes an image list of button-wide images (no mask
// for 32 bits, else the default mask colour), a smaller one an added bitmap; bitmap size the
// button width by max(height, the font's height), button size 7 more each way. NULL with
// ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND when the resource is not
// there, ERROR_INVALID_DATA when it is not version 1, is cut short, or its bitmap holds fewer
// images than it has buttons.

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Window/WindowImpl.h"

#define ATL_IDW_TOOLBAR 0xE800
#define ATL_SIMPLE_TOOLBAR_STYLE (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TBSTYLE_TOOLTIPS)
// For a bar that sits inside another container, such as a rebar band: CCS_NORESIZE and
// CCS_NOPARENTALIGN stop the bar from sizing and placing itself against its parent, so the
// container must do both. CCS_NODIVIDER drops the line the control would draw along its top edge.
#define ATL_SIMPLE_TOOLBAR_PANE_STYLE                                                                          \
    (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | \
     TBSTYLE_TOOLTIPS | TBSTYLE_FLAT)

namespace vemo::platform::controls {
// CreateSimpleToolBarCtrl's work (module null: the program's, or the module of
// CAppModule::Init).
HWND CreateToolbarFromResource(HWND parent, HINSTANCE module, UINT resourceId, BOOL initialSeparator, DWORD style,
                               UINT controlId);
// The resource's buttons and pictures in place of the bar's buttons; FALSE (the bar as it was)
// when the resource or its pictures are missing or damaged.
BOOL LoadToolbarResource(HWND bar, HINSTANCE module, UINT resourceId);
}  // namespace vemo::platform::controls

namespace WTL {

// The one member is static and uses neither template parameter, so any instantiation gives the
// same result and no frame object is needed.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CFrameWindowImplBase {
public:
    static HWND CreateSimpleToolBarCtrl(HWND hWndParent, UINT nResourceID, BOOL bInitialSeparator = FALSE,
                                        DWORD dwStyle = ATL_SIMPLE_TOOLBAR_STYLE, UINT nID = ATL_IDW_TOOLBAR) {
        // The module is looked up at call time, so whatever sets the value behind ModuleInstance()
        // has to run before a toolbar is made. A null result tells the caller that nothing was
        // created.
        return vemo::platform::controls::CreateToolbarFromResource(
            hWndParent, vemo::platform::window::ModuleInstance(), nResourceID, bInitialSeparator, dwStyle, nID);
    }
};

// Holds a handle without owning the window: nothing in this class destroys it, so several wrappers
// may refer to one control. TBase must be constructible from an HWND and offer m_hWnd and
// SendMessage. Those names are reached through this-> because the base depends on a template
// parameter.
template <class TBase>
class CControlT : public TBase {
public:
    CControlT(HWND h = nullptr) : TBase(h) {}
    // Only the stored handle is replaced. The window held before stays alive, and assigning
    // nullptr merely detaches the wrapper.
    CControlT& operator=(HWND h) {
        this->m_hWnd = h;
        return *this;
    }
    // The class name comes from the caller, since GetWndClassName of the derived templates is not
    // consulted here. On failure m_hWnd becomes null, and any handle held before is overwritten in
    // either case.
    HWND Create(HWND parent, RECT rect, LPCWSTR name, LPCWSTR cls, DWORD style, DWORD exStyle, UINT id) {
        // CreateWindowExW wants a position and a size, while RECT holds two corners: {10, 20, 110,
        // 45} gives a window at 10,20 that is 100 wide and 25 high. The menu argument carries the
        // control id, which holds only for WS_CHILD windows; without that style Windows would take
        // it for a menu handle.
        this->m_hWnd = ::CreateWindowExW(exStyle, cls, name, style, rect.left, rect.top, rect.right - rect.left,
                                         rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                         nullptr, nullptr);
        return this->m_hWnd;
    }
    // The control uses the font without taking ownership, so the caller must keep it alive as long
    // as the control may draw with it, and delete it afterwards.
    void SetFont(HFONT font, BOOL redraw = TRUE) { this->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(this->SendMessage(WM_GETFONT)); }
};

template <class TBase>
class CListViewCtrlT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return WC_LISTVIEWW; }
    int GetItemCount() const { return static_cast<int>(this->SendMessage(LVM_GETITEMCOUNT)); }
    // -1 for width or subItem means "not given": the mask bit stays clear and the control uses its
    // own default. The result is the new column's index, or -1 on failure.
    int InsertColumn(int col, LPCWSTR text, int format = LVCFMT_LEFT, int width = -1, int subItem = -1) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_FMT;
        // The structure is shared with the calls that read text back, hence its non-const pointer.
        // Inserting only reads the string, so the cast does not lead to a write.
        c.pszText = const_cast<LPWSTR>(text);
        c.fmt = format;
        if (width != -1) {
            c.mask |= LVCF_WIDTH;
            c.cx = width;
        }
        if (subItem != -1) {
            c.mask |= LVCF_SUBITEM;
            c.iSubItem = subItem;
        }
        return static_cast<int>(this->SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&c)));
    }
    // Inserts the row itself, whose text is column 0; the other columns are filled with
    // SetItemText afterwards. Use the returned index for that rather than `item`, because a list
    // with a sorting style may put the row elsewhere; -1 means failure.
    int InsertItem(int item, LPCWSTR text) {
        LVITEMW i{};
        i.mask = LVIF_TEXT;
        i.iItem = item;
        i.pszText = const_cast<LPWSTR>(text);
        return static_cast<int>(this->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&i)));
    }
    int InsertItem(const LVITEMW* item) { return static_cast<int>(this->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    // The row travels in wParam, so iItem stays 0 and no mask is needed for this message. The row
    // must exist already; subItem 0 is the row's own label.
    BOOL SetItemText(int item, int subItem, LPCWSTR text) {
        LVITEMW i{};
        i.iSubItem = subItem;
        i.pszText = const_cast<LPWSTR>(text);
        return static_cast<BOOL>(this->SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)));
    }
    // The mask names lParam alone, so the row's text, image and state stay as they were. The value
    // is opaque to the control: if it is a pointer, freeing the target remains the caller's task.
    BOOL SetItemData(int item, DWORD_PTR data) {
        LVITEMW i{};
        i.mask = LVIF_PARAM;
        i.iItem = item;
        i.lParam = static_cast<LPARAM>(data);
        return static_cast<BOOL>(this->SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&i)));
    }
    // The rectangle is input as well as output: the control reads the wanted part (LVIR_BOUNDS,
    // LVIR_LABEL and so on) from r->left before overwriting it. The code must therefore be stored
    // before the message goes out, and anything the caller had in left is lost.
    BOOL GetItemRect(int item, LPRECT r, UINT code) const {
        r->left = static_cast<LONG>(code);
        return static_cast<BOOL>(this->SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(r)));
    }
    // Two inputs share the output rectangle here: top carries the one-based subitem index and left
    // the LVIR_ code. For the second column of row 4, item is 4 and top goes in as 1; on success
    // both fields come back as coordinates.
    BOOL GetSubItemRect(int item, int subItem, int code, LPRECT r) const {
        r->top = subItem;
        r->left = code;
        return static_cast<BOOL>(this->SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(r)));
    }
    HWND GetHeader() const { return reinterpret_cast<HWND>(this->SendMessage(LVM_GETHEADER)); }
    // With mask 0 the whole extended style is replaced, so styles not named in `style` are
    // switched off. With a mask only its bits change: style 0 with mask LVS_EX_GRIDLINES removes
    // the grid lines and leaves the rest. The previous style is returned.
    DWORD SetExtendedListViewStyle(DWORD style, DWORD mask = 0) {
        return static_cast<DWORD>(this->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style));
    }
    BOOL DeleteAllItems() { return static_cast<BOOL>(this->SendMessage(LVM_DELETEALLITEMS)); }
    // Starting from -1 makes the search begin before row 0, so row 0 can be found too. In a
    // multiple-selection list this is the first selected row; -1 means that none is selected.
    int GetSelectedIndex() const { return static_cast<int>(this->SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
    // stateMask says which bits may change and state gives their new values, so both are needed.
    // Other rows keep their selection in a multiple-selection list, and item -1 applies the change
    // to all rows.
    BOOL SelectItem(int item) {
        LVITEMW i{};
        i.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        i.state = LVIS_SELECTED | LVIS_FOCUSED;
        return static_cast<BOOL>(this->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)));
    }
};
typedef CListViewCtrlT<CWindow> CListViewCtrl;

template <class TBase>
class CHeaderCtrlT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return WC_HEADERW; }
    int GetItemCount() const { return static_cast<int>(this->SendMessage(HDM_GETITEMCOUNT)); }
};
typedef CHeaderCtrlT<CWindow> CHeaderCtrl;

template <class TBase>
class CEditT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return L"EDIT"; }
    // Positions count characters, with end exclusive: 2, 5 selects three characters. 0, -1 selects
    // the whole text, and a start of -1 removes the selection.
    void SetSel(int start, int end) { this->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    // Limits what the user can enter; text already present or set by the program is not cut. 0
    // stands for the control's own maximum, not for "no input".
    void SetLimitText(UINT max) { this->SendMessage(EM_LIMITTEXT, max); }
    // With nothing selected the text is inserted at the caret. By default the change cannot be
    // undone by the user.
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
        this->SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
    }
};
typedef CEditT<CWindow> CEdit;

template <class TBase>
class CComboBoxT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return L"COMBOBOX"; }
    // A combo box with CBS_SORT may place the string before the end, so use the returned index;
    // negative values are errors. An owner-drawn box without CBS_HASSTRINGS keeps the pointer
    // itself as item data, so the memory must then outlive the item.
    int AddString(LPCWSTR s) { return static_cast<int>(this->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int GetCount() const { return static_cast<int>(this->SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(this->SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection, and the CB_ERR returned for it is then no failure. The parent gets
    // no CBN_SELCHANGE for a change made this way, so dependent state must be updated by the
    // caller.
    int SetCurSel(int i) { return static_cast<int>(this->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    void ResetContent() { this->SendMessage(CB_RESETCONTENT); }
};
typedef CComboBoxT<CWindow> CComboBox;

template <class TBase>
class CListBoxT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return WC_LISTBOXW; }
    int AddString(LPCWSTR s) { return static_cast<int>(this->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int GetCount() const { return static_cast<int>(this->SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(this->SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(this->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
    // A list box does not work out the width of its strings. The caller supplies the widest item
    // in pixels, and the horizontal bar (with WS_HSCROLL) can appear only when that exceeds the
    // client width.
    void SetHorizontalExtent(int extent) { this->SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
    int GetHorizontalExtent() const { return static_cast<int>(this->SendMessage(LB_GETHORIZONTALEXTENT)); }
    void ResetContent() { this->SendMessage(LB_RESETCONTENT); }
};
typedef CListBoxT<CWindow> CListBox;

template <class TBase>
class CTabCtrlT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return WC_TABCONTROLW; }
    int InsertItem(int item, LPCWSTR text) {
        TCITEMW t{};
        t.mask = TCIF_TEXT;
        t.pszText = const_cast<LPWSTR>(text);
        return static_cast<int>(this->SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&t)));
    }
    int GetCurSel() const { return static_cast<int>(this->SendMessage(TCM_GETCURSEL)); }
    // Returns the tab selected before, or -1, not the new one. No TCN_SELCHANGE follows, so the
    // caller has to switch the visible page itself.
    int SetCurSel(int i) { return static_cast<int>(this->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(i))); }
    int GetItemCount() const { return static_cast<int>(this->SendMessage(TCM_GETITEMCOUNT)); }
    BOOL GetItemRect(int i, LPRECT r) const {
        return static_cast<BOOL>(this->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
    }
    // Works in place. TRUE takes a wanted display area and grows it to the window rectangle that
    // the tab control needs; FALSE takes the window rectangle and shrinks it to the area left for
    // the page.
    void AdjustRect(BOOL larger, LPRECT r) { this->SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(r)); }
};
typedef CTabCtrlT<CWindow> CTabCtrl;

template <class TBase>
class CUpDownCtrlT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return UPDOWN_CLASSW; }
    void SetRange32(int lower, int upper) { this->SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    int SetPos32(int pos) { return static_cast<int>(this->SendMessage(UDM_SETPOS32, 0, pos)); }
    // With a buddy the control reads the number from the buddy's text, so it can fail on text that
    // is no valid number or is out of range. Pass `error` to tell that from a real value; null
    // skips the report.
    int GetPos32(BOOL* error = nullptr) const {
        return static_cast<int>(this->SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
    }
    // Returns the previous buddy, null if there was none.
    HWND SetBuddy(HWND buddy) { return reinterpret_cast<HWND>(this->SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy))); }
    HWND GetBuddy() const { return reinterpret_cast<HWND>(this->SendMessage(UDM_GETBUDDY)); }
};
typedef CUpDownCtrlT<CWindow> CUpDownCtrl;

template <class TBase>
class CToolBarCtrlT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return TOOLBARCLASSNAMEW; }
    // `id` is the button's command id, not its position in the bar. The check state sits in the
    // low word of lParam, hence MAKELPARAM.
    BOOL CheckButton(int id, BOOL check = TRUE) {
        return static_cast<BOOL>(this->SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(check, 0)));
    }
    BOOL IsButtonChecked(int id) const { return static_cast<BOOL>(this->SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(id))); }
    BOOL GetMaxSize(LPSIZE size) const { return static_cast<BOOL>(this->SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(size))); }
    int GetButtonCount() const { return static_cast<int>(this->SendMessage(TB_BUTTONCOUNT)); }
};
typedef CToolBarCtrlT<CWindow> CToolBarCtrl;

template <class TBase>
class CButtonT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return WC_BUTTONW; }
    int GetCheck() const { return static_cast<int>(this->SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { this->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
};
typedef CButtonT<CWindow> CButton;

template <class TBase>
class CStaticT : public CControlT<TBase> {
public:
    using CControlT<TBase>::CControlT;
    static LPCWSTR GetWndClassName() { return WC_STATICW; }
};
typedef CStaticT<CWindow> CStatic;

// ---- Owner drawing ------------------------------------------------------------------------

template <class T>
class COwnerDraw {
public:
    // Only destruction is virtual. The drawing functions are chosen at compile time through
    // static_cast to T, so T must derive from this class and declare them with matching parameters
    // to hide the defaults.
    virtual ~COwnerDraw() = default;

    // Both maps lead to the same four handlers, because a reflected notice carries the same
    // structure in lParam. T has to chain the map that fits its role; without chaining, none of
    // its drawing functions is called.
    BEGIN_MSG_MAP(COwnerDraw<T>)
        MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
        MESSAGE_HANDLER(WM_COMPAREITEM, OnCompareItem)
        MESSAGE_HANDLER(WM_DELETEITEM, OnDeleteItem)
    ALT_MSG_MAP(1)
        MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(OCM_MEASUREITEM, OnMeasureItem)
        MESSAGE_HANDLER(OCM_COMPAREITEM, OnCompareItem)
        MESSAGE_HANDLER(OCM_DELETEITEM, OnDeleteItem)
    END_MSG_MAP()

    LRESULT OnDrawItem(UINT, WPARAM, LPARAM l, BOOL& handled) {
        // The flag outlives a message, so it is set back to TRUE first; otherwise one notice
        // declined by T would make the next ones look declined too. It is read only after
        // DrawItem, which may call SetMsgHandled(FALSE) to let the search for a handler go on.
        static_cast<T*>(this)->SetMsgHandled(TRUE);
        static_cast<T*>(this)->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        handled = static_cast<T*>(this)->IsMsgHandled();
        return TRUE;
    }
    LRESULT OnMeasureItem(UINT, WPARAM, LPARAM l, BOOL& handled) {
        static_cast<T*>(this)->SetMsgHandled(TRUE);
        static_cast<T*>(this)->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
        handled = static_cast<T*>(this)->IsMsgHandled();
        return TRUE;
    }
    LRESULT OnCompareItem(UINT, WPARAM, LPARAM l, BOOL& handled) {
        static_cast<T*>(this)->SetMsgHandled(TRUE);
        // The comparison itself is the message result, unlike the fixed TRUE of the other
        // handlers: -1 when the first item sorts before the second, 0 when they are equal, 1 when
        // it sorts after.
        const int r = static_cast<T*>(this)->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(l));
        handled = static_cast<T*>(this)->IsMsgHandled();
        return r;
    }
    LRESULT OnDeleteItem(UINT, WPARAM, LPARAM l, BOOL& handled) {
        static_cast<T*>(this)->SetMsgHandled(TRUE);
        static_cast<T*>(this)->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(l));
        handled = static_cast<T*>(this)->IsMsgHandled();
        return TRUE;
    }

    // What T leaves to the defaults.
    void DrawItem(LPDRAWITEMSTRUCT) {}
    // Sets the height only; itemWidth is left as it came, so T needs its own version for menu
    // items that require a certain width.
    void MeasureItem(LPMEASUREITEMSTRUCT mi) {
        if (mi->CtlType == ODT_MENU) {
            mi->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU));
            return;
        }
        // This is T's own window: the control when notices are reflected, but the parent when T
        // handles them for its children, so then the parent's font decides the height.
        HWND h = static_cast<T*>(this)->m_hWnd;
        HDC dc = ::GetDC(h);
        // If the window answers WM_GETFONT with 0, nothing is selected and the context's default
        // font is measured. The old font goes back before the release, since a context must not be
        // given up with a foreign object selected.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(h, WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        ::SelectObject(dc, old);
        ::ReleaseDC(h, dc);
        // tmHeight is ascent plus descent without extra line spacing: 13 and 3 give rows of 16
        // pixels.
        mi->itemHeight = static_cast<UINT>(tm.tmHeight);
    }
    // 0 calls every pair equal, which gives a sorted control no order to work with. T must supply
    // its own comparison when it uses a sorting style without stored strings.
    int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
    void DeleteItem(LPDELETEITEMSTRUCT) {}

    // The handled flag a handler may clear to leave the message to others.
    void SetMsgHandled(BOOL handled) { m_bMsgHandled = handled; }
    BOOL IsMsgHandled() const { return m_bMsgHandled; }

private:
    BOOL m_bMsgHandled = TRUE;
};

}  // namespace WTL
