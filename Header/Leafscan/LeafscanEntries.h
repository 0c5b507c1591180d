#pragma once
// The reader engine's entries, reached by ordinal: the main program loads the engine library
// "Leafscan" (and its image codec "Pixmill") from the common program files folder +
// "\Ostar\Bin\" for each use, takes the entries with GetProcAddress(MAKEINTRESOURCEA(n)) and
// frees the libraries again. A missing library or entry is skipped by the callers.
//
// A document handle is the engine's own: non-zero while open, closed with kLeafscanClose;
// a handle the engine does not know is ignored by every entry. The engine opens PDF files
// only; any other file (the reader's own formats included), a damaged or locked PDF gives 0.

#include "Platform/Base/WinTypes.h"

struct HDC__;
typedef HDC__* HDC;

inline constexpr WORD kLeafscanOpenAnsi = 4;         // const char* path (ANSI code page) -> handle
inline constexpr WORD kLeafscanOpenWide = 0x8f;      // const wchar_t* path -> handle
inline constexpr WORD kLeafscanClose = 7;            // handle
inline constexpr WORD kLeafscanMetadataLength = 0x18;  // handle -> bytes of the metadata XML (UTF-8)
inline constexpr WORD kLeafscanMetadata = 0x19;      // handle, buffer, size -> bytes copied
inline constexpr WORD kLeafscanBackground = 0x15;    // COLORREF page background
inline constexpr WORD kLeafscanOption = 0x51;        // const char* name, int value
// handle, page, device context, 0, zoom (per cent), x, y, width, height, 0, 0, 1 -> 1 drawn,
// 0 refused: the area (x, y, width, height) of the page at the zoom, in pixels of the page so
// drawn, drawn with BitBlt at (x, y) of the device context (a viewport origin of (-x, -y)
// puts it at the context's origin); the part of the area outside the page is left as it was.
// The engine draws it in a page worker process of the document's own, within a time and a
// memory bound: a page past the time bound is refused, one past the worker's memory is drawn
// at a lower resolution (down to an eighth) and stretched to the area, or refused; the
// calling program never draws it itself. The caller's thread waits for it.
inline constexpr WORD kLeafscanDrawArea = 0x21;
// handle, page, out width, out height -> 1, or 0 for an unknown handle or a page outside the
// document: the page's size in pixels at 100 per cent (96 pixels an inch), rounded.
inline constexpr WORD kLeafscanPageSize = 0x22;

typedef void* LeafscanHandle;
typedef LeafscanHandle (*PFN_LeafscanOpenAnsi)(const char* path);
typedef LeafscanHandle (*PFN_LeafscanOpenWide)(const wchar_t* path);
typedef void (*PFN_LeafscanClose)(LeafscanHandle handle);
typedef int (*PFN_LeafscanMetadataLength)(LeafscanHandle handle);
typedef int (*PFN_LeafscanMetadata)(LeafscanHandle handle, char* buffer, int size);
typedef void (*PFN_LeafscanBackground)(DWORD colour);
typedef void (*PFN_LeafscanOption)(const char* name, int value);
typedef int (*PFN_LeafscanDrawArea)(LeafscanHandle handle, int page, HDC dc, int reserved, int zoom, int x, int y,
                                    int width, int height, int reserved2, int reserved3, int flags);
typedef int (*PFN_LeafscanPageSize)(LeafscanHandle handle, int page, int* width, int* height);
