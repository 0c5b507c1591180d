#pragma once
// Icons and cursors: objects of colour and mask (or of straight alpha), made from bitmaps,
// icon and cursor resources and files, drawn with DrawIconEx.
//
// An icon keeps its pixels as 32-bit straight BGRA with a mask: an icon whose colour has alpha
// is alpha-blended, any other is drawn as Windows draws masked icons (destination AND mask,
// then XOR colour), so masked pixels are left untouched. The system icons (IDI_*) are shared
// 32x32 images of the layer's own resources and are never destroyed; system cursors (IDC_*)
// are shared handles that the display back end shows as its own cursors.
//
// Handles of icons and cursors are not GDI objects: DeleteObject does not take them.

#include <cstdint>
#include <vector>

#include "Platform/Gdi/Gdi.h"

struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef BYTE* PBYTE;

typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

#define ERROR_INVALID_CURSOR_HANDLE 1402L

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

#ifndef IDI_APPLICATION
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#endif
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// module null: a system icon (IDI_*) or cursor (IDC_*); otherwise the module's icon group or
// cursor group of that name, at the default size (32x32). NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND (or the lookup's error) when there is none.
HICON LoadIconW(HMODULE module, LPCWSTR name);
HCURSOR LoadCursorW(HMODULE module, LPCWSTR name);
// IMAGE_ICON, IMAGE_CURSOR, IMAGE_BITMAP from a module's resources or, with LR_LOADFROMFILE,
// from a file (name is its path). Sizes 0: the image's own size (LR_DEFAULTSIZE: 32x32 for
// icons and cursors); an icon group gives its entry nearest that size, the image scaled to it.
// Bitmaps are DIB sections. LR_SHARED images of a module are the same handle each time.
HANDLE LoadImageW(HMODULE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapW(HMODULE module, LPCWSTR name);
// Colour and mask bitmaps (any depth; a 32-bit colour with alpha ignores the mask); no colour
// bitmap: a monochrome icon whose mask holds AND over XOR (double height).
HICON CreateIconIndirect(PICONINFO info);
// One image of an RT_ICON / RT_CURSOR resource (a cursor's begins with its hotspot), or a
// PNG; cx, cy 0: its own size.
HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT flags);
HICON CreateIconFromResource(PBYTE bits, DWORD size, BOOL icon, DWORD version);
// The id of the icon group's (RT_GROUP_ICON / RT_GROUP_CURSOR bytes) entry nearest the size.
int LookupIconIdFromDirectoryEx(PBYTE dir, BOOL icon, int cx, int cy, UINT flags);
// New bitmaps the caller deletes: a 32-bit colour DIB section (straight alpha) and a 1-bit
// mask.
BOOL GetIconInfo(HICON icon, PICONINFO info);
HICON CopyIcon(HICON icon);
#define CopyCursor(c) (reinterpret_cast<HCURSOR>(CopyIcon(reinterpret_cast<HICON>(c))))
// IMAGE_ICON / IMAGE_CURSOR (scaled to cx, cy when given) and IMAGE_BITMAP.
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);
// Shared icons (system ones, LR_SHARED) are not destroyed; TRUE for them all the same.
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// cx, cy 0: the icon's own size (DI_DEFAULTSIZE: 32x32); stretched otherwise. DI_MASK draws
// the mask (AND), DI_IMAGE the colour (copied), DI_NORMAL both. A flicker-free brush fills
// an off-screen copy first, which is then copied to the destination.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// The icon groups of a module file (a program or library, opened for its resources only), in
// the order EnumResourceNamesW lists them. With index -1 and no outputs: their number.
// Otherwise up to `count` icons from the zero-based position `index`, 32x32 into `large` and
// 16x16 into `small` (either may be null); the caller destroys them. Returns the number of
// icons made (of the two sizes the larger count), 0 for a file without icons or no module.
UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);

namespace vemo::platform::gdi {

// An icon's picture: 32-bit straight BGRA rows, top row first (masked pixels transparent),
// its size and hotspot. False for an unknown handle or a system cursor without a picture.
bool IconPicture(HICON icon, std::vector<uint8_t>& bgra, SIZE& size, POINT& hotspot);
// A new icon of straight BGRA rows (`stride` bytes apart): alpha 0 is transparent (masked).
HICON CreateIconFromPixels(const uint8_t* bgra, int width, int height, size_t stride);
// A system cursor's id (32512 ...) for its handle, 0 for any other.
unsigned SystemCursorId(HCURSOR cursor);

}  // namespace vemo::platform::gdi
