// The "ToolbarWindow32" class: buttons and separators in one row, their states, images from
// the toolbar's image list (or bitmaps added to a list of its own), texts, hot tracking,
// clicks as WM_COMMAND, drop-down presses as TBN_DROPDOWN, custom draw per button and, with
// TBSTYLE_TOOLTIPS, a tooltip whose texts the parent gives.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Resource.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kSeparator = 8;      // a separator's width unless its iBitmap gives one
constexpr int kArrow = 14;         // the drop-down arrow's part
constexpr int kTextGap = 4;        // between image and text (list style), around a text
constexpr COLORREF kHotFace = RGB(229, 243, 255), kHotFrame = RGB(204, 232, 255);
constexpr COLORREF kDownFace = RGB(204, 228, 247), kDownFrame = RGB(0, 84, 153);
constexpr COLORREF kCheckedFace = RGB(204, 232, 255);
constexpr COLORREF kLine = RGB(160, 160, 160);

bool IsIntResource(INT_PTR p) { return (static_cast<ULONG_PTR>(p) >> 16) == 0; }

struct Button {
    int image = 0;
    int id = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    std::wstring text;
    int width = 0;  // TBIF_SIZE, 0: from the layout
    RECT rect{};
};

class Toolbar {
public:
    Toolbar(HWND h, const CREATESTRUCTW& cs) : h_(h), parent_(cs.hwndParent) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        if (LRESULT painted = 0; PaintMessage(h_, m, &painted, [this](HDC dc) { Paint(dc); })) return painted;
        if (m == WM_PRINTCLIENT) {  // the whole bar into the given device context
            if (w) Paint(reinterpret_cast<HDC>(w));
            return 0;
        }
        if (LRESULT r = 0; font_.Handle(h_, m, w, l, &r)) {
            if (m == WM_SETFONT) Layout();
            return r;
        }
        switch (m) {
            case WM_CREATE:
                if (GetWindowLongW(h_, GWL_STYLE) & TBSTYLE_TOOLTIPS) {
                    tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, h_, nullptr, nullptr, nullptr);
                }
                return 0;
            case WM_DESTROY:
                if (tooltip_) DestroyWindow(tooltip_);
                tooltip_ = nullptr;
                if (ownList_) ImageList_Destroy(ownList_);
                ownList_ = nullptr;
                return 0;
            case WM_SIZE:
                return 0;
            case TB_BUTTONSTRUCTSIZE:
                return 0;
            case TB_ADDBUTTONSW:
                return Insert(static_cast<int>(buttons_.size()), reinterpret_cast<LPCTBBUTTON>(l), static_cast<int>(w));
            case TB_INSERTBUTTONW: {
                const int at = static_cast<int>(w) < 0 ? static_cast<int>(buttons_.size()) : static_cast<int>(w);
                return Insert(std::min(at, static_cast<int>(buttons_.size())), reinterpret_cast<LPCTBBUTTON>(l), 1);
            }
            case TB_DELETEBUTTON:
                if (w >= buttons_.size()) return FALSE;
                buttons_.erase(buttons_.begin() + static_cast<ptrdiff_t>(w));
                hot_ = pushed_ = -1;
                Layout();
                return TRUE;
            case TB_BUTTONCOUNT:
                return static_cast<LRESULT>(buttons_.size());
            case TB_GETBUTTON:
                if (w >= buttons_.size() || !l) return FALSE;
                Describe(buttons_[w], reinterpret_cast<TBBUTTON*>(l));
                return TRUE;
            case TB_COMMANDTOINDEX:
                return IndexOf(static_cast<int>(w));
            case TB_SETSTATE:
                return SetState(IndexOf(static_cast<int>(w)), static_cast<BYTE>(LOWORD(l)));
            case TB_GETSTATE: {
                const int i = IndexOf(static_cast<int>(w));
                return i < 0 ? -1 : buttons_[static_cast<size_t>(i)].state;
            }
            case TB_ENABLEBUTTON:
                return SetBit(static_cast<int>(w), TBSTATE_ENABLED, LOWORD(l) != 0);
            case TB_CHECKBUTTON:
                return SetBit(static_cast<int>(w), TBSTATE_CHECKED, LOWORD(l) != 0);
            case TB_PRESSBUTTON:
                return SetBit(static_cast<int>(w), TBSTATE_PRESSED, LOWORD(l) != 0);
            case TB_HIDEBUTTON:
                return SetBit(static_cast<int>(w), TBSTATE_HIDDEN, LOWORD(l) != 0);
            case TB_ISBUTTONENABLED:
                return HasBit(static_cast<int>(w), TBSTATE_ENABLED);
            case TB_ISBUTTONCHECKED:
                return HasBit(static_cast<int>(w), TBSTATE_CHECKED);
            case TB_ISBUTTONPRESSED:
                return HasBit(static_cast<int>(w), TBSTATE_PRESSED);
            case TB_ISBUTTONHIDDEN:
                return HasBit(static_cast<int>(w), TBSTATE_HIDDEN);
            case TB_GETITEMRECT:
                return RectOf(static_cast<int>(w), reinterpret_cast<RECT*>(l));
            case TB_GETRECT:
                return RectOf(IndexOf(static_cast<int>(w)), reinterpret_cast<RECT*>(l));
            case TB_HITTEST:
                return l ? HitTest(*reinterpret_cast<const POINT*>(l)) : -1;
            case TB_SETBUTTONSIZE:
                buttonW_ = std::max(1, static_cast<int>(static_cast<short>(LOWORD(l))));
                buttonH_ = std::max(1, static_cast<int>(static_cast<short>(HIWORD(l))));
                Layout();
                return TRUE;
            case TB_GETBUTTONSIZE:
                return MAKELONG(buttonW_, RowHeight());
            case TB_SETBITMAPSIZE:
                bitmapW_ = std::max(0, static_cast<int>(static_cast<short>(LOWORD(l))));
                bitmapH_ = std::max(0, static_cast<int>(static_cast<short>(HIWORD(l))));
                buttonW_ = std::max(buttonW_, bitmapW_ + 7);
                buttonH_ = std::max(buttonH_, bitmapH_ + 7);
                Layout();
                return TRUE;
            case TB_SETIMAGELIST: {
                HIMAGELIST old = list_;
                list_ = reinterpret_cast<HIMAGELIST>(l);
                if (list_) ImageList_GetIconSize(list_, &bitmapW_, &bitmapH_);
                Layout();
                return reinterpret_cast<LRESULT>(old);
            }
            case TB_GETIMAGELIST:
                return reinterpret_cast<LRESULT>(list_);
            case TB_ADDBITMAP:
                return AddBitmap(reinterpret_cast<const TBADDBITMAP*>(l));
            case TB_ADDSTRINGW:
                return AddStrings(reinterpret_cast<HINSTANCE>(w), l);
            case TB_AUTOSIZE:
                AutoSize();
                return 0;
            case TB_GETMAXSIZE:
                if (auto* size = reinterpret_cast<SIZE*>(l)) {
                    size->cx = 0;
                    for (const Button& b : buttons_) size->cx = std::max<LONG>(size->cx, b.rect.right);
                    size->cy = RowHeight();
                }
                return TRUE;
            case TB_SETINDENT:
                indent_ = static_cast<int>(w);
                Layout();
                return TRUE;
            case TB_SETSTYLE:
                SetWindowLongW(h_, GWL_STYLE, static_cast<LONG>(l));
                Layout();
                return 0;
            case TB_GETSTYLE:
                return GetWindowLongW(h_, GWL_STYLE);
            case TB_SETEXTENDEDSTYLE: {
                const DWORD old = extended_;
                extended_ = w ? (extended_ & ~static_cast<DWORD>(w)) | (static_cast<DWORD>(l) & static_cast<DWORD>(w))
                              : static_cast<DWORD>(l);
                Layout();
                return static_cast<LRESULT>(old);
            }
            case TB_GETEXTENDEDSTYLE:
                return static_cast<LRESULT>(extended_);
            case TB_GETBUTTONINFOW:
                return GetInfo(static_cast<int>(w), reinterpret_cast<TBBUTTONINFOW*>(l));
            case TB_SETBUTTONINFOW:
                return SetInfo(static_cast<int>(w), reinterpret_cast<const TBBUTTONINFOW*>(l));
            case TB_GETBUTTONTEXTW: {
                const int i = IndexOf(static_cast<int>(w));
                if (i < 0) return -1;
                const std::wstring& text = buttons_[static_cast<size_t>(i)].text;
                if (auto* out = reinterpret_cast<LPWSTR>(l)) {
                    std::wmemcpy(out, text.c_str(), text.size() + 1);  // the caller sized it by a call without buffer
                }
                return static_cast<LRESULT>(text.size());
            }
            case TB_GETHOTITEM:
                return hot_;
            case TB_SETHOTITEM: {
                const int old = hot_;
                SetHot(static_cast<int>(w) >= 0 && w < buttons_.size() ? static_cast<int>(w) : -1, 0);
                return old;
            }
            case TB_GETTOOLTIPS:
                return reinterpret_cast<LRESULT>(tooltip_);
            case TB_SETTOOLTIPS:
                tooltip_ = reinterpret_cast<HWND>(w);
                Layout();
                return 0;
            case TB_SETPARENT: {
                HWND old = parent_;
                parent_ = reinterpret_cast<HWND>(w);
                return reinterpret_cast<LRESULT>(old);
            }
            case WM_NOTIFY: {
                // The tooltip asks for a button's text: the parent gives it.
                auto* hdr = reinterpret_cast<NMHDR*>(l);
                if (hdr && hdr->hwndFrom == tooltip_ && parent_) return SendMessageW(parent_, WM_NOTIFY, hdr->idFrom, l);
                return 0;
            }
            case WM_LBUTTONDBLCLK:  // a quick second press is a press
                m = WM_LBUTTONDOWN;
                [[fallthrough]];
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                Relay(m, w, l);
                Mouse(m, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                return 0;
            case WM_MOUSELEAVE:
                Relay(m, w, l);
                tracking_ = false;
                if (pushed_ < 0) SetHot(-1, HICF_LEAVING);
                return 0;
            case WM_CAPTURECHANGED:
                if (pushed_ >= 0 && reinterpret_cast<HWND>(l) != h_) {
                    SetBitAt(pushed_, TBSTATE_PRESSED, false);
                    pushed_ = -1;
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    bool List() const { return Style() & TBSTYLE_LIST; }
    bool Flat() const { return Style() & (TBSTYLE_FLAT | TBSTYLE_LIST); }

    int IndexOf(int id) const {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].id == id) return static_cast<int>(i);
        return -1;
    }

    std::wstring TextOf(INT_PTR s) const {
        if (s == -1) return {};
        if (IsIntResource(s)) return static_cast<size_t>(s) < pool_.size() ? pool_[static_cast<size_t>(s)] : std::wstring();
        return reinterpret_cast<LPCWSTR>(s);
    }

    LRESULT Insert(int at, LPCTBBUTTON from, int count) {
        if (!from || count <= 0) return FALSE;
        std::vector<Button> added;
        for (int i = 0; i < count; ++i) {
            Button b;
            b.image = from[i].iBitmap;
            b.id = from[i].idCommand;
            b.state = from[i].fsState;
            b.style = from[i].fsStyle;
            b.data = from[i].dwData;
            b.text = TextOf(from[i].iString);
            added.push_back(std::move(b));
        }
        buttons_.insert(buttons_.begin() + at, added.begin(), added.end());
        hot_ = pushed_ = -1;
        Layout();
        return TRUE;
    }

    void Describe(const Button& b, TBBUTTON* out) const {
        *out = TBBUTTON{};
        out->iBitmap = b.image;
        out->idCommand = b.id;
        out->fsState = b.state;
        out->fsStyle = b.style;
        out->dwData = b.data;
        out->iString = -1;
        for (size_t i = 0; i < pool_.size(); ++i)
            if (!b.text.empty() && pool_[i] == b.text) out->iString = static_cast<INT_PTR>(i);
    }

    int Lookup(int which, DWORD mask) const { return (mask & TBIF_BYINDEX) ? (which >= 0 && which < static_cast<int>(buttons_.size()) ? which : -1) : IndexOf(which); }

    LRESULT GetInfo(int which, TBBUTTONINFOW* info) const {
        if (!info) return -1;
        const int i = Lookup(which, info->dwMask);
        if (i < 0) return -1;
        const Button& b = buttons_[static_cast<size_t>(i)];
        if (info->dwMask & TBIF_COMMAND) info->idCommand = b.id;
        if (info->dwMask & TBIF_IMAGE) info->iImage = b.image;
        if (info->dwMask & TBIF_STATE) info->fsState = b.state;
        if (info->dwMask & TBIF_STYLE) info->fsStyle = b.style;
        if (info->dwMask & TBIF_LPARAM) info->lParam = b.data;
        if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(b.rect.right - b.rect.left);
        if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
            const size_t n = std::min(b.text.size(), static_cast<size_t>(info->cchText - 1));
            std::wmemcpy(info->pszText, b.text.data(), n);
            info->pszText[n] = L'\0';
        }
        return i;
    }

    LRESULT SetInfo(int which, const TBBUTTONINFOW* info) {
        if (!info) return FALSE;
        const int i = Lookup(which, info->dwMask);
        if (i < 0) return FALSE;
        Button& b = buttons_[static_cast<size_t>(i)];
        if (info->dwMask & TBIF_COMMAND) b.id = info->idCommand;
        if (info->dwMask & TBIF_IMAGE) b.image = info->iImage;
        if (info->dwMask & TBIF_STATE) b.state = info->fsState;
        if (info->dwMask & TBIF_STYLE) b.style = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM) b.data = info->lParam;
        if (info->dwMask & TBIF_SIZE) b.width = info->cx;
        if (info->dwMask & TBIF_TEXT) b.text = info->pszText && info->pszText != LPSTR_TEXTCALLBACKW ? info->pszText : L"";
        Layout();
        return TRUE;
    }

    LRESULT SetState(int i, BYTE state) {
        if (i < 0) return FALSE;
        const bool hidden = (buttons_[static_cast<size_t>(i)].state ^ state) & TBSTATE_HIDDEN;
        buttons_[static_cast<size_t>(i)].state = state;
        if (hidden) Layout();
        else InvalidateRect(h_, &buttons_[static_cast<size_t>(i)].rect, FALSE);
        return TRUE;
    }
    LRESULT SetBit(int id, BYTE bit, bool on) { return SetBitAt(IndexOf(id), bit, on); }
    LRESULT SetBitAt(int i, BYTE bit, bool on) {
        if (i < 0) return FALSE;
        const BYTE s = buttons_[static_cast<size_t>(i)].state;
        return SetState(i, static_cast<BYTE>(on ? s | bit : s & ~bit));
    }
    LRESULT HasBit(int id, BYTE bit) const {
        const int i = IndexOf(id);
        return i >= 0 && (buttons_[static_cast<size_t>(i)].state & bit) ? TRUE : FALSE;
    }
    LRESULT RectOf(int i, RECT* out) const {
        if (i < 0 || static_cast<size_t>(i) >= buttons_.size() || !out) return FALSE;
        *out = buttons_[static_cast<size_t>(i)].rect;
        return TRUE;
    }

    LRESULT AddBitmap(const TBADDBITMAP* add) {
        if (!add) return -1;
        HBITMAP bitmap = add->hInst ? LoadBitmapW(add->hInst, MAKEINTRESOURCEW(add->nID)) : reinterpret_cast<HBITMAP>(add->nID);
        if (!bitmap) return -1;
        if (!ownList_) {
            ownList_ = ImageList_Create(bitmapW_, bitmapH_, ILC_COLOR32 | ILC_MASK, 8, 8);
            if (!list_) list_ = ownList_;
        }
        const int first = ImageList_GetImageCount(ownList_);
        const int added = ImageList_AddMasked(ownList_, bitmap, RGB(192, 192, 192));
        if (add->hInst) DeleteObject(bitmap);
        InvalidateRect(h_, nullptr, FALSE);
        return added < 0 ? -1 : first;
    }

    // Strings of the pool: one string resource, or a list of texts each ended by a NUL and
    // the list by another.
    LRESULT AddStrings(HINSTANCE module, LPARAM l) {
        const int first = static_cast<int>(pool_.size());
        if (module) {
            wchar_t text[512] = {};
            if (LoadStringW(module, static_cast<UINT>(l), text, 512) <= 0) return -1;
            pool_.emplace_back(text);
            return first;
        }
        for (auto* p = reinterpret_cast<LPCWSTR>(l); p && *p; p += std::wcslen(p) + 1) pool_.emplace_back(p);
        return first;
    }

    // ---- Layout -------------------------------------------------------------------------------
    bool AnyText() const {
        for (const Button& b : buttons_)
            if (!(b.style & BTNS_SEP) && !b.text.empty()) return true;
        return false;
    }
    int TextHeight() const {
        const TEXTMETRICW tm = FontMetrics(h_, font_.Get());
        return tm.tmHeight;
    }
    int TextWidth(const std::wstring& text) const {
        if (text.empty()) return 0;
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, font_.Get());
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        SelectObject(dc, old);
        ReleaseDC(h_, dc);
        return r.right - r.left;
    }
    bool HasImage(const Button& b) const { return list_ && b.image >= 0 && b.image != I_IMAGENONE; }
    bool SplitArrow(const Button& b) const {
        return (b.style & BTNS_DROPDOWN) && (extended_ & TBSTYLE_EX_DRAWDDARROWS) && !(b.style & BTNS_WHOLEDROPDOWN);
    }
    bool HasArrow(const Button& b) const { return SplitArrow(b) || (b.style & BTNS_WHOLEDROPDOWN); }
    int RowHeight() const {
        if (!AnyText()) return buttonH_;
        const int text = TextHeight();
        return List() ? std::max(buttonH_, text + 7) : std::max(buttonH_, bitmapH_ + text + 7 + 2);
    }

    void Layout() {
        const int height = RowHeight();
        int common = buttonW_;
        if (!List())
            for (const Button& b : buttons_)
                if (!(b.style & BTNS_SEP)) common = std::max(common, TextWidth(b.text) + 2 * kTextGap);
        int x = indent_;
        for (Button& b : buttons_) {
            if (b.state & TBSTATE_HIDDEN) {
                b.rect = RECT{x, 0, x, 0};
                continue;
            }
            int w;
            if (b.style & BTNS_SEP) {
                w = b.image > 0 ? b.image : kSeparator;
            } else if (b.width) {
                w = b.width;
            } else if (List() || (b.style & BTNS_AUTOSIZE)) {
                const int text = TextWidth(b.text);
                w = 7 + (HasImage(b) ? bitmapW_ : 0) + (text ? text + (HasImage(b) ? kTextGap : 0) + kTextGap : 0);
                if (!HasImage(b) && !text) w = buttonW_;
            } else {
                w = common;
            }
            if (!(b.style & BTNS_SEP) && !b.width && HasArrow(b)) w += kArrow;
            b.rect = RECT{x, 0, x + w, height};
            x += w;
        }
        UpdateTools();
        InvalidateRect(h_, nullptr, FALSE);
    }

    void AutoSize() {
        Layout();
        const DWORD style = Style();
        if (style & CCS_NORESIZE) return;
        RECT r;
        GetWindowRect(h_, &r);
        int width = r.right - r.left;
        if (HWND parent = GetParent(h_); parent && !(style & CCS_NOPARENTALIGN)) {
            RECT pc;
            GetClientRect(parent, &pc);
            width = pc.right - pc.left;
            SetWindowPos(h_, nullptr, 0, 0, width, RowHeight() + 2, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        SetWindowPos(h_, nullptr, 0, 0, width, RowHeight() + 2, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    void UpdateTools() {
        if (!tooltip_) return;
        for (UINT_PTR id : tools_) {
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = h_;
            ti.uId = id;
            SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
        tools_.clear();
        for (const Button& b : buttons_) {
            if ((b.style & BTNS_SEP) || (b.state & TBSTATE_HIDDEN)) continue;
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = h_;
            ti.uId = static_cast<UINT_PTR>(b.id);
            ti.rect = b.rect;
            ti.lpszText = LPSTR_TEXTCALLBACKW;
            SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
            tools_.push_back(ti.uId);
        }
    }

    LRESULT HitTest(POINT p) const {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            if ((b.state & TBSTATE_HIDDEN) || !PtInRect(&b.rect, p)) continue;
            return (b.style & BTNS_SEP) ? -static_cast<LRESULT>(i) - 1 : static_cast<LRESULT>(i);
        }
        return -1;
    }

    // ---- Mouse --------------------------------------------------------------------------------
    void Relay(UINT m, WPARAM w, LPARAM l) {
        if (!tooltip_) return;
        MSG msg{};
        msg.hwnd = h_;
        msg.message = m;
        msg.wParam = w;
        msg.lParam = l;
        SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }

    bool Usable(int i) const {
        if (i < 0 || static_cast<size_t>(i) >= buttons_.size()) return false;
        const Button& b = buttons_[static_cast<size_t>(i)];
        return !(b.style & BTNS_SEP) && (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_HIDDEN);
    }

    void SetHot(int i, DWORD flags) {
        if (i == hot_) return;
        NMTBHOTITEM nm{};
        nm.idOld = hot_ >= 0 ? buttons_[static_cast<size_t>(hot_)].id : 0;
        nm.idNew = i >= 0 ? buttons_[static_cast<size_t>(i)].id : 0;
        nm.dwFlags = flags | (hot_ < 0 ? 0x10 /*HICF_ENTERING*/ : 0);
        if (Notify(&nm.hdr, TBN_HOTITEMCHANGE)) return;
        if (hot_ >= 0 && static_cast<size_t>(hot_) < buttons_.size()) InvalidateRect(h_, &buttons_[static_cast<size_t>(hot_)].rect, FALSE);
        hot_ = i;
        if (hot_ >= 0) InvalidateRect(h_, &buttons_[static_cast<size_t>(hot_)].rect, FALSE);
    }

    LRESULT Notify(NMHDR* hdr, UINT code) {
        if (!parent_) return 0;
        hdr->hwndFrom = h_;
        hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h_));
        hdr->code = code;
        return SendMessageW(parent_, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
    }

    void Mouse(UINT m, POINT p) {
        const LRESULT hit = HitTest(p);
        const int i = hit >= 0 ? static_cast<int>(hit) : -1;
        switch (m) {
            case WM_MOUSEMOVE:
                if (!tracking_) {
                    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h_, 0};
                    tracking_ = TrackMouseEvent(&tme) != FALSE;
                }
                if (pushed_ >= 0) {
                    SetBitAt(pushed_, TBSTATE_PRESSED, i == pushed_);
                    return;
                }
                if (Flat()) SetHot(Usable(i) ? i : -1, HICF_MOUSE);
                return;
            case WM_LBUTTONDOWN: {
                if (!Usable(i)) return;
                Button& b = buttons_[static_cast<size_t>(i)];
                const bool arrowPart = SplitArrow(b) && p.x >= b.rect.right - kArrow;
                if ((b.style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) && (arrowPart || !SplitArrow(b))) {
                    if (DropDown(i) != TBDDRET_TREATPRESSED) return;
                }
                pushed_ = i;
                SetBitAt(i, TBSTATE_PRESSED, true);
                SetCapture(h_);
                return;
            }
            case WM_LBUTTONUP: {
                if (pushed_ < 0) return;
                const int was = pushed_;
                pushed_ = -1;
                SetBitAt(was, TBSTATE_PRESSED, false);
                if (GetCapture() == h_) ReleaseCapture();
                if (i != was || !Usable(was)) return;
                Click(was);
                return;
            }
            default:
                return;
        }
    }

    LRESULT DropDown(int i) {
        Button& b = buttons_[static_cast<size_t>(i)];
        NMTOOLBARW nm{};
        nm.iItem = b.id;
        Describe(b, &nm.tbButton);
        nm.rcButton = b.rect;
        SetBitAt(i, TBSTATE_PRESSED, true);
        UpdateWindow(h_);
        const LRESULT answer = Notify(&nm.hdr, TBN_DROPDOWN);
        if (static_cast<size_t>(i) < buttons_.size()) SetBitAt(i, TBSTATE_PRESSED, false);
        return answer;
    }

    void Click(int i) {
        Button& b = buttons_[static_cast<size_t>(i)];
        const int id = b.id;
        if ((b.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) {
            // One checked in its run of group buttons.
            int first = i, last = i;
            while (first > 0 && (buttons_[static_cast<size_t>(first - 1)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) --first;
            while (static_cast<size_t>(last + 1) < buttons_.size() &&
                   (buttons_[static_cast<size_t>(last + 1)].style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
                ++last;
            for (int k = first; k <= last; ++k) SetBitAt(k, TBSTATE_CHECKED, k == i);
        } else if (b.style & BTNS_CHECK) {
            SetBitAt(i, TBSTATE_CHECKED, !(b.state & TBSTATE_CHECKED));
        }
        if (parent_) SendMessageW(parent_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(h_));
    }

    // ---- Painting -----------------------------------------------------------------------------
    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        // The background is erased first, as WM_ERASEBKGND does, so that what the parent draws at
        // the pre-paint stage stays under the buttons.
        Fill(dc, c, GetSysColor(COLOR_BTNFACE));
        NMTBCUSTOMDRAW cd{};
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = c;
        const LRESULT pre = Stage(&cd, CDDS_PREPAINT);
        if (pre & CDRF_SKIPDEFAULT) return;
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            if (b.state & TBSTATE_HIDDEN) continue;
            if (b.style & BTNS_SEP) {
                if (Flat()) {
                    const int x = (b.rect.left + b.rect.right) / 2;
                    Fill(dc, RECT{x, b.rect.top + 2, x + 1, b.rect.bottom - 2}, kLine);
                }
                continue;
            }
            PaintButton(dc, static_cast<int>(i), pre);
        }
        SelectObject(dc, oldFont);
        if (pre & CDRF_NOTIFYPOSTPAINT) {
            cd = NMTBCUSTOMDRAW{};
            cd.nmcd.hdc = dc;
            cd.nmcd.rc = c;
            Stage(&cd, CDDS_POSTPAINT);
        }
    }

    LRESULT Stage(NMTBCUSTOMDRAW* cd, DWORD stage) {
        cd->nmcd.dwDrawStage = stage;
        return Notify(&cd->nmcd.hdr, NM_CUSTOMDRAW);
    }

    void PaintButton(HDC dc, int i, LRESULT pre) {
        const Button& b = buttons_[static_cast<size_t>(i)];
        const bool enabled = b.state & TBSTATE_ENABLED;
        const bool pressed = b.state & TBSTATE_PRESSED;
        const bool checked = b.state & TBSTATE_CHECKED;
        const bool hot = i == hot_;
        NMTBCUSTOMDRAW cd{};
        cd.nmcd.hdc = dc;
        cd.nmcd.rc = b.rect;
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(b.id);
        cd.nmcd.lItemlParam = static_cast<LPARAM>(b.data);
        cd.nmcd.uItemState = (pressed ? CDIS_SELECTED : 0) | (checked ? CDIS_CHECKED : 0) | (enabled ? 0 : CDIS_DISABLED) |
                             (hot ? CDIS_HOT : 0) | ((b.state & TBSTATE_INDETERMINATE) ? CDIS_INDETERMINATE : 0);
        cd.clrText = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
        cd.clrBtnHighlight = kCheckedFace;
        cd.clrHighlightHotTrack = kHotFace;
        cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
        cd.nStringBkMode = TRANSPARENT;
        cd.nHLStringBkMode = TRANSPARENT;
        LRESULT answer = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) answer = Stage(&cd, CDDS_ITEMPREPAINT);
        if (answer & CDRF_SKIPDEFAULT) return;
        RECT r = b.rect;
        if (!(answer & TBCDRF_NOBACKGROUND)) {
            const bool custom = answer & TBCDRF_USECDCOLORS;
            if (pressed) {
                Fill(dc, r, kDownFace);
                if (!(answer & TBCDRF_NOEDGES)) Frame(dc, r, kDownFrame);
            } else if (checked) {
                Fill(dc, r, custom ? cd.clrBtnHighlight : kCheckedFace);
                if (!(answer & TBCDRF_NOEDGES)) Frame(dc, r, kHotFrame);
            } else if (hot) {
                Fill(dc, r, custom ? cd.clrHighlightHotTrack : kHotFace);
                if (!(answer & TBCDRF_NOEDGES)) Frame(dc, r, kHotFrame);
            } else if (custom) {
                Fill(dc, r, cd.clrBtnFace);
            }
            if (!Flat() && !pressed && !checked && !(answer & TBCDRF_NOEDGES)) {
                RECT edge = r;
                DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
            }
        }
        RECT body = r;
        if (HasArrow(b)) {
            body.right -= kArrow;
            // A small downward triangle in the arrow part (split by a line when it is separate).
            const int ax = body.right + kArrow / 2, ay = (r.top + r.bottom) / 2;
            for (int k = 0; k < 3; ++k) Fill(dc, RECT{ax - 3 + k, ay - 1 + k, ax + 4 - k, ay + k}, cd.clrText);
            if (SplitArrow(b) && (hot || pressed)) Fill(dc, RECT{body.right, r.top + 2, body.right + 1, r.bottom - 2}, kHotFrame);
        }
        const int shift = (pressed && !(answer & TBCDRF_NOOFFSET) && !Flat()) ? 1 : 0;
        const int textH = b.text.empty() ? 0 : TextHeight();
        RECT text = body;
        if (HasImage(b)) {
            int x, y;
            if (List()) {
                x = body.left + 4;
                y = (body.top + body.bottom - bitmapH_) / 2;
                text.left = x + bitmapW_ + kTextGap;
            } else {
                x = (body.left + body.right - bitmapW_) / 2;
                y = b.text.empty() ? (body.top + body.bottom - bitmapH_) / 2 : body.top + 3;
                text.top = y + bitmapH_ + 1;
            }
            ImageList_Draw(list_, b.image, dc, x + shift, y + shift, enabled ? ILD_TRANSPARENT : ILD_BLEND50);
        } else if (List()) {
            text.left += kTextGap;
        }
        if (!b.text.empty()) {
            OffsetRect(&text, shift, shift);
            SetTextColor(dc, cd.clrText);
            UINT format = DT_SINGLELINE | DT_END_ELLIPSIS |
                          (((b.style & BTNS_NOPREFIX) || (Style() & TBSTYLE_NOPREFIX)) ? DT_NOPREFIX : 0);
            format |= List() ? (DT_LEFT | DT_VCENTER) : DT_CENTER;
            if (!List() && !HasImage(b)) format |= DT_VCENTER;
            if (!List() && HasImage(b)) text.bottom = std::min<LONG>(text.bottom, text.top + textH);
            DrawTextW(dc, b.text.c_str(), static_cast<int>(b.text.size()), &text, format);
        }
        if (answer & CDRF_NOTIFYPOSTPAINT) Stage(&cd, CDDS_ITEMPOSTPAINT);
    }

    HWND h_;
    HWND parent_;
    HWND tooltip_ = nullptr;
    FontHolder font_;
    std::vector<Button> buttons_;
    std::vector<std::wstring> pool_;
    std::vector<UINT_PTR> tools_;
    HIMAGELIST list_ = nullptr, ownList_ = nullptr;
    int bitmapW_ = 16, bitmapH_ = 15, buttonW_ = 23, buttonH_ = 22;
    int indent_ = 0;
    DWORD extended_ = 0;
    int hot_ = -1, pushed_ = -1;
    bool tracking_ = false;
};

}  // namespace

namespace detail {
void RegisterToolbarClass() { RegisterControlClass(TOOLBARCLASSNAMEW, ControlProc<Toolbar>, CS_DBLCLKS); }
}  // namespace detail

}  // namespace vemo::platform::controls
