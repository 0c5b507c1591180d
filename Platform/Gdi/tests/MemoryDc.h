#pragma once
// A memory device context with a white bitmap of its own, for the drawing tests.

#include "Platform/Gdi/Gdi.h"

struct Memory {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Memory(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bm);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Memory() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
};
