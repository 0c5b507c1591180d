// Icons and cursors: made from bitmaps and given back as copies, drawn with their mask or
// alpha, the system icons, icon groups of a module's resources and of files, the drag cursors
// of "OLE32.dll".

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Gdi/Icons.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace {

// A memory context over a 32-bit bitmap filled with a pattern: even columns white, odd ones
// grey 0x40.
struct Canvas {
    // `bm` stays selected in `dc` for the object's whole life, and `old` is what the context held
    // before, kept so that the destructor can put it back.
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Canvas(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
        // Neighbouring columns differ, so a drawing that shifts the background by one pixel or
        // paints over it shows up as a wrong colour.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(dc, x, y, Background(x));
    }
    ~Canvas() {
        // GDI does not delete a bitmap that is still selected into a context, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    // Tests ask this same function for the colour an untouched pixel must have: Background(2) is
    // white, Background(25) is grey.
    static COLORREF Background(int x) { return x % 2 ? RGB(0x40, 0x40, 0x40) : RGB(255, 255, 255); }
};

// A 32-bit top-down DIB section of the given BGRA values.
HBITMAP Dib32(int w, int h, const std::vector<uint32_t>& argb) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // The negative height stores the top row first, so argb[0] is the top left pixel. Rows of
    // 32-bit pixels need no padding, which is why one memcpy can fill the whole bitmap.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // `argb` must hold w * h values. In little-endian memory 0xAARRGGBB lies as the bytes B, G, R,
    // A, the order a 32-bit DIB uses.
    std::memcpy(bits, argb.data(), argb.size() * 4);
    return bm;
}

// A 1-bit mask from rows of '1' (masked) and '0'.
HBITMAP Mask(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long.
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    // CreateBitmap expects rows padded to 16-bit words: 4 pixels and 16 pixels both take 2 bytes,
    // 17 would take 4.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * h, 0);
    // The leftmost pixel is the highest bit of its byte: x = 9 sets 0x80 >> 1 = 0x40 in the row's
    // second byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y][x] == '1') bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return CreateBitmap(w, h, 1, 1, bits.data());
}

// Reads a 32-bit DIB section back as rows from the top, whichever way it is stored, so the result
// compares directly with the vector given to Dib32.
std::vector<uint32_t> Bits(HBITMAP bm) {
    DIBSECTION ds{};
    // GetObjectW returns the size of a DIBSECTION only for a DIB section; a plain bitmap gives the
    // smaller size of BITMAP. EXPECT is used because ASSERT cannot return from a function with a
    // value.
    EXPECT_EQ(GetObjectW(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
    const int w = ds.dsBm.bmWidth, h = std::abs(ds.dsBm.bmHeight);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row comes first in memory: with h = 2, the top row y
        // = 0 is stored row 1.
        const int row = ds.dsBmih.biHeight > 0 ? h - 1 - y : y;
        std::memcpy(out.data() + static_cast<size_t>(y) * w,
                    static_cast<const uint8_t*>(ds.dsBm.bmBits) + static_cast<size_t>(row) * ds.dsBm.bmWidthBytes, w * 4);
    }
    return out;
}

}  // namespace

// Follows one icon through creation, reading back, copying and destruction. The pixels must come
// back bit for bit, and GetIconInfo hands out new bitmaps that the caller has to delete.
TEST(Icons, FromAnAlphaBitmapAndBackAsCopiesWithTheSamePixels) {
    // The alphas run from 0 to 255. 0x01020304 is the strictest value: multiplied by its alpha of
    // 1/255 its colour would round to 0, so it survives only if straight alpha is stored.
    const std::vector<uint32_t> argb = {0xFF0000FF, 0x80FF0000, 0x00000000, 0xC0102030,
                                        0xFFFFFFFF, 0x01020304, 0x7F00FF00, 0xFF000000};
    HBITMAP color = Dib32(4, 2, argb);
    HBITMAP mask = Mask({"0000", "0000"});  // ignored: the colour has alpha
    ICONINFO in{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&in);
    ASSERT_NE(icon, nullptr);
    // The icon keeps its own copies, so the source bitmaps still belong to the test and can go
    // before the icon is read.
    DeleteObject(color);
    DeleteObject(mask);

    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    EXPECT_TRUE(out.fIcon);
    EXPECT_EQ(Bits(out.hbmColor), argb);
    BITMAP mb{};
    ASSERT_TRUE(GetObjectW(out.hbmMask, sizeof mb, &mb));
    EXPECT_EQ(mb.bmBitsPixel, 1);
    EXPECT_EQ(mb.bmWidth, 4);
    // With a colour bitmap the mask is as high as the picture; an icon without one has a mask of
    // double height.
    EXPECT_EQ(mb.bmHeight, 2);
    EXPECT_TRUE(DeleteObject(out.hbmColor));
    EXPECT_TRUE(DeleteObject(out.hbmMask));

    // A copy is its own icon with the same picture.
    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, icon);
    EXPECT_TRUE(DestroyIcon(icon));
    // The destroyed handle must be refused, while the copy made from it goes on working.
    EXPECT_FALSE(GetIconInfo(icon, &out));
    ASSERT_TRUE(GetIconInfo(copy, &out));
    EXPECT_EQ(Bits(out.hbmColor), argb);
    DeleteObject(out.hbmColor);
    DeleteObject(out.hbmMask);
    EXPECT_TRUE(DestroyIcon(copy));
    // The handle is already gone, so a second destroy reports failure.
    EXPECT_FALSE(DestroyIcon(copy));
}

TEST(Icons, AMaskedIconLeavesMaskedPixelsUntouched) {
    // 16x16: a red colour (no alpha) masked everywhere but a 4x4 square at (6, 6).
    std::vector<uint32_t> argb(256, 0);
    std::vector<std::string> rows(16, std::string(16, '1'));
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x) {
            // The top byte stays 0 here as in the rest of the picture. With no alpha in use, the
            // mask decides what is drawn.
            argb[y * 16 + x] = 0x00FF0000;
            rows[y][x] = '0';
        }
    HBITMAP color = Dib32(16, 16, argb);
    HBITMAP mask = Mask(rows);
    ICONINFO in{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&in);
    ASSERT_NE(icon, nullptr);
    DeleteObject(color);
    DeleteObject(mask);

    Canvas c(40, 20);
    // A width and height of 0 without DI_DEFAULTSIZE mean the icon's own 16x16. Drawn at (2, 2),
    // the square at 6..9 lands on 8..11.
    ASSERT_TRUE(DrawIconEx(c.dc, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 8 && x < 12 && y >= 8 && y < 12;
            // Outside the square the mask keeps the target and the colour is 0, so the striped
            // background must show through unchanged.
            EXPECT_EQ(GetPixel(c.dc, x, y), inside ? RGB(255, 0, 0) : Canvas::Background(x)) << x << "," << y;
        }
    // Stretched to 32x32 at (0, 0): the square covers 12..20 (nothing else changes).
    Canvas s(32, 32);
    ASSERT_TRUE(DrawIconEx(s.dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(s.dc, 16, 16), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(s.dc, 2, 2), Canvas::Background(2));
    EXPECT_EQ(GetPixel(s.dc, 25, 3), Canvas::Background(25));
    // DI_MASK alone: black where unmasked, untouched elsewhere.
    Canvas m(16, 16);
    ASSERT_TRUE(DrawIconEx(m.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(GetPixel(m.dc, 7, 7), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 1, 1), Canvas::Background(1));
    DestroyIcon(icon);
}

// System icons are shared: loading one again gives the same handle, and destroying it reports
// success but leaves it usable.
TEST(Icons, SystemIconsAreShared32x32Pictures) {
    // Some names are the same id, such as IDI_WARNING and IDI_EXCLAMATION. Such an icon comes
    // round a second time after a DestroyIcon and must still load.
    for (LPCWSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO, IDI_WARNING,
                       IDI_ERROR, IDI_INFORMATION}) {
        // The id is a small number carried in a pointer type, so it is traced as a number; as a
        // string it would be read from that address.
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(id));
        HICON icon = LoadIconW(nullptr, id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIconW(nullptr, id), icon);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 32);
        EXPECT_EQ(bm.bmHeight, 32);
        // Something is drawn: the middle is not transparent.
        const std::vector<uint32_t> px = Bits(info.hbmColor);
        // Pixel (16, 16) is element 16 * 32 + 16 = 528, and the shift leaves its alpha.
        EXPECT_GT(px[16 * 32 + 16] >> 24, 0u);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_TRUE(DestroyIcon(icon));  // shared: still there
        EXPECT_TRUE(GetIconInfo(icon, &info));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // An id that no system icon has gives null.
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32600)), nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_WARNING), LoadIconW(nullptr, IDI_EXCLAMATION));
}

TEST(Icons, IconGroupsOfModulesAndFiles) {
    // The test program's icon group 5 holds 16x16 red and 32x32 blue with a green middle.
    HICON big = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5));
    ASSERT_NE(big, nullptr) << GetLastError();
    // LoadIconW shares its icons, so the second load is the same handle and the test does not
    // destroy it.
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5)), big);
    Canvas c(32, 32);
    ASSERT_TRUE(DrawIcon(c.dc, 0, 0, big));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 16, 16), RGB(0, 255, 0));
    // The requested size selects the red 16x16 entry. Without LR_SHARED the handle belongs to the
    // caller, hence the DestroyIcon below.
    HICON small = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(5), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    Canvas s(16, 16);
    ASSERT_TRUE(DrawIconEx(s.dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(s.dc, 8, 8), RGB(255, 0, 0));
    DestroyIcon(small);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(6)), nullptr);

    // The same file loaded from disk, nearest size; 24x24 asked gives the 32x32 entry scaled.
    const std::wstring file = vemo::platform::WidePath(std::string(VEMO_GDI_TEST_IMAGES) + "/two_sizes.ico");
    // LR_DEFAULTSIZE turns the zero sizes into the system's icon size, so the 32x32 entry is
    // expected.
    HICON fromFile = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(fromFile, nullptr);
    std::vector<uint8_t> bgra;
    SIZE size{};
    POINT hot{};
    ASSERT_TRUE(vemo::platform::gdi::IconPicture(fromFile, bgra, size, hot));
    EXPECT_EQ(size.cx, 32);
    // The index is (16 * 32 + 16) * 4 + 1 = 2113, the green byte of the middle pixel in B, G, R, A
    // order.
    EXPECT_EQ(bgra[(16 * 32 + 16) * 4 + 1], 255);  // green middle
    DestroyIcon(fromFile);
    HICON scaled = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 24, 24, LR_LOADFROMFILE));
    ASSERT_TRUE(vemo::platform::gdi::IconPicture(scaled, bgra, size, hot));
    EXPECT_EQ(size.cx, 24);
    DestroyIcon(scaled);

    // A bitmap from a file is a DIB section of the decoded depth.
    const std::wstring bmp = vemo::platform::WidePath(std::string(VEMO_GDI_TEST_IMAGES) + "/bmp_24_im.bmp");
    // LR_CREATEDIBSECTION keeps the file's 24 bits; without it the bitmap would be made to match
    // the display.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds.dsBm.bmWidth, 4);
    DeleteObject(bitmap);
}

TEST(Icons, TheDragCursorsOfOle32AndSystemCursors) {
    HMODULE ole = LoadLibraryW(L"OLE32.dll");
    ASSERT_NE(ole, nullptr) << GetLastError();
    struct {
        WORD id;
        LONG hx, hy;
    } cursors[] = {{1, 16, 16}, {2, 1, 1}};
    for (const auto& c : cursors) {
        HCURSOR cursor = LoadCursorW(ole, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(cursor, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        // False marks a cursor, and for a cursor the hotspot fields carry meaning.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, static_cast<DWORD>(c.hx));
        EXPECT_EQ(info.yHotspot, static_cast<DWORD>(c.hy));
        // A black and white cursor has no colour bitmap; DeleteObject then merely returns FALSE on
        // the null handle.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    FreeLibrary(ole);
    HCURSOR hand = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));
    // SystemCursorId leads from the handle back to the number it was loaded by.
    EXPECT_EQ(vemo::platform::gdi::SystemCursorId(hand), 32649u);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32645)), LoadCursorW(nullptr, MAKEINTRESOURCEW(32645)));
    EXPECT_TRUE(DestroyCursor(hand));
}

TEST(Icons, DamagedIconDataFails) {
    unsigned char junk[40] = {40, 0, 0, 0, 0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0};
    EXPECT_EQ(CreateIconFromResourceEx(junk, sizeof junk, TRUE, 0x30000, 0, 0, 0), nullptr);
    // FALSE reads the data as a cursor, whose two leading hotspot words alone need 4 bytes; only 2
    // are given.
    EXPECT_EQ(CreateIconFromResourceEx(junk, 2, FALSE, 0x30000, 0, 0, 0), nullptr);
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    // The context is null and the icon handle is made up, so the call has to return FALSE instead
    // of reading through the handle's value.
    EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, reinterpret_cast<HICON>(0x1234), 0, 0, 0, nullptr, DI_NORMAL));
}
