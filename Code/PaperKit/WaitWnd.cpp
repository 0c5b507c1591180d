/*
 * Draws a waiting text beside an animated picture. Creating the window starts the player and
 * fetches text and font; Layout then measures the text and places both parts, and OnPaint draws
 * the text only, since the player draws the picture itself. Layout has to run once before the text
 * can appear.
 */
#include "Code/PaperKit/WaitWnd.h"

#include <mutex>

#include "Code/PaperKit/UIFactoryHolder.h"

namespace paperkit {

const wchar_t kWaitText[] = L"网络上的数据加载可能长达几秒钟，请稍等...";

namespace {

constexpr wchar_t kClassName[] = L"PaperKitWaitWnd";
constexpr int kPicture = 32, kGap = 5;

std::function<HGLOBAL()> g_imageSource;

}  // namespace

void WaitWnd::SetImageSourceForTests(std::function<HGLOBAL()> source) { g_imageSource = std::move(source); }

// DestroyWindow already stops the player through WM_DESTROY; the second Stop covers a window that
// is gone or was never made.
WaitWnd::~WaitWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_player.Stop();
}

HWND WaitWnd::Create(HWND parent, const RECT& rect, DWORD style) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = &WaitWnd::WndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    return CreateWindowExW(0, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           parent, nullptr, nullptr, this);
}

LRESULT CALLBACK WaitWnd::WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* self = static_cast<WaitWnd*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->m_hWnd = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WaitWnd*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no object.
    if (!self) return DefWindowProcW(h, m, w, l);
    switch (m) {
        case WM_CREATE:
            self->OnCreate();
            return 0;
        case WM_PAINT:
            self->OnPaint();
            return 0;
        case WM_DESTROY:
            // The drawing thread ends before the window's surface goes.
            self->m_player.Stop();
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            self->m_hWnd = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

void WaitWnd::OnCreate() {
    auto factory = CUIFactoryHolder::Instance().GetUIFactory();
    // The test source goes before the skin; with no factory there is no picture, and the text
    // keeps the device context's default font.
    HGLOBAL image = g_imageSource ? g_imageSource() : factory ? factory->GetImageData(20024, 0) : nullptr;
    if (image) {
        const RECT start{100, 100, 150, 150};
        // The player's stream takes the block over, also when it does not decode.
        m_player.Play(image, m_hWnd, start);
    }
    m_text = kWaitText;
    m_font = factory ? factory->GetFont(30000, 0) : nullptr;
}

void WaitWnd::OnPaint() {
    // BeginPaint also validates the window; without it WM_PAINT would keep coming.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    // Empty until the first Layout, and DrawTextW clips to it.
    RECT r = m_textRect;
    DrawTextW(dc, m_text.c_str(), -1, &r, 0);
    if (old) SelectObject(dc, old);
    EndPaint(m_hWnd, &ps);
}

// For a rectangle of 400 x 300 at the origin and a text of 263 x 20, the row is 263 + 32 + 5 = 300
// wide, so x is 200 - 150 = 50. The picture gets (50, 134, 82, 166) and the text (87, 140, 350,
// 160).
int WaitWnd::Layout(const RECT& rect) {
    SIZE size{};
    if (HDC dc = GetDC(m_hWnd)) {
        HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
        GetTextExtentPoint32W(dc, m_text.c_str(), static_cast<int>(m_text.size()), &size);
        if (old) SelectObject(dc, old);
        ReleaseDC(m_hWnd, dc);
    }
    const int w = size.cx, h = size.cy;
    const int middle = rect.top + (rect.bottom - rect.top) / 2;
    int x = rect.left + (rect.right - rect.left) / 2 - (w + kPicture + kGap) / 2;
    if (x < 0) x = 0;
    m_player.SetRect(RECT{x, middle - kPicture / 2, x + kPicture, middle + kPicture / 2});
    m_textRect = RECT{x + kPicture + kGap, middle - h / 2, x + kPicture + kGap + w, middle - h / 2 + h};
    // Comes last, so that the repaint it causes uses the new text rectangle.
    MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return 1;
}

int WaitWnd::PauseAnimation(BOOL pause) { return m_player.Pause(pause); }

}  // namespace paperkit
