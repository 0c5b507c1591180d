// PNG decoding and encoding with libpng. Gamma and colour profiles are ignored (GDI draws the
// stored values); 16-bit samples keep their high byte.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "Platform/Gdi/ImageCodec.h"

namespace vemo::platform::gdi::detail {

namespace {

struct Input {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

struct Failure {
    std::jmp_buf jump;
    std::string message;
};

void OnError(png_structp png, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(png));
    f->message = message ? message : "damaged";
    std::longjmp(f->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadInput(png_structp png, png_bytep out, png_size_t wanted) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (wanted > in->size - in->pos) png_error(png, "data ends early");
    std::memcpy(out, in->data + in->pos, wanted);
    in->pos += wanted;
}

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Deflate gives at most 1032 bytes for one it is given (its longest match for every 2 bits).
constexpr uint64_t kMaxInflateRatio = 1032;
// Ancillary chunks the decoder keeps (text, profiles) are never larger than this, unpacked.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

// What the file claims, checked against what it holds before libpng reads (and allocates for)
// any of it: every chunk's length within the file, and image data able to hold the pixels the
// header declares. Empty when the file passes; else why not. Sides past the limits are left to
// the size check (too large rather than damaged).
std::string CheckChunks(const unsigned char* data, size_t size) {
    bool header = false;
    png_uint_32 width = 0, height = 0;
    uint64_t imageData = 0;
    int depth = 0, colorType = 0;
    size_t pos = 8;
    while (pos + 8 <= size) {
        const uint32_t length = Be32(data + pos);
        const unsigned char* type = data + pos + 4;
        if (length > 0x7fffffffu || length > size - pos - 8 || size - pos - 8 - length < 4)
            return "a " + std::string(reinterpret_cast<const char*>(type), 4) + " chunk claims " + std::to_string(length) +
                   " bytes, the file holds " + std::to_string(size - pos - 8);
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13 && !header) {
            header = true;
            width = Be32(data + pos + 8);
            height = Be32(data + pos + 12);
            depth = data[pos + 16];
            colorType = data[pos + 17];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + static_cast<size_t>(length);
    }
    if (!header || !ImageSizeAllowed(width, height)) return "";  // (libpng and the size check tell these)
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * channels * std::max(depth, 1) + 7) / 8;
    const uint64_t needed = static_cast<uint64_t>(height) * (rowBytes + 1);  // a filter byte a row
    if (needed > imageData * kMaxInflateRatio + 1024)
        return std::to_string(imageData) + " bytes of image data cannot hold " + std::to_string(width) + "x" +
               std::to_string(height) + " pixels";
    return "";
}

struct ReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

DecodeResult DecodePng(const unsigned char* data, size_t size, DecodedImage& out) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return DecodeResult::Unknown;
    if (std::string why = CheckChunks(data, size); !why.empty()) {
        out.reason = why;
        return DecodeResult::Damaged;
    }
    Failure failure;
    Input input{data, size, 0};
    ReadGuard g;
    g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (!g.png) return DecodeResult::Damaged;
    g.info = png_create_info_struct(g.png);
    if (!g.info) return DecodeResult::Damaged;
    // Everything the jump may come back to lives outside this frame or is set before it.
    std::vector<png_bytep> rows;
    DecodedImage& img = out;
    volatile bool tooLarge = false;
    if (setjmp(failure.jump)) {
        img.reason = tooLarge ? img.reason : failure.message;
        return tooLarge ? DecodeResult::TooLarge : DecodeResult::Damaged;
    }
    png_set_read_fn(g.png, &input, ReadInput);
    // The side limit is libpng's own check of the header; the pixel count is ours, below.
    png_set_user_limits(g.png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(g.png, kMaxChunkBytes);
    png_set_chunk_cache_max(g.png, 1000);
    png_read_info(g.png, g.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(g.png, g.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!ImageSizeAllowed(width, height)) {
        tooLarge = true;
        img.reason = std::to_string(width) + "x" + std::to_string(height);
        png_error(g.png, "too large");
    }
    const bool trns = png_get_valid(g.png, g.info, PNG_INFO_tRNS) != 0;
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    const int bits = hasAlpha ? 32 : (colorType == PNG_COLOR_TYPE_PALETTE || colorType == PNG_COLOR_TYPE_GRAY) ? 8 : 24;

    if (depth == 16) png_set_strip_16(g.png);
    if (bits == 8) {
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_packing(g.png);  // 1, 2 and 4-bit indices to bytes
            png_colorp palette = nullptr;
            int count = 0;
            png_get_PLTE(g.png, g.info, &palette, &count);
            img.colors.assign(256, RGBQUAD{0, 0, 0, 0});
            for (int i = 0; i < count && i < 256; ++i)
                img.colors[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
            img.colors.resize(static_cast<size_t>(std::max(count, 1)));
        } else {
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(g.png);
            img.colors.resize(256);
            for (int i = 0; i < 256; ++i) {
                const BYTE v = static_cast<BYTE>(i);
                img.colors[i] = RGBQUAD{v, v, v, 0};
            }
        }
    } else {
        png_set_expand(g.png);  // palette to RGB, tRNS to alpha, low-depth grey to 8 bits
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(g.png);
        png_set_bgr(g.png);
        if (bits == 32 && !(colorType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(g.png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(g.png);
    png_read_update_info(g.png, g.info);
    if (png_get_rowbytes(g.png, g.info) > static_cast<size_t>(width) * (bits / 8))
        png_error(g.png, "unexpected row size");

    img.format = ImageFormat::Png;
    img.Allocate(static_cast<int>(width), static_cast<int>(height), bits);
    img.alpha = bits == 32;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = img.Row(static_cast<int>(y));
    png_read_image(g.png, rows.data());
    png_read_end(g.png, nullptr);
    return DecodeResult::Ok;
}

namespace {

void WriteOutput(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

}  // namespace

bool EncodePngBgra(const uint8_t* bgra, int width, int height, size_t stride, std::vector<unsigned char>& out,
                   PngEffort effort) {
    if (width <= 0 || height <= 0) return false;
    Failure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    if (!info || setjmp(failure.jump)) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    out.clear();
    png_set_write_fn(png, &out, WriteOutput, FlushNothing);
    if (effort == PngEffort::Quick) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, 1);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(bgra + stride * static_cast<size_t>(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace vemo::platform::gdi::detail
