// Our own readers of BMP files, DIBs and ICO/CUR files. Every offset and size read from the
// data is checked against the data before it is used; RLE runs and deltas cannot leave the
// bitmap.
#include <algorithm>
#include <cstring>

#include "Platform/Gdi/ImageCodec.h"

namespace vemo::platform::gdi::detail {

namespace {

// Reads two bytes, low byte first: 0x34 0x12 gives 0x1234. Neither reader checks bounds, so
// callers compare the length before they call.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
    // Each byte is widened to an unsigned 32-bit value before the shift; as a plain int, a top
    // byte of 0x80 or more would be shifted into the sign bit.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// For functions that return a DecodeResult: records the reason and gives the code to return in one
// step.
DecodeResult Damaged(DecodedImage& out, const char* why) {
    out.reason = why;
    return DecodeResult::Damaged;
}

// The same for helpers that return bool. It carries no result code, so the caller's default of
// Damaged has to be in place already.
bool Bad(DecodedImage& out, const char* why) {
    out.reason = why;
    return false;
}

// A channel of a BI_BITFIELDS mask as a shift and a width, to scale the value to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest set bit and then counts the run of ones from there. Mask 0x07e0 gives shift
    // 5 and bits 6. A zero mask returns early, since the search for a set bit would never end.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Narrow channels are scaled with rounding so that their largest value becomes 255; a 5-bit 16
    // gives (16 * 255 + 15) / 31 = 132. Wider ones keep their top 8 bits. An absent channel reads
    // as 0.
    uint8_t Get(uint32_t v) const {
        if (!bits) return 0;
        const uint32_t x = (v & mask) >> shift;
        if (bits >= 8) return static_cast<uint8_t>(x >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        return static_cast<uint8_t>((x * 255 + max / 2) / max);
    }
};

// Size fields are long long so that the most negative 32-bit height can be negated without
// overflow. After ReadHeader succeeds, width and height are positive and the direction is kept in
// topDown alone.
struct DibHeader {
    long long width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A
    bool core = false;                 // BITMAPCOREHEADER: 3-byte colours
    size_t headerSize = 0;
    bool topDown = false;
};

// Reads the header at `p` (`avail` bytes to the end of the data); the masks of BI_BITFIELDS
// after a 40-byte header are read too. Returns the offset of the colour table.
bool ReadHeader(const unsigned char* p, size_t avail, DibHeader& h, size_t& colorsAt, DecodedImage& out,
                DecodeResult& result) {
    // Preset so that each Bad() below means Damaged; the size limit is the one failure that
    // replaces it.
    result = DecodeResult::Damaged;
    if (avail < 12) return Bad(out, "header cut short");
    h.headerSize = U32(p);
    if (h.headerSize == 12) {
        h.core = true;
        h.width = U16(p + 4);
        // Sign-extended from 16 bits, so a negative height is treated as top-down here too.
        h.height = static_cast<int16_t>(U16(p + 6));
        h.bits = U16(p + 10);
    } else {
        // Width, height and bit count end at byte 16, so a shorter header can't hold them.
        // Comparing with avail makes later reads inside the header valid.
        if (h.headerSize < 16 || h.headerSize > avail) return Bad(out, "bad header size");
        if (h.headerSize < 40) {
            // OS/2 2.x headers of 16..39 bytes: the fields present are the Windows ones.
            std::vector<unsigned char> full(40, 0);
            // Fields beyond the stored header read as zero from the padded copy: no compression,
            // and a colour table of the default length.
            std::memcpy(full.data(), p, h.headerSize);
            h.width = static_cast<int32_t>(U32(full.data() + 4));
            h.height = static_cast<int32_t>(U32(full.data() + 8));
            h.bits = U16(full.data() + 14);
            h.compression = U32(full.data() + 16);
            h.colorsUsed = U32(full.data() + 32);
        } else {
            h.width = static_cast<int32_t>(U32(p + 4));
            h.height = static_cast<int32_t>(U32(p + 8));
            h.bits = U16(p + 14);
            h.compression = U32(p + 16);
            h.colorsUsed = U32(p + 32);
            // From 52 bytes on, the masks are part of the header itself, with alpha added at 56
            // bytes. The colour table then starts right at headerSize.
            if (h.headerSize >= 52) {
                for (int i = 0; i < 3; ++i) h.masks[i] = U32(p + 40 + 4 * i);
            }
            if (h.headerSize >= 56) h.masks[3] = U32(p + 52);
        }
    }
    colorsAt = h.headerSize;
    // BI_BITFIELDS (3) and BI_ALPHABITFIELDS (6) after a plain 40-byte header.
    if (h.headerSize == 40 && (h.compression == BI_BITFIELDS || h.compression == 6)) {
        // Compression 3 is followed by three masks (12 bytes, colours at 52) and 6 by four (16
        // bytes, colours at 56).
        const int n = h.compression == 6 ? 4 : 3;
        if (avail < 40 + 4u * n) return Bad(out, "masks cut short");
        for (int i = 0; i < n; ++i) h.masks[i] = U32(p + 40 + 4 * i);
        colorsAt += 4u * n;
    }
    // Folded into one value once the number of masks is settled, so that later code has a single
    // case to test.
    if (h.compression == 6) h.compression = BI_BITFIELDS;
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.width <= 0 || h.height <= 0) return Bad(out, "bad size");
    // Tested after the sign is removed and before any pixel memory is requested. The reason then
    // holds the size, such as "70000x10", instead of a sentence.
    if (!ImageSizeAllowed(h.width, h.height)) {
        out.reason = std::to_string(h.width) + "x" + std::to_string(h.height);
        result = DecodeResult::TooLarge;
        return false;
    }
    const bool bitsOk = h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    if (!bitsOk) return Bad(out, "unsupported bit count");
    // Each compression is tied to its bit depths, which the decoding code relies on. A core header
    // leaves compression at 0, which is BI_RGB.
    const bool compressionOk = h.compression == BI_RGB || (h.compression == BI_RLE8 && h.bits == 8) ||
                               (h.compression == BI_RLE4 && h.bits == 4) ||
                               (h.compression == BI_BITFIELDS && (h.bits == 16 || h.bits == 32));
    if (!compressionOk) return Bad(out, "unsupported compression");
    if (h.topDown && (h.compression == BI_RLE8 || h.compression == BI_RLE4))
        return Bad(out, "top-down RLE");
    return true;
}

// Decodes an RLE8/RLE4 stream into 8-bit indices (rows in file order, bottom row first).
bool DecodeRle(const unsigned char* p, size_t n, const DibHeader& h, std::vector<uint8_t>& idx, DecodedImage& out) {
    // The caller must supply idx with w * rows entries, already zeroed: pixels that a delta or an
    // early end of line skips are never written and stay index 0.
    const size_t w = static_cast<size_t>(h.width), rows = static_cast<size_t>(h.height);
    const bool four = h.compression == BI_RLE4;
    size_t x = 0, y = 0, i = 0;
    // Every pixel is written through here, so this one test guards idx. x may stand at w after a
    // full row; just the next write fails.
    auto put = [&](uint8_t v) {
        if (x >= w || y >= rows) return false;
        idx[y * w + x++] = v;
        return true;
    };
    while (i + 1 < n) {
        const uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count) {
            for (int k = 0; k < count; ++k) {
                // In RLE4 the two nibbles of value alternate, high one first: count 5 with value
                // 0x12 draws 1, 2, 1, 2, 1.
                const uint8_t v = four ? ((k & 1) ? (value & 0x0f) : (value >> 4)) : value;
                if (!put(v)) return Bad(out, "RLE run beyond the row");
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            // A delta without its two operand bytes ends the stream like missing data and is no
            // error.
            if (i + 1 >= n) break;
            x += p[i];
            y += p[i + 1];
            i += 2;
            // The position just past the last row is accepted at x = 0, and x may equal w, because
            // nothing is drawn there yet.
            if (x > w || y > rows || (y == rows && x > 0)) return Bad(out, "RLE delta beyond the bitmap");
        } else {  // absolute run of `value` pixels, padded to 16 bits
            // Five RLE4 pixels take 3 bytes and the stream moves on by 4. The length is tested
            // before the bytes are read; the padding byte may be missing, in which case the loop
            // simply ends.
            const size_t bytes = four ? (value + 1u) / 2 : value;
            if (i + bytes > n) break;
            for (int k = 0; k < value; ++k) {
                const uint8_t v = four ? ((k & 1) ? (p[i + k / 2] & 0x0f) : (p[i + k / 2] >> 4)) : p[i + k];
                if (!put(v)) return Bad(out, "RLE run beyond the row");
            }
            i += (bytes + 1) & ~size_t{1};
        }
        // y may equal rows, so a last end-of-line code before the end-of-bitmap code is accepted.
        if (y > rows) return Bad(out, "RLE beyond the bitmap");
    }
    // Data that ends without an end-of-bitmap code keeps what it drew, as GDI does.
    return true;
}

// The DIB at `p` (header first); `pixelsAt` the offset of its pixels from p, or 0 for right
// after the colour table. `maxHeight` halves icon heights (the mask follows the colours).
DecodeResult ReadDib(const unsigned char* p, size_t avail, size_t pixelsAt, bool icon, DecodedImage& out) {
    DibHeader h;
    size_t colorsAt = 0;
    DecodeResult r;
    // Shorter data goes to ReadHeader unpatched, which refuses it; the height bytes read here need
    // these 12.
    if (icon && avail >= 12) {
        // An icon's header gives twice the height (colour and mask); read with the real height.
        std::vector<unsigned char> copy(p, p + std::min<size_t>(avail, 124));
        const size_t hs = U32(copy.data());
        if (hs == 12) {
            const int16_t hh = static_cast<int16_t>(U16(copy.data() + 6));
            const uint16_t v = static_cast<uint16_t>(hh / 2);
            copy[6] = static_cast<unsigned char>(v & 0xff);
            copy[7] = static_cast<unsigned char>(v >> 8);
        } else if (copy.size() >= 12) {
            const int32_t hh = static_cast<int32_t>(U32(copy.data() + 8)) / 2;
            std::memcpy(copy.data() + 8, &hh, 4);
        }
        // The real avail is passed, so a header size is judged against the real data. colorsAt is
        // an offset and therefore fits p as well as the copy.
        if (!ReadHeader(copy.data(), avail, h, colorsAt, out, r)) return r;
    } else if (!ReadHeader(p, avail, h, colorsAt, out, r)) {
        return r;
    }
    // Halving keeps the sign, so -64 arrives as -32 and is caught here. The mask code below
    // depends on bottom-up rows.
    if (icon && h.topDown) return Damaged(out, "top-down icon");
    const int w = static_cast<int>(h.width), hgt = static_cast<int>(h.height);

    // Colour table.
    std::vector<RGBQUAD> colors;
    if (h.bits <= 8) {
        // Zero means the full table for the depth, for example 16 entries at 4 bits.
        size_t count = h.colorsUsed ? h.colorsUsed : (size_t{1} << h.bits);
        if (count > 256) return Damaged(out, "colour table too large");
        const size_t entry = h.core ? 3 : 4;
        // The offset is compared first so that the unsigned subtraction cannot wrap around.
        if (colorsAt > avail || count * entry > avail - colorsAt) return Damaged(out, "colour table outside the data");
        colors.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* c = p + colorsAt + i * entry;
            // Entries are stored blue, green, red, the order of RGBQUAD. The fourth byte of the
            // long form is dropped.
            colors[i] = RGBQUAD{c[0], c[1], c[2], 0};
        }
        if (!pixelsAt) pixelsAt = colorsAt + count * entry;
    } else if (!pixelsAt) {
        // Deeper bitmaps may still carry a table, which has to be skipped to reach the pixels. A
        // count above 256 is taken as no table.
        pixelsAt = colorsAt + (h.colorsUsed <= 256 ? h.colorsUsed * 4u : 0u);
    }
    if (pixelsAt > avail) return Damaged(out, "pixel offset outside the data");
    const unsigned char* px = p + pixelsAt;
    const size_t left = avail - pixelsAt;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, which gives 12 bytes.
    const size_t stride = ((static_cast<size_t>(w) * h.bits + 31) / 32) * 4;

    // Which rows of the file make output row y.
    auto fileRow = [&](int y) { return h.topDown ? y : hgt - 1 - y; };

    if (h.bits <= 8) {
        const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
        if (!rle && stride * hgt > left) return Damaged(out, "pixels cut short");  // before allocating
        out.Allocate(w, hgt, 8);
        out.colors = colors.empty() ? std::vector<RGBQUAD>{RGBQUAD{0, 0, 0, 0}} : colors;
        // Indices beyond a short table are clamped to its last entry, so each stored index has a
        // colour. With 16 colours, index 200 becomes 15.
        const uint8_t maxIndex = static_cast<uint8_t>(std::min<size_t>(out.colors.size(), 256) - 1);
        if (rle) {
            std::vector<uint8_t> idx(static_cast<size_t>(w) * hgt, 0);
            if (!DecodeRle(px, left, h, idx, out)) return DecodeResult::Damaged;
            for (int y = 0; y < hgt; ++y) {
                const uint8_t* in = idx.data() + static_cast<size_t>(fileRow(y)) * w;
                uint8_t* o = out.Row(y);
                for (int x = 0; x < w; ++x) o[x] = std::min(in[x], maxIndex);
            }
        } else {
            for (int y = 0; y < hgt; ++y) {
                const unsigned char* in = px + stride * static_cast<size_t>(fileRow(y));
                uint8_t* o = out.Row(y);
                for (int x = 0; x < w; ++x) {
                    uint8_t v;
                    // The leftmost pixel is in the highest bits. At 1 bit, x = 10 is read from
                    // byte 1 shifted right by 5; at 4 bits, even x takes the high nibble.
                    if (h.bits == 8) v = in[x];
                    else if (h.bits == 4) v = (x & 1) ? (in[x / 2] & 0x0f) : (in[x / 2] >> 4);
                    else v = (in[x / 8] >> (7 - x % 8)) & 1;
                    o[x] = std::min(v, maxIndex);
                }
            }
        }
    } else {
        if (stride * hgt > left) return Damaged(out, "pixels cut short");
        uint32_t masks[4];
        std::memcpy(masks, h.masks, sizeof masks);
        // BI_RGB has fixed layouts: 5 bits per channel at 16 bits. For 24 and 32 bits the loop
        // below reads the bytes directly and these masks go unused.
        if (h.compression == BI_RGB) {
            if (h.bits == 16) {
                masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f, masks[3] = 0;
            } else {
                masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff, masks[3] = 0;
            }
        }
        const Channel cr(masks[0]), cg(masks[1]), cb(masks[2]), ca(masks[3]);
        // A 32-bit BI_RGB bitmap's fourth byte is alpha when any pixel sets it (icons and
        // the images editors write); with all zero the bitmap is opaque.
        bool alphaUsed = ca.bits > 0;
        if (h.bits == 32 && h.compression == BI_RGB) {
            for (int y = 0; y < hgt && !alphaUsed; ++y) {
                const unsigned char* in = px + stride * static_cast<size_t>(y);
                for (int x = 0; x < w; ++x)
                    if (in[4 * x + 3]) {
                        alphaUsed = true;
                        break;
                    }
            }
        }
        // Alpha is kept from 32-bit sources alone. An icon stays at 32 bits even without alpha,
        // while out.alpha stays false so that DecodeIconImage turns to the mask.
        const int outBits = h.bits == 32 && (alphaUsed || icon) ? 32 : 24;
        out.Allocate(w, hgt, outBits);
        out.alpha = outBits == 32 && alphaUsed;
        for (int y = 0; y < hgt; ++y) {
            const unsigned char* in = px + stride * static_cast<size_t>(fileRow(y));
            uint8_t* o = out.Row(y);
            for (int x = 0; x < w; ++x) {
                uint8_t b, g, rr, a = 0xff;
                if (h.bits == 24) {
                    b = in[3 * x], g = in[3 * x + 1], rr = in[3 * x + 2];
                } else {
                    const uint32_t v = h.bits == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
                    if (h.bits == 32 && h.compression == BI_RGB) {
                        b = in[4 * x], g = in[4 * x + 1], rr = in[4 * x + 2];
                        a = alphaUsed ? in[4 * x + 3] : 0xff;
                    } else {
                        rr = cr.Get(v), g = cg.Get(v), b = cb.Get(v);
                        // Without an alpha mask, a keeps its starting value of 0xff.
                        if (ca.bits) a = ca.Get(v);
                    }
                }
                if (outBits == 32) {
                    o[4 * x] = b, o[4 * x + 1] = g, o[4 * x + 2] = rr, o[4 * x + 3] = a;
                } else {
                    o[3 * x] = b, o[3 * x + 1] = g, o[3 * x + 2] = rr;
                }
            }
        }
    }

    if (icon) {
        // The AND mask follows the colour pixels (1 bit per pixel, bottom-up); a mask cut short
        // counts as all opaque.
        size_t colorBytes = stride * hgt;
        // Mask rows are padded to 4 bytes as well: a width of 48 takes 8 bytes.
        const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
        out.mask.assign(static_cast<size_t>(w) * hgt, 0);
        // Restricted to BI_RGB, where the length of the colour pixels is known from the stride.
        // Testing colorBytes first keeps left - colorBytes from wrapping.
        if (h.compression == BI_RGB && colorBytes <= left && maskStride * hgt <= left - colorBytes) {
            const unsigned char* m = px + colorBytes;
            for (int y = 0; y < hgt; ++y) {
                const unsigned char* in = m + maskStride * static_cast<size_t>(hgt - 1 - y);
                for (int x = 0; x < w; ++x) out.mask[static_cast<size_t>(y) * w + x] = (in[x / 8] >> (7 - x % 8)) & 1;
            }
        }
    }
    return DecodeResult::Ok;
}

}  // namespace

DecodeResult DecodeDib(const unsigned char* data, size_t size, DecodedImage& out) {
    // Data without a file header names no pixel offset, so 0 is passed and the pixels follow the
    // colour table.
    out.format = ImageFormat::Bmp;
    return ReadDib(data, size, 0, false, out);
}

DecodeResult DecodeBmp(const unsigned char* data, size_t size, DecodedImage& out) {
    // Unknown means that this isn't a BMP at all; once the signature matches, problems are
    // reported as Damaged.
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return DecodeResult::Unknown;
    if (size < 14 + 12) return Damaged(out, "header cut short");
    const uint32_t offBits = U32(data + 10);
    out.format = ImageFormat::Bmp;
    // 14 bytes of file header and at least 12 of DIB header come first. The offset handed on is
    // thus 12 or more and can't be mistaken for the 0 that means "after the colour table"; 54
    // becomes 40.
    if (offBits < 14 + 12 || offBits > size) return Damaged(out, "pixel offset outside the file");
    return ReadDib(data + 14, size - 14, offBits - 14, false, out);
}

DecodeResult DecodeIconImage(const unsigned char* data, size_t size, DecodedImage& out) {
    DecodeResult r;
    // An icon entry may hold a whole PNG instead of a DIB; its first four signature bytes decide.
    if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        r = DecodePng(data, size, out);
    } else {
        r = ReadDib(data, size, 0, true, out);
    }
    if (r != DecodeResult::Ok) return r;
    // Every icon image is 32 bits with straight alpha: from its own alpha, else from the mask.
    const bool ownAlpha = out.alpha;
    // Converted while out still describes its old format; depth, colour table and pixels are then
    // replaced together.
    std::vector<uint8_t> bgra = ToBgra(out);
    out.bpp = 32;
    out.colors.clear();
    out.pixels = std::move(bgra);
    if (!ownAlpha) {
        for (int y = 0; y < out.height; ++y) {
            uint8_t* row = out.Row(y);
            for (int x = 0; x < out.width; ++x) {
                // A PNG without alpha has no mask and becomes fully opaque. Where a mask bit is 1,
                // the pixel turns transparent and its colour is cleared to zero.
                const bool masked = !out.mask.empty() && out.mask[static_cast<size_t>(y) * out.width + x];
                row[4 * x + 3] = masked ? 0 : 0xff;
                if (masked) row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
            }
        }
    }
    out.alpha = true;
    return DecodeResult::Ok;
}

DecodeResult DecodeIconFile(const unsigned char* data, size_t size, std::vector<DecodedImage>& out,
                            std::string* reason) {
    out.clear();
    // The first word must be 0 and the second 1 for icons or 2 for cursors; anything else is left
    // as Unknown.
    if (size < 6 || U16(data) != 0 || (U16(data + 2) != 1 && U16(data + 2) != 2)) return DecodeResult::Unknown;
    const bool cursor = U16(data + 2) == 2;
    const size_t count = U16(data + 4);
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return DecodeResult::Damaged;
    };
    if (count == 0) return fail("no images");
    // The whole directory of 16-byte entries is checked once, so the loop can read each entry
    // without further tests.
    if (6 + 16 * count > size) return fail("directory cut short");
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = data + 6 + 16 * i;
        const uint32_t bytes = U32(e + 8), offset = U32(e + 12);
        // Subtracting after the first comparison avoids the wraparound that offset + bytes could
        // have.
        if (offset > size || bytes > size - offset || bytes == 0) return fail("entry outside the file");
        DecodedImage image;
        const DecodeResult r = DecodeIconImage(data + offset, bytes, image);
        // One bad image fails the whole file. Images decoded before it remain in out, so callers
        // must go by the result.
        if (r != DecodeResult::Ok) {
            if (reason) *reason = image.reason;
            return r;
        }
        image.format = cursor ? ImageFormat::Cur : ImageFormat::Ico;
        // Cursors keep their hotspot in the two words that icons use for planes and bit count, so
        // these are read for cursors alone.
        if (cursor) image.hotspot = POINT{static_cast<LONG>(U16(e + 4)), static_cast<LONG>(U16(e + 6))};
        out.push_back(std::move(image));
    }
    return DecodeResult::Ok;
}

}  // namespace vemo::platform::gdi::detail
