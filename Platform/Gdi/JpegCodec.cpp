// JPEG with libjpeg-turbo. Decoding: baseline and progressive, colour (to 24 bits), greyscale
// (8 bits with a grey colour table) and CMYK/YCCK (Adobe's inverted samples); EXIF
// orientation is not applied. Encoding: baseline colour JPEG of BGRA rows.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "Platform/Gdi/ImageCodec.h"

namespace vemo::platform::gdi::detail {

namespace {

// Progressive files with more scans than any encoder writes are refused: each scan costs a
// pass over the whole image.
constexpr int kMaxScans = 1000;
constexpr long kMaxLibraryBytes = 512L << 20;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings are damage when the data ends early (the library would make up grey pixels).
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::strcpy(e->message, "data ends early");
        std::longjmp(e->jump, 1);
    }
}

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::strcpy(e->message, "too many scans");
        std::longjmp(e->jump, 1);
    }
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

}  // namespace

DecodeResult DecodeJpeg(const unsigned char* data, size_t size, DecodedImage& out) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) return DecodeResult::Unknown;
    ErrorManager err;
    Decompressor d;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    d.cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    volatile bool tooLarge = false;
    std::vector<uint8_t> cmykRow;
    if (setjmp(err.jump)) {
        if (!tooLarge) out.reason = err.message;
        return tooLarge ? DecodeResult::TooLarge : DecodeResult::Damaged;
    }
    jpeg_create_decompress(&d.cinfo);
    // The library's own buffers (a progressive image keeps all its coefficients) stay within
    // what an image of the largest allowed size needs.
    d.cinfo.mem->max_memory_to_use = kMaxLibraryBytes;
    d.cinfo.progress = &progress;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&d.cinfo, JPEG_APP0 + 14, 0);  // Adobe marker is parsed by the library
    jpeg_read_header(&d.cinfo, TRUE);
    if (!ImageSizeAllowed(d.cinfo.image_width, d.cinfo.image_height)) {
        tooLarge = true;
        out.reason = std::to_string(d.cinfo.image_width) + "x" + std::to_string(d.cinfo.image_height);
        std::longjmp(err.jump, 1);
    }
    const bool grey = d.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&d.cinfo);

    out.format = ImageFormat::Jpeg;
    out.Allocate(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height), grey ? 8 : 24);
    if (grey) {
        out.colors.resize(256);
        for (int i = 0; i < 256; ++i) out.colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
    // Adobe's CMYK files store inverted samples (255 is no ink).
    const bool inverted = d.cinfo.saw_Adobe_marker;
    if (cmyk) cmykRow.resize(static_cast<size_t>(out.width) * 4);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = static_cast<int>(d.cinfo.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : out.Row(y);
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) {
            std::strcpy(err.message, "data ends early");
            std::longjmp(err.jump, 1);
        }
        if (cmyk) {
            uint8_t* o = out.Row(y);
            for (int x = 0; x < out.width; ++x) {
                int c = cmykRow[4 * x], m = cmykRow[4 * x + 1], yy = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                o[3 * x] = static_cast<uint8_t>((yy * k + 127) / 255);
                o[3 * x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
                o[3 * x + 2] = static_cast<uint8_t>((c * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return DecodeResult::Ok;
}

namespace {

struct Compressor {
    jpeg_compress_struct cinfo{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~Compressor() {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

}  // namespace

bool EncodeJpegBgra(const uint8_t* bgra, int width, int height, size_t stride, int quality,
                    std::vector<unsigned char>& out) {
    if (!bgra || width <= 0 || height <= 0) return false;
    ErrorManager err;
    Compressor c;
    c.cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    if (setjmp(err.jump)) return false;
    jpeg_create_compress(&c.cinfo);
    jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
    c.cinfo.image_width = static_cast<JDIMENSION>(width);
    c.cinfo.image_height = static_cast<JDIMENSION>(height);
    c.cinfo.input_components = 4;
    c.cinfo.in_color_space = JCS_EXT_BGRX;  // the alpha byte is not encoded
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, quality, TRUE);
    jpeg_start_compress(&c.cinfo, TRUE);
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgra + stride * c.cinfo.next_scanline);
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    out.assign(c.buffer, c.buffer + c.size);
    return true;
}

}  // namespace vemo::platform::gdi::detail
