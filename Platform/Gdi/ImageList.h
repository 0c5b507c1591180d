#pragma once
// Image lists: rows of equal-sized images (with masks or alpha) drawn by index, as the tree
// and list controls use them.
//
// Each image is kept as an icon of the list's size; bitmaps added hold one image or several
// side by side. A list belongs to the thread that uses it, as on Windows.

#include "Platform/Gdi/Icons.h"

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x00000004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020

#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFL
#endif
#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif

// cx, cy: every image's size; initial and grow only reserve room. NULL for sizes <= 0.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the images of the bitmap (its width / cx of them, side by side). With ILC_MASK the mask
// bitmap (1 = transparent) applies to images without alpha; a 32-bit bitmap with alpha keeps
// its own. Returns the index of the first, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The pixels of colour `mask` become transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// i -1 appends; the icon is scaled to the list's size. Returns the index, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int i, HBITMAP image, HBITMAP mask);
// i -1 removes all.
BOOL ImageList_Remove(HIMAGELIST list, int i);
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// A new icon of image i (the caller destroys it).
HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT flags);
// ILD_NORMAL draws masked pixels in the background colour when one is set, ILD_TRANSPARENT
// leaves them; ILD_SELECTED (50 %) and ILD_FOCUS (25 %) blend the image with the highlight
// colour (or the given foreground); ILD_MASK draws the mask.
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC hdc, int x, int y, UINT style);
// dx, dy: the part of the image drawn (0: all of it); bk CLR_DEFAULT is the list's background.
BOOL ImageList_DrawEx(HIMAGELIST list, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
HIMAGELIST ImageList_Duplicate(HIMAGELIST list);
