// The GIF block walk: the graphics of real GIFs (giflib's encoder) and of damaged ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/LinkAide/GifFrames.h"
#include "tests/support/GifBuilder.h"

namespace {

using linkaide::GifLayout;
using linkaide::SplitGif;
namespace gif = vemo::test::gif;

// Checks that SplitGif cuts a GIF's bytes into graphics with the right places, delays and byte
// ranges, and that StandaloneGif turns one of them back into a whole GIF. The tests share the
// bytes of ThreeFrames, whose frames differ in size, place, colour table and control extension, so
// each takes another path through the walk. Offsets are counted by hand: a 13-byte header, 12
// bytes of global table, then the blocks.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

GifLayout Split(const std::string& bytes) {
    return SplitGif(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Three frames of 8 x 6: the whole screen, a part at 4,2 with its own table, one without a
// control extension.
std::string ThreeFrames() {
    gif::Layout layout{8, 6, kPalette, {}};
    gif::Frame a = gif::Solid(8, 6, 0, 5);
    a.disposal = DISPOSE_DO_NOT;
    gif::Frame b = gif::Solid(4, 3, 1, 0);
    b.left = 4;
    b.top = 2;
    b.disposal = DISPOSE_BACKGROUND;
    b.palette = {0x000000, 0xFFFFFF};
    // No delay is passed, so this frame gets no control extension and the walk reports delay -1
    // and disposal 0 for it.
    gif::Frame c = gif::Solid(2, 2, 2);
    layout.frames = {a, b, c};
    return gif::Encode(layout);
}

TEST(GifFrames, GraphicsWithTheirPlacesDelaysAndDisposals) {
    const std::string bytes = ThreeFrames();
    const GifLayout layout = Split(bytes);
    ASSERT_TRUE(layout.isGif);
    EXPECT_EQ(layout.width, 8);
    EXPECT_EQ(layout.height, 6);
    // Bytes, not colours: 4 palette entries of 3 bytes each.
    EXPECT_EQ(layout.globalTable, 12u);
    ASSERT_EQ(layout.graphics.size(), 3u);
    struct Want {
        int left, top, width, height, delay, disposal;
    };
    const Want want[] = {{0, 0, 8, 6, 5, 1}, {4, 2, 4, 3, 0, 2}, {0, 0, 2, 2, -1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& g = layout.graphics[i];
        EXPECT_EQ(g.left, want[i].left);
        EXPECT_EQ(g.top, want[i].top);
        EXPECT_EQ(g.width, want[i].width);
        EXPECT_EQ(g.height, want[i].height);
        EXPECT_EQ(g.delay, want[i].delay);
        EXPECT_EQ(g.disposal, want[i].disposal);
        // A graphic begins at its control extension (0x21) if it has one, otherwise at its image
        // descriptor (0x2C).
        EXPECT_EQ(static_cast<unsigned char>(bytes[g.begin]), want[i].delay >= 0 ? 0x21 : 0x2C);
        if (i) {
            EXPECT_EQ(g.begin, layout.graphics[i - 1].end);
        }
    }
    EXPECT_EQ(layout.graphics[2].end, bytes.size() - 1);  // the trailer follows
}

TEST(GifFrames, StandaloneGifIsTheFrameAloneAtTheOrigin) {
    const std::string bytes = ThreeFrames();
    const GifLayout layout = Split(bytes);
    ASSERT_EQ(layout.graphics.size(), 3u);
    // The frame sat at 4,2 on an 8 x 6 screen; alone it must get a 4 x 3 screen and move to 0,0,
    // but keep its delay and disposal.
    const std::string one =
        linkaide::StandaloneGif(reinterpret_cast<const unsigned char*>(bytes.data()), layout, layout.graphics[1]);
    const GifLayout again = Split(one);
    EXPECT_EQ(again.width, 4);
    EXPECT_EQ(again.height, 3);
    ASSERT_EQ(again.graphics.size(), 1u);
    EXPECT_EQ(again.graphics[0].left, 0);
    EXPECT_EQ(again.graphics[0].top, 0);
    EXPECT_EQ(again.graphics[0].delay, 0);
    EXPECT_EQ(again.graphics[0].disposal, 2);
    EXPECT_EQ(one.back(), ';');
}

// Every prefix of a GIF: the graphics found are those wholly inside it, never more.
TEST(GifFrames, TruncatedDataKeepsTheWholeGraphicsBeforeTheCut) {
    const std::string bytes = ThreeFrames();
    const GifLayout whole = Split(bytes);
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const GifLayout part = Split(bytes.substr(0, n));
        size_t complete = 0;
        // An end is exclusive, so a graphic that stops exactly at the cut counts as whole.
        for (const auto& g : whole.graphics) complete += g.end <= n;
        ASSERT_EQ(part.graphics.size(), complete) << "prefix " << n;
    }
}

TEST(GifFrames, DamagedAndForeignData) {
    std::string tooLongComment = ThreeFrames();
    // A comment whose sub-block claims more bytes than are left, before the first graphic.
    tooLongComment.insert(13 + 12, std::string("\x21\xFE\xF0" "abc", 6));
    std::string unknownBlock = ThreeFrames();
    // The length is given because the block ends in a zero byte. Three good graphics follow it,
    // yet none may be reported: the walk stops at a block it doesn't know.
    unknownBlock.insert(13 + 12, "\x21\x77\x00", 3);
    gif::Layout empty{0, 0, kPalette, {gif::Solid(1, 1, 0)}};
    struct Case {
        const char* name;
        std::string bytes;
        bool isGif;
        size_t graphics;
    };
    // In the global table case 0x87 announces 2^(7+1) = 256 colours, 768 bytes, while the data
    // ends with the header. Such data still counts as a GIF, just one without graphics.
    const Case cases[] = {
        {"empty", "", false, 0},
        {"short header", "GIF89a\x01", false, 0},
        {"other version", "GIF88a" + std::string(20, '\0'), false, 0},
        {"bmp", "BM" + std::string(60, '\0'), false, 0},
        {"header without blocks", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13), true, 0},
        {"global table past the end", std::string("GIF89a\x01\x00\x01\x00\x87\x00\x00", 13), true, 0},
        {"comment past the end", tooLongComment, true, 0},
        {"unknown extension", unknownBlock, true, 0},
        {"zero-sized screen", gif::Encode(empty), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GifLayout layout = Split(c.bytes);
        EXPECT_EQ(layout.isGif, c.isGif);
        EXPECT_EQ(layout.graphics.size(), c.graphics);
    }
}

}  // namespace
