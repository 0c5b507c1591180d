// The GDI+ image encoders: their list, a picture made from a GDI bitmap and the BMP writer
// (Platform/Gdi/GdiPlus.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"

namespace Gdiplus {

namespace {

// {557CF400-1A04-11D3-9A73-0000F81EF32E} and its neighbours: the encoders' class ids.
constexpr CLSID kBmpEncoder = {0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kJpegEncoder = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kGifEncoder = {0x557CF402, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kBmpFormat = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kJpegFormat = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kGifFormat = {0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr GUID kPngFormat = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

constexpr DWORD kEncoderFlags = 0x10007;  // encoder, supports bitmaps, built in

// The rows hold only pointers to string literals, which live as long as the program. That is why
// GetImageEncoders can hand out plain byte copies that stay valid and need no freeing.
const ImageCodecInfo kEncoders[] = {
    {kBmpEncoder, kBmpFormat, L"Built-in BMP Codec", nullptr, L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp",
     kEncoderFlags, 1, 0, 0, nullptr, nullptr},
    {kJpegEncoder, kJpegFormat, L"Built-in JPEG Codec", nullptr, L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg",
     kEncoderFlags, 1, 0, 0, nullptr, nullptr},
    {kGifEncoder, kGifFormat, L"Built-in GIF Codec", nullptr, L"GIF", L"*.GIF", L"image/gif", kEncoderFlags, 1, 0, 0,
     nullptr, nullptr},
    {kPngEncoder, kPngFormat, L"Built-in PNG Codec", nullptr, L"PNG", L"*.PNG", L"image/png", kEncoderFlags, 1, 0, 0,
     nullptr, nullptr},
};
constexpr UINT kEncoderCount = sizeof kEncoders / sizeof kEncoders[0];

void Put16(std::vector<unsigned char>& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
void Put32(std::vector<unsigned char>& out, unsigned long v) {
    // Bytes go out lowest first whatever the host's byte order, and bits above the 32nd are
    // dropped: 54 becomes 36 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

}  // namespace

// Called before GetImageEncoders: the caller allocates the size in bytes given here and passes
// both numbers back unchanged.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size) {
    if (!numEncoders || !size) return InvalidParameter;
    *numEncoders = kEncoderCount;
    *size = kEncoderCount * sizeof(ImageCodecInfo);
    return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    // Both numbers must match exactly, so a larger buffer is refused as well; the copy below can
    // then take the whole table.
    if (!encoders || numEncoders != kEncoderCount || size != kEncoderCount * sizeof(ImageCodecInfo))
        return InvalidParameter;
    std::memcpy(encoders, kEncoders, sizeof kEncoders);
    return Ok;
}

// The result is a new object that the caller owns, also on failure, so the status has to be
// checked instead of the pointer. The palette argument is ignored.
Bitmap* Bitmap::FromHBITMAP(HBITMAP handle, HPALETTE) {
    BITMAP info{};
    if (!handle || GetObjectW(handle, sizeof info, &info) != static_cast<int>(sizeof info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0) {
        auto* failed = new Bitmap(0, 0);
        failed->m_status = InvalidParameter;
        return failed;
    }
    const int w = info.bmWidth, h = info.bmHeight;
    auto* out = new Bitmap(w, h, PixelFormat32bppARGB);
    if (out->GetLastStatus() != Ok) return out;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows, so row y of the buffer is row y of the picture and
    // the copy below needs no flip.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so w * h values are enough. The cast comes before the
    // multiplication because 50000 x 50000 would overflow an int.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    HDC screen = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(screen, handle, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(screen);
    // GetDIBits returns the number of rows it copied; a partial copy counts as a failure too.
    if (rows != h) {
        out->m_status = GenericError;
        return out;
    }
    Rect all(0, 0, w, h);
    BitmapData data{};
    if (out->LockBits(&all, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok) {
        out->m_status = GenericError;
        return out;
    }
    for (int y = 0; y < h; ++y) {
        // Stride counts bytes, so the offset is added to a byte pointer before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(data.Scan0) + static_cast<size_t>(y) * data.Stride);
        // The top byte of a BI_RGB pixel carries no alpha, so it is forced to opaque: 0x00123456
        // becomes 0xFF123456.
        for (int x = 0; x < w; ++x) row[x] = pixels[static_cast<size_t>(y) * w + x] | 0xFF000000u;
    }
    out->UnlockBits(&data);
    return out;
}

Status Image::Save(const WCHAR* path, const CLSID* encoder, const EncoderParameters*) {
    // A picture without pixel data answers with its own status, before the arguments are looked
    // at.
    if (!m_data) return m_status;
    if (!path || !encoder) return InvalidParameter;
    // Of the listed encoders only BMP passes here; the JPEG, GIF and PNG ids get
    // UnknownImageFormat.
    if (!IsEqualGUID(*encoder, kBmpEncoder)) return UnknownImageFormat;
    auto* self = dynamic_cast<Bitmap*>(this);
    if (!self) return NotImplemented;
    const int w = static_cast<int>(GetWidth()), h = static_cast<int>(GetHeight());
    Rect all(0, 0, w, h);
    BitmapData data{};
    if (self->LockBits(&all, ImageLockModeRead, PixelFormat24bppRGB, &data) != Ok) return GenericError;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, while 4
    // pixels take 12 and stay 12.
    const unsigned long stride = (static_cast<unsigned long>(w) * 3 + 3) / 4 * 4;
    const unsigned long imageBytes = stride * static_cast<unsigned long>(h);
    std::vector<unsigned char> file;
    file.reserve(54 + imageBytes);
    file.push_back('B');
    file.push_back('M');
    // The 54 bytes are the 14-byte file header plus the 40-byte info header; a 5 x 2 picture gives
    // 54 + 32 = 86.
    Put32(file, 54 + imageBytes);
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<unsigned long>(w));
    Put32(file, static_cast<unsigned long>(h));  // positive: bottom-up rows
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);  // BI_RGB
    Put32(file, imageBytes);
    Put32(file, 3780);  // 96 dpi in pixels per metre
    Put32(file, 3780);
    Put32(file, 0);
    Put32(file, 0);
    for (int y = h - 1; y >= 0; --y) {
        // The locked rows are stepped by their own stride, which may differ from the file's, so
        // just the pixel bytes are copied and the padding is added as zeros.
        const auto* row = static_cast<const unsigned char*>(data.Scan0) + static_cast<size_t>(y) * data.Stride;
        file.insert(file.end(), row, row + static_cast<size_t>(w) * 3);
        file.insert(file.end(), stride - static_cast<unsigned long>(w) * 3, 0);
    }
    // The pixels are already copied into the buffer, so the lock ends before the file is written.
    self->UnlockBits(&data);
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    return vemo::platform::ReplaceFileAtomically(vemo::platform::NativePath(path), bytes) ? Win32Error : Ok;
}

}  // namespace Gdiplus
