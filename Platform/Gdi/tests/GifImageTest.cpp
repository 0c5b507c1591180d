// GDI+ images of GIF data: frames composed into full pictures (disposal, transparency,
// interlace, local colour tables, clipping), frame dimensions and delays, damaged data.
// Pictures are read back by drawing the active frame into a memory bitmap.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/Gdi/GdiPlus.h"
#include "tests/support/GifBuilder.h"
#include "tests/support/TestSupport.h"

using namespace Gdiplus;
using vemo::test::gif::Encode;
using vemo::test::gif::Frame;
using vemo::test::gif::Solid;
using vemo::test::gif::Layout;

namespace {

// Global palette of the tests: index 0 red, 1 green, 2 blue, 3 yellow.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// Keeps GDI+ started for one scope. Declare it before any image in a test: locals are destroyed in
// reverse order, so the images then go before the shutdown.
class GdiplusSession {
public:
    GdiplusSession() {
        GdiplusStartupInput input;
        // EXPECT_EQ rather than ASSERT_EQ, which cannot be used in a constructor.
        EXPECT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    ~GdiplusSession() { GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

// Copies the bytes into a moveable global block, whose address is only available between
// GlobalLock and GlobalUnlock. For empty input the copy is skipped, since a moveable block of zero
// bytes has no memory to lock. The caller takes over the handle.
HGLOBAL Block(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// An image loaded as the player loads it: a stream that owns its block.
std::unique_ptr<Image> Load(const std::string& bytes) {
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release, so nothing here
    // calls GlobalFree.
    EXPECT_EQ(CreateStreamOnHGlobal(Block(bytes), TRUE, &stream), S_OK);
    // Damaged data still yields an object; callers learn of the failure from GetLastStatus, not
    // from a null pointer.
    auto image = std::make_unique<Image>(stream);
    // This drops the local reference before the image is used, so the image must hold on to
    // whatever it still needs of the stream.
    stream->Release();
    return image;
}

// The active frame drawn on a black bitmap, one letter per pixel: R G B Y for the palette's
// colours, '.' where the frame left the bitmap untouched (transparent), '?' otherwise.
std::vector<std::string> Picture(Image& image) {
    const int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(dc, bm);
    {
        // The inner scope ends the Graphics before the pixels are read back and before its device
        // context is deleted.
        Graphics g(dc);
        EXPECT_EQ(g.DrawImage(&image, 0, 0, w, h), Ok);
    }
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            // An opaque black pixel would read as '.' too, so the palettes used for comparisons
            // contain no black. Blended colours end up as '?'.
            switch (GetPixel(dc, x, y)) {
                case RGB(255, 0, 0): row += 'R'; break;
                case RGB(0, 255, 0): row += 'G'; break;
                case RGB(0, 0, 255): row += 'B'; break;
                case RGB(255, 255, 0): row += 'Y'; break;
                case RGB(0, 0, 0): row += '.'; break;
                default: row += '?';
            }
        }
        rows.push_back(row);
    }
    // The bitmap has to leave the device context first, because GDI does not delete a bitmap that
    // is still selected.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return rows;
}

// If the selection fails, the check reports it and the frame that was active before is drawn.
std::vector<std::string> FramePicture(Image& image, UINT frame) {
    EXPECT_EQ(image.SelectActiveFrame(&FrameDimensionTime, frame), Ok);
    return Picture(image);
}

// Works on a copy and returns it, so calls can be nested: With(At(Solid(2, 2, 1), 1, 1),
// DISPOSE_BACKGROUND) sets the position first and then the disposal.
Frame At(Frame f, int left, int top) {
    f.left = left;
    f.top = top;
    return f;
}

// Both fields are overwritten on every call; leaving out the last argument sets transparent to -1,
// which is no colour index. Position and delay stay as they were.
Frame With(Frame f, int disposal, int transparent = -1) {
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

// Reads the delays in the usual two steps, first the size and then the data. A size of 0 means the
// image has no such property and gives an empty vector.
std::vector<uint32_t> Delays(Image& image) {
    const UINT size = image.GetPropertyItemSize(PropertyTagFrameDelay);
    if (size == 0) return {};
    // One buffer holds the PropertyItem and the values behind it. item->value points into that
    // buffer, so the delays are copied out before it goes away.
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    EXPECT_EQ(image.GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
    EXPECT_EQ(item->id, static_cast<PROPID>(PropertyTagFrameDelay));
    EXPECT_EQ(item->type, PropertyTagTypeLong);
    // length counts bytes and each delay takes four, so three frames give 12 / 4 = 3 entries.
    std::vector<uint32_t> delays(item->length / 4);
    std::memcpy(delays.data(), item->value, item->length);
    return delays;
}

}  // namespace

TEST(GdiplusStartupTest, TokensGateImages) {
    const std::string bytes = Encode({1, 1, kPalette, {Solid(1, 1, 0)}});
    // This holds only while no token is alive, so tests that ran earlier in the process must have
    // shut theirs down.
    EXPECT_EQ(Load(bytes)->GetLastStatus(), GdiplusNotInitialized);

    ULONG_PTR a = 0, b = 0;
    GdiplusStartupInput input;
    GdiplusStartupInput version2;
    version2.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&a, &version2, nullptr), UnsupportedGdiplusVersion);
    // Suppressing the background thread obliges the caller to take the notification hooks, so
    // startup without an output structure is refused and the same input with one succeeds.
    GdiplusStartupInput quiet(nullptr, TRUE);
    EXPECT_EQ(GdiplusStartup(&a, &quiet, nullptr), InvalidParameter);
    GdiplusStartupOutput output{};
    ASSERT_EQ(GdiplusStartup(&a, &quiet, &output), Ok);
    EXPECT_NE(output.NotificationHook, nullptr);
    ASSERT_EQ(GdiplusStartup(&b, &input, nullptr), Ok);
    // Each startup has its own token, and GDI+ stays usable until the last one is shut down.
    EXPECT_NE(a, b);

    GdiplusShutdown(a);
    EXPECT_EQ(Load(bytes)->GetLastStatus(), Ok);  // b still alive
    GdiplusShutdown(b);
    GdiplusShutdown(b);  // unknown now: ignored
    EXPECT_EQ(Load(bytes)->GetLastStatus(), GdiplusNotInitialized);
}

TEST(GifImageTest, FramesDimensionsAndDelays) {
    GdiplusSession gdiplus;
    // Each frame has its own colour and delay, so a mix-up of frames shows in the picture as well
    // as in the delays.
    auto image = Load(Encode({3, 2, kPalette, {Solid(3, 2, 0, 10), Solid(3, 2, 1, 20), Solid(3, 2, 2, 30)}}));
    ASSERT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetWidth(), 3u);
    EXPECT_EQ(image->GetHeight(), 2u);
    ASSERT_EQ(image->GetFrameDimensionsCount(), 1u);
    GUID dims[1];
    ASSERT_EQ(image->GetFrameDimensionsList(dims, 1), Ok);
    EXPECT_TRUE(IsEqualGUID(dims[0], FrameDimensionTime));
    // The count must match the number of dimensions exactly; asking for two when there is one is
    // an error.
    EXPECT_EQ(image->GetFrameDimensionsList(dims, 2), InvalidParameter);
    EXPECT_EQ(image->GetFrameCount(&FrameDimensionTime), 3u);
    EXPECT_EQ(image->GetFrameCount(&FrameDimensionPage), 0u);

    EXPECT_EQ(Delays(*image), (std::vector<uint32_t>{10, 20, 30}));
    const UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
    // The 12 bytes are three delays of four bytes each, stored behind the item.
    EXPECT_EQ(size, sizeof(PropertyItem) + 12);
    // One byte less than the reported size must be refused rather than filled in part.
    std::vector<unsigned char> small(size - 1);
    EXPECT_EQ(image->GetPropertyItem(PropertyTagFrameDelay, size - 1, reinterpret_cast<PropertyItem*>(small.data())),
              InvalidParameter);

    EXPECT_EQ(Picture(*image), (std::vector<std::string>{"RRR", "RRR"}));  // frame 0 is active at first
    EXPECT_EQ(FramePicture(*image, 2), (std::vector<std::string>{"BBB", "BBB"}));
    // Frames count from 0, so 3 is the first index past the end. Neither failed selection may move
    // the active frame, which is why the picture below is still frame 2.
    EXPECT_EQ(image->SelectActiveFrame(&FrameDimensionTime, 3), InvalidParameter);
    EXPECT_EQ(image->SelectActiveFrame(&FrameDimensionPage, 1), InvalidParameter);
    EXPECT_EQ(Picture(*image), (std::vector<std::string>{"BBB", "BBB"}));

    // Without any graphic control extension there is no delay property; with one on some
    // frame, the others count 0.
    auto plain = Load(Encode({1, 1, kPalette, {Solid(1, 1, 0), Solid(1, 1, 1)}}));
    ASSERT_EQ(plain->GetLastStatus(), Ok);
    EXPECT_EQ(plain->GetPropertyItemSize(PropertyTagFrameDelay), 0u);
    PropertyItem item{};
    EXPECT_EQ(plain->GetPropertyItem(PropertyTagFrameDelay, sizeof item, &item), PropertyNotFound);
    auto mixed = Load(Encode({1, 1, kPalette, {Solid(1, 1, 0), Solid(1, 1, 1, 7)}}));
    EXPECT_EQ(Delays(*mixed), (std::vector<uint32_t>{0, 7}));
}

TEST(GifImageTest, ComposesFramesLikeABrowser) {
    GdiplusSession gdiplus;
    using Pic = std::vector<std::string>;
    // Used with transparent index 3: the blue ends are drawn and the two middle pixels keep what
    // lies below, so over a red row it reads "BRRB".
    Frame row = Solid(4, 1, 2);
    row.pixels = {2, 3, 3, 2};
    // Indices 0 and 1 are red and green in the global palette but yellow and blue in the local
    // one, so using the wrong table changes the letters.
    Frame twoColours = Solid(2, 2, 0);
    twoColours.pixels = {0, 1, 1, 0};
    twoColours.palette = {0xFFFF00, 0x0000FF};  // local table: 0 yellow, 1 blue
    // Row y has colour y % 4, so a misplaced row breaks the sequence. Nine rows reach all four
    // interlace passes: rows 0 and 8, then 4, then 2 and 6, then the odd ones.
    Frame stripes = Solid(2, 9, 0);
    for (int y = 0; y < 9; ++y) stripes.pixels[y * 2] = stripes.pixels[y * 2 + 1] = static_cast<uint8_t>(y % 4);
    stripes.interlace = true;

    // One expected picture per frame. A frame's disposal takes effect only before the next frame
    // is drawn: in the first case the green square is visible in frame 1, and its rectangle is
    // empty in frame 2. In the last case a 2x1 frame at (1, 1) on a 0x0 screen gives a picture of
    // 1 + 2 by 1 + 1 pixels.
    struct Case {
        const char* name;
        Layout layout;
        std::vector<Pic> frames;
    } cases[] = {
        {"background disposal clears the frame's rectangle; transparent index keeps what is below",
         {4, 4, kPalette,
          {With(Solid(4, 4, 0), DISPOSE_DO_NOT), With(At(Solid(2, 2, 1), 1, 1), DISPOSE_BACKGROUND),
           With(row, DISPOSE_DO_NOT, 3)}},
         {{"RRRR", "RRRR", "RRRR", "RRRR"}, {"RRRR", "RGGR", "RGGR", "RRRR"}, {"BRRB", "R..R", "R..R", "RRRR"}}},
        {"previous disposal restores what the frame covered",
         {4, 4, kPalette,
          {Solid(4, 4, 0), With(At(Solid(2, 2, 1), 1, 1), DISPOSE_PREVIOUS), At(Solid(1, 1, 2), 3, 3)}},
         {{"RRRR", "RRRR", "RRRR", "RRRR"}, {"RRRR", "RGGR", "RGGR", "RRRR"}, {"RRRR", "RRRR", "RRRR", "RRRB"}}},
        {"previous disposal of the first frame leaves nothing",
         {2, 1, kPalette, {With(Solid(2, 1, 0), DISPOSE_PREVIOUS), At(Solid(1, 1, 1), 1, 0)}},
         {{"RR"}, {".G"}}},
        {"local colour table",
         {3, 2, kPalette, {Solid(3, 2, 1), At(twoColours, 1, 0)}},
         {{"GGG", "GGG"}, {"GYB", "GBY"}}},
        {"interlaced rows land in display order",
         {2, 9, kPalette, {stripes}},
         {{"RR", "GG", "BB", "YY", "RR", "GG", "BB", "YY", "RR"}}},
        {"frames reaching past the screen are clipped",
         {3, 3, kPalette, {Solid(3, 3, 0), At(Solid(4, 4, 1), 1, 1)}},
         {{"RRR", "RRR", "RRR"}, {"RRR", "RGG", "RGG"}}},
        {"a screen of no size takes the frames' extent",
         {0, 0, kPalette, {At(Solid(2, 1, 2), 1, 1)}},
         {{"...", ".BB"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Load(Encode(c.layout));
        ASSERT_EQ(image->GetLastStatus(), Ok);
        // Fatal on purpose: the loop below indexes the expected pictures and selects frames by the
        // same number.
        ASSERT_EQ(image->GetFrameCount(&FrameDimensionTime), c.frames.size());
        for (UINT i = 0; i < c.frames.size(); ++i) EXPECT_EQ(FramePicture(*image, i), c.frames[i]) << "frame " << i;
        // Going back composes from the start again.
        EXPECT_EQ(FramePicture(*image, 0), c.frames[0]);
        // Stepping forward again after the rewind must give the same picture as the first time,
        // with nothing left over from later frames.
        if (c.frames.size() > 1) {
            EXPECT_EQ(FramePicture(*image, 1), c.frames[1]);
        }
    }
}

TEST(GifImageTest, DamagedDataFailsCleanly) {
    GdiplusSession gdiplus;
    const std::string good =
        Encode({4, 4, kPalette, {Solid(4, 4, 0, 10), With(At(Solid(2, 2, 1, 20), 1, 1), DISPOSE_BACKGROUND),
                                 With(Solid(4, 4, 2, 30), DISPOSE_PREVIOUS, 1)}});
    // The last byte is the GIF trailer, so even the longest cut tried below loses it.
    ASSERT_EQ(good.back(), ';');

    // Data with no known signature is UnknownImageFormat; a known signature followed by unusable
    // data is GenericError. "header without images" keeps 6 bytes of signature, 7 of screen
    // descriptor and 12 of palette (four colours of three bytes). The PNG string needs its
    // explicit length of 16, because its zero bytes would otherwise end it early.
    struct Case {
        const char* name;
        std::string bytes;
        Status status;
    } cases[] = {
        {"empty", "", UnknownImageFormat},
        {"garbage", "not an image at all, just text", UnknownImageFormat},
        {"a PNG signature, cut in its header", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), GenericError},
        {"signature only", "GIF89a", GenericError},
        {"header without images", good.substr(0, 6 + 7 + 12) + ";", GenericError},
        {"cut inside the first frame", good.substr(0, 40), GenericError},
        {"garbage after the signature", "GIF89a" + std::string(64, '\xA5'), GenericError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Load(c.bytes);
        // A failed image must still answer every query, with zeros or an error, and must be
        // refused for drawing.
        EXPECT_EQ(image->GetLastStatus(), c.status);
        EXPECT_EQ(image->GetWidth(), 0u);
        EXPECT_EQ(image->GetFrameDimensionsCount(), 0u);
        EXPECT_EQ(image->GetFrameCount(&FrameDimensionTime), 0u);
        EXPECT_EQ(image->GetPropertyItemSize(PropertyTagFrameDelay), 0u);
        EXPECT_NE(image->SelectActiveFrame(&FrameDimensionTime, 0), Ok);
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(Graphics(dc).DrawImage(image.get(), 0, 0, 4, 4), InvalidParameter);
        DeleteDC(dc);
    }

    // Every cut of the file fails, the one that only loses the trailer too.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_NE(Load(good.substr(0, n))->GetLastStatus(), Ok) << n;

    // Sizes beyond the limits are refused before any pixel memory is taken.
    std::string hugeScreen = good;
    // Bytes 6 to 9 are the screen's width and height, 16 bits each, so this claims 65535 x 65535
    // pixels, about 17 GB at four bytes per pixel.
    hugeScreen.replace(6, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(Load(hugeScreen)->GetLastStatus(), OutOfMemory);
    // This frame has no delay, and its image descriptor comes right after the 25 bytes of header
    // and palette. The ',' check confirms that before bytes 30 to 33, the frame's width and
    // height, are overwritten.
    std::string hugeFrame = Encode({4, 4, kPalette, {Solid(4, 4, 0)}});
    ASSERT_EQ(hugeFrame[25], ',');
    hugeFrame.replace(30, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(Load(hugeFrame)->GetLastStatus(), OutOfMemory);

    // Random damage never crashes; whatever still decodes can be drawn frame by frame.
    std::mt19937 random(1234);
    // The fixed seed makes every run produce the same damage, so a failing round can be repeated.
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // Between one and four bytes are overwritten, possibly the same one twice or with the
        // value it already had.
        const int flips = 1 + static_cast<int>(random() % 4);
        // Past the screen size (its limits are checked above).
        for (int i = 0; i < flips; ++i) bytes[10 + random() % (bytes.size() - 10)] = static_cast<char>(random());
        auto image = Load(bytes);
        // Refusing the damaged data is a valid outcome; only images that report Ok go on to the
        // frame loop.
        if (image->GetLastStatus() != Ok) continue;
        const UINT frames = image->GetFrameCount(&FrameDimensionTime);
        for (UINT f = 0; f < frames; ++f) {
            image->SelectActiveFrame(&FrameDimensionTime, f);
            // Every frame is selected, but the read-back, which calls GetPixel for each pixel, is
            // limited to pictures of at most 64 x 64. Picture also checks that drawing succeeds.
            if (image->GetWidth() <= 64 && image->GetHeight() <= 64) Picture(*image);
        }
    }
}
