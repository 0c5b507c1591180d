#pragma once
// A compatible bitmap of the given size selected into a memory context, for benchmarks that
// draw off screen; released with the object.

#include "Platform/Gdi/Gdi.h"

struct MemoryBuffer {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    MemoryBuffer(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
    }
    ~MemoryBuffer() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;
};
