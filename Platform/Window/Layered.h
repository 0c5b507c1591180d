#pragma once
// Layered windows and window snapshots.
//
// A window with WS_EX_LAYERED is composed on the screen in one of two ways, chosen by the
// first call made for it:
// - SetLayeredWindowAttributes: the window paints as any other (WM_PAINT into its store); the
//   screen shows it with a constant alpha (LWA_ALPHA) and without the pixels of a colour key
//   (LWA_COLORKEY). GetLayeredWindowAttributes reads the values back.
// - UpdateLayeredWindow: the caller gives the whole content from a device context; the store
//   keeps those bytes as they are (straight colour with alpha) and the window is not painted
//   (no WM_PAINT) afterwards. ULW_ALPHA composes with BLENDFUNCTION's constant alpha and, with
//   AC_SRC_ALPHA, each pixel's own alpha; ULW_COLORKEY leaves out the key colour; ULW_OPAQUE
//   shows the content opaque. pptDst and psize move and size the window as well.
// After one way the other fails (ERROR_INVALID_PARAMETER) until WS_EX_LAYERED is cleared and
// set again; a window without WS_EX_LAYERED fails both the same way.
//
// Under GTK a layered window gets an RGBA visual when the screen has a compositing manager;
// without one it is shown opaque (per-pixel alpha over black, constant alpha ignored).
//
// PrintWindow copies what the window shows (its whole rectangle, or with PW_CLIENTONLY its
// client area) from its top-level window's store to hdcBlt at (0, 0), after delivering its
// pending paint when called on the window's thread. The bytes are the store's: a layered
// window's straight alpha comes through unchanged into a 32-bit DIB section.

#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/WindowTypes.h"

#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002

#define ULW_COLORKEY 0x00000001
#define ULW_ALPHA 0x00000002
#define ULW_OPAQUE 0x00000004
#define ULW_EX_NORESIZE 0x00000008

#define PW_CLIENTONLY 0x00000001
#define PW_RENDERFULLCONTENT 0x00000002

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);
BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF crKey,
                         BLENDFUNCTION* pblend, DWORD dwFlags);
BOOL PrintWindow(HWND hwnd, HDC hdcBlt, UINT nFlags);
