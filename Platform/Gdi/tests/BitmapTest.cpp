// DIB sections (their bytes as written), and blits between memory contexts and windows.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Error.h"
#include "Platform/Window/Window.h"

namespace {

// Pairs a DIB section with a memory context that has it selected, so that a test can draw through
// dc and compare the bytes at bits. The destructor frees both handles, so a copy would free them
// twice: keep a Dib as a local and do not pass it by value.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;
    int pitch = 0;

    // A negative h makes the section top-down, a positive one bottom-up. colors fills the table
    // from entry 0 and may hold at most 256 entries, which is all the buffer has room for.
    Dib(int w, int h, int bpp = 32, const std::vector<RGBQUAD>& colors = {}) {
        // BITMAPINFO itself declares a single colour entry, so the header is laid over a larger
        // buffer. The zeros leave biClrUsed at 0, which stands for the full table of the depth,
        // and make the entries not given black.
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi->bmiHeader.biWidth = w;
        bi->bmiHeader.biHeight = h;
        bi->bmiHeader.biPlanes = 1;
        bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
        bi->bmiHeader.biCompression = BI_RGB;
        for (size_t i = 0; i < colors.size(); ++i) bi->bmiColors[i] = colors[i];
        void* p = nullptr;
        bm = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bm);
        // Rows are padded to whole 32-bit units. Three pixels of 24 bits are 72 bits, (72 + 31) /
        // 32 = 3 units, so 12 bytes.
        pitch = ((std::abs(w) * bpp + 31) / 32) * 4;
    }
    ~Dib() {
        // The bitmap must leave the context before it is deleted. Its pixel memory goes with it,
        // so bits is dead after this.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    // The four bytes of a 32-bit pixel of a top-down section.
    uint8_t* At(int x, int y) { return bits + y * pitch + 4 * x; }
    void Set(int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
        uint8_t* p = At(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }
};

// Returns a context with a new bitmap of one colour selected, and hands the bitmap out through bm.
// The caller owns both and gives them back with Free.
HDC MemoryDc(int w, int h, COLORREF fill, HBITMAP* bm) {
    HDC dc = CreateCompatibleDC(nullptr);
    *bm = CreateCompatibleBitmap(dc, w, h);
    SelectObject(dc, *bm);
    HBRUSH b = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, b);
    DeleteObject(b);
    return dc;
}

// The context goes first because the bitmap is still selected in it; MemoryDc does not keep the
// handle that was there before.
void Free(HDC dc, HBITMAP bm) {
    DeleteDC(dc);
    DeleteObject(bm);
}

void ExpectNear(COLORREF got, int r, int g, int b, int tolerance, const char* what) {
    EXPECT_NEAR(GetRValue(got), r, tolerance) << what;
    EXPECT_NEAR(GetGValue(got), g, tolerance) << what;
    EXPECT_NEAR(GetBValue(got), b, tolerance) << what;
}

}  // namespace

// Mixes drawing calls with direct writes to the section, and checks that pixels the drawing does
// not cover keep all four bytes, even with an alpha of 0.
TEST(GdiDib, BytesAreTheCallersStraightColour) {
    Dib d(4, -3);  // top-down
    ASSERT_NE(d.bm, nullptr);
    EXPECT_EQ(d.bits[0], 0);
    // FillRect stores B, G, R and an opaque alpha.
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    RECT px{0, 0, 1, 1};
    FillRect(d.dc, &px, b);
    // GDI may batch drawing, so it has to be flushed before the bytes are read through the
    // pointer.
    GdiFlush();
    EXPECT_EQ(d.At(0, 0)[0], 3);
    EXPECT_EQ(d.At(0, 0)[1], 2);
    EXPECT_EQ(d.At(0, 0)[2], 1);
    EXPECT_EQ(d.At(0, 0)[3], 0xFF);
    // A pixel with no alpha keeps its colour through drawing elsewhere on the section.
    d.Set(3, 2, 10, 20, 30, 0);
    // Columns 0 to 2 of rows 1 and 2: the fill ends right beside the pixel at (3, 2).
    RECT other{0, 1, 3, 3};
    FillRect(d.dc, &other, b);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HGDIOBJ op = SelectObject(d.dc, pen);
    MoveToEx(d.dc, 0, 0, nullptr);
    // LineTo leaves out its end point, so this draws pixels 0 to 2 of row 0.
    LineTo(d.dc, 3, 0);
    // Text clipped away from the pixel leaves it too.
    ExcludeClipRect(d.dc, 3, 2, 4, 3);
    TextOutW(d.dc, 0, 0, L"x", 1);
    // The excluded pixel has to be back inside the clip before GetPixel below can read it.
    SelectClipRgn(d.dc, nullptr);
    SelectObject(d.dc, op);
    DeleteObject(pen);
    const uint8_t* p = d.At(3, 2);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 0);
    // The bytes run blue, green, red, so 10, 20, 30 reads back as RGB(30, 20, 10), and the alpha
    // of 0 plays no part.
    EXPECT_EQ(GetPixel(d.dc, 3, 2), RGB(30, 20, 10));
    DeleteObject(b);

    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(d.bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, d.bits);
    // Four pixels of 32 bits take 16 bytes, with no padding.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
}

// Checks how pixels map to bytes at 24, 8 and 1 bits, reading and drawing through the context and
// comparing with the raw memory.
TEST(GdiDib, DepthsRowsAndColourTables) {
    // Bottom-up: the first bytes are the bottom row.
    Dib up(3, 2, 24);
    EXPECT_EQ(up.pitch, 12);  // 9 bytes rounded to 4
    up.bits[0] = 200;        // blue of the bottom-left pixel
    // The second row in memory is the upper one, and offset 2 within a pixel is red.
    up.bits[up.pitch + 2] = 100;  // red of the top-left pixel
    EXPECT_EQ(GetPixel(up.dc, 0, 1), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(up.dc, 0, 0), RGB(100, 0, 0));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT top{0, 0, 3, 1};
    FillRect(up.dc, &top, green);
    EXPECT_EQ(up.bits[up.pitch + 1], 255);  // written back into the top row's bytes
    EXPECT_EQ(up.bits[0], 200);             // the bottom row untouched

    // 8 bits with a grey table, changed after creation.
    std::vector<RGBQUAD> greys(256);
    for (int i = 0; i < 256; ++i) greys[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    Dib grey(5, -1, 8, greys);
    EXPECT_EQ(grey.pitch, 8);
    grey.bits[2] = 77;
    EXPECT_EQ(GetPixel(grey.dc, 2, 0), RGB(77, 77, 77));
    RGBQUAD red{0, 0, 255, 0};
    // Only table entry 77 changes. The pixel still holds index 77, so its colour changes without a
    // write to the bits.
    EXPECT_EQ(SetDIBColorTable(grey.dc, 77, 1, &red), 1u);
    EXPECT_EQ(GetPixel(grey.dc, 2, 0), RGB(255, 0, 0));
    RGBQUAD back[2];
    // Reads entries 76 and 77: the first must still be its grey, the second the new red.
    EXPECT_EQ(GetDIBColorTable(grey.dc, 76, 2, back), 2u);
    EXPECT_EQ(back[0].rgbRed, 76);
    EXPECT_EQ(back[1].rgbRed, 255);
    FillRect(grey.dc, &top, green);  // no green in the table: the nearest grey
    // For a grey v the squared distance to pure green is 2 * v * v + (255 - v) * (255 - v), which
    // is least at v = 255 / 3 = 85.
    EXPECT_EQ(grey.bits[0], 85);
    EXPECT_EQ(grey.bits[3], 0);  // pixels not drawn keep their index

    // 1 bit: a mask.
    Dib mask(9, -1, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    EXPECT_EQ(mask.pitch, 4);
    // The highest bit of a byte is its leftmost pixel, so the top bit of the second byte is pixel
    // 8.
    mask.bits[1] = 0x80;  // pixel 8
    EXPECT_EQ(GetPixel(mask.dc, 8, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mask.dc, 7, 0), RGB(0, 0, 0));
    DeleteObject(green);
}

TEST(GdiDib, BadSizesFailCleanly) {
    struct Case {
        int w, h, bpp;
        DWORD error;
    };
    // The 40000 case is a single row, so it is the width alone that is refused. The 20000 by 20000
    // case has acceptable sides but needs 1.6 billion bytes, hence the memory error. The last one
    // asks for a depth of 7 bits.
    for (const Case& c : {Case{-1, 5, 32, ERROR_INVALID_PARAMETER}, {0, 5, 32, ERROR_INVALID_PARAMETER},
                          {5, 0, 32, ERROR_INVALID_PARAMETER}, {40000, 1, 32, ERROR_INVALID_PARAMETER},
                          {20000, 20000, 32, ERROR_NOT_ENOUGH_MEMORY}, {5, 5, 7, ERROR_INVALID_PARAMETER}}) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = c.w;
        bi.bmiHeader.biHeight = c.h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = static_cast<WORD>(c.bpp);
        // Starts as a non-null value, so the null check below proves that the failing call cleared
        // it.
        void* bits = reinterpret_cast<void*>(1);
        // Clears the error of the previous case, which could otherwise satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(GetLastError(), c.error) << c.w << "x" << c.h;
    }
    SetLastError(0);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 20000, 20000), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // No reset is needed before this call: it expects a different code from the one just left
    // behind.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -3, 3), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Works out each operation's result per channel in plain integers and compares it with what BitBlt
// draws.
TEST(GdiBlit, RasterOperations) {
    // Destination 0x0000F0 (R=0xF0... in COLORREF terms), source and pattern of known bits.
    const COLORREF dst = RGB(0xF0, 0x0F, 0x55), src = RGB(0xCC, 0x33, 0xAA), pat = RGB(0x81, 0x42, 0x24);
    struct Case {
        DWORD rop;
        COLORREF expect;
    };
    auto ch = [](COLORREF c) { return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)}; };
    // Applies f to each channel of destination, source and pattern. The mask is needed for the
    // inversions, as ~0xCC is a negative int and only its low byte, 0x33, is the channel. SRCAND
    // gives red 0xF0 & 0xCC = 0xC0.
    auto make = [&](auto f) {
        auto d = ch(dst), s = ch(src), p = ch(pat);
        return RGB(f(d[0], s[0], p[0]) & 0xFF, f(d[1], s[1], p[1]) & 0xFF, f(d[2], s[2], p[2]) & 0xFF);
    };
    const Case cases[] = {
        {SRCCOPY, src},
        {SRCPAINT, make([](int d, int s, int) { return d | s; })},
        {SRCAND, make([](int d, int s, int) { return d & s; })},
        {SRCINVERT, make([](int d, int s, int) { return d ^ s; })},
        {NOTSRCCOPY, make([](int, int s, int) { return ~s; })},
        {PATCOPY, pat},
        {PATINVERT, make([](int d, int, int p) { return d ^ p; })},
        {DSTINVERT, make([](int d, int, int) { return ~d; })},
        {BLACKNESS, RGB(0, 0, 0)},
        {WHITENESS, RGB(255, 255, 255)},
    };
    HBITMAP sb;
    HDC s = MemoryDc(2, 2, src, &sb);
    for (const Case& c : cases) {
        HBITMAP db;
        // A fresh destination for each operation, so that no result feeds the next. The source is
        // only read and is shared.
        HDC d = MemoryDc(3, 3, dst, &db);
        HBRUSH brush = CreateSolidBrush(pat);
        // PATCOPY and PATINVERT take their pattern from the brush selected in the destination.
        HGDIOBJ old = SelectObject(d, brush);
        ASSERT_TRUE(BitBlt(d, 1, 1, 2, 2, s, 0, 0, c.rop));
        EXPECT_EQ(GetPixel(d, 1, 1), c.expect) << std::hex << c.rop;
        // The blit starts at (1, 1), so this corner must keep its colour.
        EXPECT_EQ(GetPixel(d, 0, 0), dst) << std::hex << c.rop;
        SelectObject(d, old);
        DeleteObject(brush);
        Free(d, db);
    }
    // PatBlt uses the brush alone.
    HBITMAP db;
    HDC d = MemoryDc(3, 3, dst, &db);
    SelectObject(d, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(PatBlt(d, 0, 0, 2, 1, PATCOPY));
    EXPECT_EQ(GetPixel(d, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(d, 2, 0), dst);
    EXPECT_FALSE(PatBlt(d, 0, 0, 1, 1, SRCCOPY));  // needs a source
    // This handle value came from no call, and the blit has to report failure for it.
    EXPECT_FALSE(BitBlt(d, 0, 0, 1, 1, reinterpret_cast<HDC>(0x7777), 0, 0, SRCCOPY));
    Free(d, db);
    Free(s, sb);
}

TEST(GdiBlit, StretchTransparentAndAlpha) {
    // A 2x2 source stretched to 4x4 repeats each pixel exactly.
    Dib src(2, -2);
    src.Set(0, 0, 0, 0, 255, 255);
    src.Set(1, 0, 0, 255, 0, 255);
    src.Set(0, 1, 255, 0, 0, 255);
    src.Set(1, 1, 255, 0, 255, 255);
    HBITMAP db;
    HDC d = MemoryDc(6, 6, RGB(255, 255, 255), &db);
    // The call returns the previous mode, which for a new context is BLACKONWHITE.
    EXPECT_EQ(SetStretchBltMode(d, COLORONCOLOR), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(d, 1, 1, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    // Indexed by row, then column. Halving the offset finds the source pixel: offsets 2 and 3 both
    // come from source pixel 1.
    const COLORREF expect[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)}, {RGB(0, 0, 255), RGB(255, 0, 255)}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(d, 1 + x, 1 + y), expect[y / 2][x / 2]) << x << "," << y;
    EXPECT_EQ(GetPixel(d, 5, 5), RGB(255, 255, 255));
    // Mirrored by a negative width.
    ASSERT_TRUE(StretchBlt(d, 4, 1, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    // The mirrored copy covers the same columns 1 to 4, now with green on the left and red on the
    // right, the reverse of the copy before it.
    EXPECT_EQ(GetPixel(d, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(d, 4, 1), RGB(255, 0, 0));
    // HALFTONE blends neighbours.
    SetStretchBltMode(d, HALFTONE);
    ASSERT_TRUE(StretchBlt(d, 0, 0, 6, 6, src.dc, 0, 0, 2, 2, SRCCOPY));
    // Column 3 lies just right of the border between red and green. Plain repetition would give
    // pure green there, so any red shows blending; the exact weights are left open.
    const COLORREF mid = GetPixel(d, 3, 0);
    EXPECT_GT(GetRValue(mid), 0);
    EXPECT_GT(GetGValue(mid), 0);

    // TransparentBlt: the key colour's pixels leave the destination as it was, stretched 2x.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, 6, 6};
    FillRect(d, &all, white);
    // The green source pixel covers columns 2 and 3 of rows 0 and 1, which must stay white.
    ASSERT_TRUE(TransparentBlt(d, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, RGB(0, 255, 0)));
    EXPECT_EQ(GetPixel(d, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(d, 2, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(d, 3, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(d, 3, 3), RGB(255, 0, 255));

    // AlphaBlend: a straight-alpha source pixel (200, 100, 50, alpha 128) over white.
    Dib half(1, -1);
    half.Set(0, 0, 50, 100, 200, 128);
    FillRect(d, &all, white);
    ASSERT_TRUE(AlphaBlend(d, 0, 0, 1, 1, half.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    // Red is 200 * 128 / 255 + 255 * 127 / 255, about 100 + 127 = 227; green and blue come to 177
    // and 152 the same way.
    ExpectNear(GetPixel(d, 0, 0), 227, 177, 152, 1, "per-pixel alpha");
    // The section's bytes are untouched by the blend.
    EXPECT_EQ(half.At(0, 0)[2], 200);
    EXPECT_EQ(half.At(0, 0)[3], 128);
    // A constant alpha of 128 over an opaque source gives the same blend.
    Dib opaque(1, -1);
    opaque.Set(0, 0, 50, 100, 200, 255);
    ASSERT_TRUE(AlphaBlend(d, 1, 0, 1, 1, opaque.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
    ExpectNear(GetPixel(d, 1, 0), 227, 177, 152, 1, "constant alpha");
    // Without AC_SRC_ALPHA the source's alpha is not read.
    ASSERT_TRUE(AlphaBlend(d, 2, 0, 1, 1, half.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
    EXPECT_EQ(GetPixel(d, 2, 0), RGB(200, 100, 50));
    // Stretched, smoothly: 1 pixel to 3x3 keeps its colour.
    ASSERT_TRUE(AlphaBlend(d, 3, 3, 3, 3, opaque.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
    ExpectNear(GetPixel(d, 4, 4), 200, 100, 50, 1, "stretched");
    // A negative width is refused here, while StretchBlt takes it as a mirror.
    EXPECT_FALSE(AlphaBlend(d, 0, 0, -1, 1, half.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
    DeleteObject(white);
    Free(d, db);
}

// Every alpha over every kind of destination pixel, in runs long enough for the blend's wide
// path: each channel is round(s * a / 255) + round(d * (255 - a) / 255), alpha included (the
// source's counting as 255), where a is the pixel's alpha times the constant alpha / 255.
TEST(GdiBlit, AlphaBlendOfEveryAlphaIsExact) {
    // Rounds to the nearest whole number for x of 0 or more. As 255 is odd, no exact half can
    // occur: 127 gives 0 and 128 gives 1.
    auto round255 = [](int x) { return (x + 127) / 255; };
    // 255 leaves the pixel's alpha as it is; 100 scales it, so that an alpha of 128 becomes
    // round(50.2) = 50.
    for (int constant : {255, 100}) {
        SCOPED_TRACE(constant);
        Dib src(256, -2), dst(256, -2);
        for (int x = 0; x < 256; ++x) {
            for (int y = 0; y < 2; ++y) {
                // Alpha equals the column, so 256 columns cover every value. Green runs the other
                // way, which gives colours larger than their alpha, as straight alpha allows.
                src.Set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x), static_cast<uint8_t>(37 + y), static_cast<uint8_t>(x));
                dst.Set(x, y, 90, static_cast<uint8_t>(180 - y), static_cast<uint8_t>((x * 7) & 255), static_cast<uint8_t>(y ? 0 : 200));
            }
        }
        // The blend overwrites the destination, and the expected values need its old bytes.
        std::vector<uint8_t> before(dst.bits, dst.bits + 2 * dst.pitch);
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 256, 2, src.dc, 0, 0, 256, 2,
                               BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(constant), AC_SRC_ALPHA}));
        GdiFlush();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 256; ++x) {
                const uint8_t* s = src.At(x, y);
                const uint8_t* d = &before[y * dst.pitch + 4 * x];
                const int a = round255(s[3] * constant);
                for (int c = 0; c < 4; ++c) {
                    const int sc = c == 3 ? 255 : s[c];
                    // With constant 255, column 128 of row 0 has a = 128: blue is 64 + 45 = 109
                    // and alpha is 128 + 100 = 228. The two terms are rounded apart, as rounding
                    // their sum can differ by one. They never pass 255 together, since they are at
                    // most a and 255 - a.
                    ASSERT_EQ(dst.At(x, y)[c], round255(sc * a) + round255(d[c] * (255 - a))) << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST(GdiBlit, DibsReadAndWrittenAsScanLines) {
    HBITMAP bm;
    HDC dc = MemoryDc(3, 2, RGB(10, 20, 30), &bm);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    SelectObject(dc, CreateCompatibleBitmap(dc, 1, 1));  // GetDIBits reads a bitmap not selected
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of 0, the call only fills in the header.
    EXPECT_EQ(GetDIBits(dc, bm, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    // Without the minus sign the rows would arrive bottom first, and the offsets checked below
    // would be wrong.
    bi.bmiHeader.biHeight = -2;  // top-down
    std::vector<uint8_t> rows(3 * 4 * 2);
    EXPECT_EQ(GetDIBits(dc, bm, 0, 2, rows.data(), &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[0], 3);
    EXPECT_EQ(rows[2], 1);
    // Byte 12 starts the second row, after three pixels of four bytes, and holds the blue of the
    // fill.
    EXPECT_EQ(rows[12], 30);
    // Bottom-up 24-bit rows written back.
    BITMAPINFO in{};
    in.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> up(12 * 2, 0);
    up[0] = 255;  // bottom-left blue
    EXPECT_EQ(SetDIBits(dc, bm, 0, 2, up.data(), &in, DIB_RGB_COLORS), 2);
    // GetPixel reads through the context, so bm has to be selected again. What comes out is the
    // 1x1 bitmap that stood in for it, which can now be deleted.
    HGDIOBJ mine = SelectObject(dc, bm);
    DeleteObject(mine);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    // StretchDIBits of those rows, twice the size.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 1, 1, up.data(), &in, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    std::vector<uint8_t> raw(3 * 4 * 2);
    EXPECT_EQ(GetBitmapBits(bm, static_cast<LONG>(raw.size()), raw.data()), 24);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiBlit, BackBufferToWindowIsOpaque) {
    // A class name can be registered only once in a process, so the static keeps the result if the
    // test runs again.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"BlitTestWnd";
        return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND hwnd = CreateWindowExW(0, L"BlitTestWnd", L"", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr, nullptr, nullptr);
    HDC wdc = GetDC(hwnd);
    Dib back(20, -10);
    back.Set(5, 5, 50, 100, 200, 0);  // no alpha: a window shows the colour
    HBRUSH b = CreateSolidBrush(RGB(7, 8, 9));
    // Stops at column 4, so the fill does not cover the pixel set at (5, 5).
    RECT part{0, 0, 5, 10};
    FillRect(back.dc, &part, b);
    // Viewport shifts apply to both ends.
    SetViewportOrgEx(wdc, 2, 0, nullptr);
    // The origin shift of 2 cancels the -2, so the copy starts at column 0 of the window.
    ASSERT_TRUE(BitBlt(wdc, -2, 0, 20, 10, back.dc, 0, 0, SRCCOPY));
    // GetPixel takes logical coordinates too, so the shift is removed before the checks.
    SetViewportOrgEx(wdc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(wdc, 0, 0), RGB(7, 8, 9));
    EXPECT_EQ(GetPixel(wdc, 5, 5), RGB(200, 100, 50));
    EXPECT_EQ(ReleaseDC(hwnd, wdc), 1);
    DeleteObject(b);
    DestroyWindow(hwnd);
}
