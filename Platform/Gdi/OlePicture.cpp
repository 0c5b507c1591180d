// OLE pictures over the Gdi decoders: OleLoadPicture, and the drawing of the pictures of
// Com/Picture.h (their handles closed, measured and rendered here).
#include "Platform/Gdi/OlePicture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Gdi/Icons.h"
#include "Platform/Gdi/ImageCodec.h"

namespace {

namespace d = vemo::platform::gdi::detail;

BOOL Blit(HDC to, int x, int y, int w, int h, HDC from, int sx, int sy, int sw, int sh, bool alpha) {
    if (alpha) {
        // A constant alpha of 255 adds no fading, leaving the blend to the alpha of each pixel.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        return AlphaBlend(to, x, y, w, h, from, sx, sy, sw, sh, blend);
    }
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining their
    // colours.
    SetStretchBltMode(to, COLORONCOLOR);
    return StretchBlt(to, x, y, w, h, from, sx, sy, sw, sh, SRCCOPY);
}

// Render: the source rectangle in HIMETRIC, y going up from the bottom row.
HRESULT RenderPicture(UINT type, void* handle, void* target, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc,
                      LONG cxSrc, LONG cySrc, LONG hmWidth, LONG hmHeight) {
    HDC hdc = static_cast<HDC>(target);
    // Negative source heights pass, since the usual upright call has one.
    if (!hdc || cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
    // An icon is drawn whole into the destination; the source rectangle plays no part.
    if (type == PICTYPE_ICON) {
        return DrawIconEx(hdc, x, y, static_cast<HICON>(handle), cx, cy, 0, nullptr, DI_NORMAL) ? S_OK : E_FAIL;
    }
    // Also guarantees the divisors below are positive.
    if (type != PICTYPE_BITMAP || hmWidth <= 0 || hmHeight <= 0) return E_FAIL;
    auto* bitmap = static_cast<HBITMAP>(handle);
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info)) return E_FAIL;
    const int width = info.bmWidth, height = info.bmHeight;
    const bool alpha = info.bmBitsPixel == 32;  // decoded pictures are 32 bits only with alpha
    const double hmW = hmWidth, hmH = hmHeight;
    // From HIMETRIC to pixels by proportion: in a picture 96 pixels and 2540 units wide, 1270
    // becomes column 48.
    const int sx = static_cast<int>(std::lround(xSrc * width / hmW));
    const int sw = static_cast<int>(std::lround(cxSrc * width / hmW));
    // Turns the upward y into a row counted from the top. For 96 rows and 2540 units, ySrc = 2540
    // with cySrc = -2540 gives top 0 and sh 96; ySrc = 0 with cySrc = 2540 gives top 96 and sh
    // -96, the mirrored case.
    const int top = static_cast<int>(std::lround((hmH - ySrc) * height / hmH));
    const int sh = static_cast<int>(std::lround(-cySrc * height / hmH));
    HDC memory = CreateCompatibleDC(hdc);
    if (!memory) return E_FAIL;
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL ok = TRUE;
    if (sh > 0) {
        ok = Blit(hdc, x, y, cx, cy, memory, sx, top, sw, sh, alpha);
    } else {
        // Mirrored top to bottom (the source runs up): row by row from its bottom.
        const int rows = -sh;
        for (LONG r = 0; r < cy && ok; ++r) {
            // With top 96, 96 rows and cy 48, the rows read are 95, 93 and so on down to 1. The
            // product is taken in long long because it can pass the range of int.
            const int src = top - 1 - static_cast<int>(static_cast<long long>(r) * rows / cy);
            ok = Blit(hdc, x, y + r, cx, 1, memory, sx, src, sw, 1, alpha);
        }
    }
    // The bitmap outlives this DC and must leave it first, as DeleteObject refuses an object that
    // is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok ? S_OK : E_FAIL;
}

void ClosePicture(UINT type, void* handle) {
    if (type == PICTYPE_BITMAP) DeleteObject(static_cast<HGDIOBJ>(handle));
    else if (type == PICTYPE_ICON) DestroyIcon(static_cast<HICON>(handle));
}

// Gives the size in pixels; the outputs count only when it returns true.
bool PictureSize(UINT type, void* handle, LONG* width, LONG* height) {
    if (type == PICTYPE_BITMAP) {
        BITMAP info{};
        if (!GetObjectW(static_cast<HBITMAP>(handle), sizeof info, &info)) return false;
        *width = info.bmWidth;
        *height = info.bmHeight;
        return true;
    }
    if (type == PICTYPE_ICON) {
        ICONINFO ii{};
        if (!GetIconInfo(static_cast<HICON>(handle), &ii)) return false;
        BITMAP info{};
        // The colour bitmap has the icon's own size. Without one, the mask holds two masks
        // stacked, so a 32 x 32 icon measures 32 x 64 and the height is halved below.
        const bool ok = GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof info, &info) != 0;
        // GetIconInfo makes both bitmaps for the caller, who has to delete them.
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
        *width = info.bmWidth;
        *height = ii.hbmColor ? info.bmHeight : info.bmHeight / 2;
        return ok;
    }
    return false;
}

// The pictures of the process are drawn, measured and closed by this facility.
struct PictureHooks {
    // Runs during static initialisation through g_pictureHooks, so no one has to call it, but the
    // three setters must work that early.
    PictureHooks() {
        vemo::platform::com::SetPictureHandleCloser(ClosePicture);
        vemo::platform::com::SetPictureSizeReader(PictureSize);
        vemo::platform::com::SetPictureRenderer(RenderPicture);
    }
} g_pictureHooks;

}  // namespace

// Reads the bytes, decodes them, drops an unused fourth channel and hands the result to a new
// picture as a DIB section. The run mode argument is ignored.
HRESULT OleLoadPicture(LPSTREAM stream, LONG size, BOOL, REFIID riid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream || size < 0) return E_INVALIDARG;
    std::vector<unsigned char> bytes;
    if (size == 0) {
        if (!d::ReadStream(stream, bytes)) return CTL_E_INVALIDPICTURE;
    } else {
        // The size the caller claims must be there.
        bytes.resize(static_cast<size_t>(size));
        ULONG got = 0;
        // One Read has to deliver everything; a short count fails even when the call itself
        // succeeds.
        if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(size), &got)) || got != static_cast<ULONG>(size))
            return CTL_E_INVALIDPICTURE;
    }
    if (bytes.empty()) return CTL_E_INVALIDPICTURE;
    d::DecodedImage image;
    if (d::DecodeImage(bytes.data(), bytes.size(), image) != d::DecodeResult::Ok) return CTL_E_INVALIDPICTURE;
    // Only pictures with alpha keep 32 bits (Render blends them).
    if (image.bpp == 32 && !image.alpha) {
        d::DecodedImage opaque;
        // Copies the first three of every four bytes: pixel 2 goes from bytes 8 to 10 into bytes 6
        // to 8. Without this, RenderPicture would take the 32 bits as a sign of alpha and blend.
        opaque.Allocate(image.width, image.height, 24);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) std::memcpy(opaque.Row(y) + x * 3, image.Row(y) + x * 4, 3);
        image = std::move(opaque);
    }
    HBITMAP bitmap = d::MakeDibSection(image, nullptr);
    if (!bitmap) return E_OUTOFMEMORY;
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    // TRUE makes the picture the owner of the bitmap; if the creation fails, it is deleted here
    // instead.
    const HRESULT hr = OleCreatePictureIndirect(&desc, riid, TRUE, out);
    if (FAILED(hr)) DeleteObject(bitmap);
    return hr;
}

namespace vemo::platform::gdi {

HBITMAP PictureBitmap(IPicture* picture) {
    // Starts as a value other than PICTYPE_BITMAP, so the result is null unless PictureHandle
    // reports a bitmap.
    UINT type = 0;
    void* handle = vemo::platform::com::PictureHandle(picture, &type);
    return type == PICTYPE_BITMAP ? static_cast<HBITMAP>(handle) : nullptr;
}

}  // namespace vemo::platform::gdi
