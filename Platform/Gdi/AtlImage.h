#pragma once
// CImage: a picture held as a DIB section, loaded from PNG, JPEG, BMP, GIF (first frame) or
// ICO data, drawn with the GDI blits.
//
// Loaded pictures have the decoded depth: 32 bits with straight alpha (images with alpha),
// 24 bits (opaque colour), 8 bits with the colour table (palette without transparency,
// greyscale). They are bottom-up DIB sections: GetPitch is negative and GetBits points at the
// top row, so that GetBits() + y * GetPitch() is row y. Draw alpha-blends a picture with an
// alpha channel by its per-pixel alpha and copies any other (with a transparent colour set,
// that colour is left out).
//
// Errors are HRESULTs: E_FAIL for data that is no supported image or is damaged,
// E_OUTOFMEMORY for an image beyond the decoders' limits, the file's error for a path that
// cannot be read; LastImageError() tells why in words. A CImage belongs to one thread.

#include <string>

#include "Platform/Base/WinTypes.h"
#include "Platform/Com/Stream.h"
#include "Platform/Gdi/Gdi.h"

class CImage {
public:
    enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };
    static constexpr DWORD createAlphaChannel = 0x01;

    CImage() = default;
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    HRESULT Load(IStream* stream);
    HRESULT Load(LPCWSTR path);
    // bpp 1, 8, 24 or 32; a negative height makes a top-down section. FALSE when it cannot be
    // made. createAlphaChannel (32 bits only) marks the picture as having alpha.
    BOOL Create(int width, int height, int bpp, DWORD flags = 0);
    // Saves by the path's extension: ".jpg" or ".jpeg" (any case) as a baseline JPEG of
    // quality kJpegQuality (alpha dropped), anything else as a 32-bit PNG.
    static constexpr int kJpegQuality = 75;
    HRESULT Save(LPCWSTR path) const;
    void Destroy();
    bool IsNull() const { return m_bitmap == nullptr; }
    // Takes ownership of a DIB section (or bitmap); the orientation is the section's own.
    void Attach(HBITMAP bitmap, DIBOrientation orientation = DIBOR_DEFAULT);
    HBITMAP Detach();
    operator HBITMAP() const { return m_bitmap; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBPP() const { return m_bpp; }
    int GetPitch() const { return m_pitch; }
    void* GetBits() { return m_bits; }
    const void* GetBits() const { return m_bits; }
    void* GetPixelAddress(int x, int y);
    bool IsDIBSection() const { return m_isDib; }
    bool IsIndexed() const { return m_bpp <= 8; }
    int GetMaxColorTableEntries() const { return m_bpp <= 8 ? 1 << m_bpp : 0; }
    bool HasAlphaChannel() const { return m_hasAlpha; }
    void SetHasAlphaChannel(bool hasAlpha) { m_hasAlpha = hasAlpha; }

    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    void SetPixelRGB(int x, int y, BYTE r, BYTE g, BYTE b) { SetPixel(x, y, RGB(r, g, b)); }
    void GetColorTable(UINT first, UINT count, RGBQUAD* colors) const;
    void SetColorTable(UINT first, UINT count, const RGBQUAD* colors);
    // A colour-table index drawn as nothing by Draw (-1 for none); returns the former one.
    LONG SetTransparentColor(LONG index);
    LONG GetTransparentColor() const { return m_transparentIndex; }

    // A memory context with the picture selected; calls nest and each GetDC needs its
    // ReleaseDC.
    HDC GetDC() const;
    void ReleaseDC() const;

    BOOL Draw(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) const;
    BOOL Draw(HDC dest, const RECT& rectDest, const RECT& rectSrc) const;
    BOOL Draw(HDC dest, int xDest, int yDest, int wDest, int hDest) const;
    BOOL Draw(HDC dest, const RECT& rectDest) const;
    BOOL Draw(HDC dest, int xDest, int yDest) const;
    BOOL Draw(HDC dest, const POINT& pointDest) const;

    BOOL BitBlt(HDC dest, int xDest, int yDest, DWORD rop = SRCCOPY) const;
    BOOL BitBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                    DWORD rop = SRCCOPY) const;
    // crTransparent CLR_INVALID: the transparent colour of SetTransparentColor.
    BOOL TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, UINT crTransparent = CLR_INVALID) const;
    BOOL TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                        UINT crTransparent = CLR_INVALID) const;
    BOOL AlphaBlend(HDC dest, int xDest, int yDest, BYTE srcAlpha = 0xff, BYTE blendOp = AC_SRC_OVER) const;
    BOOL AlphaBlend(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                    BYTE srcAlpha = 0xff, BYTE blendOp = AC_SRC_OVER) const;

private:
    HRESULT LoadBytes(const unsigned char* data, size_t size);
    void Describe(HBITMAP bitmap, DIBOrientation orientation);
    COLORREF TransparentColorRef() const;

    HBITMAP m_bitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int m_pitch = 0;
    void* m_bits = nullptr;
    bool m_isDib = false;
    bool m_hasAlpha = false;
    LONG m_transparentIndex = -1;
    mutable HDC m_dc = nullptr;
    mutable int m_dcRefs = 0;
    mutable HGDIOBJ m_oldBitmap = nullptr;
};

namespace vemo::platform::gdi {

// Why the last failed image load or save of this thread failed ("unknown image format",
// "damaged image: <reason>", "image too large: WxH", or the file's error).
std::string LastImageError();

}  // namespace vemo::platform::gdi
