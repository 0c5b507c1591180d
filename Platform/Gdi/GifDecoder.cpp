// GIF decoding with giflib's record reader, so that every size is checked before pixels are
// stored, and frame composition.
#include "Platform/Gdi/GifDecoder.h"
#include "Platform/Gdi/ImageCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vemo::platform::gdi::detail {

namespace {

// Limits that keep hostile files from taking the machine's memory: the canvas (and any one
// frame) at most 32 M pixels, all frames' stored data at most 512 MB; a canvas side at most
// 32767 pixels (the largest surface that can be drawn).
constexpr size_t kMaxPixels = kMaxImagePixels;
constexpr int kMaxSide = kMaxImageSide;
constexpr size_t kMaxStoredBytes = size_t{1} << 29;
// This is charged for each frame on top of its pixels, so frames with few or no pixels also use up
// the budget. Empty frames alone reach 512 MB after 524288 of them, and the next one is refused.
constexpr size_t kFrameOverhead = 1024;

// A read position over the caller's bytes, which are not copied. pos never passes size, and
// ReadBytes relies on that when it subtracts the two.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// giflib calls this whenever it needs input. At the end of the data it returns fewer bytes than
// wanted, down to 0, which giflib takes as a read error. This is how a truncated file ends up as
// Damaged.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(wanted < 0 ? 0 : wanted), r->size - r->pos);
    std::memcpy(buffer, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

// Lets unique_ptr close the decoder on each early return of DecodeGif. The close error is dropped
// because the result has been decided by then.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Packs each entry as 0xAARRGGBB with full alpha: red 0x12, green 0x34, blue 0x56 gives
// 0xFF123456. The count is held to 256 because the indices are single bytes.
std::vector<uint32_t> Palette(const ColorMapObject* map) {
    std::vector<uint32_t> palette;
    const int count = std::clamp(map->ColorCount, 0, 256);
    palette.reserve(count);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.push_back(0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue);
    }
    return palette;
}

// Reads the image data of the current descriptor into the frame (rows in display order).
GifResult ReadFrame(GifFileType* gif, GifFrame& frame, size_t& stored) {
    // The descriptor belongs to giflib and was filled by DGifGetImageDesc, so that call must come
    // before this method.
    const GifImageDesc& d = gif->Image;
    if (d.Width < 0 || d.Height < 0) return GifResult::Damaged;
    const size_t area = static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height);
    if (area > kMaxPixels) return GifResult::TooLarge;
    // stored runs on over all frames of the file. Both limits are tested before indices is
    // allocated, so a header that promises too much costs no memory.
    stored += area + kFrameOverhead;
    if (stored > kMaxStoredBytes) return GifResult::TooLarge;

    // A local colour table takes precedence over the global one. With neither there is nothing to
    // turn indices into colours, and the file counts as damaged.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) return GifResult::Damaged;
    frame.palette = Palette(map);
    frame.left = d.Left;
    frame.top = d.Top;
    frame.width = d.Width;
    frame.height = d.Height;

    // Even a frame without pixels is followed by data blocks. They must be read to their end,
    // where giflib sets block to null, or the next record type would be taken from the middle of
    // them.
    if (area == 0) {
        // No pixels: skip the compressed blocks.
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return GifResult::Damaged;
        while (block) {
            if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return GifResult::Damaged;
        }
        return GifResult::Ok;
    }

    frame.indices.assign(area, 0);
    const size_t w = static_cast<size_t>(d.Width);
    if (d.Interlace) {
        // Interlaced rows arrive in four passes, and each is stored at its final place. With 10
        // rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        static const int kOffset[] = {0, 4, 2, 1};
        static const int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kOffset[pass]; y < d.Height; y += kStep[pass]) {
                if (DGifGetLine(gif, frame.indices.data() + y * w, d.Width) == GIF_ERROR) return GifResult::Damaged;
            }
        }
    } else {
        for (int y = 0; y < d.Height; ++y) {
            if (DGifGetLine(gif, frame.indices.data() + y * w, d.Width) == GIF_ERROR) return GifResult::Damaged;
        }
    }
    return GifResult::Ok;
}

// Cuts the frame to the canvas (frames may reach past the logical screen).
void Clip(GifFrame& f, int canvasWidth, int canvasHeight) {
    // Both edges are clamped, and the size follows from them. On a canvas 100 wide, a frame at
    // left 90 with width 20 keeps left 90, gets right 100 and so width 10. A frame wholly outside
    // ends up with width 0.
    const int left = std::clamp(f.left, 0, canvasWidth);
    const int top = std::clamp(f.top, 0, canvasHeight);
    const int right = std::clamp(f.left + f.width, 0, canvasWidth);
    const int bottom = std::clamp(f.top + f.height, 0, canvasHeight);
    int width = std::max(0, right - left);
    int height = std::max(0, bottom - top);
    // If one side vanishes the other is set to 0 too, so that an empty frame has one form and the
    // copy loop does not run.
    if (width == 0 || height == 0) width = height = 0;
    if (left == f.left && top == f.top && width == f.width && height == f.height) return;
    std::vector<uint8_t> clipped(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Source rows are addressed with the frame's old position and width, so f's fields may be
        // overwritten only after this loop.
        const uint8_t* src = f.indices.data() + static_cast<size_t>(y + top - f.top) * f.width + (left - f.left);
        std::memcpy(clipped.data() + static_cast<size_t>(y) * width, src, width);
    }
    f.indices = std::move(clipped);
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
}

}  // namespace

// Walks the records up to the trailer, collects the frames, then fixes the canvas size and clips
// the frames to it. After any result but Ok, out may hold frames that were read before the failure
// and not yet clipped, so callers must not draw from it.
GifResult DecodeGif(const unsigned char* data, size_t size, GifImage& out) {
    out = GifImage{};
    if (!data || size < 6 || (std::memcmp(data, GIF87_STAMP, 6) != 0 && std::memcmp(data, GIF89_STAMP, 6) != 0)) {
        return GifResult::NotGif;
    }
    // giflib keeps a pointer to reader. It is declared before gif so that it is destroyed after
    // the decoder has been closed.
    Reader reader{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
    if (!gif) return GifResult::Damaged;

    // A graphic control block applies to the next image only. haveGcb is therefore reset after
    // each frame, and a frame without a block keeps the defaults of GifFrame.
    GraphicsControlBlock gcb{};
    bool haveGcb = false;
    size_t stored = 0;
    for (bool done = false; !done;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return GifResult::Damaged;
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return GifResult::Damaged;
                GifFrame frame;
                const GifResult r = ReadFrame(gif.get(), frame, stored);
                if (r != GifResult::Ok) return r;
                if (haveGcb) {
                    frame.transparent = gcb.TransparentColor;
                    frame.disposal = gcb.DisposalMode;
                    frame.delay = static_cast<uint32_t>(std::max(0, gcb.DelayTime));
                    out.hasDelays = true;
                }
                haveGcb = false;
                out.frames.push_back(std::move(frame));
                break;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return GifResult::Damaged;
                // block[0] is the length of the sub-block and its data starts at block + 1. A
                // block of the wrong length is refused by giflib and leaves haveGcb as it was.
                if (code == GRAPHICS_EXT_FUNC_CODE && block &&
                    DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                    haveGcb = true;
                }
                // Extensions of every kind are read to their last sub-block, so that the reader
                // stands on the next record.
                while (block) {
                    if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return GifResult::Damaged;
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
                done = true;
                break;
            default:
                return GifResult::Damaged;
        }
    }
    if (out.frames.empty()) return GifResult::Damaged;

    // A logical screen of no size takes the extent of the frames.
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    if (out.width <= 0 || out.height <= 0) {
        out.width = out.height = 0;
        for (const GifFrame& f : out.frames) {
            out.width = std::max(out.width, f.left + f.width);
            out.height = std::max(out.height, f.top + f.height);
        }
    }
    if (out.width <= 0 || out.height <= 0) return GifResult::Damaged;
    // The sides are tested as well as the area: a canvas of 40000 x 10 has few pixels but is still
    // too wide.
    if (out.width > kMaxSide || out.height > kMaxSide ||
        static_cast<size_t>(out.width) * static_cast<size_t>(out.height) > kMaxPixels) {
        return GifResult::TooLarge;
    }
    // Clipping has to wait until the canvas size is final. GifComposer writes without bounds
    // checks and depends on it.
    for (GifFrame& f : out.frames) Clip(f, out.width, out.height);
    return GifResult::Ok;
}

// Keeps a reference to image, which must outlive the composer and stay unchanged. SIZE_MAX in
// m_current means that nothing has been drawn, which is also the state that remains when there are
// no frames.
GifComposer::GifComposer(const GifImage& image)
    : m_image(image), m_canvas(static_cast<size_t>(image.width) * image.height, 0), m_current(SIZE_MAX) {
    Select(0);
}

// Each frame builds on the ones before it, so moving forward draws only the frames between: from 5
// to 7 it draws 6 and 7. Moving back from 5 to 2 clears the canvas and draws 0, 1 and 2.
void GifComposer::Select(size_t n) {
    if (n >= m_image.frames.size() || n == m_current) return;
    if (m_current == SIZE_MAX || n < m_current) {
        std::fill(m_canvas.begin(), m_canvas.end(), 0);
        m_current = SIZE_MAX;
    }
    while (m_current != n) Step();
}

void GifComposer::Fill(const GifFrame& f, std::vector<uint32_t>& canvas, uint32_t value) {
    for (int y = 0; y < f.height; ++y) {
        uint32_t* row = canvas.data() + static_cast<size_t>(f.top + y) * m_image.width + f.left;
        std::fill(row, row + f.width, value);
    }
}

// Advances by one frame: first the disposal of the frame now shown, then the drawing of the next.
// The caller makes sure that a next frame exists.
void GifComposer::Step() {
    if (m_current != SIZE_MAX) {
        const GifFrame& shown = m_image.frames[m_current];
        if (shown.disposal == DISPOSE_BACKGROUND) {
            // The rectangle becomes fully transparent; the file's background colour is not used.
            Fill(shown, m_canvas, 0);
        } else if (shown.disposal == DISPOSE_PREVIOUS && m_saved.size() == m_canvas.size()) {
            m_canvas = m_saved;
        }
    }
    const size_t next = m_current == SIZE_MAX ? 0 : m_current + 1;
    const GifFrame& f = m_image.frames[next];
    // The copy is taken after the previous frame's disposal and before this frame's pixels,
    // because that is the state its own disposal must bring back.
    if (f.disposal == DISPOSE_PREVIOUS) m_saved = m_canvas;
    const size_t colours = f.palette.size();
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* src = f.indices.data() + static_cast<size_t>(y) * f.width;
        uint32_t* dst = m_canvas.data() + static_cast<size_t>(f.top + y) * m_image.width + f.left;
        for (int x = 0; x < f.width; ++x) {
            const uint8_t index = src[x];
            // A skipped index leaves the pixel below in place; indices beyond the palette are
            // treated the same way. A transparent value of -1 matches no byte. Pixels are thus
            // either 0 or opaque, so they are the same premultiplied or straight.
            if (index == f.transparent || index >= colours) continue;
            dst[x] = f.palette[index];
        }
    }
    m_current = next;
}

}  // namespace vemo::platform::gdi::detail
