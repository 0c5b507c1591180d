#pragma once
// Image decoding inside the Gdi facility: PNG (libpng), JPEG (libjpeg-turbo), BMP, ICO/CUR
// (our own readers) and GIF (GifDecoder.h) into DIB bytes, and PNG encoding.
//
// The format is told by the content, never by a name. Every decoder checks the image's sides
// and pixel count against one set of limits before it stores a pixel, and reads nothing
// outside the data it is given.
//
// Decoded pixels are rows top row first, each row 4-byte aligned (Pitch()):
//   32 bits: B, G, R, A with straight alpha (images with alpha: PNG with an alpha channel or
//            tRNS, 32-bit BMP whose alpha is used, icons, GIF with transparency);
//   24 bits: B, G, R (opaque colour images: JPEG, PNG and BMP without alpha);
//    8 bits: indices into `colors` (palette PNG and BMP without transparency, greyscale).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Com/Stream.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GifDecoder.h"

namespace vemo::platform::gdi::detail {

// The limits of every decoder (the GIF decoder's): a side at most 32767 pixels, at most 32 M
// pixels per image.
constexpr int kMaxImageSide = 32767;
constexpr size_t kMaxImagePixels = size_t{1} << 25;

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Gif, Ico, Cur };
enum class DecodeResult { Ok, Unknown, Damaged, TooLarge };

// "PNG", "JPEG", "BMP", "GIF", "ICO", "CUR" (empty for Unknown).
const char* ImageFormatName(ImageFormat f);
// The format by the data's signature.
ImageFormat SniffImage(const unsigned char* data, size_t size);
// True when the sides are within the limits (both at least 1).
bool ImageSizeAllowed(long long width, long long height);

struct DecodedImage {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    int bpp = 32;
    bool alpha = false;  // 32 bits with an alpha channel that is used
    std::vector<uint8_t> pixels;
    std::vector<RGBQUAD> colors;
    // Icon and cursor entries: the AND mask (1 byte per pixel, 1 = transparent) when the entry
    // had one, and a cursor's hotspot.
    std::vector<uint8_t> mask;
    POINT hotspot{0, 0};
    // GIF: every frame, for GDI+ (the pixels above are the first frame composed).
    std::shared_ptr<GifImage> gif;
    // Why a decode failed (damage) or the declared size (too large), for messages.
    std::string reason;

    size_t Pitch() const { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }
    uint8_t* Row(int y) { return pixels.data() + Pitch() * static_cast<size_t>(y); }
    const uint8_t* Row(int y) const { return pixels.data() + Pitch() * static_cast<size_t>(y); }
    // Sets the size and depth and allocates the pixels (zeroed); the size must be allowed.
    void Allocate(int w, int h, int bits);
};

// Decodes any supported format (an icon file gives its best entry: largest, then deepest).
DecodeResult DecodeImage(const unsigned char* data, size_t size, DecodedImage& out);

DecodeResult DecodePng(const unsigned char* data, size_t size, DecodedImage& out);
DecodeResult DecodeJpeg(const unsigned char* data, size_t size, DecodedImage& out);
// A BMP file ("BM" and its file header).
DecodeResult DecodeBmp(const unsigned char* data, size_t size, DecodedImage& out);
// A DIB without file header (BITMAPINFOHEADER or BITMAPCOREHEADER first, then colours and
// pixels), as RT_BITMAP resources hold them.
DecodeResult DecodeDib(const unsigned char* data, size_t size, DecodedImage& out);
DecodeResult DecodeGifImage(const unsigned char* data, size_t size, DecodedImage& out);

// One image of an icon or cursor: a PNG, or a DIB of doubled height (colour, then the 1-bit
// AND mask). Always 32 bits with alpha; the mask is kept.
DecodeResult DecodeIconImage(const unsigned char* data, size_t size, DecodedImage& out);
// Every entry of an ICO/CUR file, in the directory's order (cursors with their hotspots).
DecodeResult DecodeIconFile(const unsigned char* data, size_t size, std::vector<DecodedImage>& out,
                            std::string* reason = nullptr);

// How hard the PNG encoder works: Smallest tries each row filter and compresses at zlib's
// default level (files a program keeps); Quick filters each row by its left neighbour and
// compresses at the fastest level: for a picture of a window about a fifth of the time, for a
// file a few times as large (bench_imaging), as suits pictures of the screen taken while a
// program runs.
enum class PngEffort { Smallest, Quick };

// 32-bit straight RGBA PNG of width * height pixels given as B, G, R, A rows (stride bytes
// apart). False when the encoder fails.
bool EncodePngBgra(const uint8_t* bgra, int width, int height, size_t stride, std::vector<unsigned char>& out,
                   PngEffort effort = PngEffort::Smallest);
// A baseline colour JPEG of the same rows at the quality (1 to 100; the alpha bytes are not
// encoded). False when the encoder fails.
bool EncodeJpegBgra(const uint8_t* bgra, int width, int height, size_t stride, int quality,
                    std::vector<unsigned char>& out);

// The decoded image as 32-bit straight BGRA rows (width * 4 bytes each, top row first).
std::vector<uint8_t> ToBgra(const DecodedImage& image);

// ---- Shared by CImage, GDI+ and the icon calls ----

// The thread's text for vemo::platform::gdi::LastImageError.
void SetImageError(const std::string& text);
// "unknown image format", "damaged image: <reason>", "image too large: WxH".
std::string DecodeErrorText(DecodeResult r, const DecodedImage& image);
// The rest of a stream (false when it fails or passes 256 MB).
bool ReadStream(IStream* stream, std::vector<unsigned char>& bytes);
// A whole file by a layer path (false with ERROR_FILE_NOT_FOUND and kin in *error).
bool ReadImageFile(LPCWSTR path, std::vector<unsigned char>& bytes, DWORD* error);
// A bottom-up DIB section holding the decoded pixels (its bits in *bits when wanted).
HBITMAP MakeDibSection(const DecodedImage& image, void** bits);
// A 32-bit top-down DIB section holding a copy of straight BGRA rows `stride` bytes apart.
HBITMAP MakeBgraSection(const uint8_t* bgra, int width, int height, size_t stride);
// A bitmap's pixels (any depth) as 32-bit BGRA rows of width * 4 bytes, top row first.
bool ReadBgra(HBITMAP bitmap, int width, int height, std::vector<uint8_t>& out);

}  // namespace vemo::platform::gdi::detail
