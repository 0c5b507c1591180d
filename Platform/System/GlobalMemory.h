#pragma once
// Global memory blocks, the containers of image bytes handed between modules.
//
// A fixed block's handle is the address of its bytes; a moveable block's handle is a value of
// its own and GlobalLock gives the bytes, which stay in place while the block is locked (only
// a stream writing past the end of an unlocked moveable block moves them). Unknown handles
// fail with ERROR_INVALID_HANDLE.

#include "Platform/Base/WinTypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

typedef HANDLE HGLOBAL;

// NULL with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had. A size of 0 gives a block
// of no bytes (GlobalLock of a moveable one returns NULL).
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's bytes; every call counts a lock.
LPVOID GlobalLock(HGLOBAL hMem);
// Non-zero while locks remain; 0 when this was the last (last error NO_ERROR), or on an
// error (ERROR_NOT_LOCKED or ERROR_INVALID_HANDLE).
BOOL GlobalUnlock(HGLOBAL hMem);
// NULL on success, the handle on failure.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The block's size in bytes; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL hMem);

namespace vemo::platform {

// For the layer's streams over blocks: sets the size of a moveable block that is not locked
// (new bytes are zero); false for other blocks, unless the size does not grow.
bool ResizeGlobalBlock(HGLOBAL hMem, SIZE_T bytes);
// True for a live block.
bool IsGlobalBlock(HGLOBAL hMem);
// A new moveable block holding a copy of the bytes (the caller frees it); NULL when it cannot
// be had.
HGLOBAL GlobalBlockOf(const void* bytes, SIZE_T size);

}  // namespace vemo::platform

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif
