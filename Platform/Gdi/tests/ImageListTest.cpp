// Image lists: images added from icons and from strips of bitmaps (with masks, mask colours or
// alpha), drawn by index with their styles, removed, replaced and duplicated.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Gdi/ImageList.h"

namespace {

// Builds its icons and bitmaps in code, puts them into image lists, draws those into small memory
// contexts and compares pixels with the colours the inputs were made from. Canvas is the drawing
// target: a context with its own bitmap, filled beforehand with a one-pixel checkerboard, so that
// a pixel the list left alone can be told from one painted in a flat colour. Each test works on
// one list from step to step, so the indices expected later depend on the additions and removals
// before them.
struct Canvas {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Canvas(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(dc, x, y, Background(x, y));
    }
    ~Canvas() {
        // By GDI's rules a bitmap must not be deleted while it is selected into a context, so the
        // old one goes back first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    static COLORREF Background(int x, int y) { return (x + y) % 2 ? RGB(0x40, 0x40, 0x40) : RGB(0xE0, 0xE0, 0xE0); }
};

// A 24-bit bitmap of w x h whose pixel colours come from f(x, y).
template <class F>
HBITMAP Bitmap24(int w, int h, F f) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the rows run top down, so row y of the bits is row y of the picture.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // DIB rows are padded to four bytes: 16 pixels fill 48 bytes exactly, while 5 pixels need 15
    // and get 16.
    const int stride = ((w * 24 + 31) / 32) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = f(x, y);
            auto* p = static_cast<uint8_t*>(bits) + y * stride + 3 * x;
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    return bm;
}

// A 16x16 icon: colour c inside the square [4, 12), masked elsewhere.
HICON SquareIcon(COLORREF c) {
    // Black wherever the mask is set, as icon drawing may XOR the colour onto the target and black
    // changes nothing there.
    HBITMAP color = Bitmap24(16, 16, [&](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? c : RGB(0, 0, 0); });
    // Two bytes for each of the 16 rows, leftmost pixel in the high bit; a set bit means masked.
    // Pixel (13, 0) sets 0x80 >> 5 = 0x04 in byte 1.
    std::vector<uint8_t> mask(32, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!(x >= 4 && x < 12 && y >= 4 && y < 12)) mask[y * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    HBITMAP m = CreateBitmap(16, 16, 1, 1, mask.data());
    ICONINFO ii{TRUE, 0, 0, m, color};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they are freed here and the caller owns just the
    // icon.
    DeleteObject(color);
    DeleteObject(m);
    return icon;
}

// Must keep the bounds SquareIcon draws with, as expected pixels are computed from it.
bool InSquare(int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12; }

}  // namespace

TEST(ImageLists, IconsDrawnInARowLeaveMaskedPixelsAndBlendWhenSelected) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 4);
    ASSERT_NE(list, nullptr);
    HICON red = SquareIcon(RGB(255, 0, 0)), green = SquareIcon(RGB(0, 255, 0));
    EXPECT_EQ(ImageList_AddIcon(list, red), 0);
    EXPECT_EQ(ImageList_AddIcon(list, green), 1);
    DestroyIcon(red);
    DestroyIcon(green);  // the list keeps copies
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    Canvas c(32, 16);
    ASSERT_TRUE(ImageList_Draw(list, 0, c.dc, 0, 0, ILD_NORMAL));
    ASSERT_TRUE(ImageList_Draw(list, 1, c.dc, 16, 0, ILD_TRANSPARENT));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // x % 16 folds the second icon onto the first one's square, while the checkerboard
            // takes the full x: (20, 5) is green, (17, 5) stays background.
            const COLORREF want = InSquare(x % 16, y) ? (x < 16 ? RGB(255, 0, 0) : RGB(0, 255, 0)) : Canvas::Background(x, y);
            EXPECT_EQ(GetPixel(c.dc, x, y), want) << x << "," << y;
        }

    // A background colour fills masked pixels in ILD_NORMAL only.
    ImageList_SetBkColor(list, RGB(0, 0, 255));
    Canvas b(32, 16);
    ImageList_Draw(list, 0, b.dc, 0, 0, ILD_NORMAL);
    ImageList_Draw(list, 0, b.dc, 16, 0, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(b.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(b.dc, 16, 0), Canvas::Background(16, 0));
    ImageList_SetBkColor(list, CLR_NONE);

    // Selected: half way to the foreground colour, masked pixels untouched.
    Canvas s(16, 16);
    // Zero width and height stand for the whole image. Red blended with blue gives about (127, 0,
    // 128); the tolerance of 2 leaves room for rounding.
    ASSERT_TRUE(ImageList_DrawEx(list, 0, s.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 255), ILD_SELECTED));
    const COLORREF mid = GetPixel(s.dc, 8, 8);
    EXPECT_NEAR(GetRValue(mid), 127, 2);
    EXPECT_NEAR(GetBValue(mid), 128, 2);
    EXPECT_EQ(GetPixel(s.dc, 1, 1), Canvas::Background(1, 1));

    // Part of an image: dx, dy cut it.
    Canvas p(16, 16);
    // Target (5, 5) shows source (11, 11), the last pixel of the square; (8, 8) corresponds to
    // (14, 14), which is masked.
    ASSERT_TRUE(ImageList_DrawEx(list, 0, p.dc, 0, 0, 6, 6, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
    EXPECT_EQ(GetPixel(p.dc, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(p.dc, 8, 8), Canvas::Background(8, 8));

    HICON back = ImageList_GetIcon(list, 1, ILD_NORMAL);
    ASSERT_NE(back, nullptr);
    Canvas g(16, 16);
    DrawIconEx(g.dc, 0, 0, back, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(g.dc, 8, 8), RGB(0, 255, 0));
    DestroyIcon(back);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST(ImageLists, StripsOfBitmapsWithMasksAndMaskColours) {
    // Three 16x16 images side by side: red, green, blue, each with a magenta left half.
    auto strip = [](int x, int) {
        if (x % 16 < 8) return RGB(255, 0, 255);
        return x < 16 ? RGB(255, 0, 0) : x < 32 ? RGB(0, 255, 0) : RGB(0, 0, 255);
    };
    HBITMAP bm = Bitmap24(48, 16, strip);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    EXPECT_EQ(ImageList_AddMasked(list, bm, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    Canvas c(16, 16);
    ImageList_Draw(list, 2, c.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(c.dc, 2, 2), Canvas::Background(2, 2));
    EXPECT_EQ(GetPixel(c.dc, 12, 2), RGB(0, 0, 255));

    // With a mask bitmap: the right half masked.
    HBITMAP mask = Bitmap24(48, 16, [](int x, int) { return x % 16 >= 8 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    // White in the mask hides a pixel and black shows it. The index returned is that of the first
    // of the three images added.
    EXPECT_EQ(ImageList_Add(list, bm, mask), 3);
    Canvas m(16, 16);
    ImageList_Draw(list, 3, m.dc, 0, 0, ILD_TRANSPARENT);
    // Magenta is an ordinary colour here, and seeing it also shows that ImageList_AddMasked left
    // the pixels of bm unchanged.
    EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 12, 2), Canvas::Background(12, 2));
    EXPECT_EQ(ImageList_GetImageCount(list), 6);

    // Remove one, replace one, duplicate: the copy does not follow the original.
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    HIMAGELIST copy = ImageList_Duplicate(list);
    EXPECT_TRUE(ImageList_Replace(list, 0, bm, nullptr));
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_GetImageCount(copy), 5);
    Canvas d(16, 16);
    ImageList_Draw(copy, 0, d.dc, 0, 0, ILD_TRANSPARENT);
    // Still the image that was at index 0 when the copy was made, although the list was changed
    // and emptied since.
    EXPECT_EQ(GetPixel(d.dc, 12, 2), RGB(0, 255, 0));
    EXPECT_FALSE(ImageList_Remove(copy, 9));
    EXPECT_EQ(ImageList_Add(copy, nullptr, nullptr), -1);
    ImageList_Destroy(copy);
    ImageList_Destroy(list);
    DeleteObject(bm);
    DeleteObject(mask);
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
}
