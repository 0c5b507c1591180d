#include "Code/PaneWorks/DrawObjects.h"

#include <algorithm>
#include <cwctype>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/Position.h"
#include "Platform/Window/Window.h"

namespace Oru {

namespace {

constexpr int kDisabled = 0x4, kHot = 0x8, kPushed = 0x10, kChecked = 0x20, kFocused = 0x1;

bool Has(int state, int bit) { return (static_cast<UINT>(state) & static_cast<UINT>(bit)) != 0; }
bool Grey(int state) { return state != -1 && Has(state, kDisabled); }


// Opens the theme data of a class for the active window; closes it when it goes.
class CThemeScope {
public:
    explicit CThemeScope(const wchar_t* cls) : m_theme(OpenThemeData(GetActiveWindow(), cls)) {}
    ~CThemeScope() {
        if (m_theme) CloseThemeData(m_theme);
    }
    HTHEME get() const { return m_theme; }

private:
    HTHEME m_theme;
};

// A pen or brush selected for one drawing, deselected and deleted at the end.
class CSelected {
public:
    CSelected(HDC hdc, HGDIOBJ object, bool owned) : m_hdc(hdc), m_object(object), m_owned(owned) {
        if (m_object) m_old = SelectObject(hdc, object);
    }
    ~CSelected() {
        if (m_object && m_old) SelectObject(m_hdc, m_old);
        if (m_object && m_owned) DeleteObject(m_object);
    }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_object;
    HGDIOBJ m_old = nullptr;
    bool m_owned;
};

int ButtonState(int state) {
    if (Has(state, kDisabled)) return 4;
    if (Has(state, kPushed)) return 3;
    if (Has(state, kHot)) return 2;
    return 1;
}

// Draws one piece of the image when both rectangles have an area.
void Piece(CResImage& image, HDC hdc, LONG dl, LONG dt, LONG dr, LONG db, LONG sl, LONG st, LONG sr, LONG sb,
           COLORREF trans, bool grey) {
    if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
    image.Draw(hdc, RECT{dl, dt, dr, db}, RECT{sl, st, sr, sb}, trans, grey);
}

}  // namespace

// ---- the frame every kind shares -------------------------------------------------------------

void CUIDrawBase::InitFromXml(CMarkup& doc, CUIResMgr* mgr) {
    m_mgr = mgr;
    ParseAttrInt(&m_id, L"id", doc, mgr);
    ParseAttrRect(&m_margin, L"margin", doc, mgr);
    ParseAttrFlags(&m_stateMask, L"state", doc, mgr);
    ReadOwn(doc, mgr);
}

int CUIDrawBase::Draw(HDC hdc, const RECT& rect, int state, const wchar_t* text, int param) {
    if (!hdc) return 0;
    const int saved = SaveDC(hdc);
    const RECT inner{rect.left + m_margin.left, rect.top + m_margin.top, rect.right - m_margin.right,
                     rect.bottom - m_margin.bottom};
    HRGN old = CreateRectRgn(0, 0, 0, 0);
    if (old && GetClipRgn(hdc, old) != 1) {
        DeleteObject(old);
        old = nullptr;
    }
    IntersectClipRect(hdc, inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1);
    DrawReal(hdc, inner, state, text ? text : L"", param);
    SelectClipRgn(hdc, old);
    RestoreDC(hdc, saved);
    if (old) DeleteObject(old);
    return 0;
}

// ---- rectangles and lines --------------------------------------------------------------------

void CUIDrawRect::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrColor(&m_fill, L"fillcolor", doc, mgr);
    ParseAttrColor(&m_edge, L"edgecolor", doc, mgr);
    ParseAttrInt(&m_edgeWidth, L"edgewidth", doc, mgr);
}

void CUIDrawRect::SetColors(DWORD fillArgb, int edgeWidth, DWORD edgeArgb) {
    m_fill = CUIObjPool<CResColor>::Create();
    m_fill->SetArgb(fillArgb);
    m_edge = CUIObjPool<CResColor>::Create();
    m_edge->SetArgb(edgeArgb);
    m_edgeWidth = edgeWidth;
}

void CUIDrawRect::DrawReal(HDC hdc, RECT r, int, const wchar_t*, int) {
    if (m_fill) {
        SetBkColor(hdc, m_fill->GetColorRef());
        ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &r, L"", 0, nullptr);
    }
    if (m_edge && m_edgeWidth != 0) {
        CSelected brush(hdc, GetStockObject(NULL_BRUSH), false);
        CSelected pen(hdc, CreatePen(PS_INSIDEFRAME, m_edgeWidth, m_edge->GetColorRef()), true);
        Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    }
}

void CUIDrawRoundRect::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    CUIDrawRect::ReadOwn(doc, mgr);
    ParseAttrInt(&m_cornerWidth, L"cornerwidth", doc, mgr);
    ParseAttrInt(&m_cornerHeight, L"cornerheight", doc, mgr);
}

void CUIDrawRoundRect::DrawReal(HDC hdc, RECT r, int, const wchar_t*, int) {
    const bool edge = m_edge && m_edgeWidth != 0;
    CSelected pen(hdc, edge ? CreatePen(PS_INSIDEFRAME, m_edgeWidth, m_edge->GetColorRef()) : GetStockObject(NULL_PEN),
                  edge);
    CSelected brush(hdc, m_fill ? CreateSolidBrush(m_fill->GetColorRef()) : GetStockObject(NULL_BRUSH), !!m_fill);
    RoundRect(hdc, r.left, r.top, r.right, r.bottom, m_cornerWidth, m_cornerHeight);
}

void CUIDrawLine::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrColor(&m_color, L"color", doc, mgr);
    ParseAttrInt(&m_width, L"width", doc, mgr);
    ParseAttrFlags(&m_style, L"style", doc, mgr);
    ParseAttrInt(&m_align, L"align", doc, mgr);
}

void CUIDrawLine::DrawReal(HDC hdc, RECT r, int, const wchar_t*, int) {
    // A line without a colour draws nothing.
    if (!m_color) return;
    const LONG x1 = r.right - 1, y1 = r.bottom - 1, mx = (r.left + x1) / 2, my = (r.top + y1) / 2;
    POINT from, to;
    switch (m_align) {
        case 0: from = {r.left, my}, to = {x1, my}; break;
        case 1: from = {mx, r.top}, to = {mx, y1}; break;
        case 2: from = {r.left, r.top}, to = {x1, r.top}; break;
        case 3: from = {x1, r.top}, to = {x1, y1}; break;
        case 4: from = {r.left, y1}, to = {x1, y1}; break;
        case 5: from = {r.left, r.top}, to = {r.left, y1}; break;
        case 6: from = {r.left, r.top}, to = {x1, y1}; break;
        default: return;
    }
    LOGPEN lp{m_style, {m_width, 0}, m_color->GetColorRef()};
    CSelected pen(hdc, CreatePenIndirect(&lp), true);
    MoveToEx(hdc, from.x, from.y, nullptr);
    LineTo(hdc, to.x, to.y);
}

// ---- images ----------------------------------------------------------------------------------

void CUIDrawImage::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrImage(&m_image, L"image", doc, mgr);
    ParseAttrRect(&m_edge, L"edge", doc, mgr);
    ParseAttrInt(&m_part, L"part", doc, mgr);
    ParseAttrColor(&m_trans, L"transcolor", doc, mgr);
    ParseAttrRect(&m_blank, L"blankedge", doc, mgr);
    ParseAttrNumber(&m_align, L"align", doc, mgr);
}

void CUIDrawImage::DrawReal(HDC hdc, RECT r, int state, const wchar_t*, int) {
    if (!m_image || !m_image->EnsureLoaded()) return;
    RECT s = m_image->GetSubRect(static_cast<unsigned>(m_part));
    s = {s.left + m_blank.left, s.top + m_blank.top, s.right - m_blank.right, s.bottom - m_blank.bottom};
    if (s.right <= s.left || s.bottom <= s.top) return;
    RECT d{0, 0, s.right - s.left, s.bottom - s.top};
    AlignRect(&d, &r, m_align);
    const COLORREF trans = m_trans ? m_trans->GetColorRef() : CLR_INVALID;
    const bool grey = Grey(state);
    CResImage& im = *m_image;
    if (m_align != 0 || (m_edge.left == 0 && m_edge.top == 0 && m_edge.right == 0 && m_edge.bottom == 0)) {
        im.Draw(hdc, d, s, trans, grey);
        return;
    }
    // Nine pieces: corners keep their size, edges and centre stretch. Edges wider than the
    // picture or the rectangle are cut to what fits in both.
    const LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    const LONG maxW = std::max<LONG>(0, std::min(sw, dw)), maxH = std::max<LONG>(0, std::min(sh, dh));
    const LONG gl = std::clamp<LONG>(m_edge.left, 0, maxW), gr = std::clamp<LONG>(m_edge.right, 0, maxW - gl);
    const LONG gt = std::clamp<LONG>(m_edge.top, 0, maxH), gb = std::clamp<LONG>(m_edge.bottom, 0, maxH - gt);
    // middle left, bottom middle, middle right, top middle
    Piece(im, hdc, d.left, d.top + gt, d.left + gl, d.bottom - gb, s.left, s.top + gt, s.left + gl, s.bottom - gb,
          trans, grey);
    Piece(im, hdc, d.left + gl, d.bottom - gb, d.right - gr, d.bottom, s.left + gl, s.bottom - gb, s.right - gr,
          s.bottom, trans, grey);
    Piece(im, hdc, d.right - gr, d.top + gt, d.right, d.bottom - gb, s.right - gr, s.top + gt, s.right,
          s.bottom - gb, trans, grey);
    Piece(im, hdc, d.left + gl, d.top, d.right - gr, d.top + gt, s.left + gl, s.top, s.right - gr, s.top + gt, trans,
          grey);
    // top left, bottom left, bottom right, top right
    Piece(im, hdc, d.left, d.top, d.left + gl, d.top + gt, s.left, s.top, s.left + gl, s.top + gt, trans, grey);
    Piece(im, hdc, d.left, d.bottom - gb, d.left + gl, d.bottom, s.left, s.bottom - gb, s.left + gl, s.bottom, trans,
          grey);
    Piece(im, hdc, d.right - gr, d.bottom - gb, d.right, d.bottom, s.right - gr, s.bottom - gb, s.right, s.bottom,
          trans, grey);
    Piece(im, hdc, d.right - gr, d.top, d.right, d.top + gt, s.right - gr, s.top, s.right, s.top + gt, trans, grey);
    // centre
    Piece(im, hdc, d.left + gl, d.top + gt, d.right - gr, d.bottom - gb, s.left + gl, s.top + gt, s.right - gr,
          s.bottom - gb, trans, grey);
}

BOOL CUIDrawImage::Measure(HDC, RECT* rect, int, const wchar_t*, int) {
    if (!m_image || !m_image->EnsureLoaded()) return FALSE;
    *rect = m_image->GetSubRect(static_cast<unsigned>(m_part));
    return TRUE;
}

void CUIDrawGif::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrGifImage(&m_gif, L"gifimage", doc, mgr);
    ParseAttrRect(&m_edge, L"edge", doc, mgr);
    ParseAttrColor(&m_trans, L"transcolor", doc, mgr);
    ParseAttrRect(&m_blank, L"blankedge", doc, mgr);
    ParseAttrNumber(&m_align, L"align", doc, mgr);
}

RECT CUIDrawGif::Place(const RECT& inner) const {
    RECT s = m_gif->GetRect(0);
    s = {s.left + m_blank.left, s.top + m_blank.top, s.right - m_blank.right, s.bottom - m_blank.bottom};
    RECT d{0, 0, s.right - s.left, s.bottom - s.top};
    AlignRect(&d, &inner, m_align);
    return d;
}

void CUIDrawGif::DrawReal(HDC hdc, RECT r, int, const wchar_t*, int) {
    if (!m_gif || !m_gif->EnsureLoaded()) return;
    const RECT d = Place(r);
    m_gif->DrawFrame(hdc, d.left, d.top);
}

BOOL CUIDrawGif::Measure(HDC, RECT*, int, const wchar_t*, int) { return m_gif && m_gif->EnsureLoaded(); }

int CUIDrawGif::NextFrame(HWND window, HDC hdc, const RECT& rect, UINT* frameCursor) {
    if (!m_gif || !m_gif->EnsureLoaded()) return 500;
    const RECT inner{rect.left + m_margin.left, rect.top + m_margin.top, rect.right - m_margin.right,
                     rect.bottom - m_margin.bottom};
    int index = frameCursor ? static_cast<int>(*frameCursor) : 0;
    const int wait = m_gif->NextFrame(window, hdc, Place(inner), index);
    if (frameCursor) *frameCursor = static_cast<UINT>(index);
    return wait;
}

// ---- texts -----------------------------------------------------------------------------------

void CUIDrawText::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrFont(&m_font, L"font", doc, mgr);
    ParseAttrColor(&m_color, L"color", doc, mgr);
    ParseAttrColor(&m_bkColor, L"bkcolor", doc, mgr);
    ParseAttrFlags(&m_format, L"format", doc, mgr);
}

void CUIDrawText::Setup(UINT format, const std::shared_ptr<CResFont>& font, const std::shared_ptr<CResColor>& color) {
    m_format = format;
    m_font = font;
    m_color = color;
}

void CUIDrawText::DrawReal(HDC hdc, RECT r, int state, const wchar_t* text, int) {
    if (m_color) SetTextColor(hdc, m_color->GetColorRef());
    if (m_font)
        if (HFONT f = m_font->GetHFont()) SelectObject(hdc, f);
    if (m_bkColor) {
        SetBkMode(hdc, OPAQUE);
        SetBkColor(hdc, m_bkColor->GetColorRef());
    } else {
        SetBkMode(hdc, TRANSPARENT);
    }
    // What the whole text needs, to centre a block of lines and to tell a cut text.
    RECT need = r;
    DrawTextW(hdc, text, -1, &need, (m_format & ~static_cast<UINT>(DT_END_ELLIPSIS)) | DT_CALCRECT);
    const LONG needW = need.right - need.left, needH = need.bottom - need.top;
    if ((m_format & DT_VCENTER) && !(m_format & DT_SINGLELINE)) {
        r.top += (r.bottom - r.top - needH) / 2;
        r.bottom = r.top + needH;
    }
    m_cut = *text && (needW > r.right - r.left || (!(m_format & DT_SINGLELINE) && needH > r.bottom - r.top));
    if (Grey(state)) SetTextColor(hdc, RGB(192, 192, 192));
    DrawTextW(hdc, text, -1, &r, m_format);
}

BOOL CUIDrawText::Measure(HDC hdc, RECT* rect, int, const wchar_t* text, int) {
    HDC own = hdc ? nullptr : CreateCompatibleDC(nullptr);
    HDC dc = hdc ? hdc : own;
    if (!dc) return FALSE;
    const int saved = SaveDC(dc);
    if (m_font)
        if (HFONT f = m_font->GetHFont()) SelectObject(dc, f);
    DrawTextW(dc, text ? text : L"", -1, rect, (m_format & ~static_cast<UINT>(DT_END_ELLIPSIS)) | DT_CALCRECT);
    RestoreDC(dc, saved);
    if (own) DeleteDC(own);
    return TRUE;
}

// ---- combo-box and button pieces -------------------------------------------------------------

void CUIDrawBackground::ReadOwn(CMarkup& doc, CUIResMgr* mgr) { ParseAttrInt(&m_type, L"type", doc, mgr); }

void CUIDrawBackground::DrawReal(HDC hdc, RECT r, int state, const wchar_t*, int) {
    CThemeScope theme(L"COMBOBOX");
    if (theme.get()) {
        const int s = Has(state, kDisabled) ? 4 : (Has(state, kPushed) || Has(state, kHot)) ? 2 : 1;
        DrawThemeBackground(theme.get(), hdc, 4, s, &r, nullptr);
        return;
    }
    CSelected brush(hdc, GetStockObject(WHITE_BRUSH), false);
    CSelected pen(hdc, CreatePen(PS_SOLID, 1, RGB(128, 128, 128)), true);
    Rectangle(hdc, r.left, r.top, r.right, r.bottom);
}

void CUIDrawPart::ReadOwn(CMarkup& doc, CUIResMgr* mgr) { ParseAttrInt(&m_type, L"type", doc, mgr); }

void CUIDrawPart::DrawReal(HDC hdc, RECT r, int state, const wchar_t*, int) {
    if (m_type != 0) return;
    const LONG cx = r.right - 10, cy = (r.top + r.bottom) / 2;
    CSelected pen(hdc, GetStockObject(NULL_PEN), false);
    CSelected brush(hdc, CreateSolidBrush(Has(state, kDisabled) ? RGB(187, 187, 187) : RGB(0, 0, 0)), true);
    BeginPath(hdc);
    MoveToEx(hdc, cx - 3, cy - 2, nullptr);
    LineTo(hdc, cx + 4, cy - 2);
    LineTo(hdc, cx, cy + 2);
    CloseFigure(hdc);
    EndPath(hdc);
    FillPath(hdc);
}

void CUIDrawButton::ReadOwn(CMarkup& doc, CUIResMgr* mgr) {
    ParseAttrInt(&m_type, L"type", doc, mgr);
    std::shared_ptr<CResImage> image;
    if (ParseAttrImage(&image, L"image", doc, mgr) && image) SetFace(image);
}

void CUIDrawButton::SetFace(const std::shared_ptr<CResImage>& image) {
    if (!m_face) m_face = std::make_shared<CUIDrawImage>();
    m_face->SetImage(image);
    m_face->SetPart(-1);
    m_face->SetAlign(0);
    m_face->SetEdge(RECT{3, 3, 3, 3});
}

void CUIDrawButton::Setup(int type, const std::shared_ptr<CResImage>& image) {
    m_type = type;
    if (image) SetFace(image);
}

void CUIDrawButton::DrawReal(HDC hdc, RECT r, int state, const wchar_t* text, int param) {
    const bool checked = Has(state, kChecked);
    if (m_face) {
        if (m_type != 0 || !m_face->Image() || !m_face->Image()->EnsureLoaded()) return;
        const int n = static_cast<int>(m_face->Image()->GetStripCount());
        int part = 0;
        if (Has(state, kDisabled))
            part = n - 1;
        else if (Has(state, kPushed))
            part = 2;
        else if (Has(state, kHot))
            part = 1;
        else if (Has(state, 0x800) && n > 4)
            part = n - 2;
        m_face->SetPart(part);
        m_face->DrawReal(hdc, r, state, text, param);
        return;
    }
    RECT box = r;
    if (m_type == 1 || m_type == 2) box.right = box.left + 16;
    CThemeScope theme(L"BUTTON");
    if (theme.get()) {
        int part, s;
        if (m_type == 0) {
            part = 1;
            s = Has(state, kDisabled) ? 4 : Has(state, kPushed) ? 3 : Has(state, kHot) ? 2 : Has(state, 0x800) ? 5 : 1;
        } else if (m_type == 1 || m_type == 2) {
            part = m_type == 1 ? 2 : 3;
            s = ButtonState(state) + (checked ? 4 : 0);
        } else {
            return;
        }
        DrawThemeBackground(theme.get(), hdc, part, s, &box, nullptr);
        return;
    }
    CSelected brush(hdc, GetStockObject(NULL_BRUSH), false);
    CSelected pen(hdc, GetStockObject(BLACK_PEN), false);
    if (m_type == 0) {
        Rectangle(hdc, r.left, r.top, r.right, r.bottom);
        RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        UINT flags = DFCS_BUTTONPUSH;
        if (Has(state, kDisabled)) flags |= DFCS_INACTIVE;
        if (Has(state, kPushed)) flags |= DFCS_PUSHED;
        DrawFrameControl(hdc, &face, DFC_BUTTON, flags);
    } else if (m_type == 1) {
        DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0));
    } else if (m_type == 2) {
        const UINT flags = Has(state, 0x400) ? DFCS_BUTTON3STATE : (DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
        DrawFrameControl(hdc, &box, DFC_BUTTON, flags);
    }
}

BOOL CUIDrawButton::Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) {
    if (!m_face) return FALSE;
    m_face->SetPart(0);
    return m_face->Measure(hdc, rect, state, text, param);
}

void CUIDrawCombox::DrawReal(HDC hdc, RECT r, int state, const wchar_t* text, int param) {
    // The face looks the same with and without the focus.
    state &= ~static_cast<int>(kFocused);
    m_button.DrawReal(hdc, r, state, text, param);
    m_arrow.DrawReal(hdc, r, state, text, param);
}

void CUIDrawScrollbar::DrawReal(HDC hdc, RECT r, int state, const wchar_t*, int param) {
    if (param < 0 || param > 3) return;
    const bool across = m_orientation == 2;
    const int s = ButtonState(state);
    CThemeScope theme(L"SCROLLBAR");
    if (theme.get()) {
        switch (param) {
            case 0: DrawThemeBackground(theme.get(), hdc, across ? 4 : 6, s, &r, nullptr); break;
            case 1: DrawThemeBackground(theme.get(), hdc, 1, across ? 8 + s : s, &r, nullptr); break;
            case 2: DrawThemeBackground(theme.get(), hdc, 1, across ? 12 + s : 4 + s, &r, nullptr); break;
            default:
                DrawThemeBackground(theme.get(), hdc, across ? 2 : 3, s, &r, nullptr);
                if ((across ? r.right - r.left : r.bottom - r.top) > SCROLLBAR_THICKNESS)
                    DrawThemeBackground(theme.get(), hdc, across ? 8 : 9, s, &r, nullptr);
        }
        return;
    }
    const UINT pushed = Has(state, kPushed) ? DFCS_PUSHED : 0;
    switch (param) {
        case 0: {
            HBRUSH brush = CreateSolidBrush(0xDCD0D4);
            FillRect(hdc, &r, brush);
            DeleteObject(brush);
            break;
        }
        case 1: DrawFrameControl(hdc, &r, DFC_SCROLL, (across ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | pushed); break;
        case 2: DrawFrameControl(hdc, &r, DFC_SCROLL, (across ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | pushed); break;
        default: {
            RECT thumb = r;
            if (across)
                thumb.top += 1;
            else
                thumb.left += 1;
            DrawFrameControl(hdc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
        }
    }
}

// ---- the kinds by element name ---------------------------------------------------------------

std::shared_ptr<IUIDraw> NewBuiltinDraw(const std::wstring& kind) {
    std::wstring k = kind;
    for (wchar_t& c : k) c = static_cast<wchar_t>(std::towlower(c));
    if (k == L"drawrect") return std::make_shared<CUIDrawRect>();
    if (k == L"drawline") return std::make_shared<CUIDrawLine>();
    if (k == L"drawroundrect") return std::make_shared<CUIDrawRoundRect>();
    if (k == L"drawbutton") return std::make_shared<CUIDrawButton>();
    if (k == L"drawimage") return std::make_shared<CUIDrawImage>();
    if (k == L"drawgif") return std::make_shared<CUIDrawGif>();
    if (k == L"drawtext") return std::make_shared<CUIDrawText>();
    if (k == L"drawbackground") return std::make_shared<CUIDrawBackground>();
    if (k == L"drawpart") return std::make_shared<CUIDrawPart>();
    return nullptr;
}

}  // namespace Oru
