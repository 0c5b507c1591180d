#pragma once
// GIF decoding (giflib) and the composition of frames into full 32-bit pictures.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemo::platform::gdi::detail {

struct GifFrame {
    // The frame's rectangle, clipped to the canvas; indices holds width * height entries.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;  // opaque ARGB, the local colour table or the global one
    int transparent = -1;           // colour index drawn as nothing, -1 for none
    int disposal = 0;               // 0, 1 keep; 2 clears the rectangle; 3 restores what was before
    uint32_t delay = 0;             // hundredths of a second
};

struct GifImage {
    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames;
    bool hasDelays = false;  // some frame has a graphic control extension
};

enum class GifResult { Ok, NotGif, Damaged, TooLarge };

// Decodes the whole image, up to its trailer: data that ends before it (a truncated file,
// whatever it still holds) is damage.
GifResult DecodeGif(const unsigned char* data, size_t size, GifImage& out);

// The canvas as frame after frame is drawn on it, honouring transparency and disposal.
class GifComposer {
public:
    explicit GifComposer(const GifImage& image);

    // Shows frame n (an index past the last is ignored); earlier frames are composed again
    // from the start when n lies behind the current one.
    void Select(size_t n);
    size_t Current() const { return m_current; }
    // Premultiplied ARGB, rows of width pixels, top row first.
    const uint32_t* Pixels() const { return m_canvas.data(); }

private:
    void Step();
    void Fill(const GifFrame& f, std::vector<uint32_t>& canvas, uint32_t value);

    const GifImage& m_image;
    std::vector<uint32_t> m_canvas;
    std::vector<uint32_t> m_saved;
    size_t m_current;
};

}  // namespace vemo::platform::gdi::detail
