// The "SysTabControl32" class: one row of tabs over a framed panel (TabUpDown.h).
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kTabsLeft = 2;
constexpr int kTabsTop = 2;

class TabControl {
public:
    TabControl(HWND h, const CREATESTRUCTW&) : h_(h) {}

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_ENABLE:
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_GETDLGCODE:
                return DLGC_WANTARROWS;
            case TCM_GETITEMCOUNT:
                return static_cast<LRESULT>(tabs_.size());
            case TCM_INSERTITEMW:
                return Insert(static_cast<int>(w), reinterpret_cast<const TCITEMW*>(l));
            case TCM_SETITEMW:
                return SetItem(static_cast<int>(w), reinterpret_cast<const TCITEMW*>(l));
            case TCM_GETITEMW:
                return GetItem(static_cast<int>(w), reinterpret_cast<TCITEMW*>(l));
            case TCM_DELETEITEM:
                return Delete(static_cast<int>(w));
            case TCM_DELETEALLITEMS:
                tabs_.clear();
                sel_ = -1;
                InvalidateRect(h_, nullptr, FALSE);
                return TRUE;
            case TCM_GETCURSEL:
            case TCM_GETCURFOCUS:
                return sel_;
            case TCM_SETCURSEL:
            case TCM_SETCURFOCUS: {
                const int old = sel_;
                const int i = static_cast<int>(w);
                if (i < 0 || i >= static_cast<int>(tabs_.size())) return -1;
                sel_ = i;
                InvalidateRect(h_, nullptr, FALSE);
                return old;
            }
            case TCM_GETITEMRECT: {
                const int i = static_cast<int>(w);
                if (i < 0 || i >= static_cast<int>(tabs_.size()) || !l) return FALSE;
                *reinterpret_cast<RECT*>(l) = TabRect(i);
                return TRUE;
            }
            case TCM_HITTEST: {
                auto* info = reinterpret_cast<TCHITTESTINFO*>(l);
                if (!info) return -1;
                const int i = HitTest(info->pt);
                info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
                return i;
            }
            case TCM_ADJUSTRECT: {
                auto* rc = reinterpret_cast<RECT*>(l);
                if (!rc) return 0;
                const int band = kTabsTop + RowHeight();
                if (w) {  // display area to window rectangle
                    rc->left -= 4;
                    rc->right += 4;
                    rc->bottom += 4;
                    rc->top -= band + 4;
                } else {
                    rc->left += 4;
                    rc->right -= 4;
                    rc->bottom -= 4;
                    rc->top += band + 4;
                }
                return 0;
            }
            case TCM_GETROWCOUNT:
                return 1;
            case TCM_SETITEMSIZE:
                return MAKELONG(40, RowHeight());
            case TCM_SETIMAGELIST: {
                HIMAGELIST old = images_;
                images_ = reinterpret_cast<HIMAGELIST>(l);
                return reinterpret_cast<LRESULT>(old);
            }
            case TCM_GETIMAGELIST:
                return reinterpret_cast<LRESULT>(images_);
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                if (!IsWindowEnabled(h_)) return 0;
                if (!(GetWindowLongW(h_, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(h_);
                const int i = HitTest(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                if (i >= 0) Choose(i);
                return 0;
            }
            case WM_KEYDOWN:
                if (!IsWindowEnabled(h_) || tabs_.empty()) return 0;
                if (w == VK_LEFT && sel_ > 0) Choose(sel_ - 1);
                else if (w == VK_RIGHT && sel_ + 1 < static_cast<int>(tabs_.size())) Choose(sel_ + 1);
                return 0;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    struct Tab {
        std::wstring text;
        int image = -1;
        LPARAM param = 0;
        DWORD state = 0;
    };

    void Apply(Tab& t, const TCITEMW& item) {
        if ((item.mask & TCIF_TEXT) && item.pszText) t.text = item.pszText;
        if (item.mask & TCIF_IMAGE) t.image = item.iImage;
        if (item.mask & TCIF_PARAM) t.param = item.lParam;
        if (item.mask & TCIF_STATE) t.state = (t.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
    }
    int Insert(int at, const TCITEMW* item) {
        if (!item || at < 0) return -1;
        at = std::min(at, static_cast<int>(tabs_.size()));
        Tab t;
        Apply(t, *item);
        tabs_.insert(tabs_.begin() + at, t);
        if (sel_ < 0) sel_ = 0;
        else if (at <= sel_ && tabs_.size() > 1) ++sel_;
        InvalidateRect(h_, nullptr, FALSE);
        return at;
    }
    BOOL SetItem(int i, const TCITEMW* item) {
        if (!item || i < 0 || i >= static_cast<int>(tabs_.size())) return FALSE;
        Apply(tabs_[static_cast<size_t>(i)], *item);
        InvalidateRect(h_, nullptr, FALSE);
        return TRUE;
    }
    BOOL GetItem(int i, TCITEMW* item) const {
        if (!item || i < 0 || i >= static_cast<int>(tabs_.size())) return FALSE;
        const Tab& t = tabs_[static_cast<size_t>(i)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            const size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::copy(t.text.begin(), t.text.begin() + static_cast<std::ptrdiff_t>(n), item->pszText);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_IMAGE) item->iImage = t.image;
        if (item->mask & TCIF_PARAM) item->lParam = t.param;
        if (item->mask & TCIF_STATE) item->dwState = t.state & item->dwStateMask;
        return TRUE;
    }
    BOOL Delete(int i) {
        if (i < 0 || i >= static_cast<int>(tabs_.size())) return FALSE;
        tabs_.erase(tabs_.begin() + i);
        if (tabs_.empty()) sel_ = -1;
        else if (i < sel_ || sel_ >= static_cast<int>(tabs_.size())) sel_ = std::max(0, sel_ - 1);
        InvalidateRect(h_, nullptr, FALSE);
        return TRUE;
    }

    int RowHeight() const { return std::max(20, static_cast<int>(FontMetrics(h_, font_.Get()).tmHeight) + 6); }
    int TabWidth(const Tab& t) const {
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, font_.Get());
        SIZE size{};
        GetTextExtentPoint32W(dc, t.text.c_str(), static_cast<int>(t.text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(h_, dc);
        return std::max(40, static_cast<int>(size.cx) + 12);
    }
    RECT TabRect(int i) const {
        int x = kTabsLeft;
        for (int k = 0; k < i; ++k) x += TabWidth(tabs_[static_cast<size_t>(k)]);
        return RECT{x, kTabsTop, x + TabWidth(tabs_[static_cast<size_t>(i)]), kTabsTop + RowHeight()};
    }
    int HitTest(POINT p) const {
        for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
            const RECT r = TabRect(i);
            if (PtInRect(&r, p)) return i;
        }
        return -1;
    }
    void Choose(int i) {
        if (i == sel_) return;
        if (NotifyParent(h_, TCN_SELCHANGING)) return;  // the parent keeps the page
        sel_ = i;
        InvalidateRect(h_, nullptr, FALSE);
        UpdateWindow(h_);
        NotifyParent(h_, TCN_SELCHANGE);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
        Fill(dc, c, face);
        const int band = kTabsTop + RowHeight();
        // The panel: light top and left edges, shadowed right and bottom ones.
        RECT panel{c.left, band, c.right, c.bottom};
        Fill(dc, panel, face);
        Fill(dc, RECT{panel.left, panel.top, panel.right, panel.top + 1}, light);
        Fill(dc, RECT{panel.left, panel.top, panel.left + 1, panel.bottom}, light);
        Fill(dc, RECT{panel.right - 1, panel.top, panel.right, panel.bottom}, shadow);
        Fill(dc, RECT{panel.left, panel.bottom - 1, panel.right, panel.bottom}, shadow);
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
            if (i != sel_) DrawTab(dc, i, false);
        }
        if (sel_ >= 0) DrawTab(dc, sel_, true);
        SelectObject(dc, oldFont);
    }
    void DrawTab(HDC dc, int i, bool selected) {
        RECT r = TabRect(i);
        if (selected) {
            r.left -= 2;
            r.right += 2;
            r.top -= 2;
            r.bottom += 1;  // over the panel's top edge
        }
        const COLORREF body = selected ? GetSysColor(COLOR_BTNFACE) : RGB(228, 228, 228);
        Fill(dc, r, body);
        Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
        Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - (selected ? 1 : 0)}, GetSysColor(COLOR_BTNHIGHLIGHT));
        Fill(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - (selected ? 1 : 0)}, GetSysColor(COLOR_BTNSHADOW));
        const Tab& t = tabs_[static_cast<size_t>(i)];
        RECT text = r;
        if (selected) text.top -= 1;
        DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && GetFocus() == h_) {
            RECT focus = TabRect(i);
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }

    HWND h_;
    FontHolder font_;
    std::vector<Tab> tabs_;
    int sel_ = -1;
    HIMAGELIST images_ = nullptr;
};

}  // namespace

namespace detail {
void RegisterTabControlClass() { RegisterControlClass(WC_TABCONTROLW, ControlProc<TabControl>, CS_DBLCLKS); }
}  // namespace detail

}  // namespace vemo::platform::controls
