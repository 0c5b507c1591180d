#pragma once
// Device contexts, bitmaps and solid brushes.
//
// Gdi knows surfaces, not windows: the window facility owns the backing store of each
// top-level window (Gdi/Surface.h) and hands out its device contexts (GetDC, BeginPaint). A
// device context of a surface draws at an origin and inside a clip; each drawing call holds
// the surface's lock, so contexts of one surface may draw from any thread. Memory device
// contexts draw into the 32-bit bitmap selected into them.

#include "Platform/Base/Geometry.h"
#include "Platform/Base/WinTypes.h"

struct HDC__;
typedef HDC__* HDC;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
typedef void* HGDIOBJ;

// 0x00BBGGRR.
typedef DWORD COLORREF;
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xff))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xff))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xff))
#define CLR_INVALID 0xFFFFFFFF

// System colours (GetSysColor); a class brush may be COLOR_xxx + 1.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE

// A memory device context (hdc is not needed here); a 1x1 stock bitmap is selected at first.
HDC CreateCompatibleDC(HDC hdc);
// FALSE for window contexts (they go with ReleaseDC or EndPaint) and unknown ones.
BOOL DeleteDC(HDC hdc);
// A 32-bit bitmap, all pixels 0 (black), whatever the context.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Selects a bitmap into a memory device context; returns the previously selected one, NULL
// when the context or object is unknown or the bitmap is selected into another context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// FALSE for an unknown object or a bitmap still selected into a context.
BOOL DeleteObject(HGDIOBJ ho);

// The colour stored at the point (logical coordinates; alpha is ignored); CLR_INVALID outside
// the surface or the context's clip.
COLORREF GetPixel(HDC hdc, int x, int y);

// A solid brush of the colour.
HBRUSH CreateSolidBrush(COLORREF color);
// The default colours of the system's colour indices (0 for an unknown index).
DWORD GetSysColor(int nIndex);
// Fills the rectangle (logical coordinates, right and bottom exclusive) with the brush: a
// solid brush, or a system colour index + 1. 0 for an unknown brush or context.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);

// Device capabilities: 96 dots per inch, 32 bits per pixel.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
int GetDeviceCaps(HDC hdc, int index);

namespace vemo::platform::gdi {
// Where HORZRES and VERTRES come from: the primary screen's size (the window layer sets it).
void SetScreenSizeSource(SIZE (*source)());
}  // namespace vemo::platform::gdi
