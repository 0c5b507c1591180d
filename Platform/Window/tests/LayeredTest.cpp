// Layered windows and PrintWindow, headless: which calls a layered window takes, the content
// UpdateLayeredWindow gives (placed, kept byte for byte, never painted over) and the copies
// PrintWindow makes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace {

int g_paints = 0;

LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) ++g_paints;
    return DefWindowProcW(h, m, w, l);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A 32-bit top-down DIB section selected into a memory context.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* px = nullptr;
    int width;
    Dib(int w, int h) : width(w) {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        px = static_cast<uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Dib() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    uint32_t At(int x, int y) const {
        GdiFlush();
        return px[static_cast<size_t>(y) * width + x];
    }
};

class LayeredTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CountingProc;
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
        wc.lpszClassName = L"LayeredProbe";
        RegisterClassExW(&wc);
    }
    HWND Make(DWORD ex, DWORD style = WS_POPUP | WS_VISIBLE, int width = 40, int height = 30) {
        HWND h = CreateWindowExW(ex, L"LayeredProbe", L"", style, 10, 10, width, height, nullptr, nullptr, nullptr, nullptr);
        made.push_back(h);
        return h;
    }
    void TearDown() override {
        for (HWND h : made) DestroyWindow(h);
    }
    std::vector<HWND> made;
};

}  // namespace

TEST_F(LayeredTest, TheTwoWaysExcludeEachOtherUntilLayeringIsSetAgain) {
    Dib src(4, 4);
    POINT zero{0, 0};
    SIZE size{4, 4};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    auto update = [&](HWND h) {
        return UpdateLayeredWindow(h, nullptr, nullptr, &size, src.dc, &zero, 0, &blend, ULW_ALPHA);
    };

    HWND plain = Make(0);
    SetLastError(0);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(update(plain));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    HWND h = Make(WS_EX_LAYERED);
    COLORREF key = 1;
    BYTE alpha = 1;
    DWORD flags = 1;
    EXPECT_FALSE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));  // nothing set yet
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 0, 0x10));            // unknown flag
    ASSERT_TRUE(SetLayeredWindowAttributes(h, RGB(1, 2, 3), 200, LWA_ALPHA | LWA_COLORKEY));
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(1, 2, 3));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY));
    EXPECT_FALSE(update(h));

    // Layering off and on again: the other way is open, and then the first is closed.
    SetWindowLongPtrW(h, GWL_EXSTYLE, 0);
    EXPECT_FALSE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
    SetWindowLongPtrW(h, GWL_EXSTYLE, WS_EX_LAYERED);
    EXPECT_TRUE(update(h));
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA));
    EXPECT_FALSE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));

    // Bad arguments.
    SIZE none{0, 4};
    EXPECT_FALSE(UpdateLayeredWindow(h, nullptr, nullptr, &none, src.dc, &zero, 0, &blend, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(h, nullptr, nullptr, &size, src.dc, &zero, 0, nullptr, ULW_ALPHA));
    EXPECT_FALSE(UpdateLayeredWindow(reinterpret_cast<HWND>(0x7777), nullptr, nullptr, &size, src.dc, &zero, 0, &blend,
                                     ULW_ALPHA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(LayeredTest, UpdatedContentIsPlacedKeptByteForByteAndNeverPaintedOver) {
    // Straight colour with alpha, as a shadow image has it.
    Dib src(8, 6);
    const uint32_t kPixels[] = {0xFF102030u, 0x80C86432u, 0x000A141Eu, 0x40FFFFFFu};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) src.px[y * 8 + x] = kPixels[(x + y) % 4];
    HWND h = Make(WS_EX_LAYERED);
    Pump();
    g_paints = 0;
    POINT at{300, 200}, from{2, 1};
    SIZE size{6, 5};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, &at, &size, src.dc, &from, 0, &blend, ULW_ALPHA));
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 306);
    EXPECT_EQ(r.bottom, 205);

    // Asked to repaint, the window is not painted: its content stays what was given.
    InvalidateRect(h, nullptr, TRUE);
    Pump();
    EXPECT_EQ(g_paints, 0);
    Dib copy(6, 5);
    ASSERT_TRUE(PrintWindow(h, copy.dc, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(copy.At(x, y), src.px[(y + 1) * 8 + x + 2]) << x << "," << y;

    // Moved only: the content stays.
    POINT again{50, 60};
    ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, &again, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 56);
    Dib still(6, 5);
    ASSERT_TRUE(PrintWindow(h, still.dc, 0));
    EXPECT_EQ(still.At(3, 2), src.px[3 * 8 + 5]);
}

TEST_F(LayeredTest, PrintWindowCopiesThePaintedWindowOrItsClientArea) {
    // A child at (5,4) inside a top-level window with a frame: the pending paint is delivered
    // first (the class brush), then copied.
    HWND top = Make(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150);
    HWND child = CreateWindowExW(0, L"LayeredProbe", L"", WS_CHILD | WS_VISIBLE, 5, 4, 12, 8, top, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(child, nullptr);
    Dib whole(200, 150), client(200, 150), part(12, 8);
    ASSERT_TRUE(PrintWindow(child, part.dc, 0));
    EXPECT_EQ(part.At(0, 0) & 0xFFFFFFu, 0x0000FFu);  // blue, as BGRA bytes read as uint32
    EXPECT_EQ(part.At(11, 7) & 0xFFFFFFu, 0x0000FFu);
    ASSERT_TRUE(PrintWindow(top, whole.dc, 0));
    ASSERT_TRUE(PrintWindow(top, client.dc, PW_CLIENTONLY));
    // The whole window starts with its frame; its client area starts with the class brush.
    EXPECT_EQ(client.At(0, 0) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_NE(whole.At(0, 0) & 0xFFFFFFu, 0x0000FFu);
    SetLastError(0);
    EXPECT_FALSE(PrintWindow(top, nullptr, 0));
    EXPECT_FALSE(PrintWindow(reinterpret_cast<HWND>(0x7777), whole.dc, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}
