// Image decoding to DIB sections: files written by ImageMagick and files built here decode to
// known pixels through CImage and GDI+, with the depth and pitch CImage reports; damaged and
// hostile data gives an error, never a crash or an allocation of the declared size; the probe
// writes what it decoded.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Path.h"
#include "tests/support/TestSupport.h"

namespace d = vemo::platform::gdi::detail;

namespace {

using Bytes = std::vector<unsigned char>;

// The fields follow the byte order of a 32-bit DIB pixel, so Px{p[0], p[1], p[2], p[3]} reads one
// directly. They are ints so that differences and blends do not wrap at 255.
struct Px {
    int b, g, r, a;
    bool operator==(const Px& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};
// GoogleTest finds this operator through the type's namespace and prints readable colours when a
// comparison fails; without it the raw bytes would be shown.
std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(r" << p.r << " g" << p.g << " b" << p.b << " a" << p.a << ")";
}
// Takes the usual red, green, blue order and turns it round for Px: Rgba(255, 128, 0) becomes b 0,
// g 128, r 255, a 255.
Px Rgba(int r, int g, int b, int a = 255) { return Px{b, g, r, a}; }

// The fixtures' pictures (rows top first), see tests/images/README.md.
const std::vector<std::vector<Px>> kAlpha = {
    {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 255)},
    {Rgba(0, 0, 0), Rgba(255, 128, 0), Rgba(0, 128, 255), Rgba(128, 128, 128)},
    {Rgba(255, 0, 0, 128), Rgba(0, 0, 0, 0), Rgba(10, 20, 30, 200), Rgba(255, 255, 0, 64)}};
// Shares its first two rows with kAlpha, so it has to be defined after it: globals of one source
// file are initialised in the order they are written. Its last row replaces the translucent
// colours with opaque ones.
const std::vector<std::vector<Px>> kOpaque = {
    kAlpha[0], kAlpha[1], {Rgba(255, 0, 255), Rgba(0, 255, 255), Rgba(10, 20, 30), Rgba(255, 255, 0)}};

std::string Fixture(const std::string& name) { return std::string(VEMO_GDI_TEST_IMAGES) + "/" + name; }

// A file that cannot be opened gives an empty vector and no failure here; the test fails later,
// when the empty data is decoded.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies the bytes into global memory and wraps a stream around it. The caller owns the one
// reference returned and must Release it.
IStream* StreamOf(const Bytes& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // An empty vector is skipped because there is nothing to copy and a zero-sized movable block
    // has no memory to lock. The stream is still made, which the "0 bytes" case needs.
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it at its last Release, so there is no
    // GlobalFree here.
    EXPECT_EQ(CreateStreamOnHGlobal(h, TRUE, &stream), S_OK);
    return stream;
}

// The stream is released before returning, so pixels checked afterwards must come from the image's
// own memory.
HRESULT LoadFrom(CImage& image, const Bytes& bytes) {
    IStream* s = StreamOf(bytes);
    const HRESULT hr = image.Load(s);
    s->Release();
    return hr;
}

// A pixel of a loaded image through its bits (and its colour table for 8 bits).
Px PixelOf(CImage& image, int x, int y) {
    // GetPixelAddress takes the sign of the pitch into account, so y counts from the top in every
    // caller.
    const auto* p = static_cast<const unsigned char*>(image.GetPixelAddress(x, y));
    switch (image.GetBPP()) {
        case 32: return Px{p[0], p[1], p[2], p[3]};
        case 24: return Px{p[0], p[1], p[2], 255};
        // At 8 bits the byte is an index, and its one colour is fetched from the image's table.
        // The table has no alpha, so the pixel counts as opaque, as at 24 bits.
        default: {
            RGBQUAD q{};
            image.GetColorTable(*p, 1, &q);
            return Px{q.rgbBlue, q.rgbGreen, q.rgbRed, 255};
        }
    }
}

// Compares a whole image with rows given from the top. With a tolerance of 0 pixels must match
// exactly, alpha included; otherwise only the three colours are compared, each within the
// tolerance.
void ExpectPixels(CImage& image, const std::vector<std::vector<Px>>& want, int tolerance = 0, bool alpha = true) {
    // A wrong size ends the comparison before `want` is indexed out of range. ASSERT leaves this
    // helper only; the calling test carries on.
    ASSERT_EQ(image.GetHeight(), static_cast<int>(want.size()));
    ASSERT_EQ(image.GetWidth(), static_cast<int>(want[0].size()));
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            Px got = PixelOf(image, x, y), w = want[y][x];
            if (!alpha) got.a = w.a = 255;
            if (tolerance == 0) {
                EXPECT_EQ(got, w) << "at " << x << "," << y;
            } else {
                EXPECT_NEAR(got.r, w.r, tolerance) << "at " << x << "," << y;
                EXPECT_NEAR(got.g, w.g, tolerance) << "at " << x << "," << y;
                EXPECT_NEAR(got.b, w.b, tolerance) << "at " << x << "," << y;
            }
        }
}

// ---- Builders of BMP, DIB and ICO data ----

void Put16(Bytes& b, size_t at, unsigned v) {
    // The Put functions overwrite bytes that must already exist, the Add functions append. Both
    // write the low byte first: Put16 of 0x07e0 stores e0 07.
    b[at] = v & 0xff;
    b[at + 1] = (v >> 8) & 0xff;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}
void Add16(Bytes& b, unsigned v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void Add32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}

// A BITMAPINFOHEADER DIB (or with masks a V5 header) of `pixels` (rows top first, each a
// list of palette indices or colours), `bits` deep, stored bottom-up unless topDown.
struct DibSpec {
    // The height is positive here even for a top-down DIB; Dib writes the sign.
    int width = 0, height = 0, bits = 24;
    bool topDown = false;
    uint32_t compression = BI_RGB;
    std::vector<RGBQUAD> palette;
    // Rows are listed from the top even when the DIB stores them bottom-up; Dib does the
    // reordering.
    std::vector<std::vector<uint32_t>> rows;  // indices, or 0xAARRGGBB
    Bytes rle;                                // BI_RLE8 data instead of rows
    bool v5 = false;
    // In the order red, green, blue, alpha. Dib writes them only when v5 is set.
    uint32_t masks[4] = {0, 0, 0, 0};
};

// Writes header, palette and pixels without a file header; Bmp adds that, while Ico takes the DIB
// as it is. A heightFactor of 2 doubles only the height in the header, as an icon entry needs, and
// the caller must append the mask rows.
Bytes Dib(const DibSpec& s, int heightFactor = 1) {
    Bytes b;
    // 124 is the size of BITMAPV5HEADER, 40 that of BITMAPINFOHEADER.
    const uint32_t headerSize = s.v5 ? 124 : 40;
    Add32(b, headerSize);
    Add32(b, static_cast<uint32_t>(s.width));
    // A negative height means top-down: 3 rows are written as -3, which is 0xFFFFFFFD.
    Add32(b, static_cast<uint32_t>(s.topDown ? -s.height * heightFactor : s.height * heightFactor));
    Add16(b, 1);
    Add16(b, static_cast<unsigned>(s.bits));
    Add32(b, s.compression);
    Add32(b, 0);
    Add32(b, 2835);
    Add32(b, 2835);
    // This colour count lies 32 bytes into the DIB, where a later test overwrites it.
    Add32(b, static_cast<uint32_t>(s.palette.size()));
    Add32(b, 0);
    if (s.v5) {
        // The masks follow the 40 bytes common to both headers, and the remaining V5 fields are
        // filled with zeros up to 124.
        for (uint32_t m : s.masks) Add32(b, m);
        b.resize(headerSize, 0);
    }
    for (const RGBQUAD& q : s.palette) {
        // Each colour takes four bytes, which is why callers give Bmp the palette size times 4.
        b.push_back(q.rgbBlue), b.push_back(q.rgbGreen), b.push_back(q.rgbRed), b.push_back(0);
    }
    // Ready-made RLE data replaces the pixel rows, so `rows` is not read in that case.
    if (!s.rle.empty()) {
        b.insert(b.end(), s.rle.begin(), s.rle.end());
        return b;
    }
    // Rows are padded to 4 bytes: 4 pixels of 24 bits fill exactly 12 bytes, while 3 pixels of 1
    // bit still take 4.
    const size_t stride = ((static_cast<size_t>(s.width) * s.bits + 31) / 32) * 4;
    for (int i = 0; i < s.height; ++i) {
        // Bottom-up with a height of 3, the first row written is rows[2].
        const auto& row = s.rows[s.topDown ? i : s.height - 1 - i];
        Bytes line(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = row[x];
            // A depth not listed here, such as 16, leaves the row zero; the 5-6-5 test relies on
            // that and writes its pixels afterwards. The row must still hold `width` values,
            // because they are read first.
            switch (s.bits) {
                // The leftmost pixel takes the highest bit of its byte.
                case 1: line[x / 8] |= static_cast<unsigned char>((v & 1) << (7 - x % 8)); break;
                // An even x goes into the high half of the byte: indices 1 and 2 side by side give
                // 0x12.
                case 4: line[x / 2] |= static_cast<unsigned char>((v & 15) << ((x & 1) ? 0 : 4)); break;
                case 8: line[x] = static_cast<unsigned char>(v); break;
                case 24:
                    line[3 * x] = v & 0xff, line[3 * x + 1] = (v >> 8) & 0xff, line[3 * x + 2] = (v >> 16) & 0xff;
                    break;
                case 32: Put32(line, 4 * static_cast<size_t>(x), v); break;
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// Puts the 14-byte file header in front of a DIB. The palette's size has to be passed in because
// it is not worked out from the DIB.
Bytes Bmp(const Bytes& dib, size_t paletteBytes) {
    Bytes b(14, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(14 + dib.size()));
    const uint32_t header = dib[0] | (dib[1] << 8);
    // The pixel offset counts from the start of the file: 14 + 40 + 48 = 102 for a plain header
    // with 12 colours.
    Put32(b, 10, static_cast<uint32_t>(14 + header + paletteBytes));
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

uint32_t Argb(const Px& p) {
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
}

DibSpec OpaqueSpec(int bits) {
    DibSpec s;
    s.width = 4, s.height = 3, s.bits = bits;
    for (const auto& row : kOpaque) {
        std::vector<uint32_t> r;
        // The alpha byte is cleared, so the same picture at 32 bits has a fourth byte of 0
        // throughout.
        for (const Px& p : row) r.push_back(Argb(p) & 0xffffff);
        s.rows.push_back(r);
    }
    return s;
}

// The opaque picture as indices of a palette of its 12 colours.
DibSpec PaletteSpec(int bits) {
    DibSpec s;
    s.width = 4, s.height = 3, s.bits = bits;
    for (const auto& row : kOpaque) {
        std::vector<uint32_t> r;
        for (const Px& p : row) {
            // Every pixel gets an entry of its own, so the index at (x, y) is 4 * y + x. The
            // highest is 11, which still fits in 4 bits.
            r.push_back(static_cast<uint32_t>(s.palette.size()));
            s.palette.push_back(RGBQUAD{BYTE(p.b), BYTE(p.g), BYTE(p.r), 0});
        }
        s.rows.push_back(r);
    }
    return s;
}

// An ICO file of the given images (each a DIB of doubled height with its mask, or a PNG).
Bytes Ico(const std::vector<Bytes>& images, const std::vector<std::pair<int, int>>& sizes, int type = 1) {
    Bytes b;
    Add16(b, 0), Add16(b, static_cast<unsigned>(type)), Add16(b, static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, at 38 for two
    // images.
    size_t offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        // Width and height have one byte each in the directory; 256 would become 0, which is how
        // the format writes 256.
        b.push_back(static_cast<unsigned char>(sizes[i].first)), b.push_back(static_cast<unsigned char>(sizes[i].second));
        b.push_back(0), b.push_back(0);
        // An icon has planes and bit count in these two words, a cursor its hotspot. Type 2
        // therefore writes the hotspot (1, 2) that the cursor check expects.
        Add16(b, type == 2 ? 1 : 1), Add16(b, type == 2 ? 2 : 32);
        Add32(b, static_cast<uint32_t>(images[i].size()));
        Add32(b, static_cast<uint32_t>(offset));
        offset += images[i].size();
    }
    for (const Bytes& img : images) b.insert(b.end(), img.begin(), img.end());
    return b;
}

// A 4x3 24-bit icon entry of the opaque picture whose mask hides the pixels marked 1.
Bytes MaskedIconEntry(const std::vector<std::vector<int>>& mask) {
    // The header announces 6 rows: the 3 of the picture, then the 3 of the mask added below.
    Bytes b = Dib(OpaqueSpec(24), 2);
    for (int i = 0; i < 3; ++i) {
        // The mask is stored bottom-up like the picture, so mask[2] is written first.
        const auto& row = mask[2 - i];
        // Four pixels need half a byte, but mask rows are padded to 4 bytes as well. The marks {1,
        // 0, 0, 1} give 0x90 in the first.
        Bytes line(4, 0);
        for (int x = 0; x < 4; ++x) line[0] |= static_cast<unsigned char>(row[x] << (7 - x));
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

}  // namespace

// ---- Files of another program, through CImage ----

TEST(ImageDecode, FilesOfAnotherProgramGiveTheirPixelsDepthAndPitch) {
    struct Case {
        const char* file;
        int bpp;
        bool alpha;
        // Points at a picture rather than holding one, so `binary` and `greyAlpha` must be
        // declared before the cases and outlive them.
        const std::vector<std::vector<Px>>* want;
        int tolerance;
    };
    // The transparent palette entry is compared with its colour too, and is expected as 0 in all
    // four channels.
    const std::vector<std::vector<Px>> binary = {
        kOpaque[0], kOpaque[1], {Rgba(255, 0, 255), Rgba(0, 0, 0, 0), Rgba(10, 20, 30), Rgba(255, 255, 0)}};
    // Pixels with alpha 0 keep their grey of 170 or 160 here, which holds only if the colour is
    // not multiplied by the alpha.
    const std::vector<std::vector<Px>> greyAlpha = {
        {Rgba(0, 0, 0), Rgba(85, 85, 85), Rgba(170, 170, 170), Rgba(255, 255, 255)},
        {Rgba(255, 255, 255, 128), Rgba(170, 170, 170, 0), Rgba(85, 85, 85, 128), Rgba(0, 0, 0)},
        {Rgba(40, 40, 40), Rgba(80, 80, 80, 200), Rgba(120, 120, 120, 100), Rgba(160, 160, 160, 0)}};
    // The depth is that of the decoded image, not of the file: 16 bits a channel come down to 8,
    // and a palette or grey picture with transparency becomes 32-bit. Without transparency the RLE
    // bitmap stays at 8.
    const Case cases[] = {
        {"png_rgba8.png", 32, true, &kAlpha, 0},
        {"png_rgba16.png", 32, true, &kAlpha, 0},
        {"png_palette_trns.png", 32, true, &binary, 0},
        {"png_grey_alpha.png", 32, true, &greyAlpha, 0},
        {"png_interlaced.png", 24, false, &kOpaque, 0},
        {"bmp_24_im.bmp", 24, false, &kOpaque, 0},
        {"bmp_rle8_im.bmp", 8, false, &kOpaque, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CImage image;
        ASSERT_EQ(image.Load(vemo::platform::WidePath(Fixture(c.file)).c_str()), S_OK)
            << vemo::platform::gdi::LastImageError();
        EXPECT_EQ(image.GetBPP(), c.bpp);
        EXPECT_EQ(image.HasAlphaChannel(), c.alpha);
        // Bottom-up: the pitch is negative and the bits are the top row.
        EXPECT_EQ(image.GetPitch(), -static_cast<int>(((4 * c.bpp + 31) / 32) * 4));
        EXPECT_EQ(image.GetBits(), image.GetPixelAddress(0, 0));
        ExpectPixels(image, *c.want, c.tolerance);
    }
}

TEST(ImageDecode, JpegBaselineProgressiveAndGreyWithinTolerance) {
    // Builds the expected 16x16 picture of four flat quadrants, each as wide and high as one 8x8
    // JPEG block.
    auto quad = [](bool grey) {
        std::vector<std::vector<Px>> rows(16, std::vector<Px>(16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                Px p = x < 8 && y < 8 ? Rgba(255, 0, 0) : x >= 8 && y < 8 ? Rgba(0, 0, 255) : x < 8 ? Rgba(0, 200, 0) : Rgba(250, 250, 250);
                if (grey) {
                    // ImageMagick's grey (Rec. 709 luma of the sRGB values).
                    const int v = static_cast<int>(0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b + 0.5);
                    // Pure red becomes 0.2126 * 255 + 0.5 = 54.7, cut to 54.
                    p = Rgba(v, v, v);
                }
                rows[y][x] = p;
            }
        return rows;
    };
    const struct {
        const char* file;
        int bpp;
        bool grey;
    } cases[] = {{"jpeg_baseline.jpg", 24, false}, {"jpeg_progressive.jpg", 24, false}, {"jpeg_grey.jpg", 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CImage image;
        ASSERT_EQ(image.Load(vemo::platform::WidePath(Fixture(c.file)).c_str()), S_OK)
            << vemo::platform::gdi::LastImageError();
        // A grey JPEG is expected at 8 bits, where PixelOf goes through the colour table and gives
        // three equal channels.
        EXPECT_EQ(image.GetBPP(), c.bpp);
        EXPECT_FALSE(image.HasAlphaChannel());
        // Block edges ring a little; the middles of the quadrants are close.
        auto want = quad(c.grey);
        // These columns and rows keep at least two pixels away from the picture's border and four
        // from the neighbouring quadrant.
        for (int y : {2, 3, 12, 13})
            for (int x : {2, 3, 12, 13}) {
                const Px got = PixelOf(image, x, y), w = want[y][x];
                EXPECT_NEAR(got.r, w.r, 12) << x << "," << y;
                EXPECT_NEAR(got.g, w.g, 12) << x << "," << y;
                EXPECT_NEAR(got.b, w.b, 12) << x << "," << y;
            }
    }
}

// ---- BMP of every depth and layout, built here ----

TEST(ImageDecode, BmpDepthsLayoutsAndCompression) {
    struct Case {
        const char* name;
        DibSpec spec;
        // The depth CImage must report, which can differ from the one in the file: 4-bit indices
        // are widened to 8, and 32 bits with an unused fourth byte come down to 24.
        int bpp;
    };
    std::vector<Case> cases;
    cases.push_back({"24 bottom-up", OpaqueSpec(24), 24});
    DibSpec top = OpaqueSpec(24);
    top.topDown = true;
    cases.push_back({"24 top-down", top, 24});
    cases.push_back({"8 palette", PaletteSpec(8), 8});
    DibSpec four = PaletteSpec(4);
    cases.push_back({"4 palette", four, 8});
    DibSpec p8top = PaletteSpec(8);
    p8top.topDown = true;
    cases.push_back({"8 top-down", p8top, 8});
    DibSpec x32 = OpaqueSpec(32);  // fourth byte all 0: opaque, no alpha channel
    cases.push_back({"32 without alpha", x32, 24});
    // RLE8: each row as one encoded run per pixel, rows bottom first, then end of bitmap.
    DibSpec rle = PaletteSpec(8);
    // The spec's rows stay filled but only serve as the source of the runs below; once `rle` holds
    // data, Dib writes that instead.
    rle.compression = BI_RLE8;
    for (int i = 0; i < 3; ++i) {
        // RLE data starts with the bottom row, so i = 0 encodes rows[2] with the indices 8 to 11.
        const auto& row = rle.rows[2 - i];
        if (i == 1) {
            // The middle row as an absolute run of four.
            rle.rle.insert(rle.rle.end(), {0, 4});
            // An absolute run is padded to an even number of bytes; four indices are even already,
            // so no filler follows.
            for (uint32_t v : row) rle.rle.push_back(static_cast<unsigned char>(v));
        } else {
            // A pair is a count and an index: {1, 8} draws one pixel of colour 8.
            for (uint32_t v : row) rle.rle.insert(rle.rle.end(), {1, static_cast<unsigned char>(v)});
        }
        // The pair 0, 0 ends a row and is written after the last one too. The 0, 1 after the loop
        // ends the bitmap.
        rle.rle.insert(rle.rle.end(), {0, 0});
    }
    rle.rle.insert(rle.rle.end(), {0, 1});
    cases.push_back({"RLE8", rle, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        // The palette takes 48 bytes for the 12 colours and 0 for the specs without one, which
        // keeps the pixel offset right for both.
        ASSERT_EQ(LoadFrom(image, Bmp(Dib(c.spec), c.spec.palette.size() * 4)), S_OK)
            << vemo::platform::gdi::LastImageError();
        EXPECT_EQ(image.GetBPP(), c.bpp);
        ExpectPixels(image, kOpaque);
    }

    // 1 bit: black and white.
    DibSpec mono;
    // A width of 3 leaves most of the row's four bytes as padding, which must not show up as
    // pixels.
    mono.width = 3, mono.height = 2, mono.bits = 1;
    mono.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    mono.rows = {{1, 0, 1}, {0, 1, 1}};
    CImage image;
    // Two palette colours of four bytes make the 8.
    ASSERT_EQ(LoadFrom(image, Bmp(Dib(mono), 8)), S_OK);
    const Px w = Rgba(255, 255, 255), k = Rgba(0, 0, 0);
    ExpectPixels(image, {{w, k, w}, {k, w, w}});

    // 32 bits with a used alpha channel keep it, straight.
    DibSpec alpha;
    alpha.width = 4, alpha.height = 3, alpha.bits = 32;
    for (const auto& row : kAlpha) {
        std::vector<uint32_t> r;
        for (const Px& p : row) r.push_back(Argb(p));
        alpha.rows.push_back(r);
    }
    CImage a;
    ASSERT_EQ(LoadFrom(a, Bmp(Dib(alpha), 0)), S_OK);
    // Here some fourth bytes are not 0, so the depth stays 32; in "32 without alpha" above the
    // same layout came down to 24.
    EXPECT_EQ(a.GetBPP(), 32);
    EXPECT_TRUE(a.HasAlphaChannel());
    ExpectPixels(a, kAlpha);

    // V5 header with bit fields, 16 bits 5-6-5.
    DibSpec f16;
    f16.width = 2, f16.height = 1, f16.bits = 16, f16.v5 = true, f16.compression = BI_BITFIELDS;
    // Five bits of red, six of green and five of blue, from the top of the 16-bit value down.
    f16.masks[0] = 0xf800, f16.masks[1] = 0x07e0, f16.masks[2] = 0x001f;
    // The lambda supplies the row of two values that Dib reads even at 16 bits, and the DIB comes
    // back with zero pixels.
    Bytes dib = Dib(f16 = [&] {
        f16.rows = {{0, 0}};
        return f16;
    }());
    // Pixels: pure red, pure green (5-6-5) written over the zero row.
    Put16(dib, 124, 0xf800);
    // With the masks inside the V5 header and no palette, the pixels start at 124, so the second
    // one is at 126.
    Put16(dib, 126, 0x07e0);
    CImage bf;
    ASSERT_EQ(LoadFrom(bf, Bmp(dib, 0)), S_OK) << vemo::platform::gdi::LastImageError();
    EXPECT_EQ(bf.GetBPP(), 24);
    // The full 5-bit value 31 and the full 6-bit value 63 must both widen to 255; a plain shift
    // would give 248 and 252.
    ExpectPixels(bf, {{Rgba(255, 0, 0), Rgba(0, 255, 0)}});
}

// ---- Icons ----

TEST(ImageDecode, IconEntriesWithMaskAndPng) {
    const Bytes png = ReadBytes(Fixture("png_rgba8.png"));
    // Hides the pixels (1, 1), (0, 2) and (3, 2), the ones checked for alpha 0 below.
    const Bytes masked = MaskedIconEntry({{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 1}});
    const Bytes file = Ico({masked, png}, {{4, 3}, {4, 3}});
    std::vector<d::DecodedImage> entries;
    ASSERT_EQ(d::DecodeIconFile(file.data(), file.size(), entries), d::DecodeResult::Ok);
    ASSERT_EQ(entries.size(), 2u);
    // The BMP entry: 32 bits, masked pixels transparent, the others opaque with their colour.
    const d::DecodedImage& e = entries[0];
    EXPECT_EQ(e.bpp, 32);
    EXPECT_EQ(e.width, 4);
    EXPECT_EQ(e.height, 3);
    // Points at pixel (1, 1), four bytes for each pixel to its left. Byte 3 of a pixel is its
    // alpha.
    const uint8_t* p = e.Row(1) + 4 * 1;
    EXPECT_EQ(p[3], 0);
    const uint8_t* q = e.Row(1) + 4 * 2;  // (0,128,255) opaque
    EXPECT_EQ(q[0], 255);
    EXPECT_EQ(q[1], 128);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 255);
    EXPECT_EQ(e.Row(2)[3], 0);
    // Byte 15 is the alpha of the pixel at x = 3.
    EXPECT_EQ(e.Row(2)[4 * 3 + 3], 0);
    // The PNG entry keeps its straight alpha.
    EXPECT_EQ(entries[1].Row(2)[4 * 2 + 3], 200);
    // Byte 2 of pixel (2, 2) is its red, still 10 beside an alpha of 200; multiplied by the alpha
    // it would be about 8.
    EXPECT_EQ(entries[1].Row(2)[4 * 2 + 2], 10);

    // A cursor's hotspot comes from its directory.
    const Bytes cur = Ico({masked}, {{4, 3}}, 2);
    // `entries` is filled anew here, so `e`, `p` and `q` from the icon file must not be used after
    // this call.
    ASSERT_EQ(d::DecodeIconFile(cur.data(), cur.size(), entries), d::DecodeResult::Ok);
    EXPECT_EQ(entries[0].hotspot.x, 1);
    EXPECT_EQ(entries[0].hotspot.y, 2);

    // Through CImage, an icon file is its best entry with alpha.
    CImage image;
    ASSERT_EQ(LoadFrom(image, file), S_OK);
    EXPECT_EQ(image.GetBPP(), 32);
    EXPECT_TRUE(image.HasAlphaChannel());
}

// ---- Damaged and hostile data ----

// A PNG chunk: length, type, data and CRC (of type and data). `claimed` replaces the length
// written (a chunk that claims more than it holds).
Bytes PngChunk(const char* type, const Bytes& data, long long claimed = -1) {
    // A false length does not spoil the checksum, because the CRC covers the type and data only.
    // The decoder therefore has to catch the length itself.
    const uint32_t length = claimed < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(claimed);
    Bytes c;
    c.reserve(12 + data.size());
    // PNG numbers have the high byte first, unlike those of BMP and ICO: a length of 13 is 00 00
    // 00 0d.
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<unsigned char>(length >> (24 - 8 * i)));
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<unsigned char>(type[i]));
    c.insert(c.end(), data.begin(), data.end());
    uint32_t crc = 0xffffffffu;
    // Starts at 4 to leave out the length.
    for (size_t i = 4; i < c.size(); ++i) {
        crc ^= c[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<unsigned char>(crc >> (24 - 8 * i)));
    return c;
}

// Signature, a header of the sides (8-bit RGB) and the chunks.
Bytes PngOf(uint32_t width, uint32_t height, std::vector<Bytes> chunks) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The bytes left at 0 choose the standard compression and filter methods and no interlacing.
    Bytes ihdr(13, 0);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    ihdr[8] = 8;
    ihdr[9] = 2;
    // `chunks` is taken by value, so the header can be put in front without changing the caller's
    // list. PNG requires IHDR to come first.
    chunks.insert(chunks.begin(), PngChunk("IHDR", ihdr));
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}


// Gives the same bytes to CImage and to GDI+ and expects both to refuse them for the same kind of
// reason: damaged, too large or unknown. Many inputs start as a readable picture with a single
// field changed, so that the check for this field is the one that answers.
TEST(ImageDecode, DamagedAndHostileDataIsRefused) {
    const Bytes png = ReadBytes(Fixture("png_rgba8.png"));
    const Bytes jpeg = ReadBytes(Fixture("jpeg_baseline.jpg"));
    Bytes badCrc = png;
    // 8 bytes of signature, 8 of length and type and 13 of data put the CRC at 29.
    badCrc[8 + 8 + 13] ^= 0x55;  // IHDR's CRC
    Bytes jpegCut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    Bytes bmpOffset = Bmp(Dib(OpaqueSpec(24)), 0);
    // Offset 10 holds where the pixels start, now far beyond the file's end.
    Put32(bmpOffset, 10, 0x7ffffff0);
    DibSpec pal = PaletteSpec(8);
    Bytes palDib = Dib(pal);
    Put32(palDib, 32, 256);  // 256 colours declared, 12 there, pixels right after
    // Keeps the header and the 12 colours, 88 bytes, and drops the pixels. The 256 declared
    // colours would need 1024 bytes.
    Bytes palette(palDib.begin(), palDib.begin() + 40 + 12 * 4);
    Bytes bmpPalette = Bmp(palette, 0);
    // The pixel offset is set to the file's end at 14 + 88 = 102, so the declared palette would
    // run past it.
    Put32(bmpPalette, 10, static_cast<uint32_t>(bmpPalette.size()));
    DibSpec rle = PaletteSpec(8);
    rle.compression = BI_RLE8;
    rle.rle = {5, 1, 0, 1};  // five pixels in a row of four
    Bytes bmpRle = Bmp(Dib(rle), 12 * 4);
    DibSpec rleDelta = PaletteSpec(8);
    rleDelta.compression = BI_RLE8;
    rleDelta.rle = {0, 2, 1, 9, 1, 1, 0, 1};  // a delta below the last row, then a pixel
    Bytes bmpDelta = Bmp(Dib(rleDelta), 12 * 4);
    Bytes bmpHuge = Bmp(Dib(OpaqueSpec(24)), 0);
    // Width and height lie 4 and 8 bytes into the DIB, at 18 and 22 in the file. The sides alone
    // must lead to the refusal, with E_OUTOFMEMORY instead of E_FAIL.
    Put32(bmpHuge, 18, 100000);
    Put32(bmpHuge, 22, 100000);
    Bytes bmpCut = Bmp(Dib(OpaqueSpec(24)), 0);
    // The three rows take 36 bytes, of which 26 remain.
    bmpCut.resize(bmpCut.size() - 10);
    Bytes bmpThin = Bmp(Dib(PaletteSpec(8)), 12 * 4);  // 8 bits of 30000x1000 in a few bytes
    // These sides call for 30 million bytes of pixels, and the file has 12. They are expected to
    // pass the size limit, so it is the missing data that must be noticed.
    Put32(bmpThin, 18, 30000);
    Put32(bmpThin, 22, 1000);
    Bytes icoLie = Ico({MaskedIconEntry({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})}, {{4, 3}});
    Put32(icoLie, 6 + 8, 100000);  // entry bytes beyond the file
    Bytes icoOffset = icoLie;
    // The byte count is small enough to fit, so only the offset is wrong. Added in 32 bits,
    // 0xfffffff0 + 40 wraps round to 24 and would look as if it lay inside the file.
    Put32(icoOffset, 6 + 8, 40);
    Put32(icoOffset, 6 + 12, 0xfffffff0);
    Bytes icoShort = Ico({MaskedIconEntry({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})}, {{4, 3}});
    // The whole entry is 40 bytes of header, 36 of pixels and 12 of mask, 88 in all; 44 cover just
    // the header and 4 bytes more.
    Put32(icoShort, 6 + 8, 44);  // the entry claims less than its pixels
    const std::string text = "this is not an image, only text named .png\n";
    // 126 bytes whose text chunk claims 2 GB; and an image of 30000x1000 (within the limits)
    // with 20 bytes of image data, which no deflate stream unpacks to 90 MB.
    Bytes textClaim = PngOf(1, 1, {PngChunk("tEXt", Bytes(69, 'k'), 0x7ffffff0)});
    // The PNG built so far has 114 bytes, and zeros fill it up to 126. The text chunk's data
    // starts at 41, which leaves the 85 bytes named in the expected message.
    textClaim.resize(126, 0);
    const Bytes thinData = PngOf(30000, 1000, {PngChunk("IDAT", Bytes(20, 0)), PngChunk("IEND", {})});

    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT hr;
        // The start of the expected message. Together with `hr` it also decides the GDI+ status,
        // so a new case needs no separate value for that.
        const char* prefix;
    };
    const Case cases[] = {
        {"PNG with a bad CRC", badCrc, E_FAIL, "damaged image"},
        {"PNG of 100000x100000", ReadBytes(Fixture("png_huge.png")), E_OUTOFMEMORY, "image too large: 100000x100000"},
        {"PNG text chunk claiming 2 GB", textClaim, E_FAIL,
         "damaged image: a tEXt chunk claims 2147483632 bytes, the file holds 85"},
        {"PNG of 30000x1000 with 20 bytes of data", thinData, E_FAIL,
         "damaged image: 20 bytes of image data cannot hold 30000x1000 pixels"},
        {"JPEG cut in the middle", jpegCut, E_FAIL, "damaged image"},
        {"JPEG cut after the header", Bytes(jpeg.begin(), jpeg.begin() + 200), E_FAIL, "damaged image"},
        {"BMP pixel offset outside", bmpOffset, E_FAIL, "damaged image"},
        {"BMP palette outside", bmpPalette, E_FAIL, "damaged image"},
        {"BMP RLE8 run beyond the row", bmpRle, E_FAIL, "damaged image: RLE run beyond the row"},
        {"BMP RLE8 delta beyond the bitmap", bmpDelta, E_FAIL, "damaged image"},
        {"BMP of 100000x100000", bmpHuge, E_OUTOFMEMORY, "image too large: 100000x100000"},
        {"BMP cut short", bmpCut, E_FAIL, "damaged image: pixels cut short"},
        {"8-bit BMP of 30000x1000 in a few bytes", bmpThin, E_FAIL, "damaged image: pixels cut short"},
        {"ICO entry beyond the file", icoLie, E_FAIL, "damaged image"},
        {"ICO offset beyond the file", icoOffset, E_FAIL, "damaged image"},
        {"ICO entry smaller than its pixels", icoShort, E_FAIL, "damaged image"},
        {"0 bytes", Bytes(), E_FAIL, "unknown image format"},
        {"text", Bytes(text.begin(), text.end()), E_FAIL, "unknown image format"},
    };
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ refuses to work before it is started, and the statuses below would then say nothing
    // about the data.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        EXPECT_EQ(LoadFrom(image, c.bytes), c.hr);
        // A failed load must leave no half-made bitmap behind.
        EXPECT_TRUE(image.IsNull());
        // rfind with position 0 looks at the start only, so 0 means that the message begins with
        // the prefix.
        EXPECT_EQ(vemo::platform::gdi::LastImageError().rfind(c.prefix, 0), 0u) << vemo::platform::gdi::LastImageError();
        // A second stream over the same bytes, because LoadFrom has already read and released its
        // own.
        IStream* s = StreamOf(c.bytes);
        Gdiplus::Image gdip(s);
        s->Release();
        // Too large maps to OutOfMemory, a message starting with "unknown" to UnknownImageFormat,
        // and the rest to GenericError.
        const Gdiplus::Status want = c.hr == E_OUTOFMEMORY ? Gdiplus::OutOfMemory
                                     : std::string(c.prefix).rfind("unknown", 0) == 0 ? Gdiplus::UnknownImageFormat
                                                                                      : Gdiplus::GenericError;
        EXPECT_EQ(gdip.GetLastStatus(), want);
    }
    Gdiplus::GdiplusShutdown(token);
}

// ---- Drawing and GDI+ ----

// Straight alpha is kept in the bits and blended once when drawn over white.
TEST(ImageDecode, AlphaPngDrawnOverWhiteBlendsOnce) {
    CImage image;
    ASSERT_EQ(image.Load(vemo::platform::WidePath(Fixture("png_rgba8.png")).c_str()), S_OK);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 4, 3);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 4, 3};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    ASSERT_TRUE(image.Draw(dc, 0, 0));
    for (int x = 0; x < 4; ++x) {
        // Row 2 is the one with translucent pixels, so it is the row that shows the blending.
        const Px s = kAlpha[2][x];
        const COLORREF c = GetPixel(dc, x, 2);
        // For the first pixel, alpha 128, green gives (0 * 128 + 255 * 127) / 255 = 127, and where
        // alpha is 0 the result is plain white. The tolerance of 1 allows for different rounding.
        auto blend = [&](int v) { return (v * s.a + 255 * (255 - s.a)) / 255; };
        EXPECT_NEAR(GetRValue(c), blend(s.r), 1) << x;
        EXPECT_NEAR(GetGValue(c), blend(s.g), 1) << x;
        EXPECT_NEAR(GetBValue(c), blend(s.b), 1) << x;
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    // The bits still hold the file's straight values after drawing.
    ExpectPixels(image, kAlpha);
    // The target is taken out of the context before it is deleted, since GDI keeps a selected
    // bitmap.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

// Saving by extension: a ".jpg" (any case) is a JPEG of the picture's size and colours, a
// ".png" keeps every pixel exactly; the file read back decodes as that format.
TEST(ImageDecode, SaveWritesJpegOrPngByExtension) {
    CImage image;
    ASSERT_TRUE(image.Create(64, 48, 32));
    // Two flat halves with one edge at x = 32, far from the points compared later, so JPEG ringing
    // at the edge does not reach them.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) image.SetPixel(x, y, x < 32 ? RGB(200, 30, 40) : RGB(20, 90, 220));
    struct Case {
        const char* name;
        const char* format;
        int tolerance;
    };
    for (const Case& c : {Case{"shot.jpg", "JPEG", 12}, Case{"SHOT.JPEG", "JPEG", 12}, Case{"shot.png", "PNG", 0}}) {
        const std::string path = (vemo::test::Root() / c.name).string();
        ASSERT_EQ(image.Save(vemo::platform::WidePath(path).c_str()), S_OK) << c.name;
        const std::string bytes = vemo::test::ReadFile(path);
        ASSERT_GT(bytes.size(), 4u) << c.name;
        // FF D8 opens every JPEG file. For the PNG case this shows only that the file is not a
        // JPEG; its exact pixels are checked below.
        const bool jpeg = static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8;
        EXPECT_EQ(jpeg, std::string(c.format) == "JPEG") << c.name;
        CImage back;
        ASSERT_EQ(back.Load(vemo::platform::WidePath(path).c_str()), S_OK) << c.name;
        EXPECT_EQ(back.GetWidth(), 64);
        EXPECT_EQ(back.GetHeight(), 48);
        // One point in each half. Both sides are read with GetPixel, so the saved picture itself
        // is the reference.
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{60, 40}}) {
            const COLORREF want = image.GetPixel(x, y), got = back.GetPixel(x, y);
            EXPECT_NEAR(GetRValue(got), GetRValue(want), c.tolerance) << c.name << " " << x;
            EXPECT_NEAR(GetGValue(got), GetGValue(want), c.tolerance) << c.name << " " << x;
            EXPECT_NEAR(GetBValue(got), GetBValue(want), c.tolerance) << c.name << " " << x;
        }
    }
}

TEST(ImageDecode, GdiplusImagesOfEveryFormat) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    const struct {
        const char* file;
        UINT w, h;
        // As through CImage, the RLE bitmap stays indexed, while the GIF is expected as 24-bit
        // colour.
        Gdiplus::PixelFormat format;
    } cases[] = {{"png_rgba8.png", 4, 3, PixelFormat32bppARGB},
                 {"jpeg_baseline.jpg", 16, 16, PixelFormat24bppRGB},
                 {"bmp_rle8_im.bmp", 4, 3, PixelFormat8bppIndexed},
                 {"gif_frames.gif", 2, 2, PixelFormat24bppRGB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Gdiplus::Image image(vemo::platform::WidePath(Fixture(c.file)).c_str());
        ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image.GetWidth(), c.w);
        EXPECT_EQ(image.GetHeight(), c.h);
        EXPECT_EQ(image.GetPixelFormat(), c.format);
    }
    Gdiplus::Image missing(L"/nonexistent/picture.png");
    // A file that is not there must be told apart from one that cannot be decoded.
    EXPECT_EQ(missing.GetLastStatus(), Gdiplus::FileNotFound);

    // The interlaced PNG drawn through Graphics gives its pixels.
    Gdiplus::Image png(vemo::platform::WidePath(Fixture("png_interlaced.png")).c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 4, 3);
    HGDIOBJ old = SelectObject(dc, target);
    {
        // The block ends the Graphics object before the pixels are read and the context is torn
        // down.
        Gdiplus::Graphics g(dc);
        ASSERT_EQ(g.DrawImage(&png, 0, 0), Gdiplus::Ok);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const Px p = kOpaque[y][x];
            // The picture has no alpha, so the drawn colours must match exactly, without a
            // tolerance.
            EXPECT_EQ(GetPixel(dc, x, y), RGB(p.r, p.g, p.b)) << x << "," << y;
        }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    Gdiplus::GdiplusShutdown(token);
}

// ---- The probe ----

namespace {

struct ProbeRun {
    // Stays at -1, a value none of the checks expects, unless ProgramOutput stores the exit code
    // through the pointer it is given.
    int code = -1;
    std::string out;
};

ProbeRun Probe(std::vector<std::string> args) {
    ProbeRun run;
    run.out = vemo::test::ProgramOutput("host-imgprobe", args, &run.code);
    return run;
}

}  // namespace

TEST(ImageProbe, PrintsWritesAndExitsByKind) {
    vemo::test::TempDir root;
    const std::string out = root.str() + "/out.png";
    ProbeRun r = Probe({Fixture("png_rgba16.png"), "--png", out});
    EXPECT_EQ(r.code, 0) << r.out;
    // Format, width, height, depth and number of frames.
    EXPECT_EQ(r.out, "PNG 4 3 32 1\n");
    // The written PNG holds the straight pixels.
    const Bytes written = ReadBytes(out);
    d::DecodedImage back;
    ASSERT_EQ(d::DecodePng(written.data(), written.size(), back), d::DecodeResult::Ok);
    // The loop steps four bytes a pixel, so any other depth has to stop the test first.
    ASSERT_EQ(back.bpp, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = back.Row(y) + 4 * x;
            EXPECT_EQ((Px{p[0], p[1], p[2], p[3]}), kAlpha[y][x]) << x << "," << y;
        }

    // GIF frames and their delays; frame 2 is blue.
    r = Probe({Fixture("gif_frames.gif"), "--frame", "2", "--png", out});
    EXPECT_EQ(r.code, 0) << r.out;
    // A depth of 24 and three frames, followed by one delay for each of them.
    EXPECT_EQ(r.out, "GIF 2 2 24 3 10 5 0\n");
    const Bytes frame = ReadBytes(out);
    ASSERT_EQ(d::DecodePng(frame.data(), frame.size(), back), d::DecodeResult::Ok);
    // Bytes 4 to 7 of row 1 are pixel (1, 1).
    EXPECT_EQ((Px{back.Row(1)[4], back.Row(1)[5], back.Row(1)[6], back.Row(1)[7]}), Rgba(0, 0, 255));

    EXPECT_EQ(Probe({Fixture("jpeg_grey.jpg"), "--info"}).out, "JPEG 16 16 8 1\n");
    EXPECT_EQ(Probe({Fixture("bmp_rle8_im.bmp")}).out, "BMP 4 3 8 1\n");

    const std::string text = root.str() + "/text.png";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // probe opens it. Its ".png" name must not matter, as the content decides.
    std::ofstream(text) << "plain text\n";
    r = Probe({text});
    // The exit code tells the kinds of failure apart: 2 for an unknown format, 3 for damaged data,
    // 4 for an image that is too large, and 0 for success.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "unknown image format: " + text + "\n");
    const std::string cut = root.str() + "/cut.jpg";
    const Bytes jpeg = ReadBytes(Fixture("jpeg_baseline.jpg"));
    // Keeps the first 200 bytes, the same cut as "JPEG cut after the header" in the decoder's
    // test.
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), 200);
    r = Probe({cut});
    EXPECT_EQ(r.code, 3);
    // Only the start is compared: the kind of error and the path are fixed, the decoder's reason
    // after them is left open.
    EXPECT_EQ(r.out.rfind("damaged image: " + cut + ": ", 0), 0u) << r.out;
    r = Probe({Fixture("png_huge.png")});
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.out, "image too large: " + Fixture("png_huge.png") + ": 100000x100000\n");
}
