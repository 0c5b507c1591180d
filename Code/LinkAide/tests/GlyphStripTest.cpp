// The tree list's glyph strip: its frames drawn into 32-bit bitmaps and read back.

#include <gtest/gtest.h>

#include "Code/LinkAide/GlyphStrip.h"

namespace {

using namespace Gdiplus;
using linkaide::GlyphStrip;

class GlyphStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        GdiplusStartup(&m_token, &input, nullptr);
    }
    void TearDown() override { GdiplusShutdown(m_token); }

    // Frame n drawn alone on a transparent 18 x 18 bitmap; its pixel at x, y.
    static Color Pixel(const GlyphStrip& strip, int n, int x, int y) {
        Bitmap canvas(18, 18, PixelFormat32bppARGB);
        {
            Graphics g(&canvas);
            g.Clear(Color(0, 0, 0, 0));
            strip.Draw(g, n, Rect(0, 0, 18, 18));
        }
        Color c;
        canvas.GetPixel(x, y, &c);
        return c;
    }

    ULONG_PTR m_token = 0;
};

TEST_F(GlyphStripTest, TheFourTreeGlyphs) {
    const auto strip = GlyphStrip::TreeGlyphs();
    ASSERT_EQ(strip->Count(), 4);
    struct Probe {
        int frame, x, y;
        ARGB want;  // 0: transparent
    };
    const Probe probes[] = {
        {0, 9, 9, 0xFFC8C8C8},   // inside the collapsed arrow
        {0, 8, 11, 0xFFC8C8C8},  // towards its lower corner
        {0, 15, 9, 0},           // right of its tip
        {1, 9, 9, 0xFF808080},   // the turn's centre
        {1, 7, 13, 0},           // turned away from the lower corner
        {2, 0, 0, 0},            // outside the box (x 1 to 15, y 0 to 14)
        {2, 17, 17, 0},
        {3, 16, 16, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << "frame " << p.frame << " at " << p.x << "," << p.y);
        const Color c = Pixel(*strip, p.frame, p.x, p.y);
        if (p.want == 0) {
            EXPECT_EQ(c.GetA(), 0);
        } else {
            EXPECT_EQ(c.GetValue(), p.want);
        }
    }
    // The box: an opaque light face inside, a grey line at its left edge, the gloss above.
    const Color face = Pixel(*strip, 2, 8, 10), edge = Pixel(*strip, 2, 2, 7);
    EXPECT_EQ(face.GetA(), 255);
    EXPECT_GE(face.GetR(), 235);
    EXPECT_EQ(edge.GetA(), 255);
    EXPECT_LT(edge.GetR(), face.GetR());
    // The check mark is orange where the unchecked box is not.
    const Color mark = Pixel(*strip, 3, 8, 10), plain = Pixel(*strip, 2, 8, 10);
    EXPECT_GE(mark.GetR(), 200);
    EXPECT_LT(mark.GetB(), 120);
    EXPECT_GE(plain.GetB(), 200);
}

TEST_F(GlyphStripTest, FramesAreAddedScaledAndOutOfRangeDrawsNothing) {
    GlyphStrip strip;
    EXPECT_EQ(strip.Count(), 0);
    Bitmap red(36, 9, PixelFormat32bppARGB), blue(18, 18, PixelFormat32bppARGB);
    {
        Graphics g(&red);
        g.Clear(Color(0xFFFF0000));
        Graphics h(&blue);
        h.Clear(Color(0xFF0000FF));
    }
    ASSERT_TRUE(strip.AddFrame(&red));
    ASSERT_TRUE(strip.AddFrame(&blue));
    EXPECT_EQ(strip.Count(), 2);
    EXPECT_EQ(Pixel(strip, 0, 17, 17).GetValue(), 0xFFFF0000u);  // scaled to the whole frame
    EXPECT_EQ(Pixel(strip, 1, 0, 0).GetValue(), 0xFF0000FFu);
    EXPECT_EQ(Pixel(strip, 2, 9, 9).GetA(), 0);
    EXPECT_EQ(Pixel(strip, -1, 9, 9).GetA(), 0);
    EXPECT_FALSE(strip.AddFrame(nullptr));
}

}  // namespace
