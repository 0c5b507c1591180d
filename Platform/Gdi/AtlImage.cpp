// CImage over the decoders and the DIB sections of the facility.
#include "Platform/Gdi/AtlImage.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"

namespace vemo::platform::gdi {

namespace {

// Each thread has its own text. A successful load or save does not clear it, so read it only after
// a failure.
thread_local std::string t_lastImageError;

// Streams larger than this are not read (no image within the decoders' limits needs more).
constexpr size_t kMaxImageBytes = size_t{256} << 20;

}  // namespace

std::string LastImageError() { return t_lastImageError; }

namespace detail {

void SetImageError(const std::string& text) { t_lastImageError = text; }

// Appends the stream to bytes in chunks of 64 KiB until a read succeeds with no data, which marks
// the end. On false, bytes may hold the part read so far.
bool ReadStream(IStream* stream, std::vector<unsigned char>& bytes) {
    unsigned char chunk[64 * 1024];
    for (;;) {
        ULONG n = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &n))) return false;
        if (n == 0) return true;
        if (bytes.size() + n > kMaxImageBytes) return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

bool ReadImageFile(LPCWSTR path, std::vector<unsigned char>& bytes, DWORD* error) {
    *error = 0;
    if (!path) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    if (!in) {
        *error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the position cannot be told, which the check below refuses together with
    // sizes over the limit.
    const auto size = static_cast<long long>(in.tellg());
    in.seekg(0);
    if (size < 0 || static_cast<unsigned long long>(size) > kMaxImageBytes) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        *error = ERROR_READ_FAULT;
        return false;
    }
    return true;
}

// The text of a failed decode, as LastImageError gives it.
std::string DecodeErrorText(DecodeResult r, const DecodedImage& image) {
    switch (r) {
        case DecodeResult::Unknown: return "unknown image format";
        case DecodeResult::TooLarge: return "image too large: " + image.reason;
        case DecodeResult::Damaged: return "damaged image: " + (image.reason.empty() ? std::string("damaged") : image.reason);
        case DecodeResult::Ok: break;
    }
    return std::string();
}

// A bottom-up DIB section holding the decoded pixels.
HBITMAP MakeDibSection(const DecodedImage& image, void** bitsOut) {
    // BITMAPINFO declares room for one colour only, so the buffer is sized for the header and a
    // full table of 256. With an empty palette biClrUsed stays 0 and CreateDIBSection reads a full
    // table, which the zeroed buffer can supply.
    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = image.width;
    bmi->bmiHeader.biHeight = image.height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = static_cast<WORD>(image.bpp);
    bmi->bmiHeader.biCompression = BI_RGB;
    if (image.bpp <= 8) {
        const size_t n = std::min<size_t>(image.colors.size(), 256);
        bmi->bmiHeader.biClrUsed = static_cast<DWORD>(n);
        std::memcpy(bmi->bmiColors, image.colors.data(), n * sizeof(RGBQUAD));
    }
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm || !bits) return nullptr;
    const size_t pitch = image.Pitch();
    auto* base = static_cast<unsigned char*>(bits);
    // A bottom-up section starts with the bottom row: with a height of 3, image row 0 goes to
    // memory row 2. The copy needs image.Pitch() to equal the section's row size, which is rounded
    // up to four bytes.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(base + pitch * static_cast<size_t>(image.height - 1 - y), image.Row(y), pitch);
    if (bitsOut) *bitsOut = bits;
    return bm;
}

HBITMAP MakeBgraSection(const uint8_t* bgra, int width, int height, size_t stride) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A negative height asks for a top-down section, so row y of the source is row y of the
    // section.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm || !bits) return bm;
    // Rows of 32-bit pixels have no padding in the section, while the source may have some: it
    // advances by stride, but only width * 4 bytes are copied.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * width * 4, bgra + stride * y,
                    static_cast<size_t>(width) * 4);
    return bm;
}

// Fills out with 32-bit rows, top row first, letting GetDIBits convert from the bitmap's own
// depth. False means that fewer rows than asked for came back.
bool ReadBgra(HBITMAP bitmap, int width, int height, std::vector<uint8_t>& out) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    out.assign(static_cast<size_t>(width) * height * 4, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    return lines == height;
}

}  // namespace detail
}  // namespace vemo::platform::gdi

using namespace vemo::platform::gdi::detail;

CImage::~CImage() { Destroy(); }

HRESULT CImage::LoadBytes(const unsigned char* data, size_t size) {
    // The old picture goes first, so a failed decode leaves the object empty rather than with the
    // former picture.
    Destroy();
    DecodedImage image;
    const DecodeResult r = DecodeImage(data, size, image);
    if (r != DecodeResult::Ok) {
        SetImageError(DecodeErrorText(r, image));
        return r == DecodeResult::TooLarge ? E_OUTOFMEMORY : E_FAIL;
    }
    HBITMAP bm = MakeDibSection(image, nullptr);
    if (!bm) {
        SetImageError("out of memory");
        return E_OUTOFMEMORY;
    }
    // Attach clears the alpha flag, so the flag can be set only after it.
    Attach(bm, DIBOR_BOTTOMUP);
    m_hasAlpha = image.bpp == 32 && image.alpha;
    return S_OK;
}

HRESULT CImage::Load(IStream* stream) {
    if (!stream) return E_INVALIDARG;
    std::vector<unsigned char> bytes;
    if (!ReadStream(stream, bytes)) {
        SetImageError("cannot read the stream");
        return E_FAIL;
    }
    return LoadBytes(bytes.data(), bytes.size());
}

HRESULT CImage::Load(LPCWSTR path) {
    std::vector<unsigned char> bytes;
    DWORD error = 0;
    if (!ReadImageFile(path, bytes, &error)) {
        // LoadBytes is not reached on this path, so the old picture is dropped here to leave the
        // object empty, as after a failed decode.
        Destroy();
        SetImageError(error == ERROR_FILE_NOT_FOUND ? "file not found" : "cannot read the file");
        return HRESULT_FROM_WIN32(error);
    }
    return LoadBytes(bytes.data(), bytes.size());
}

BOOL CImage::Create(int width, int height, int bpp, DWORD flags) {
    Destroy();
    if (width <= 0 || height == 0 || !(bpp == 1 || bpp == 8 || bpp == 24 || bpp == 32)) return FALSE;
    std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = width;
    bmi->bmiHeader.biHeight = height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi->bmiHeader.biCompression = BI_RGB;
    if (bpp <= 8) {
        // A grey ramp until the caller sets its own colours.
        const int n = 1 << bpp;
        bmi->bmiHeader.biClrUsed = static_cast<DWORD>(n);
        for (int i = 0; i < n; ++i) {
            // Spreads the entries evenly from black to white: 1 bit gives 0 and 255, and 8 bits
            // give v equal to i, since n - 1 is 255.
            const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
            bmi->bmiColors[i] = RGBQUAD{v, v, v, 0};
        }
    }
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm) return FALSE;
    Attach(bm, height < 0 ? DIBOR_TOPDOWN : DIBOR_BOTTOMUP);
    m_hasAlpha = bpp == 32 && (flags & createAlphaChannel);
    return TRUE;
}

// Caches the size, depth and row layout of the bitmap. The orientation passed in is ignored; the
// sign of the height in the section's own header decides it.
void CImage::Describe(HBITMAP bitmap, DIBOrientation) {
    DIBSECTION ds{};
    const int n = GetObjectW(bitmap, sizeof ds, &ds);
    m_width = ds.dsBm.bmWidth;
    m_height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    m_bpp = ds.dsBm.bmBitsPixel;
    // GetObjectW fills a whole DIBSECTION only for a DIB section. For another bitmap it returns a
    // smaller size, and m_bits stays null, which sends pixel access through GDI.
    m_isDib = n == static_cast<int>(sizeof(DIBSECTION)) && ds.dsBm.bmBits;
    if (!m_isDib) {
        m_bits = nullptr;
        m_pitch = 0;
        return;
    }
    const int widthBytes = ds.dsBm.bmWidthBytes;
    auto* base = static_cast<unsigned char*>(ds.dsBm.bmBits);
    // In a bottom-up section the top row is last in memory, so m_bits points there and the pitch
    // is negative. With 3 rows of 12 bytes, m_bits is base + 24 and row 2 is back at base.
    if (ds.dsBmih.biHeight > 0) {
        m_pitch = -widthBytes;
        m_bits = base + static_cast<size_t>(widthBytes) * (m_height - 1);
    } else {
        m_pitch = widthBytes;
        m_bits = base;
    }
}

// Drops the current picture before taking the new one, so the handle passed in must not be the one
// already held. Null just leaves the object empty.
void CImage::Attach(HBITMAP bitmap, DIBOrientation orientation) {
    Destroy();
    m_bitmap = bitmap;
    if (!bitmap) return;
    Describe(bitmap, orientation);
    m_hasAlpha = false;
    m_transparentIndex = -1;
}

// Gives the handle to the caller, who must then delete it. Open contexts are closed first, however
// deeply nested, because the bitmap must be out of m_dc before it is handed on or deleted; a
// context obtained from GetDC is invalid afterwards.
HBITMAP CImage::Detach() {
    while (m_dcRefs > 0) ReleaseDC();
    HBITMAP bm = m_bitmap;
    m_bitmap = nullptr;
    m_width = m_height = m_bpp = m_pitch = 0;
    m_bits = nullptr;
    m_isDib = m_hasAlpha = false;
    m_transparentIndex = -1;
    return bm;
}

void CImage::Destroy() {
    HBITMAP bm = Detach();
    if (bm) DeleteObject(bm);
}

// Counts from the top-left pixel and checks neither coordinate against the size. At 1 bit per
// pixel the result is the byte that holds the pixel: x = 10 gives byte 1 of the row.
void* CImage::GetPixelAddress(int x, int y) {
    if (!m_bits) return nullptr;
    return static_cast<unsigned char*>(m_bits) + static_cast<ptrdiff_t>(y) * m_pitch + (static_cast<ptrdiff_t>(x) * m_bpp) / 8;
}

COLORREF CImage::GetPixel(int x, int y) const {
    if (!m_bitmap || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    // Pixels of 24 and 32 bits lie in memory as blue, green, red and are read directly. Indexed
    // depths, and bitmaps without m_bits, go through GDI.
    if (m_bits && (m_bpp == 24 || m_bpp == 32)) {
        const auto* p = static_cast<const unsigned char*>(m_bits) + static_cast<ptrdiff_t>(y) * m_pitch + x * (m_bpp / 8);
        return RGB(p[2], p[1], p[0]);
    }
    HDC dc = GetDC();
    const COLORREF c = ::GetPixel(dc, x, y);
    ReleaseDC();
    return c;
}

void CImage::SetPixel(int x, int y, COLORREF color) {
    if (!m_bitmap || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    if (m_bits && (m_bpp == 24 || m_bpp == 32)) {
        auto* p = static_cast<unsigned char*>(GetPixelAddress(x, y));
        // The fourth byte of a 32-bit pixel, its alpha, keeps its value.
        p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
        return;
    }
    HDC dc = GetDC();
    ::SetPixel(dc, x, y, color);
    ReleaseDC();
}

// GDI reaches a colour table only through a context with the section selected, so the picture is
// selected for the length of the call.
void CImage::GetColorTable(UINT first, UINT count, RGBQUAD* colors) const {
    if (!m_bitmap || !colors) return;
    HDC dc = GetDC();
    GetDIBColorTable(dc, first, count, colors);
    ReleaseDC();
}

void CImage::SetColorTable(UINT first, UINT count, const RGBQUAD* colors) {
    if (!m_bitmap || !colors) return;
    HDC dc = GetDC();
    SetDIBColorTable(dc, first, count, colors);
    ReleaseDC();
}

LONG CImage::SetTransparentColor(LONG index) {
    const LONG old = m_transparentIndex;
    m_transparentIndex = index;
    return old;
}

// GDI's transparent blit wants a colour, not an index, so the index is looked up in the table.
// CLR_INVALID means there is none: no index is set, or the depth has no colour table.
COLORREF CImage::TransparentColorRef() const {
    if (m_transparentIndex < 0 || m_bpp > 8) return CLR_INVALID;
    RGBQUAD q{};
    GetColorTable(static_cast<UINT>(m_transparentIndex), 1, &q);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The first call makes the context; nested calls count up and return the same one. The members are
// mutable so that the const drawing methods can use it.
HDC CImage::GetDC() const {
    if (!m_bitmap) return nullptr;
    if (m_dcRefs++ == 0) {
        m_dc = CreateCompatibleDC(nullptr);
        // The bitmap selected before is kept, because ReleaseDC must put it back to free the
        // picture before the context is deleted.
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
    }
    return m_dc;
}

void CImage::ReleaseDC() const {
    if (m_dcRefs <= 0) return;
    if (--m_dcRefs == 0) {
        SelectObject(m_dc, m_oldBitmap);
        DeleteDC(m_dc);
        m_dc = nullptr;
        m_oldBitmap = nullptr;
    }
}

// The other Draw overloads end up here. Per-pixel alpha comes first, then the transparent colour,
// then a plain stretching copy. AlphaBlend runs with its default full opacity.
BOOL CImage::Draw(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) const {
    if (!m_bitmap || !dest) return FALSE;
    if (m_hasAlpha && m_bpp == 32) return AlphaBlend(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc);
    if (m_transparentIndex >= 0) return TransparentBlt(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc);
    return StretchBlt(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
}

BOOL CImage::Draw(HDC dest, const RECT& d, const RECT& s) const {
    return Draw(dest, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                s.bottom - s.top);
}

BOOL CImage::Draw(HDC dest, int xDest, int yDest, int wDest, int hDest) const {
    return Draw(dest, xDest, yDest, wDest, hDest, 0, 0, m_width, m_height);
}

BOOL CImage::Draw(HDC dest, const RECT& d) const { return Draw(dest, d.left, d.top, d.right - d.left, d.bottom - d.top); }

BOOL CImage::Draw(HDC dest, int xDest, int yDest) const { return Draw(dest, xDest, yDest, m_width, m_height); }

BOOL CImage::Draw(HDC dest, const POINT& p) const { return Draw(dest, p.x, p.y); }

BOOL CImage::BitBlt(HDC dest, int xDest, int yDest, DWORD rop) const {
    return BitBlt(dest, xDest, yDest, m_width, m_height, 0, 0, rop);
}

// GetDC and ReleaseDC are paired around the call, here and in the other blits, so a context the
// caller already holds stays open.
BOOL CImage::BitBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, DWORD rop) const {
    if (!m_bitmap) return FALSE;
    HDC src = GetDC();
    const BOOL ok = ::BitBlt(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, rop);
    ReleaseDC();
    return ok;
}

BOOL CImage::StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, DWORD rop) const {
    return StretchBlt(dest, xDest, yDest, wDest, hDest, 0, 0, m_width, m_height, rop);
}

BOOL CImage::StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                        DWORD rop) const {
    if (!m_bitmap) return FALSE;
    HDC src = GetDC();
    const BOOL ok = ::StretchBlt(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, rop);
    ReleaseDC();
    return ok;
}

BOOL CImage::TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, UINT crTransparent) const {
    return TransparentBlt(dest, xDest, yDest, wDest, hDest, 0, 0, m_width, m_height, crTransparent);
}

BOOL CImage::TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                            int hSrc, UINT crTransparent) const {
    if (!m_bitmap) return FALSE;
    // CLR_INVALID first stands for the picture's own transparent colour. If that is missing as
    // well, everything is copied.
    if (crTransparent == CLR_INVALID) crTransparent = TransparentColorRef();
    if (crTransparent == CLR_INVALID) return StretchBlt(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc);
    HDC src = GetDC();
    const BOOL ok = ::TransparentBlt(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, crTransparent);
    ReleaseDC();
    return ok;
}

BOOL CImage::AlphaBlend(HDC dest, int xDest, int yDest, BYTE srcAlpha, BYTE blendOp) const {
    return AlphaBlend(dest, xDest, yDest, m_width, m_height, 0, 0, m_width, m_height, srcAlpha, blendOp);
}

BOOL CImage::AlphaBlend(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                        BYTE srcAlpha, BYTE blendOp) const {
    if (!m_bitmap) return FALSE;
    // The whole picture is weighted by srcAlpha; the pixels' own alpha counts only when the
    // picture is marked as having an alpha channel.
    const BLENDFUNCTION bf{blendOp, 0, srcAlpha, static_cast<BYTE>(m_hasAlpha ? AC_SRC_ALPHA : 0)};
    HDC src = GetDC();
    const BOOL ok = ::AlphaBlend(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, bf);
    ReleaseDC();
    return ok;
}

// Gathers the picture into top-down rows of 32-bit pixels, the form both encoders take, then
// encodes in memory and writes. The file is opened only after the encoding, so a failed encoder
// leaves an existing file as it was.
HRESULT CImage::Save(LPCWSTR path) const {
    if (!m_bitmap || !path) return E_FAIL;
    std::vector<uint8_t> bgra(static_cast<size_t>(m_width) * m_height * 4);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            uint8_t* o = bgra.data() + (static_cast<size_t>(y) * m_width + x) * 4;
            if (m_bits && m_bpp == 32) {
                const auto* p = static_cast<const unsigned char*>(m_bits) + static_cast<ptrdiff_t>(y) * m_pitch + x * 4;
                std::memcpy(o, p, 4);
                // Without an alpha channel the fourth byte has no meaning, and a zero there would
                // make the PNG see-through.
                if (!m_hasAlpha) o[3] = 0xff;
            } else {
                const COLORREF c = GetPixel(x, y);
                o[0] = GetBValue(c), o[1] = GetGValue(c), o[2] = GetRValue(c), o[3] = 0xff;
            }
        }
    }
    // By the file name's extension: ".jpg" or ".jpeg" (any case) is a JPEG, anything else a PNG.
    std::wstring ext;
    const std::wstring name(path);
    const size_t dot = name.rfind(L'.');
    // A dot before the last separator belongs to a folder: "a.jpg/photo" has no extension and is
    // saved as a PNG.
    if (dot != std::wstring::npos && name.find_first_of(L"\\/", dot) == std::wstring::npos)
        for (wchar_t ch : name.substr(dot + 1)) ext += (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch + 32) : ch;
    const bool jpeg = ext == L"jpg" || ext == L"jpeg";
    std::vector<unsigned char> png;
    const size_t stride = static_cast<size_t>(m_width) * 4;
    if (!(jpeg ? EncodeJpegBgra(bgra.data(), m_width, m_height, stride, kJpegQuality, png)
               : EncodePngBgra(bgra.data(), m_width, m_height, stride, png))) {
        SetImageError("the encoder failed");
        return E_FAIL;
    }
    std::ofstream out(vemo::platform::NativePath(path), std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
        SetImageError("cannot write the file");
        return E_FAIL;
    }
    return S_OK;
}
