/*
 * Splits a GIF into its separately drawn graphics and rebuilds one of them as a complete GIF.
 * SplitGif checks the header, steps over the global colour table and then moves from block to
 * block, with Walker naming the block at a position and measuring it. StandaloneGif relies on the
 * offsets found there, so it must get the same bytes and the layout made from them.
 */
#include "Code/LinkAide/GifFrames.h"

namespace linkaide {
namespace {

constexpr unsigned char kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr unsigned char kApplication = 0xFF, kComment = 0xFE, kControl = 0xF9, kPlainText = 0x01;

enum class Kind { Application, Comment, Control, PlainText, Image, Trailer, Unknown };

int Word(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Bit 7 says that a table is there and the low three bits give its size: 0xF7 gives 3 * 256 = 768
// bytes, 0x80 gives 3 * 2 = 6.
size_t ColourTable(unsigned char packed) { return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0; }

class Walker {
public:
    Walker(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    Kind KindAt(size_t pos) const {
        if (pos >= m_size) return Kind::Unknown;
        switch (m_data[pos]) {
        case kImage: return Kind::Image;
        case kTrailer: return Kind::Trailer;
        case kExtension:
            if (pos + 1 >= m_size) return Kind::Unknown;
            switch (m_data[pos + 1]) {
            case kApplication: return Kind::Application;
            case kComment: return Kind::Comment;
            case kControl: return Kind::Control;
            case kPlainText: return Kind::PlainText;
            default: return Kind::Unknown;
            }
        default: return Kind::Unknown;
        }
    }

    // The block's length in bytes, 0 when it is unknown or reaches past the data.
    size_t LengthAt(size_t pos) const {
        switch (KindAt(pos)) {
        // 14 bytes come before the sub-blocks: the two introducer bytes, a size byte and eleven
        // bytes of identifier.
        case Kind::Application: return WithSubBlocks(pos, 14);
        case Kind::Comment: return WithSubBlocks(pos, 2);
        case Kind::Control: return Fits(pos, 8) ? 8 : 0;
        case Kind::PlainText: return WithSubBlocks(pos, 15);
        case Kind::Image: {
            if (!Fits(pos, 11)) return 0;
            // The 11 is the ten-byte descriptor plus the LZW code size byte; the packed byte at
            // offset 9 tells whether a local colour table lies between them.
            return WithSubBlocks(pos, 11 + ColourTable(m_data[pos + 9]));
        }
        case Kind::Trailer: return 1;
        default: return 0;
        }
    }

    // Compares by subtraction because pos + length could wrap round: with 20 bytes, pos 15 and
    // length 8, the test is 15 <= 12 and fails.
    bool Fits(size_t pos, size_t length) const { return length <= m_size && pos <= m_size - length; }

private:
    // Adds up length-prefixed sub-blocks until one of length 0: two fixed bytes, a sub-block of 3
    // and the terminator make 2 + 4 + 1 = 7.
    size_t WithSubBlocks(size_t pos, size_t fixed) const {
        if (!Fits(pos, fixed)) return 0;
        size_t at = pos + fixed;
        for (;;) {
            if (at >= m_size) return 0;
            const size_t n = m_data[at];
            if (!Fits(at, n + 1)) return 0;
            at += n + 1;
            if (n == 0) return at - pos;
        }
    }

    const unsigned char* m_data;
    size_t m_size;
};

}  // namespace

GifLayout SplitGif(const unsigned char* data, size_t size) {
    GifLayout layout;
    if (!data || size < 13) return layout;
    const std::string header(reinterpret_cast<const char*>(data), 6);
    if (header != "GIF87a" && header != "GIF89a") return layout;
    layout.isGif = true;
    layout.width = Word(data + 6);
    layout.height = Word(data + 8);
    layout.globalTable = ColourTable(data[10]);
    const Walker walk(data, size);
    size_t pos = 13 + layout.globalTable;
    if (!walk.Fits(0, pos)) return layout;

    // Returns 0 for a broken block; no real position is 0 here, as the walk starts at 13 or later.
    auto skipMeta = [&](size_t at) {
        for (;;) {
            const Kind k = walk.KindAt(at);
            if (k != Kind::Application && k != Kind::Comment) return at;
            const size_t n = walk.LengthAt(at);
            if (!n) return size_t{0};
            at += n;
        }
    };

    for (;;) {
        pos = skipMeta(pos);
        if (!pos) break;
        GifGraphic g;
        g.begin = pos;
        if (walk.KindAt(pos) == Kind::Control) {
            const size_t n = walk.LengthAt(pos);
            if (!n) break;
            g.disposal = (data[pos + 3] >> 2) & 7;
            g.delay = Word(data + pos + 4);
            pos = skipMeta(pos + n);
            if (!pos) break;
        }
        const Kind k = walk.KindAt(pos);
        if (k != Kind::Image && k != Kind::PlainText) break;
        const size_t n = walk.LengthAt(pos);
        if (!n) break;
        // Both blocks give the left, top, width and height after their first bytes.
        const size_t at = pos + (k == Kind::Image ? 1 : 3);
        g.left = Word(data + at);
        g.top = Word(data + at + 2);
        g.width = Word(data + at + 4);
        g.height = Word(data + at + 6);
        g.image = k == Kind::Image ? pos : 0;
        g.end = pos + n;
        layout.graphics.push_back(g);
        pos = g.end;
    }
    return layout;
}

std::string StandaloneGif(const unsigned char* data, const GifLayout& layout, const GifGraphic& graphic) {
    std::string out(reinterpret_cast<const char*>(data), 13 + layout.globalTable);
    out.append(reinterpret_cast<const char*>(data) + graphic.begin, graphic.end - graphic.begin);
    out.push_back(static_cast<char>(kTrailer));
    auto put = [&](size_t at, int value) {
        out[at] = static_cast<char>(value & 0xFF);
        out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    put(6, graphic.width);
    put(8, graphic.height);
    // With no global table and an eight-byte control extension in front, the descriptor is at 13 +
    // 0 + 8 = 21, its left at 22 and its top at 24. A plain-text graphic keeps its own position.
    if (graphic.image) {
        const size_t at = 13 + layout.globalTable + (graphic.image - graphic.begin);
        put(at + 1, 0);
        put(at + 3, 0);
    }
    return out;
}

}  // namespace linkaide
