/*
 * Base window for the panes: it registers the class, paints the background, and passes sizes and
 * remaining messages to virtual hooks. OnMessage handles painting, sizing and the window's end
 * itself; everything else goes to OnPaneMessage and, if declined there, to DefWindowProcW.
 */
#include "Code/VemoLumio/Panes/PaneWindow.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"

namespace View {

namespace {
constexpr wchar_t kClassName[] = L"View::CPaneWindow";
}

CPaneWindow::~CPaneWindow() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND gone = m_hWnd;
        // Cleared before DestroyWindow, so messages sent during the destruction cannot find this
        // object through the user data.
        SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        m_hWnd = nullptr;
        DestroyWindow(gone);
    }
}

HWND CPaneWindow::CreatePaneHwnd(HWND parent) {
    // The static runs the registration once per process, and a failure is remembered: later calls
    // return null too.
    static const bool registered = RegisterObjectClass<CPaneWindow>(kClassName, 0, nullptr);
    if (!registered) return nullptr;
    HWND hwnd = CreateWindowExW(WS_EX_LEFT, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                0, 100, 200, parent, nullptr, nullptr, this);
    if (!hwnd) m_hWnd = nullptr;
    return hwnd;
}

// Clearing the flag is what sends a message on to default handling. OnMessage presets it to true,
// so an override that leaves it alone has handled the message.
LRESULT CPaneWindow::OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    (void)msg, (void)wParam, (void)lParam;
    *handled = false;
    return 0;
}

void CPaneWindow::FitChild(HWND child, int width, int height, int inset) {
    // Below the least width the child keeps its last position and size.
    if (width < kLeastWidth || !child || !IsWindow(child)) return;
    // The inset applies to left and right only: width 300 with inset 1 puts the child at x 1, 298
    // wide and at full height.
    SetWindowPos(child, nullptr, inset, 0, width - 2 * inset, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPaneWindow::Paint(HDC dc, const RECT& rc) {
    // Through a back buffer: the ground, then the children paint themselves.
    HDC mem = CreateCompatibleDC(dc);
    // The lower bound of 1 keeps the bitmap size valid when the client area is empty.
    HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<int>(1, rc.right), std::max<int>(1, rc.bottom));
    HGDIOBJ old = SelectObject(mem, bmp);
    if (std::shared_ptr<Oru::IUIFactory> factory = CGlobalRes::Instance().GetUIFactory())
        factory->DrawSkinItem(L"@50022", mem, rc, -1, nullptr, 0, 0);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    // The bitmap has to be deselected first, since GDI does not delete one still selected into a
    // device context.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

LRESULT CPaneWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            // Claims the background as erased; Paint covers the whole client area, which avoids
            // flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(m_hWnd, &ps);
            RECT rc{};
            GetClientRect(m_hWnd, &rc);
            Paint(dc, rc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT rc{};
            GetClientRect(m_hWnd, &rc);
            Paint(reinterpret_cast<HDC>(wParam), rc);
            return 0;
        }
        case WM_SIZE:
            OnPaneSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_NCDESTROY: {
            // This is the last message a window gets, so the member is dropped here and the
            // destructor will not destroy the window again.
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default: {
            bool handled = true;
            const LRESULT r = OnPaneMessage(msg, wParam, lParam, &handled);
            return handled ? r : DefWindowProcW(m_hWnd, msg, wParam, lParam);
        }
    }
}

}  // namespace View
