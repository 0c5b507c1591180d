/*
 * Turns a Layout of plain colour indices and 0xRRGGBB palettes into the bytes of a GIF held in a
 * string. Encode opens giflib with Write as its output function, so what the encoder emits lands
 * in that string, then puts the screen descriptor, the frames in order and the trailer. Map builds
 * the colour tables, and Check turns a giflib error code into an exception.
 */
#pragma once
// Test GIFs made in memory with giflib's encoder.

#include <gif_lib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vemo::test::gif {

struct Frame {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<uint8_t> pixels;    // colour indices, width * height, rows top to bottom
    std::vector<uint32_t> palette;  // 0xRRGGBB; empty: the global table
    int delay = -1;                 // hundredths; -1: no graphic control extension
    int transparent = -1;
    int disposal = DISPOSAL_UNSPECIFIED;
    bool interlace = false;
};

struct Layout {
    int width = 1;
    int height = 1;
    std::vector<uint32_t> palette;  // the global table (may be empty)
    std::vector<Frame> frames;
};

// A frame of one colour index.
inline Frame Solid(int width, int height, uint8_t index, int delay = -1) {
    Frame f;
    f.width = width;
    f.height = height;
    f.pixels.assign(static_cast<size_t>(width) * height, index);
    f.delay = delay;
    return f;
}

namespace detail {

// UserData is the string whose address Encode gave to EGifOpen. Returning n tells giflib that the
// whole block was taken; it treats a different count as a write error.
inline int Write(GifFileType* gif, const GifByteType* bytes, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), n);
    return n;
}

// giflib wants 2^n entries.
inline ColorMapObject* Map(const std::vector<uint32_t>& palette) {
    if (palette.empty()) return nullptr;
    // Five colours give a table of 8 whose last three entries stay black; a single colour still
    // gets 2.
    int count = 2;
    while (count < static_cast<int>(palette.size())) count *= 2;
    std::vector<GifColorType> colours(count, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) {
        // The cast keeps the low byte: 0x123456 shifted by 8 is 0x1234, which leaves 0x34 as
        // green.
        colours[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                  static_cast<GifByteType>(palette[i])};
    }
    return GifMakeMapObject(count, colours.data());
}

inline void Check(int rc, const char* what) {
    if (rc == GIF_ERROR) throw std::runtime_error(what);
}

}  // namespace detail

// The GIF file's bytes (with its trailer).
inline std::string Encode(const Layout& layout) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, detail::Write, &error);
    if (!gif) throw std::runtime_error("EGifOpen");
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = detail::Map(layout.palette);
    // giflib copies the table it is given, so ours is freed right after. A null one writes no
    // global table.
    detail::Check(EGifPutScreenDesc(gif, layout.width, layout.height, 8, 0, global), "screen");
    GifFreeMapObject(global);
    for (const Frame& f : layout.frames) {
        // Any one of the three settings brings the extension: transparent 3 with delay -1 writes
        // it with a delay of 0.
        if (f.delay >= 0 || f.transparent >= 0 || f.disposal != DISPOSAL_UNSPECIFIED) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            gcb.DelayTime = f.delay < 0 ? 0 : f.delay;
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            detail::Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext), "gcb");
        }
        // giflib drops the previous frame's table without freeing it.
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
        ColorMapObject* local = detail::Map(f.palette);
        detail::Check(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local), "desc");
        GifFreeMapObject(local);
        std::vector<GifPixelType> row(f.width);
        auto put = [&](int y) {
            // EGifPutLine takes a non-const line, so each row is copied out of the const frame.
            // Pixels must hold width * height entries.
            row.assign(f.pixels.begin() + static_cast<size_t>(y) * f.width,
                       f.pixels.begin() + static_cast<size_t>(y + 1) * f.width);
            detail::Check(EGifPutLine(gif, row.data(), f.width), "line");
        };
        // The interlace flag only marks the descriptor; the rows must be put in pass order here.
        // Ten rows go out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        if (f.interlace) {
            static const int kOffset[] = {0, 4, 2, 1};
            static const int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kOffset[pass]; y < f.height; y += kStep[pass]) put(y);
            }
        } else {
            for (int y = 0; y < f.height; ++y) put(y);
        }
    }
    detail::Check(EGifCloseFile(gif, &error), "close");
    return out;
}

}  // namespace vemo::test::gif
