#pragma once
// Device contexts and bitmaps.
//
// Headless: every window of this process gets an off-screen 32-bit surface of its client
// size, created on its first GetDC (opaque white) and kept in this facility while the window
// lives (the surfaces of windows that are gone are dropped as new ones come). A later
// GetDC after the window was resized resizes the surface and keeps the overlapping pixels.
// Device contexts of one window share its surface, from any thread; each drawing call holds
// the surface's lock. Memory device contexts draw into the 32-bit bitmap selected into them.

#include <string>

#include "Platform/Base/WinTypes.h"
#include "Platform/Window/Window.h"

struct HDC__;
typedef HDC__* HDC;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
typedef void* HGDIOBJ;

// 0x00BBGGRR.
typedef DWORD COLORREF;
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xff))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xff))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xff))
#define CLR_INVALID 0xFFFFFFFF

// A device context for the client area of a window of this process (NULL for a window that
// does not exist, with ERROR_INVALID_WINDOW_HANDLE). Release it with ReleaseDC.
HDC GetDC(HWND hWnd);
// 1 when hDC is a context of that window and is released now, else 0.
int ReleaseDC(HWND hWnd, HDC hDC);

// A memory device context (hdc is not needed here); a 1x1 stock bitmap is selected at first.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// A 32-bit bitmap, all pixels 0 (black), whatever the context.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Selects a bitmap into a memory device context; returns the previously selected one, NULL
// when the context or object is unknown or the bitmap is selected into another context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// FALSE for an unknown object or a bitmap still selected into a context.
BOOL DeleteObject(HGDIOBJ ho);

// The colour stored at the point (alpha is ignored); CLR_INVALID outside the surface.
COLORREF GetPixel(HDC hdc, int x, int y);

namespace vemo::platform::gdi {

// Writes the window's surface (its client area as drawn so far) to a PNG file; the path may
// use "\" or "/". False when the window does not exist or the file cannot be written.
bool SaveWindowSurfacePng(HWND hWnd, const std::wstring& path);

}  // namespace vemo::platform::gdi
