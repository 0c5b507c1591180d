// The shadow around the main window on its own: where it sits, that clicks pass through it and
// that it shows the skin's shadow through its own alpha, clear where the window covers it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Code/VemoLumio/Frame/WndFade.h"
#include "Platform/Window/Layered.h"
#include "Platform/Windows.h"

namespace {

struct SOwner {
    SOwner(int x, int y, int w, int h) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"VemoShadowTestOwner";
        RegisterClassExW(&wc);
        wnd = CreateWindowExW(0, wc.lpszClassName, L"owner", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                              nullptr, nullptr);
    }
    ~SOwner() { DestroyWindow(wnd); }
    HWND wnd = nullptr;
};

// What the shadow shows, as 0xAARRGGBB, row by row.
std::vector<uint32_t> Shown(HWND wnd, int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    std::vector<uint32_t> px;
    if (PrintWindow(wnd, dc, 0)) {
        const auto* p = static_cast<const uint32_t*>(bits);
        px.assign(p, p + static_cast<size_t>(w) * h);
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return px;
}

int AlphaOf(uint32_t px) { return static_cast<int>(px >> 24); }

TEST(FrameShadow, MadeHiddenAroundItsOwnerAndShownWithoutTakingTheFocus) {
    SOwner owner(100, 80, 400, 300);
    ASSERT_TRUE(owner.wnd);
    SetActiveWindow(owner.wnd);
    CWndFade shadow;
    shadow.Reposition();  // before it exists: nothing
    EXPECT_EQ(shadow.Window(), nullptr);
    const HWND w = shadow.Create(owner.wnd);
    ASSERT_TRUE(w);
    EXPECT_EQ(shadow.Create(owner.wnd), w);  // once
    wchar_t title[32] = {};
    GetWindowTextW(w, title, 32);
    EXPECT_STREQ(title, L"FadeWindow");
    EXPECT_FALSE(IsWindowVisible(w));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CHILD | WS_CAPTION), static_cast<DWORD>(WS_POPUP));
    const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
    EXPECT_NE(ex & WS_EX_LAYERED, 0);
    EXPECT_NE(ex & WS_EX_TRANSPARENT, 0);
    EXPECT_EQ(GetWindow(w, GW_OWNER), owner.wnd);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.top, 76);
    EXPECT_EQ(r.right, 504);
    EXPECT_EQ(r.bottom, 386);

    // Moved with its owner while hidden, then shown where the owner is now.
    MoveWindow(owner.wnd, 200, 150, 500, 320, FALSE);
    shadow.Reposition();
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), owner.wnd);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 196);
    EXPECT_EQ(r.top, 146);
    EXPECT_EQ(r.right, 704);
    EXPECT_EQ(r.bottom, 476);
    // Reposition leaves a shown shadow alone; Follow (the frame's move and size) keeps it around.
    MoveWindow(owner.wnd, 10, 20, 300, 200, FALSE);
    shadow.Reposition();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 196);
    shadow.Follow();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 16);
    EXPECT_EQ(r.right, 314);
    EXPECT_EQ(r.bottom, 226);
    EXPECT_TRUE(IsWindowVisible(w));
}

// The picture: each edge darker towards the window, 4 pixels at the sides and the top, 6 at the
// bottom, nothing over the window itself; the layered store holds the skin's alpha as it is.
TEST(FrameShadow, ShowsTheSkinsShadowThroughItsOwnAlpha) {
    SOwner owner(300, 200, 240, 160);
    CWndFade shadow;
    ASSERT_TRUE(shadow.Create(owner.wnd));
    shadow.Reposition();
    const int w = 248, h = 170;
    const auto px = Shown(shadow.Window(), w, h);
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
    const struct {
        int x, y, alpha;
    } cases[] = {
        {0, 80, 16},   {1, 80, 32},   {3, 80, 64},     // left, outwards to the window
        {247, 80, 16}, {244, 80, 64},                  // right
        {120, 0, 16},  {120, 3, 64},                   // top
        {120, 169, 12}, {120, 164, 72},                // bottom: 6 pixels
        {4, 4, 0},     {120, 80, 0},   {243, 163, 0},  // over the window: clear
        {0, 0, 16},    {3, 3, 64},                     // a corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(AlphaOf(at(c.x, c.y)), c.alpha);
        EXPECT_EQ(at(c.x, c.y) & 0xFFFFFF, 0u);  // black
    }
    // A layered window that is given its content is not painted again: the picture stays.
    InvalidateRect(shadow.Window(), nullptr, TRUE);
    UpdateWindow(shadow.Window());
    EXPECT_EQ(Shown(shadow.Window(), w, h), px);
}

}  // namespace
