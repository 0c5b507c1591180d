#pragma once
// The frames of a GIF, found by walking its blocks (no pixel is decoded here: each frame is cut
// out as a GIF of its own, which the picture loader decodes).
//
// Contract:
// - SplitGif reads only inside [data, data + size): every block's length, sub-blocks included,
//   is checked against the bytes left before anything after it is read. A block that is
//   unknown, empty or runs past the end ends the walk; the graphics found before it stand.
// - A graphic is an optional graphic control extension, then any application or comment
//   extensions, then an image or a plain-text extension (or a plain-text extension alone).
// - StandaloneGif makes a whole GIF of one graphic: the source's header and global colour
//   table, the graphic's blocks and a trailer. The screen is the image's own size and the
//   image sits at 0, 0, so the picture decoded from it is the frame alone (drawn at the
//   frame's offset by the caller).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Header/LinkAide/LinkAideExport.h"

namespace linkaide {

struct GifGraphic {
    size_t begin = 0;  // the first block (the control extension when there is one)
    size_t end = 0;    // one past the image or plain-text block
    size_t image = 0;  // the image descriptor's position; 0 for a plain-text graphic
    int left = 0, top = 0, width = 0, height = 0;  // from the descriptor (plain text: its grid)
    int delay = -1;    // hundredths of a second; -1 without a control extension
    int disposal = 0;  // bits 2 to 4 of the control extension's packed byte
};

struct GifLayout {
    bool isGif = false;       // "GIF87a" or "GIF89a" and a whole screen descriptor
    int width = 0, height = 0;  // the logical screen
    size_t globalTable = 0;   // bytes of the global colour table
    std::vector<GifGraphic> graphics;
};

LINKAIDE_API GifLayout SplitGif(const unsigned char* data, size_t size);

LINKAIDE_API std::string StandaloneGif(const unsigned char* data, const GifLayout& layout, const GifGraphic& graphic);

}  // namespace linkaide
