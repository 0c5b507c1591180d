// The "Edit" and "RichEdit20W" (also "RICHEDIT50W") window classes: child windows hosting one text engine each.
//
// The window is the engine's host: its client area is the text area (with a two-pixel inset),
// its caret is the thread's caret (which blinks by itself, so the engine's blink timer is
// refused), other engine timers are window timers forwarded back as WM_TIMER, and the engine's
// notices go to the parent: WM_COMMAND (EN_CHANGE, EN_UPDATE, EN_MAXTEXT, EN_SETFOCUS,
// EN_KILLFOCUS) and, for the rich edit, WM_NOTIFY for the rest. Colours come from the parent's
// answer to WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled) at each paint.
// The "Edit" class has the usual context menu (Undo, Cut, Copy, Paste, Delete, Select All) on
// a right click or WM_CONTEXTMENU; the rich edit has none of its own.
#include <cstring>
#include <cwctype>
#include <mutex>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Controls/TextServ.h"

namespace vemo::platform::controls {
namespace {

// Turns window messages into calls on a text engine and the engine's callbacks into window calls,
// so that the plain and rich edit classes share one implementation. The window procedure makes the
// host object at WM_NCCREATE and the engine at WM_CREATE, and the object deletes itself at
// WM_NCDESTROY. In between, Proc handles the messages that need window work or the plain edit's
// own conventions; the rest go to the engine, and what the engine declines goes to DefWindowProcW.
// The engine reaches back through the ITextHost methods, which answer from the window and from the
// cached style and formats. The classes are registered during static initialisation, and a lookup
// by window handle gives out the engine's text runs.
constexpr LONG kInsetHimetric = 53;  // two pixels

// The window owns this object through its extra bytes, and the object owns one reference on the
// engine. style_ is a copy of the creation style that only EM_SETREADONLY changes later, so a
// style bit set on the window by other means is not seen by the code that reads style_.
class EditWindow final : public ITextHost {
public:
    // Runs at WM_NCCREATE, before there is an engine, and fills the default formats now because
    // the engine can ask for them as soon as Create makes it.
    EditWindow(HWND hwnd, bool rich, const CREATESTRUCTW& cs) : hwnd_(hwnd), rich_(rich), style_(static_cast<DWORD>(cs.style)) {
        std::memset(&cf_, 0, sizeof cf_);
        std::memset(&pf_, 0, sizeof pf_);
        pf_.cbSize = sizeof pf_;
        pf_.dwMask = PFM_ALIGNMENT | PFM_TABSTOPS;
        pf_.wAlignment = (style_ & ES_CENTER) ? PFA_CENTER : (style_ & ES_RIGHT) ? PFA_RIGHT : PFA_LEFT;
        pf_.cTabCount = 1;
        // Tab stops are in twips, 1440 to the inch: 720 is half an inch, or 48 pixels at 96 dpi.
        pf_.rgxTabs[0] = 720;
        SetFontFormat(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
        if (style_ & ES_PASSWORD) password_ = L'*';
    }

    // Runs once, at WM_CREATE. On failure ts_ stays null and the caller answers -1, which makes
    // window creation fail; the WM_NCDESTROY that follows frees the object.
    bool Create() {
        IUnknown* unknown = nullptr;
        if (CreateTextServices(nullptr, this, &unknown) != S_OK) return false;
        const HRESULT hr = unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&ts_));
        // The queried interface holds a reference of its own, so the first pointer is given up
        // whether or not the query succeeded.
        unknown->Release();
        if (hr != S_OK) return false;
        RECT client;
        GetClientRect(hwnd_, &client);
        ts_->OnTxInPlaceActivate(&client);
        // The engine sends change notices only for the events in its mask. A plain edit's parent
        // expects them without asking, while a rich edit's parent sets the mask itself.
        if (!rich_) Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE);
        // A window created disabled gets no WM_ENABLE, so the engine has to be told here.
        if (style_ & WS_DISABLED) Send(WM_ENABLE, FALSE, 0);
        return true;
    }

    // Releases nothing on the WM_NCDESTROY path, where ts_ has already been cleared.
    ~EditWindow() {
        if (ts_) ts_->Release();
    }

    // The pointer is lent without AddRef. It is null until Create has succeeded and again once
    // WM_NCDESTROY has begun.
    ITextServices* Services() const { return ts_; }

    // Passes a message to the engine. Without an engine, as for messages between WM_NCCREATE and
    // WM_CREATE, the result is 0 and handled is false, so Proc falls back to DefWindowProcW. Only
    // S_OK counts as handled; a caller that needs to tell a real 0 from a declined message must
    // pass the flag.
    LRESULT Send(UINT m, WPARAM w, LPARAM l, bool* handled = nullptr) {
        LRESULT r = 0;
        const HRESULT hr = ts_ ? ts_->TxSendMessage(m, w, l, &r) : S_FALSE;
        if (handled) *handled = hr == S_OK;
        return r;
    }

    // A box made with WS_VSCROLL shows its text's height, page and position on its vertical
    // bar (hidden while the text fits, unless ES_DISABLENOSCROLL).
    void SyncScrollBar() {
        if (!(style_ & WS_VSCROLL) || !(style_ & ES_MULTILINE) || !ts_) return;
        LONG mn = 0, mx = 0, pos = 0, page = 0;
        BOOL enabled = FALSE;
        ts_->TxGetVScroll(&mn, &mx, &pos, &page, &enabled);
        SCROLLINFO now{sizeof now, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd_, SB_VERT, &now);
        // SetScrollInfo switches the window's WS_VSCROLL bit as it shows or hides the bar, so the
        // live style tells what is on screen, while style_ keeps what was asked for at creation.
        const bool shown = (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0;
        const bool wanted = enabled || (style_ & ES_DISABLENOSCROLL);
        // A scroll bar's maximum is inclusive and its last reachable position is nMax - nPage + 1.
        // With a text height of 200 and a page of 50, nMax is 199 and the last position is 150,
        // which is exactly 200 - 50. An empty range stays at mn instead of going below it.
        const int top = static_cast<int>(std::max<LONG>(mn, mx - 1));
        // This runs after each paint, and showing or hiding the bar resizes the client area and
        // brings another paint. Leaving when nothing differs ends that cycle.
        if (shown == wanted && now.nMin == mn && now.nMax == top && now.nPage == static_cast<UINT>(page) && now.nPos == pos)
            return;
        // With ES_DISABLENOSCROLL a bar that has nothing to scroll is greyed in place; without the
        // flag SetScrollInfo hides it.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | ((style_ & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0u),
                      static_cast<int>(mn), top, static_cast<UINT>(std::max<LONG>(0, page)), static_cast<int>(pos), 0};
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    }

    // Cases that return have dealt with the message in full. Those that break go on to the engine
    // and, if it declines, to DefWindowProcW; that is how the rich edit skips the plain edit's
    // special forms.
    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        switch (m) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd_, &ps);
                if (dc) Paint(dc, ps.rcPaint);
                EndPaint(hwnd_, &ps);
                // Edits and resizes repaint the control, so the bar catches up with them here,
                // after EndPaint has closed the paint cycle.
                SyncScrollBar();
                return 0;
            }
            case WM_VSCROLL: {
                // The thumb's track position rides in the high word, as the text services read it.
                SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                GetScrollInfo(hwnd_, SB_VERT, &si);
                const WORD code = LOWORD(w);
                // For thumb codes the high word is replaced with the tracked position read from
                // the bar; other codes keep the high word they came with.
                Send(m, MAKEWPARAM(code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? si.nTrackPos : HIWORD(w)), l);
                SyncScrollBar();
                return 0;
            }
            case WM_ERASEBKGND:
                // Paint fills the whole client area itself, so claiming the erase as done avoids a
                // second fill and its flicker.
                return 1;
            case WM_GETDLGCODE: {
                LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
                // In a dialog this lets a multiline box receive Enter and Tab, which the dialog
                // manager would otherwise use for the default button and for moving the focus.
                if (style_ & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
                return code;
            }
            case WM_SETCURSOR:
                // Only the client area is the engine's. Over the borders and scroll bars the
                // message goes the common way, which ends in the default cursor.
                if (LOWORD(l) == 1 /*HTCLIENT*/ && ts_) {
                    POINT p;
                    GetCursorPos(&p);
                    ScreenToClient(hwnd_, &p);
                    RECT c;
                    GetClientRect(hwnd_, &c);
                    ts_->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &c, p.x, p.y);
                    return TRUE;
                }
                break;
            case WM_SETFOCUS:
                Send(m, w, l);
                Notify(EN_SETFOCUS);
                return 0;
            case WM_KILLFOCUS:
                Send(m, w, l);
                // The caret belongs to the thread, not the window, so it is given up once the
                // engine has seen the focus go and before the parent is told, as the parent's
                // handler may focus another control.
                DestroyCaret();
                Notify(EN_KILLFOCUS);
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // The focus is taken before the click reaches the engine, so the WM_SETFOCUS work
                // is finished when the click places the caret.
                if (GetFocus() != hwnd_) SetFocus(hwnd_);
                Send(m, w, l);
                return 0;
            case WM_RBUTTONDOWN:
                if (rich_) break;
                // The engine is not sent this click in a plain edit, so the selection that the
                // context menu will act on stays as it was.
                if (GetFocus() != hwnd_) SetFocus(hwnd_);
                return 0;
            case WM_RBUTTONUP:
                if (rich_) break;
                {
                    POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                    ClientToScreen(hwnd_, &p);
                    // Sent as a message instead of calling ContextMenu directly, so a subclass
                    // procedure can show a menu of its own. WM_CONTEXTMENU carries screen
                    // coordinates, hence the conversion.
                    SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), MAKELPARAM(p.x, p.y));
                }
                return 0;
            case WM_CONTEXTMENU:
                if (rich_) break;
                ContextMenu(l);
                return 0;
            case WM_CHAR:
                // A refused character is swallowed here and does not reach DefWindowProcW either.
                if (!Accepts(static_cast<uint32_t>(w))) {
                    return 0;
                }
                Send(m, Cased(w), l);
                return 0;
            case WM_IME_CHAR:
                if (Accepts(static_cast<uint32_t>(w))) Send(m, Cased(w), l);
                return 0;
            case WM_ENABLE:
                Send(m, w, l);
                InvalidateRect(hwnd_, nullptr, FALSE);
                return 0;
            case WM_SIZE:
                Send(m, w, l);
                return 0;
            case WM_TIMER:
                Send(m, w, l);
                return 0;
            case EM_POSFROMCHAR: {
                if (rich_) break;
                // The edit form: the position in, MAKELONG(x, y) out; -1 past the text.
                if (static_cast<LONG>(w) > static_cast<LONG>(Send(WM_GETTEXTLENGTH, 0, 0))) return -1;
                POINT p{};
                // The engine takes the rich edit form, with the point to fill in wParam and the
                // character position in lParam, so the plain form is translated on the way in and
                // out.
                Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), static_cast<LPARAM>(w));
                return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
            }
            case EM_CHARFROMPOS: {
                if (rich_) break;
                // The edit form: MAKELPARAM(x, y) in, MAKELONG(position, line) out.
                POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                const LRESULT cp = Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p));
                // The line is looked up from the character just found, so both halves of the
                // answer agree.
                const LRESULT line = Send(EM_EXLINEFROMCHAR, 0, cp);
                return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(cp), static_cast<WORD>(line)));
            }
            case EM_SETBKGNDCOLOR: {
                // The rich edit's own background: the window fills it, in place of the
                // parent's brush (wParam nonzero goes back to the window colour).
                if (!rich_) break;
                const LRESULT r = Send(m, w, l);
                ownBackground_ = w == 0;
                background_ = static_cast<COLORREF>(l);
                InvalidateRect(hwnd_, nullptr, TRUE);
                return r;
            }
            case EM_SETREADONLY: {
                const LRESULT r = Send(m, w, l);
                SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(w ? (style_ | ES_READONLY) : (style_ & ~ES_READONLY)));
                // The cached copy must follow the window's style, because Paint, ContextMenu and
                // TxGetPropertyBits read style_ and not the window.
                style_ = w ? (style_ | ES_READONLY) : (style_ & ~ES_READONLY);
                InvalidateRect(hwnd_, nullptr, FALSE);
                return r;
            }
            case WM_NCDESTROY: {
                // The order matters. The engine goes first, while this host still exists for its
                // callbacks. The extra bytes are cleared next, so a message arriving during the
                // default handling finds no object. The object is deleted last, and the result is
                // kept in a local because no member may be touched after that.
                ITextServices* ts = ts_;
                ts_ = nullptr;
                if (ts) ts->Release();
                SetWindowLongPtrW(hwnd_, 0, 0);
                const LRESULT r = DefWindowProcW(hwnd_, m, w, l);
                delete this;
                return r;
            }
            default:
                break;
        }
        bool handled = false;
        const LRESULT r = Send(m, w, l, &handled);
        if (handled) return r;
        return DefWindowProcW(hwnd_, m, w, l);
    }

    // ---- ITextHost ------------------------------------------------------------------------------
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the window's life decides this object's life: references
    // taken by the engine neither keep it alive nor free it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HDC TxGetDC() override { return GetDC(hwnd_); }
    INT TxReleaseDC(HDC hdc) override { return ReleaseDC(hwnd_, hdc); }
    // The scroll bar requests of the engine are acknowledged and dropped; SyncScrollBar reads the
    // range from the engine and sets the vertical bar instead.
    BOOL TxShowScrollBar(INT, BOOL) override { return TRUE; }
    BOOL TxEnableScrollBar(INT, INT) override { return TRUE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    void TxInvalidateRect(LPCRECT prc, BOOL fMode) override { InvalidateRect(hwnd_, prc, fMode); }
    void TxViewChange(BOOL) override {}
    BOOL TxCreateCaret(HBITMAP hbmp, INT w, INT h) override { return CreateCaret(hwnd_, hbmp, w, h); }
    BOOL TxShowCaret(BOOL show) override { return show ? ShowCaret(hwnd_) : HideCaret(hwnd_); }
    BOOL TxSetCaretPos(INT x, INT y) override { return SetCaretPos(x, y); }
    BOOL TxSetTimer(UINT id, UINT timeout) override {
        if (id == kCaretBlinkTimer) return FALSE;  // the thread's caret blinks by itself
        // A null callback makes the timer arrive as WM_TIMER, which Proc hands back to the engine
        // with the same id.
        return SetTimer(hwnd_, id, timeout, nullptr) != 0;
    }
    void TxKillTimer(UINT id) override { KillTimer(hwnd_, id); }
    // Nothing is moved on screen: the whole client area is repainted at the new position, which
    // also keeps a parent's patterned brush aligned.
    void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override { InvalidateRect(hwnd_, nullptr, FALSE); }
    void TxSetCapture(BOOL f) override {
        if (f) SetCapture(hwnd_);
        else if (GetCapture() == hwnd_) ReleaseCapture();
    }
    void TxSetFocus() override { SetFocus(hwnd_); }
    void TxSetCursor(HCURSOR c, BOOL) override { SetCursor(c); }
    BOOL TxScreenToClient(LPPOINT p) override { return ScreenToClient(hwnd_, p); }
    BOOL TxClientToScreen(LPPOINT p) override { return ClientToScreen(hwnd_, p); }
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    HRESULT TxGetClientRect(LPRECT prc) override { return GetClientRect(hwnd_, prc) ? S_OK : E_FAIL; }
    // The inset is in HIMETRIC, 2540 to the inch: two pixels at 96 dpi are 2 * 2540 / 96, about
    // 53.
    HRESULT TxGetViewInset(LPRECT prc) override {
        *prc = RECT{kInsetHimetric, kInsetHimetric, kInsetHimetric, kInsetHimetric};
        return S_OK;
    }
    // Hands out the address of a member, not a copy, so cf_ must stay valid as long as the engine
    // does. The larger structure begins with the fields of CHARFORMATW, and cbSize tells which one
    // it is.
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override {
        *ppCF = reinterpret_cast<const CHARFORMATW*>(&cf_);
        return S_OK;
    }
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override {
        *ppPF = reinterpret_cast<const PARAFORMAT*>(&pf_);
        return S_OK;
    }
    COLORREF TxGetSysColor(int index) override {
        // While Paint runs, automatic text colour resolves to the colour the parent chose for this
        // paint. Outside a paint textColor_ may be stale, so the system colours are used.
        if (index == COLOR_WINDOWTEXT && painting_) return textColor_;
        if (index == COLOR_WINDOWTEXT && !IsWindowEnabled(hwnd_)) return GetSysColor(COLOR_GRAYTEXT);
        return GetSysColor(index);
    }
    HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override {
        *s = TXTBACK_TRANSPARENT;  // the window paints its background itself
        return S_OK;
    }
    HRESULT TxGetMaxLength(DWORD* n) override {
        *n = 32767;
        return S_OK;
    }
    HRESULT TxGetScrollBars(DWORD* s) override {
        *s = style_ & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
        return S_OK;
    }
    HRESULT TxGetPasswordChar(TCHAR* c) override {
        *c = password_;
        return S_OK;
    }
    HRESULT TxGetAcceleratorPos(LONG* cp) override {
        *cp = -1;
        return S_OK;
    }
    HRESULT TxGetExtent(LPSIZEL e) override {
        RECT c{};
        GetClientRect(hwnd_, &c);
        // Pixels to HIMETRIC at 96 dpi: 192 pixels give 192 * 2540 / 96 = 5080. The LL constant
        // makes the product 64-bit, so a large width cannot overflow it.
        e->cx = static_cast<LONG>((c.right - c.left) * 2540LL / 96);
        e->cy = static_cast<LONG>((c.bottom - c.top) * 2540LL / 96);
        return S_OK;
    }
    HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override {
        DWORD b = TXTBIT_AUTOWORDSEL;
        if (rich_) b |= TXTBIT_RICHTEXT;
        if (style_ & ES_MULTILINE) b |= TXTBIT_MULTILINE;
        if (style_ & ES_READONLY) b |= TXTBIT_READONLY;
        if (style_ & ES_PASSWORD) b |= TXTBIT_USEPASSWORD;
        if (!(style_ & ES_NOHIDESEL)) b |= TXTBIT_HIDESELECTION;
        // A plain edit stops wrapping with either ES_AUTOHSCROLL or WS_HSCROLL, a rich edit only
        // with WS_HSCROLL. A multiline rich edit with ES_AUTOHSCROLL alone therefore still wraps.
        const bool hscroll = rich_ ? (style_ & WS_HSCROLL) != 0 : (style_ & (ES_AUTOHSCROLL | WS_HSCROLL)) != 0;
        if ((style_ & ES_MULTILINE) && !hscroll) b |= TXTBIT_WORDWRAP;
        *bits = b & mask;
        return S_OK;
    }
    // The three edit notices go out as WM_COMMAND for both classes. Anything else becomes
    // WM_NOTIFY for a rich edit and is dropped for a plain one. The parent's answer is not passed
    // back: the engine gets S_OK in each case.
    HRESULT TxNotify(DWORD code, void* data) override {
        switch (code) {
            case EN_CHANGE:
            case EN_UPDATE:
            case EN_MAXTEXT:
                Notify(code);
                return S_OK;
            default:
                break;
        }
        if (!rich_) return S_OK;
        HWND parent = GetParent(hwnd_);
        if (!parent) return S_OK;
        NMHDR local{};
        // The engine's notice structures begin with an NMHDR, so the header is filled in place and
        // the parent can read the fields after it. Without data a bare local header is sent.
        NMHDR* h = data ? static_cast<NMHDR*>(data) : &local;
        h->hwndFrom = hwnd_;
        h->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
        h->code = code;
        SendMessageW(parent, WM_NOTIFY, h->idFrom, reinterpret_cast<LPARAM>(h));
        return S_OK;
    }
    HIMC TxImmGetContext() override { return ImmGetContext(hwnd_); }
    void TxImmReleaseContext(HIMC himc) override { ImmReleaseContext(hwnd_, himc); }
    HRESULT TxGetSelectionBarWidth(LONG* w) override {
        *w = 0;
        return S_OK;
    }

private:
    // Sent, not posted, so the parent's handler has finished before the engine or Proc goes on. A
    // window without a parent tells nobody.
    void Notify(UINT code) {
        HWND parent = GetParent(hwnd_);
        if (!parent) return;
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), code), reinterpret_cast<LPARAM>(hwnd_));
    }

    // The context menu at the screen point of lParam (-1,-1: below the caret), its command
    // carried out as the edit messages do.
    void ContextMenu(LPARAM l) {
        POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // A menu asked for from the keyboard comes with -1 in both halves; the macros extend the
        // sign, so the test also works beside negative coordinates on a second monitor.
        if (at.x == -1 && at.y == -1) {
            GetCaretPos(&at);
            ClientToScreen(hwnd_, &at);
        }
        DWORD from = 0, to = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        const LRESULT length = Send(WM_GETTEXTLENGTH, 0, 0);
        const bool selected = from != to, editable = !(style_ & ES_READONLY), password = (style_ & ES_PASSWORD) != 0;
        HMENU menu = CreatePopupMenu();
        // The ids of the menu items are the numbers of the messages that carry them out, so the
        // chosen id can be sent straight to the window.
        auto item = [&](UINT id, const wchar_t* text, bool enabled) {
            AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
        };
        item(WM_UNDO, L"撤消(&U)", editable && Send(EM_CANUNDO, 0, 0));
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // Cut and Copy are greyed for a password box, so the menu does not offer to put the hidden
        // text on the clipboard. Delete stays available.
        item(WM_CUT, L"剪切(&T)", editable && selected && !password);
        item(WM_COPY, L"复制(&C)", selected && !password);
        item(WM_PASTE, L"粘贴(&P)", editable && IsClipboardFormatAvailable(CF_UNICODETEXT));
        item(WM_CLEAR, L"删除(&D)", editable && selected);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // Greyed when the text is empty or wholly selected: with 5 characters a selection from 0
        // to 5 disables it, 0 to 4 does not.
        item(EM_SETSEL, L"全选(&A)", length > 0 && !(from == 0 && static_cast<LRESULT>(to) == length));
        const UINT id = static_cast<UINT>(
            TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, hwnd_, nullptr));
        DestroyMenu(menu);
        // Select All needs its range in the parameters, 0 to -1, while the others take none. An id
        // of 0 means the menu was dismissed. Because of TPM_RETURNCMD the choice comes back here
        // and not as WM_COMMAND.
        if (id == EM_SETSEL) SendMessageW(hwnd_, EM_SETSEL, 0, -1);
        else if (id) SendMessageW(hwnd_, id, 0, 0);
    }

    // The ES_NUMBER filter for typed and IME characters of a plain edit. Codes below 0x20 pass so
    // that Backspace (0x08) and the control keys still work: '7' is accepted, 'a' and '-' are not.
    bool Accepts(uint32_t ch) const {
        if ((style_ & ES_NUMBER) && !rich_ && ch >= 0x20 && !(ch >= '0' && ch <= '9')) return false;
        return true;
    }
    // If both case styles are set, ES_UPPERCASE wins. The mapping follows the C locale in force,
    // and applies to the rich classes too.
    WPARAM Cased(WPARAM w) const {
        if (style_ & ES_UPPERCASE) return static_cast<WPARAM>(std::towupper(static_cast<wint_t>(w)));
        if (style_ & ES_LOWERCASE) return static_cast<WPARAM>(std::towlower(static_cast<wint_t>(w)));
        return w;
    }

    // The parent's brush and text colour for this paint, then the text over them.
    void Paint(HDC dc, const RECT& update) {
        RECT client;
        GetClientRect(hwnd_, &client);
        const bool greyed = !IsWindowEnabled(hwnd_) || (style_ & ES_READONLY);
        // The default colours go into the device context before the parent is asked, so a parent
        // that sets none leaves usable values there.
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkColor(dc, GetSysColor(greyed ? COLOR_BTNFACE : COLOR_WINDOW));
        HBRUSH brush = nullptr, own = nullptr;
        // A rich edit's own colour replaces the question to the parent altogether. That brush is
        // made for this paint and deleted below; a brush from the parent or the system is not ours
        // to delete.
        if (ownBackground_) brush = own = CreateSolidBrush(background_);
        else if (HWND parent = GetParent(hwnd_))
            brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, greyed ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                          reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
        if (!brush) brush = GetSysColorBrush(greyed && !rich_ ? COLOR_BTNFACE : COLOR_WINDOW);
        FillRect(dc, &client, brush);
        if (own) DeleteObject(own);
        // Read back because the parent sets its text colour on the device context while answering.
        // A disabled control ignores that choice and uses the grey.
        textColor_ = GetTextColor(dc);
        if (!IsWindowEnabled(hwnd_)) textColor_ = GetSysColor(COLOR_GRAYTEXT);
        // Limits the colour override in TxGetSysColor to this draw call.
        painting_ = true;
        RECTL bounds{client.left, client.top, client.right, client.bottom};
        RECT u = update;
        ts_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, &u, nullptr, 0, TXTVIEW_ACTIVE);
        painting_ = false;
    }

    void SetFontFormat(HFONT font) {
        LOGFONTW lf{};
        GetObjectW(font, sizeof lf, &lf);
        cf_.cbSize = sizeof cf_;
        cf_.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
        // CFE_AUTOCOLOR leaves the text colour to COLOR_WINDOWTEXT, which the engine asks of
        // TxGetSysColor; that is how the parent's colour reaches the text.
        cf_.dwEffects = CFE_AUTOCOLOR | (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                        (lf.lfUnderline ? CFE_UNDERLINE : 0);
        // Pixels to twips at 96 dpi, 15 to the pixel: a height of -12 gives 180, or 9 points. The
        // sign only tells cell height from character height and is dropped; 0 counts as 12 pixels.
        cf_.yHeight = (lf.lfHeight ? std::abs(lf.lfHeight) : 12) * 1440 / 96;
        cf_.bCharSet = lf.lfCharSet;
        // Copies at most LF_FACESIZE - 1 characters; the terminating NUL comes from the memset in
        // the constructor.
        std::wcsncpy(cf_.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    }

    HWND hwnd_;
    bool rich_;
    bool ownBackground_ = false;  // a rich edit's EM_SETBKGNDCOLOR colour
    COLORREF background_ = 0;
    DWORD style_;
    ITextServices* ts_ = nullptr;
    CHARFORMAT2W cf_;
    PARAFORMAT2 pf_;
    WCHAR password_ = L'*';
    COLORREF textColor_ = 0;
    bool painting_ = false;
};

// Null before WM_NCCREATE has stored the object and after WM_NCDESTROY has cleared it. Meaningful
// only for windows of the classes registered here, as other classes use their extra bytes for
// their own data.
EditWindow* Of(HWND h) { return reinterpret_cast<EditWindow*>(GetWindowLongPtrW(h, 0)); }

// Both classes end here and differ only in the rich flag.
LRESULT CALLBACK EditProc(HWND h, UINT m, WPARAM w, LPARAM l, bool rich) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        auto* e = new EditWindow(h, rich, *cs);
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(e));
        return DefWindowProcW(h, m, w, l);
    }
    EditWindow* e = Of(h);
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, and others during the
    // last default handling; neither has an object to go to.
    if (!e) return DefWindowProcW(h, m, w, l);
    if (m == WM_CREATE) {
        if (!e->Create()) return -1;
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        // The window's creation text is loaded only now, since the engine did not exist at
        // WM_NCCREATE.
        if (cs->lpszName && *cs->lpszName) e->Services()->TxSetText(cs->lpszName);
        return 0;
    }
    return e->Proc(m, w, l);
}

LRESULT CALLBACK PlainEditProc(HWND h, UINT m, WPARAM w, LPARAM l) { return EditProc(h, m, w, l, false); }
LRESULT CALLBACK RichEditProc(HWND h, UINT m, WPARAM w, LPARAM l) { return EditProc(h, m, w, l, true); }

// Its constructor runs during static initialisation, so the classes exist without a call from the
// program.
struct Registrar {
    Registrar() { RegisterEditClasses(); }
} g_registrar;

}  // namespace

// Can be called again from any thread: the once flag lets the registration run a single time.
void RegisterEditClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto [name, proc] : {std::pair<LPCWSTR, WNDPROC>{WC_EDITW, PlainEditProc}, {RICHEDIT_CLASSW, RichEditProc},
                                  {MSFTEDIT_CLASS, RichEditProc}}) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
            wc.lpfnWndProc = proc;
            // Room for the one pointer that Of reads at offset 0.
            wc.cbWndExtra = sizeof(void*);
            // The class cursor serves the places where WM_SETCURSOR is left to the default
            // handling.
            wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
            wc.lpszClassName = name;
            RegisterClassExW(&wc);
        }
    });
}

std::vector<TextRun> TextRunsOfWindow(HWND hwnd) {
    WCHAR cls[32] = {};
    if (!IsWindow(hwnd) || !GetClassNameW(hwnd, cls, 32)) return {};
    // The class is checked before the extra bytes are read, because in another class's window they
    // would not hold an EditWindow. The comparison is exact, so a window class derived under
    // another name gives an empty list.
    if (std::wcscmp(cls, WC_EDITW) != 0 && std::wcscmp(cls, RICHEDIT_CLASSW) != 0 && std::wcscmp(cls, MSFTEDIT_CLASS) != 0)
        return {};
    EditWindow* e = Of(hwnd);
    return e ? TextRunsOf(e->Services()) : std::vector<TextRun>{};
}

}  // namespace vemo::platform::controls
