// Device contexts: window surfaces (drawn by GDI+, written to PNG and read back with cairo),
// memory contexts and bitmaps.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Platform/Gdi/GdiPlus.h"
#include "tests/support/GifBuilder.h"
#include "Platform/System/Error.h"
#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

using namespace Gdiplus;
using vemo::test::gif::Encode;
using vemo::test::gif::Solid;

namespace {

// Draws small GIF pictures through GDI+ onto windows and memory bitmaps and checks the pixels, and
// who may hold, release or delete each context. Encode builds the bytes, Load turns them into an
// Image, Graphics draws it, and GetPixel or a PNG read by cairo gives the result back. The fixture
// starts GDI+ before each test and stops it afterwards, so images live only inside test bodies.
// Palette entries are 0xRRGGBB and picked by index: 0 red, 1 green, 2 blue, 3 yellow.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
const COLORREF kWhite = RGB(255, 255, 255);

HWND MakeWindow(int width, int height) {
    // The static makes the registration run once per process; registering the same class name
    // again would fail. The caller destroys the window.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"SurfaceTestWnd";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"SurfaceTestWnd", L"", WS_POPUP, 7, 9, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

std::unique_ptr<Image> Load(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last release, so there is no
    // GlobalFree here.
    EXPECT_EQ(CreateStreamOnHGlobal(h, TRUE, &stream), S_OK);
    auto image = std::make_unique<Image>(stream);
    // Gives up this function's own reference; the image is drawn long after this.
    stream->Release();
    EXPECT_EQ(image->GetLastStatus(), Ok);
    return image;
}

// A pixel of a PNG read back with cairo, as COLORREF.
COLORREF PngPixel(cairo_surface_t* png, int x, int y) {
    // Rows lie a stride apart, which may be more than 4 * width bytes.
    const unsigned char* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    uint32_t px;
    std::memcpy(&px, row + x * 4, 4);
    // Cairo keeps red in bits 16 to 23, while COLORREF has it in the lowest byte, so the channels
    // are repacked. The top byte is dropped.
    return RGB((px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff);
}

class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        // A failed ASSERT in SetUp keeps the test body from running without GDI+.
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

}  // namespace

TEST_F(SurfaceTest, WindowSurfaceIsDrawnSharedAndSavedAsPng) {
    HWND hwnd = MakeWindow(40, 30);
    ASSERT_NE(hwnd, nullptr);
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 39, 29), kWhite);
    // Each point is one step outside the 40 x 30 surface: right, below and left.
    for (auto [x, y] : {std::pair{40, 0}, {0, 30}, {-1, 0}}) EXPECT_EQ(GetPixel(dc, x, y), CLR_INVALID);

    // A 2x2 picture with one transparent pixel, at its own size and scaled four times.
    auto layout = vemo::test::gif::Layout{2, 2, kPalette, {Solid(2, 2, 0)}};
    // Row by row: red and green, then index 3 and blue. Index 3 is the transparent one, so its
    // pixel leaves the background.
    layout.frames[0].pixels = {0, 1, 3, 2};
    layout.frames[0].transparent = 3;
    auto image = Load(Encode(layout));
    {
        // The Graphics is gone at the end of this block, before the pixels are read.
        Graphics g(dc);
        EXPECT_EQ(g.DrawImage(image.get(), 10, 5), Ok);
        EXPECT_EQ(g.DrawImage(image.get(), 20, 10, 8, 8), Ok);
        EXPECT_EQ(g.DrawImage(image.get(), 38, 28, 2, 2), Ok);  // partly outside: clipped
    }
    EXPECT_EQ(GetPixel(dc, 10, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 11, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 10, 6), kWhite);  // transparent
    EXPECT_EQ(GetPixel(dc, 11, 6), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 12, 5), kWhite);
    EXPECT_EQ(GetPixel(dc, 20, 10), RGB(255, 0, 0));
    // At 8 x 8 each source pixel becomes a 4 x 4 block, so the picture spans columns 20 to 27 and
    // rows 10 to 17.
    EXPECT_EQ(GetPixel(dc, 27, 10), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 27, 17), RGB(0, 0, 255));
    // The top right pixel of the picture drawn at (38, 28), in the surface's last column.
    EXPECT_EQ(GetPixel(dc, 39, 28), RGB(0, 255, 0));

    // Another context of the window (from another thread too) sees the same pixels.
    HDC other = nullptr;
    // The join comes before other is read, and the context stays usable after its thread has
    // ended.
    std::thread([&] { other = GetDC(hwnd); }).join();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, dc);
    EXPECT_EQ(GetPixel(other, 11, 6), RGB(0, 0, 255));
    // A refused release must leave the context alive, since the next line still releases it with
    // success.
    EXPECT_EQ(ReleaseDC(nullptr, other), 0);  // not its window
    EXPECT_EQ(ReleaseDC(hwnd, other), 1);
    EXPECT_EQ(ReleaseDC(hwnd, other), 0);
    EXPECT_EQ(GetPixel(other, 0, 0), CLR_INVALID);

    // Written to PNG (a path with "\") and read back.
    const std::filesystem::path png = vemo::test::Root() / "shots" / "window.png";
    std::filesystem::create_directories(png.parent_path());
    std::wstring wide = (vemo::test::Root() / "shots").wstring() + L"\\window.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(hwnd, wide));
    cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
    // Cairo returns a surface object even when reading fails, so the status is the real check.
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 40);
    EXPECT_EQ(cairo_image_surface_get_height(read), 30);
    // The file is compared with the live context, which is why dc is released only after this
    // loop.
    for (auto [x, y] : {std::pair{0, 0}, {10, 5}, {11, 5}, {10, 6}, {11, 6}, {27, 17}, {39, 28}}) {
        EXPECT_EQ(PngPixel(read, x, y), GetPixel(dc, x, y)) << x << "," << y;
    }
    cairo_surface_destroy(read);
    EXPECT_FALSE(vemo::platform::gdi::SaveWindowSurfacePng(hwnd, L"/no/such/folder/x.png"));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);

    // A window that is gone has no surface.
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(GetDC(hwnd), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(vemo::platform::gdi::SaveWindowSurfacePng(hwnd, wide));
    // The screen's context measures and reports the screen.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    SIZE extent{};
    EXPECT_TRUE(GetTextExtentPoint32W(screen, L"x", 1, &extent));
    EXPECT_GT(extent.cx, 0);
    // A screen context belongs to the null window, so only the release with nullptr succeeds.
    EXPECT_EQ(ReleaseDC(hwnd, screen), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7fff1234)), nullptr);
}

TEST_F(SurfaceTest, MemoryContextsAndBitmaps) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));  // the 1x1 stock bitmap
    EXPECT_EQ(GetPixel(dc, 1, 0), CLR_INVALID);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 5, -1), nullptr);

    HBITMAP bm = CreateCompatibleBitmap(dc, 6, 4);
    ASSERT_NE(bm, nullptr);
    // The stock bitmap is kept: putting it back is what frees bm from this context.
    HGDIOBJ stock = SelectObject(dc, bm);
    ASSERT_NE(stock, nullptr);
    auto image = Load(Encode({2, 1, kPalette, {Solid(2, 1, 3)}}));
    // The 2 x 1 picture covers (4, 3) and (5, 3). Its neighbour at (3, 3) is still black, the
    // colour a new bitmap starts with.
    EXPECT_EQ(Graphics(dc).DrawImage(image.get(), 4, 3), Ok);
    EXPECT_EQ(GetPixel(dc, 5, 3), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 3), CLR_INVALID);

    // One context at a time holds a bitmap, and a held bitmap is not deleted.
    HDC second = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(second, bm), nullptr);
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_EQ(SelectObject(dc, stock), bm);
    // The return value shows that both contexts began with the same stock bitmap; the limit of one
    // context applies to bm, not to it.
    EXPECT_EQ(SelectObject(second, bm), stock);
    EXPECT_EQ(GetPixel(second, 5, 3), RGB(255, 255, 0));  // the pixels went with it
    // Deleting the context also lets go of bm, so bm can be deleted next without being selected
    // out.
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_EQ(SelectObject(dc, bm), nullptr);

    // Window and memory contexts are not mixed up.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    HWND hwnd = MakeWindow(3, 3);
    HDC wdc = GetDC(hwnd);
    // A window context ends through ReleaseDC only; the refused DeleteDC leaves it valid for that.
    EXPECT_FALSE(DeleteDC(wdc));
    EXPECT_EQ(ReleaseDC(hwnd, wdc), 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    // The dead context shows up in the status of the draw call.
    EXPECT_EQ(Graphics(dc).DrawImage(image.get(), 0, 0), InvalidParameter);
    DestroyWindow(hwnd);
}
