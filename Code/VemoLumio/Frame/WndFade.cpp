#include "Code/VemoLumio/Frame/WndFade.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Window/Layered.h"

namespace {

const wchar_t kClassName[] = L"VemoLumioFadeWindow";

}  // namespace

CWndFade::~CWndFade() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

RECT CWndFade::AroundOwner(HWND owner) {
    RECT r{};
    GetWindowRect(owner, &r);
    return RECT{r.left - kSide, r.top - kSide, r.right + kSide, r.bottom + kBottom};
}

HWND CWndFade::Create(HWND owner) {
    if (m_hWnd && IsWindow(m_hWnd)) return m_hWnd;
    static const bool registered = View::RegisterObjectClass<CWndFade>(kClassName, 0, nullptr);
    if (!registered || !owner || !IsWindow(owner)) return nullptr;
    m_hOwner = owner;
    const RECT r = AroundOwner(owner);
    CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, L"FadeWindow", WS_POPUP, r.left, r.top,
                    r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, this);
    return m_hWnd;
}

void CWndFade::Reposition() {
    if (!m_hWnd || !IsWindow(m_hWnd) || IsWindowVisible(m_hWnd) || !m_hOwner) return;
    const RECT r = AroundOwner(m_hOwner);
    MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    ShowWindow(m_hWnd, SW_SHOWNA);
    Paint();
}

void CWndFade::Follow() {
    if (!m_hWnd || !IsWindow(m_hWnd) || !m_hOwner) return;
    if (!IsWindowVisible(m_hWnd)) {
        Reposition();
        return;
    }
    const RECT r = AroundOwner(m_hOwner);
    SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
    Paint();
}

void CWndFade::Paint() {
    if (!m_hWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    SIZE size{client.right - client.left, client.bottom - client.top};
    if (size.cx <= 0 || size.cy <= 0) return;
    HDC screen = GetDC(m_hWnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    if (mem && bitmap) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        if (auto factory = CGlobalRes::Instance().GetUIFactory())
            factory->DrawSkinItem(L"@50011", mem, client, -1, nullptr, 0, 0);
        POINT source{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(m_hWnd, screen, nullptr, &size, mem, &source, 0, &blend, ULW_ALPHA);
        SelectObject(mem, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (mem) DeleteDC(mem);
    ReleaseDC(m_hWnd, screen);
}

LRESULT CWndFade::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            Paint();
            return 0;
        case WM_NCDESTROY:
            m_hWnd = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}
