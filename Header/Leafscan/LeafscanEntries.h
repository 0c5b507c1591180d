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

inline constexpr WORD kLeafscanOpenAnsi = 4;         // const char* path (ANSI code page) -> handle
inline constexpr WORD kLeafscanOpenWide = 0x8f;      // const wchar_t* path -> handle
inline constexpr WORD kLeafscanClose = 7;            // handle
inline constexpr WORD kLeafscanMetadataLength = 0x18;  // handle -> bytes of the metadata XML (UTF-8)
inline constexpr WORD kLeafscanMetadata = 0x19;      // handle, buffer, size -> bytes copied
inline constexpr WORD kLeafscanBackground = 0x15;    // COLORREF page background
inline constexpr WORD kLeafscanOption = 0x51;        // const char* name, int value

typedef void* LeafscanHandle;
typedef LeafscanHandle (*PFN_LeafscanOpenAnsi)(const char* path);
typedef LeafscanHandle (*PFN_LeafscanOpenWide)(const wchar_t* path);
typedef void (*PFN_LeafscanClose)(LeafscanHandle handle);
typedef int (*PFN_LeafscanMetadataLength)(LeafscanHandle handle);
typedef int (*PFN_LeafscanMetadata)(LeafscanHandle handle, char* buffer, int size);
typedef void (*PFN_LeafscanBackground)(DWORD colour);
typedef void (*PFN_LeafscanOption)(const char* name, int value);
