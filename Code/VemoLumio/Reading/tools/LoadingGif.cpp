// Writes the reading view's loading animation (the skin's image 20024) as a GIF file:
// 140 x 40 pixels on the view's ground, five dots in a row of which one after the other is
// lit, 120 ms a step, looping for ever.
//
//   vemo-loading-gif OUT.gif
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 140, kHeight = 40;
constexpr int kDots = 5, kRadius = 6, kStep = 24;
constexpr int kDelayHundredths = 12;
// 0 the view's ground, 1 a resting dot, 2 the dot beside the lit one, 3 the lit dot.
constexpr GifColorType kPalette[4] = {{0xFB, 0xFB, 0xFB}, {0xC9, 0xD8, 0xEC}, {0x8F, 0xB8, 0xEA}, {0x3F, 0x96, 0xE6}};

std::vector<GifPixelType> Frame(int lit) {
    std::vector<GifPixelType> px(static_cast<size_t>(kWidth) * kHeight, 0);
    const int first = (kWidth - (kDots - 1) * kStep) / 2;
    for (int d = 0; d < kDots; ++d) {
        const int cx = first + d * kStep, cy = kHeight / 2;
        const int gap = (d - lit + kDots) % kDots;
        const GifPixelType colour = gap == 0 ? 3 : (gap == kDots - 1 ? 2 : 1);
        const int r = gap == 0 ? kRadius : kRadius - 1;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) px[static_cast<size_t>(y) * kWidth + x] = colour;
    }
    return px;
}

bool Write(GifFileType* gif) {
    ColorMapObject* map = GifMakeMapObject(4, kPalette);
    if (!map) return false;
    const bool screen = EGifPutScreenDesc(gif, kWidth, kHeight, 2, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!screen) return false;
    // Loop for ever (the NETSCAPE2.0 application extension, count 0).
    static const GifByteType kLoop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(gif, 3, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return false;
    for (int lit = 0; lit < kDots; ++lit) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = kDelayHundredths;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_ERROR) return false;
        if (EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_ERROR) return false;
        std::vector<GifPixelType> px = Frame(lit);
        for (int y = 0; y < kHeight; ++y)
            if (EGifPutLine(gif, px.data() + static_cast<size_t>(y) * kWidth, kWidth) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: vemo-loading-gif OUT.gif\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(argv[1], false, &error);
    if (!gif) {
        std::fprintf(stderr, "vemo-loading-gif: cannot write %s: %s\n", argv[1], GifErrorString(error));
        return 1;
    }
    EGifSetGifVersion(gif, true);
    const bool ok = Write(gif);
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !ok) {
        std::fprintf(stderr, "vemo-loading-gif: %s\n", GifErrorString(error));
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
