#include "Code/FetchHub/WaitWnd.h"

#include "Code/FetchHub/GlobalRes.h"
#include "Platform/Gdi/Gdi.h"

namespace fetchhub {

LRESULT WaitWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (factory) {
        if (HGLOBAL image = factory->GetImageData(kImageId, 0)) {
            m_playing = m_player.Play(image, m_hWnd, m_rcGif) != 0;
            if (!m_playing) GlobalFree(image);
        }
        m_font = factory->GetFont(kFontId, 0);
    }
    return 0;
}

LRESULT WaitWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_player.Stop();
    m_playing = false;
    handled = FALSE;
    return 0;
}

void WaitWnd::Layout(const RECT& r) {
    SIZE s1{0, 0}, s2{0, 0};
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
        GetTextExtentPoint32W(dc, m_text1.c_str(), static_cast<int>(m_text1.size()), &s1);
        GetTextExtentPoint32W(dc, m_text2.c_str(), static_cast<int>(m_text2.size()), &s2);
        if (old) SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    m_rcGif.left = cx - (s1.cx + 37) / 2;
    m_rcGif.top = cy - 36;
    m_rcGif.right = m_rcGif.left + 32;
    m_rcGif.bottom = m_rcGif.top + 32;
    m_player.SetRect(m_rcGif);
    m_rcText1 = RECT{m_rcGif.right + 5, cy - s1.cy / 2 - 20, m_rcGif.right + 5 + s1.cx, cy - s1.cy / 2 - 20 + s1.cy};
    m_rcText2 = RECT{cx - s2.cx / 2, m_rcGif.bottom + 10, cx - s2.cx / 2 + s2.cx, m_rcGif.bottom + 10 + s2.cy};
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

LRESULT WaitWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, m_text1.c_str(), -1, &m_rcText1, 0);
    DrawTextW(dc, m_text2.c_str(), -1, &m_rcText2, 0);
    if (old) SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void WaitWnd::ShowWait(BOOL show) {
    m_player.Pause(!show);
    ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
}

}  // namespace fetchhub
