// The task dialog's controls: texts and icons painted on their band's colour, buttons given
// it, command links drawn with their hover state.
#include <algorithm>
#include <string>

#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/Icons.h"

namespace {

constexpr COLORREF kLinkText = RGB(0, 51, 153);
constexpr COLORREF kLinkHot = RGB(7, 75, 229);

std::wstring WindowText(HWND h) {
    const int n = ::GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(h, text.data(), n + 1)));
    return text;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

HFONT CopyFont(HFONT font, bool underline) {
    LOGFONTW lf{};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return nullptr;
    lf.lfUnderline = underline ? 1 : 0;
    return CreateFontIndirectW(&lf);
}

// WM_PAINT of a control that paints itself: its client area filled with `back`, then draw(dc, r).
template <class Draw>
void PaintOnGround(HWND h, COLORREF back, Draw&& draw) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    ::GetClientRect(h, &r);
    Fill(dc, r, back);
    draw(dc, r);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CXTaskDialogStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PaintOnGround(m_hWnd, m_back, [this](HDC dc, RECT r) {
        const std::wstring text = WindowText(m_hWnd);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ::IsWindowEnabled(m_hWnd) ? m_text : RGB(128, 128, 128));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX | DT_LEFT | DT_TOP);
        SelectObject(dc, old);
    });
    return 0;
}

LRESULT CXTaskDialogStatic::OnSetText(UINT m, WPARAM w, LPARAM l, BOOL&) {
    const LRESULT r = DefWindowProc(m, w, l);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return r;
}

void CXTaskDialogIconStatic::SetIcon(HICON icon) {
    m_icon = icon;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CXTaskDialogIconStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PaintOnGround(m_hWnd, m_back, [this](HDC dc, RECT) {
        if (m_icon) DrawIconEx(dc, 0, 0, m_icon, m_size, m_size, 0, nullptr, DI_NORMAL);
    });
    return 0;
}

LRESULT CXTaskDialogButton::OnColor(UINT, WPARAM w, LPARAM, BOOL&) {
    SetBkColor(reinterpret_cast<HDC>(w), m_back);
    return reinterpret_cast<LRESULT>(m_brush);
}

CXTaskDialogCommandLink::~CXTaskDialogCommandLink() {
    for (HFONT f : {m_title, m_note, m_hotTitle})
        if (f) DeleteObject(f);
}

void CXTaskDialogCommandLink::SetFonts(HFONT title, HFONT note) {
    m_title = CopyFont(title, false);
    m_hotTitle = CopyFont(title, false);
    m_note = CopyFont(note, false);
}

LRESULT CXTaskDialogCommandLink::OnDrawItem(UINT, WPARAM, LPARAM l, BOOL&) {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    if (!di) return FALSE;
    HDC dc = di->hDC;
    const RECT r = di->rcItem;
    const bool pressed = di->itemState & ODS_SELECTED;
    const bool hot = m_hot && !pressed;
    Fill(dc, r, RGB(255, 255, 255));
    if (m_hot || pressed || (di->itemState & ODS_FOCUS)) {
        HPEN pen = CreatePen(PS_SOLID, 1, pressed ? RGB(150, 150, 150) : RGB(198, 198, 198));
        HBRUSH face = CreateSolidBrush(pressed ? RGB(230, 230, 230) : RGB(246, 246, 246));
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, face);
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(face);
    }
    const std::wstring text = WindowText(m_hWnd);
    const size_t br = text.find(L'\n');
    const std::wstring first = br == std::wstring::npos ? text : text.substr(0, br);
    const std::wstring rest = br == std::wstring::npos ? std::wstring() : text.substr(br + 1);
    const int textLeft = r.left + (m_noIcon ? 10 : 36);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !::IsWindowEnabled(m_hWnd) ? RGB(128, 128, 128) : hot ? kLinkHot : kLinkText);
    HGDIOBJ old = SelectObject(dc, hot ? m_hotTitle : m_title);
    RECT line{textLeft, r.top + 10, r.right - 10, r.bottom};
    RECT measured = line;
    DrawTextW(dc, first.c_str(), static_cast<int>(first.size()), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextW(dc, first.c_str(), static_cast<int>(first.size()), &line, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!m_noIcon) {
        HICON arrow = m_elevated && m_shield ? m_shield : hot && m_arrowHot ? m_arrowHot : m_arrow;
        const int lineHeight = measured.bottom - measured.top;
        if (arrow) DrawIconEx(dc, r.left + 10, r.top + 10 + std::max(0, (lineHeight - 16) / 2), arrow, 16, 16, 0, nullptr, DI_NORMAL);
    }
    if (!rest.empty()) {
        SelectObject(dc, m_note);
        RECT below{textLeft, measured.bottom + 5, r.right - 10, r.bottom};
        DrawTextW(dc, rest.c_str(), static_cast<int>(rest.size()), &below, DT_WORDBREAK | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    return TRUE;
}

LRESULT CXTaskDialogCommandLink::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_hot) {
        m_hot = true;
        TRACKMOUSEEVENT t{};
        t.cbSize = sizeof t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = m_hWnd;
        TrackMouseEvent(&t);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    handled = FALSE;  // the button's own tracking goes on
    return 0;
}

LRESULT CXTaskDialogCommandLink::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_hot = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    handled = FALSE;
    return 0;
}
