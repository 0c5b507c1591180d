#pragma once
// Pixel surfaces for the window facility: the backing store of a top-level window and the
// device contexts drawing on it. Not for the programs' code (they use GetDC and BeginPaint).
//
// A surface is 32-bit (premultiplied ARGB in native byte order, opaque white when made) and
// at most 32767 pixels a side. A surface context draws with its logical origin at a point of
// the surface and only inside its clip (a list of rectangles in surface coordinates).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"

namespace vemo::platform::gdi {

namespace detail {
struct Surface;
}
using SurfacePtr = std::shared_ptr<detail::Surface>;

// A straight-alpha 0xAARRGGBB pixel in cairo's premultiplied form (colour times alpha / 255,
// rounded to the nearest).
inline uint32_t PremultipliedPixel(uint32_t straight) {
    const uint32_t a = straight >> 24;
    auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (times((straight >> 16) & 0xff) << 16) | (times((straight >> 8) & 0xff) << 8) | times(straight & 0xff);
}

// The largest side of a surface.
constexpr int kMaxSurfaceSide = 32767;

// Null when a side is negative or above kMaxSurfaceSide, or the pixels cannot be had.
SurfacePtr CreateSurface(int width, int height);
SIZE SurfaceSize(const SurfacePtr& surface);
// Keeps the overlapping pixels, white elsewhere; false for sizes CreateSurface refuses.
bool ResizeSurface(const SurfacePtr& surface, int width, int height);

// An opaque surface (the default: a window's store) keeps alpha 0xFF under raster copies; a
// surface made not opaque (a layered window's store) keeps the straight alpha it is given.
void SetSurfaceOpaque(const SurfacePtr& surface, bool opaque);

HDC CreateSurfaceDC(const SurfacePtr& surface, POINT origin, const std::vector<RECT>& clip);
// The screen's context (GetDC(NULL)): it measures text and reports the screen, and draws on
// a 1x1 surface nobody sees. Released with DeleteSurfaceDC.
HDC CreateScreenDC();
// Where GetDeviceCaps finds the primary screen's size (1920x1080 until set).
void SetScreenSizeSource(SIZE (*source)());
// False for contexts not made by CreateSurfaceDC (or already deleted).
bool DeleteSurfaceDC(HDC hdc);
bool IsSurfaceDC(HDC hdc);

// Writes the part of the surface (surface coordinates, clipped to it) to a PNG file; the path
// may use "\" or "/". A surface that is not opaque is written with its straight alpha.
bool WriteSurfacePng(const SurfacePtr& surface, const RECT& part, const std::wstring& path);
// The pixels of the part as 0xAARRGGBB rows (opaque pixels have AA = 0xFF), for a display.
bool ReadSurfacePixels(const SurfacePtr& surface, const RECT& part, std::vector<uint32_t>* pixels);

}  // namespace vemo::platform::gdi
