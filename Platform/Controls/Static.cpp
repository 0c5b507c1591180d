// The "Static" class: text (aligned, wrapped or not, with ellipses), icons, bitmaps, filled
// and etched rectangles. Mouse input passes through to the parent unless SS_NOTIFY asks for
// STN_CLICKED and STN_DBLCLK.
#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// Draws a passive control whose look is chosen by the type bits of its style. The constructor
// loads a picture named by the window text, messages change the text, font or image and invalidate
// the window, and Paint redraws the whole client area from that state. The style is read afresh at
// each use, so a change shows at the next paint. With SS_NOTIFY the control also reports clicks
// and enabling to its parent.
class Static {
public:
    Static(HWND h, const CREATESTRUCTW& cs) : h_(h) {
        // The type is a number in the low style bits, not a set of flags, so it has to be masked
        // out and compared as a whole.
        const DWORD type = static_cast<DWORD>(cs.style) & SS_TYPEMASK;
        // An icon or bitmap static names its picture in the window text (a resource of the
        // instance, by name or ordinal).
        if ((type == SS_ICON || type == SS_BITMAP) && cs.lpszName && (IS_INTRESOURCE(cs.lpszName) || *cs.lpszName)) {
            if (type == SS_ICON) {
                // A shared icon belongs to the system and must not be destroyed. Zero sizes with
                // LR_DEFAULTSIZE ask for the standard icon size.
                image_ = LoadImageW(cs.hInstance, cs.lpszName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
                imageType_ = IMAGE_ICON;
            } else {
                image_ = LoadImageW(cs.hInstance, cs.lpszName, IMAGE_BITMAP, 0, 0, 0);
                imageType_ = IMAGE_BITMAP;
            }
        }
    }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        // The font holder and the paint helper see each message first; the switch gets what they
        // leave.
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_SETTEXT:
                // A resource ordinal is not a string pointer. It is accepted without effect,
                // whereas null goes on to DefWindowProcW.
                if (IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(l)) && l) return TRUE;
                // The default procedure stores the text, which has to happen before the repaint,
                // as Paint reads it back from the window.
                r = DefWindowProcW(h_, m, w, l);
                InvalidateRect(h_, nullptr, FALSE);
                return r;
            case WM_ENABLE:
                InvalidateRect(h_, nullptr, FALSE);
                if (Style() & SS_NOTIFY) NotifyCommand(h_, w ? STN_ENABLE : STN_DISABLE);
                return 0;
            case WM_NCHITTEST:
                // HTTRANSPARENT makes the system look for another window of the same thread under
                // the cursor, so without SS_NOTIFY the parent gets the mouse.
                return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
            case WM_GETDLGCODE:
                return DLGC_STATIC;
            case WM_LBUTTONDOWN:
                if (Style() & SS_NOTIFY) NotifyCommand(h_, STN_CLICKED);
                return 0;
            case WM_LBUTTONDBLCLK:
                if (Style() & SS_NOTIFY) NotifyCommand(h_, STN_DBLCLK);
                return 0;
            case STM_SETICON:
                return SetImage(IMAGE_ICON, reinterpret_cast<HANDLE>(w));
            case STM_GETICON:
                return imageType_ == IMAGE_ICON ? reinterpret_cast<LRESULT>(image_) : 0;
            case STM_SETIMAGE:
                return SetImage(static_cast<UINT>(w), reinterpret_cast<HANDLE>(l));
            case STM_GETIMAGE:
                // The handle is returned when its kind matches the one asked for; asking for an
                // icon while a bitmap is set gives 0.
                return static_cast<UINT>(w) == imageType_ ? reinterpret_cast<LRESULT>(image_) : 0;
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }

    // Nothing is destroyed here: the previous handle goes back to the sender. If it was of another
    // kind the result is 0, so the sender cannot take a bitmap for an icon.
    LRESULT SetImage(UINT type, HANDLE image) {
        HANDLE old = imageType_ == type ? image_ : nullptr;
        image_ = image;
        imageType_ = type;
        InvalidateRect(h_, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        const DWORD style = Style();
        const DWORD type = style & SS_TYPEMASK;
        // Rectangles, frames, etched lines and owner-drawn statics finish inside this switch. They
        // need neither the parent's ground brush nor the text set-up below.
        switch (type) {
            case SS_BLACKRECT: Fill(dc, c, GetSysColor(COLOR_3DDKSHADOW)); return;
            case SS_GRAYRECT: Fill(dc, c, GetSysColor(COLOR_BTNSHADOW)); return;
            case SS_WHITERECT: Fill(dc, c, GetSysColor(COLOR_BTNHIGHLIGHT)); return;
            case SS_BLACKFRAME: Frame(dc, c, GetSysColor(COLOR_3DDKSHADOW)); return;
            case SS_GRAYFRAME: Frame(dc, c, GetSysColor(COLOR_BTNSHADOW)); return;
            case SS_WHITEFRAME: Frame(dc, c, GetSysColor(COLOR_BTNHIGHLIGHT)); return;
            case SS_ETCHEDHORZ: {
                RECT r = c;
                DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
                return;
            }
            case SS_ETCHEDVERT: {
                RECT r = c;
                DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
                return;
            }
            case SS_ETCHEDFRAME: {
                RECT r = c;
                DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
                return;
            }
            case SS_OWNERDRAW: {
                DRAWITEMSTRUCT di{};
                di.CtlType = ODT_STATIC;
                di.CtlID = static_cast<UINT>(GetDlgCtrlID(h_));
                di.itemAction = ODA_DRAWENTIRE;
                di.itemState = IsWindowEnabled(h_) ? 0 : ODS_DISABLED;
                di.hwndItem = h_;
                di.hDC = dc;
                di.rcItem = c;
                // The parent does the whole drawing; without a parent nothing is painted.
                if (HWND parent = GetParent(h_)) SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
                return;
            }
            default:
                break;
        }
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetBkMode(dc, OPAQUE);
        // The default colours are set before this call because the parent may change them on the
        // same DC while answering WM_CTLCOLORSTATIC.
        HBRUSH ground = ParentBrush(h_, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
        FillRect(dc, &c, ground);
        if (type == SS_ICON || type == SS_BITMAP) {
            PaintImage(dc, c, (style & SS_CENTERIMAGE) != 0);
            return;
        }
        const std::wstring text = WindowText(h_);
        // Comes after the parent's answer so that a disabled control is grey whatever text colour
        // the parent chose.
        if (!IsWindowEnabled(h_)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        UINT format = DT_EXPANDTABS;
        if (type == SS_CENTER) format |= DT_CENTER;
        else if (type == SS_RIGHT) format |= DT_RIGHT;
        // DT_VCENTER works with single-line text alone, hence the SS_CENTERIMAGE test; a style
        // with an ellipsis is kept on one line too.
        if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (style & SS_ELLIPSISMASK) || (style & SS_CENTERIMAGE))
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        if (style & SS_CENTERIMAGE) format |= DT_VCENTER;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        // The ellipsis bits form one value, so at most one of the three formats applies.
        switch (style & SS_ELLIPSISMASK) {
            case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS; break;
            case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS; break;
            case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS; break;
            default: break;
        }
        RECT r = c;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        // The DC gets its own font back, as font_ may delete the selected one later.
        SelectObject(dc, oldFont);
        SetBkMode(dc, oldMode);
    }

    void PaintImage(HDC dc, const RECT& c, bool center) {
        if (!image_) return;
        if (imageType_ == IMAGE_ICON) {
            ICONINFO info{};
            // Used when the icon has no colour bitmap to measure, as with a monochrome icon.
            int cx = 32, cy = 32;
            if (GetIconInfo(static_cast<HICON>(image_), &info)) {
                BITMAP bm{};
                if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
                    cx = bm.bmWidth;
                    cy = bm.bmHeight;
                }
                // GetIconInfo creates copies of both bitmaps, which the caller must delete;
                // otherwise each paint would leak two GDI objects.
                if (info.hbmColor) DeleteObject(info.hbmColor);
                if (info.hbmMask) DeleteObject(info.hbmMask);
            }
            // A 32-pixel icon in a client area 100 wide starts at (100 - 32) / 2 = 34. An image
            // larger than the area gets a negative offset and is cropped about evenly on both
            // sides.
            const int x = center ? (c.right - cx) / 2 : 0, y = center ? (c.bottom - cy) / 2 : 0;
            DrawIconEx(dc, x, y, static_cast<HICON>(image_), cx, cy, 0, nullptr, DI_NORMAL);
            return;
        }
        BITMAP bm{};
        if (!GetObjectW(image_, sizeof bm, &bm)) return;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, image_);
        const int x = center ? (c.right - bm.bmWidth) / 2 : 0, y = center ? (c.bottom - bm.bmHeight) / 2 : 0;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        // The image must leave the memory DC before the DC goes, as a bitmap can be selected into
        // just one DC at a time.
        SelectObject(memory, old);
        DeleteDC(memory);
    }

    HWND h_;
    FontHolder font_;
    HANDLE image_ = nullptr;
    // Says which kind of handle image_ holds; the two must change together, because PaintImage
    // casts by it.
    UINT imageType_ = IMAGE_BITMAP;
};

}  // namespace

namespace detail {
void RegisterStaticClass() { RegisterControlClass(WC_STATICW, ControlProc<Static>); }
}  // namespace detail

}  // namespace vemo::platform::controls
