// The decoders' common part: formats by signature, the limits, GIF's first frame as a DIB,
// conversions.
#include "Platform/Gdi/ImageCodec.h"

#include <cstring>

namespace vemo::platform::gdi::detail {

// Turns the bytes of an encoded image into a DecodedImage. DecodeImage has SniffImage tell the
// format from the leading bytes and hands the data to that format's decoder; an icon or cursor
// file is decoded whole and one entry is kept. For a GIF the first frame is composed and stored as
// 32-bit rows, or 24-bit ones when it is opaque. ToBgra widens stored pixels to unpadded 32-bit
// rows. Row positions are worked out from width and bpp, so those fields and the pixel bytes must
// change together.
const char* ImageFormatName(ImageFormat f) {
    switch (f) {
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Jpeg: return "JPEG";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Gif: return "GIF";
        case ImageFormat::Ico: return "ICO";
        case ImageFormat::Cur: return "CUR";
        case ImageFormat::Unknown: break;
    }
    return "";
}

ImageFormat SniffImage(const unsigned char* data, size_t size) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    // Icon files have no letters to match, so the header fields are tested: two zero bytes, a
    // little-endian type of 1 (icon) or 2 (cursor) and an entry count that is not zero. The bytes
    // 00 00 02 00 01 00 start a cursor file with one entry.
    if (size >= 6 && data[0] == 0 && data[1] == 0 && data[3] == 0 && (data[2] == 1 || data[2] == 2) &&
        (data[4] | data[5]) != 0)
        return data[2] == 1 ? ImageFormat::Ico : ImageFormat::Cur;
    return ImageFormat::Unknown;
}

// Both sides are capped before they are multiplied, so the product cannot overflow. 8192 x 4096 is
// exactly 33554432 pixels and passes; 8192 x 4097 is refused although each side is short enough.
bool ImageSizeAllowed(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) <= kMaxImagePixels;
}

void DecodedImage::Allocate(int w, int h, int bits) {
    width = w;
    height = h;
    bpp = bits;
    // Pitch() reads width and bpp, so they must be set first. A row of 5 pixels at 24 bits is 120
    // bits, rounded up to 16 bytes.
    pixels.assign(Pitch() * static_cast<size_t>(h), 0);
}

DecodeResult DecodeGifImage(const unsigned char* data, size_t size, DecodedImage& out) {
    auto gif = std::make_shared<GifImage>();
    switch (DecodeGif(data, size, *gif)) {
        case GifResult::Ok: break;
        case GifResult::NotGif: return DecodeResult::Unknown;
        case GifResult::TooLarge:
            out.reason = std::to_string(gif->width) + "x" + std::to_string(gif->height);
            return DecodeResult::TooLarge;
        case GifResult::Damaged: out.reason = "damaged GIF data"; return DecodeResult::Damaged;
    }
    if (gif->frames.empty()) {
        out.reason = "no frames";
        return DecodeResult::Damaged;
    }
    // The first frame composed: premultiplied ARGB, where transparency is 0 or 0xFF only, so
    // straight colour is the same bytes.
    GifComposer composer(*gif);
    composer.Select(0);
    out.format = ImageFormat::Gif;
    out.Allocate(gif->width, gif->height, 32);
    bool transparent = false;
    for (int y = 0; y < gif->height; ++y) {
        const uint32_t* in = composer.Pixels() + static_cast<size_t>(y) * gif->width;
        std::memcpy(out.Row(y), in, static_cast<size_t>(gif->width) * 4);
        // The test stops at the first pixel that is not opaque, while the rows go on being copied.
        for (int x = 0; x < gif->width && !transparent; ++x) transparent = (in[x] >> 24) != 0xff;
    }
    out.alpha = transparent;
    if (!transparent) {
        // Opaque: 24 bits, as other opaque colour images.
        DecodedImage opaque;
        // The 24-bit rows have another pitch, so they are built in a second image: out.Row(y) must
        // find 32-bit rows until the last one is read, and only then do pixels and bpp change.
        opaque.Allocate(gif->width, gif->height, 24);
        for (int y = 0; y < gif->height; ++y) {
            const uint8_t* in = out.Row(y);
            uint8_t* o = opaque.Row(y);
            for (int x = 0; x < gif->width; ++x) std::memcpy(o + 3 * x, in + 4 * x, 3);
        }
        out.pixels = std::move(opaque.pixels);
        out.bpp = 24;
    }
    out.gif = std::move(gif);
    return DecodeResult::Ok;
}

DecodeResult DecodeImage(const unsigned char* data, size_t size, DecodedImage& out) {
    // Clears what an earlier decode left in out, such as a palette, a mask or GIF frames.
    out = DecodedImage();
    switch (SniffImage(data, size)) {
        case ImageFormat::Png: return DecodePng(data, size, out);
        case ImageFormat::Jpeg: return DecodeJpeg(data, size, out);
        case ImageFormat::Bmp: return DecodeBmp(data, size, out);
        case ImageFormat::Gif: return DecodeGifImage(data, size, out);
        case ImageFormat::Ico:
        case ImageFormat::Cur: {
            std::vector<DecodedImage> entries;
            std::string reason;
            const DecodeResult r = DecodeIconFile(data, size, entries, &reason);
            if (r != DecodeResult::Ok) {
                out.reason = reason;
                return r;
            }
            // The largest area wins: entries of 16x16, 48x48 and 32x32 give index 1.
            size_t best = 0;
            for (size_t i = 1; i < entries.size(); ++i) {
                const auto& a = entries[i];
                const auto& b = entries[best];
                if (static_cast<long long>(a.width) * a.height > static_cast<long long>(b.width) * b.height) best = i;
            }
            out = std::move(entries[best]);
            return DecodeResult::Ok;
        }
        case ImageFormat::Unknown: break;
    }
    return DecodeResult::Unknown;
}

std::vector<uint8_t> ToBgra(const DecodedImage& image) {
    std::vector<uint8_t> out(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = image.Row(y);
        uint8_t* o = out.data() + static_cast<size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x, o += 4) {
            switch (image.bpp) {
                case 32: std::memcpy(o, in + 4 * x, 4); break;
                case 24:
                    std::memcpy(o, in + 3 * x, 3);
                    o[3] = 0xff;
                    break;
                default: {
                    // An index past the end of the palette gives black instead of a read outside
                    // colors. Palette pixels come out opaque.
                    const RGBQUAD q = in[x] < image.colors.size() ? image.colors[in[x]] : RGBQUAD{0, 0, 0, 0};
                    o[0] = q.rgbBlue, o[1] = q.rgbGreen, o[2] = q.rgbRed, o[3] = 0xff;
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace vemo::platform::gdi::detail
