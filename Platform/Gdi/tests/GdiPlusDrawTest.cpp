// GDI+ bitmaps and drawing: pixel access and locked bits keep straight colours, Graphics over
// a bitmap or a device context fills, clears, clips, draws source rectangles and rounded
// paths (antialiased only when asked), and bitmaps become DIB sections and icons.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/System/Path.h"
#include "Platform/Gdi/tests/MemoryDc.h"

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

// A linear gradient with four interpolation colours runs down a rectangle through each of them;
// an antialiased polygon has soft edges and a solid inside; a rotation and a translation move
// what is drawn after them until ResetTransform; thin pens draw at least one pixel.
TEST_F(GdiplusDraw, GradientsPolygonsAndTransforms) {
    Bitmap bitmap(40, 40, PixelFormat32bppARGB);
    Graphics g(&bitmap);
    LinearGradientBrush brush(Rect(0, 0, 10, 30), Color(255, 255, 0, 0), Color(255, 0, 0, 255), LinearGradientModeVertical);
    const Color colors[] = {Color(255, 255, 0, 0), Color(255, 0, 255, 0), Color(255, 0, 0, 255), Color(255, 255, 255, 255)};
    const REAL positions[] = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
    ASSERT_EQ(brush.SetInterpolationColors(colors, positions, 4), Ok);
    EXPECT_EQ(brush.GetInterpolationColorCount(), 4);
    const REAL unordered[] = {0.0f, 0.8f, 0.5f, 1.0f};
    EXPECT_EQ(brush.SetInterpolationColors(colors, unordered, 4), InvalidParameter);
    ASSERT_EQ(g.FillRectangle(&brush, 0, 0, 10, 30), Ok);
    Color c;
    bitmap.GetPixel(5, 0, &c);
    EXPECT_GT(c.GetR(), 230);
    bitmap.GetPixel(5, 10, &c);
    EXPECT_GT(c.GetG(), 200) << "a third of the way: green";
    bitmap.GetPixel(5, 20, &c);
    EXPECT_GT(c.GetB(), 200) << "two thirds: blue";
    bitmap.GetPixel(5, 29, &c);
    EXPECT_GT(c.GetR() + c.GetG() + c.GetB(), 600) << "the end: white";

    // A triangle, antialiased: opaque inside, partly covered pixels on its slanted edge.
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush black(Color(255, 0, 0, 0));
    const PointF triangle[] = {PointF(20, 0), PointF(39, 0), PointF(20, 19)};
    ASSERT_EQ(g.FillPolygon(&black, triangle, 3), Ok);
    bitmap.GetPixel(22, 2, &c);
    EXPECT_EQ(c.GetA(), 255);
    int partial = 0;
    for (int x = 20; x < 40; ++x) {
        bitmap.GetPixel(x, 10, &c);
        partial += c.GetA() > 0 && c.GetA() < 255;
    }
    EXPECT_GE(partial, 1);
    EXPECT_EQ(g.FillPolygon(&black, triangle, 2), Ok) << "fewer than three points draw nothing";

    // Rotated by 90 degrees about (10, 32): a 6x2 bar becomes a 2x6 one.
    g.SetSmoothingMode(SmoothingModeDefault);
    g.TranslateTransform(10, 32);
    g.RotateTransform(90);
    SolidBrush green(Color(255, 0, 200, 0));
    g.FillRectangle(&green, 0, 0, 6, 2);
    g.ResetTransform();
    bitmap.GetPixel(9, 35, &c);
    EXPECT_EQ(c.GetG(), 200) << "below the pivot";
    bitmap.GetPixel(14, 33, &c);
    EXPECT_EQ(c.GetA(), 0) << "not to its right";
    g.FillRectangle(&green, 30, 30, 2, 2);
    bitmap.GetPixel(31, 31, &c);
    EXPECT_EQ(c.GetG(), 200) << "reset: drawn where asked";

    // Pens of 0.5 and 1.6 pixels on a path.
    Bitmap lines(20, 20, PixelFormat32bppARGB);
    Graphics lg(&lines);
    GraphicsPath path;
    path.AddLine(2, 5, 17, 5);
    Pen thin(Color(255, 0, 0, 0), 0.5f), thick(Color(255, 0, 0, 0), 1.6f);
    ASSERT_EQ(lg.DrawPath(&thin, &path), Ok);
    lines.GetPixel(10, 5, &c);
    EXPECT_EQ(c.GetA(), 255) << "half a pixel still draws its pixel";
    GraphicsPath lower;
    lower.AddLine(2, 12, 17, 12);
    ASSERT_EQ(lg.DrawPath(&thick, &lower), Ok);
    int rows = 0;
    for (int y = 9; y < 16; ++y) {
        lines.GetPixel(10, y, &c);
        rows += c.GetA() > 0;
    }
    EXPECT_GE(rows, 2);
}
