// GDI+ bitmaps and drawing: pixel access and locked bits keep straight colours, Graphics over
// a bitmap or a device context fills, clears, clips, draws source rectangles and rounded
// paths (antialiased only when asked), and bitmaps become DIB sections and icons.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/System/Path.h"

using namespace Gdiplus;

namespace {

class GdiplusDraw : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(m_token); }
    ULONG_PTR m_token = 0;
};

std::wstring Fixture(const char* name) { return vemo::platform::WidePath(std::string(VEMO_GDI_TEST_IMAGES) + "/" + name); }

struct Memory {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Memory(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Memory() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

}  // namespace

TEST_F(GdiplusDraw, PixelsAndLockedBitsKeepStraightColours) {
    Bitmap bitmap(Fixture("png_rgba8.png").c_str());
    ASSERT_EQ(bitmap.GetLastStatus(), Ok);
    Color c;
    ASSERT_EQ(bitmap.GetPixel(2, 2, &c), Ok);  // (10, 20, 30) at alpha 200
    EXPECT_EQ(c.GetA(), 200);
    EXPECT_NEAR(c.GetR(), 10, 1);
    EXPECT_NEAR(c.GetG(), 20, 1);
    EXPECT_NEAR(c.GetB(), 30, 1);
    EXPECT_EQ(bitmap.GetPixel(4, 0, &c), InvalidParameter);

    BitmapData data{};
    Rect part(1, 1, 2, 2);
    ASSERT_EQ(bitmap.LockBits(&part, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(data.Stride, 8);
    auto* px = static_cast<uint8_t*>(data.Scan0);
    EXPECT_EQ(px[0], 0);    // (255, 128, 0): blue
    EXPECT_EQ(px[1], 128);  // green
    EXPECT_EQ(px[2], 255);  // red
    px[0] = 7, px[1] = 8, px[2] = 9, px[3] = 255;
    EXPECT_EQ(bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
    ASSERT_EQ(bitmap.UnlockBits(&data), Ok);
    ASSERT_EQ(bitmap.GetPixel(1, 1, &c), Ok);
    EXPECT_EQ(c.GetValue(), Color(255, 9, 8, 7).GetValue());

    Bitmap blank(3, 2);
    ASSERT_EQ(blank.SetPixel(0, 0, Color(128, 200, 100, 50)), Ok);
    ASSERT_EQ(blank.GetPixel(0, 0, &c), Ok);
    EXPECT_EQ(c.GetA(), 128);
    EXPECT_NEAR(c.GetR(), 200, 1);
    EXPECT_NEAR(c.GetG(), 100, 1);
    ASSERT_EQ(blank.GetPixel(2, 1, &c), Ok);
    EXPECT_EQ(c.GetValue(), 0u);
}

TEST_F(GdiplusDraw, GraphicsOverABitmapFillsClearsAndClips) {
    Bitmap bitmap(6, 4);
    {
        Graphics g(&bitmap);
        ASSERT_EQ(g.Clear(Color(255, 255, 255, 255)), Ok);
        SolidBrush red(Color(255, 255, 0, 0));
        ASSERT_EQ(g.FillRectangle(&red, 1, 1, 2, 2), Ok);
        g.SetClip(Rect(4, 0, 1, 4));
        SolidBrush blue(Color(255, 0, 0, 255));
        ASSERT_EQ(g.FillRectangle(&blue, 0, 0, 6, 4), Ok);
    }
    Color c;
    auto at = [&](int x, int y) {
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    };
    EXPECT_EQ(at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(at(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(at(4, 2), 0xFF0000FFu);
    EXPECT_EQ(at(5, 2), 0xFFFFFFFFu);

    // The bitmap as a DIB section over a background, and as an icon.
    Bitmap half(1, 1);
    half.SetPixel(0, 0, Color(128, 0, 0, 0));
    HBITMAP dib = nullptr;
    ASSERT_EQ(half.GetHBITMAP(Color(255, 255, 255, 255), &dib), Ok);
    Memory m(1, 1);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, dib);
    EXPECT_NEAR(GetRValue(GetPixel(src, 0, 0)), 127, 1);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
    HICON icon = nullptr;
    ASSERT_EQ(bitmap.GetHICON(&icon), Ok);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 6);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);

    std::unique_ptr<Bitmap> part(bitmap.Clone(1, 1, 2, 2, PixelFormat32bppARGB));
    ASSERT_NE(part, nullptr);
    part->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Clone(5, 3, 2, 2, PixelFormat32bppARGB), nullptr);
}

TEST_F(GdiplusDraw, SourceRectanglesInPixels) {
    Image image(Fixture("png_interlaced.png").c_str());
    Memory m(4, 3);
    Graphics g(m.dc);
    // Columns 2 and 3 of the picture at (0, 0), then the whole picture scaled into 2x3 at (2, 0).
    ASSERT_EQ(g.DrawImage(&image, 0, 0, 2, 0, 2, 3, UnitPixel), Ok);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m.dc, 0, 2), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m.dc, 2, 0), RGB(255, 255, 255));  // untouched yet
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ASSERT_EQ(g.DrawImage(&image, Rect(2, 0, 2, 3), 0, 0, 4, 3, UnitPixel), Ok);
    EXPECT_EQ(GetPixel(m.dc, 2, 0), RGB(255, 0, 0));
    EXPECT_EQ(g.DrawImage(&image, Rect(0, 0, 2, 2), 0, 0, 2, 2, UnitInch), InvalidParameter);
}

TEST_F(GdiplusDraw, RoundedPathsAreAntialiasedOnlyWhenAsked) {
    // The rounded rectangle the tab strip builds: four arcs of diameter 8 in 40x20.
    GraphicsPath path;
    const int x = 2, y = 2, w = 40, h = 20, d = 8;
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
    auto partials = [&](SmoothingMode mode, Memory& m) {
        Graphics g(m.dc);
        g.SetSmoothingMode(mode);
        SolidBrush fill(Color(255, 0, 0, 0));
        EXPECT_EQ(g.FillPath(&fill, &path), Ok);
        int n = 0;
        for (int yy = 0; yy < 26; ++yy)
            for (int xx = 0; xx < 46; ++xx) {
                const COLORREF c = GetPixel(m.dc, xx, yy);
                n += c != RGB(0, 0, 0) && c != RGB(255, 255, 255);
            }
        return n;
    };
    Memory plain(46, 26), smooth(46, 26);
    EXPECT_EQ(partials(SmoothingModeDefault, plain), 0);
    EXPECT_GT(partials(SmoothingModeAntiAlias, smooth), 8);
    for (Memory* m : {&plain, &smooth}) {
        EXPECT_EQ(GetPixel(m->dc, 22, 12), RGB(0, 0, 0));      // inside
        EXPECT_EQ(GetPixel(m->dc, 2, 2), RGB(255, 255, 255));  // the cut corner
        EXPECT_EQ(GetPixel(m->dc, 22, 2), RGB(0, 0, 0));       // the straight top edge
    }
    // Outlines: a line and a Bézier curve with a two-pixel pen.
    Memory line(20, 20);
    Graphics g(line.dc);
    Pen pen(Color(255, 0, 0, 255), 1);
    GraphicsPath open;
    open.AddLine(0, 5, 10, 5);
    open.AddBezier(10, 5, 12, 5, 14, 7, 14, 10);
    ASSERT_EQ(g.DrawPath(&pen, &open), Ok);
    EXPECT_EQ(GetPixel(line.dc, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(line.dc, 5, 8), RGB(255, 255, 255));
}
