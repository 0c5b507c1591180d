/*
 * Has a window paint itself once into a memory bitmap, in the constructor, and then answers
 * questions about that snapshot. Count reads through At, so both share its bounds check, and later
 * changes of the window do not show.
 */
#pragma once
// A window's own painting (WM_PRINTCLIENT) in a 32-bit picture, read by pixel.
#include <cstddef>
#include <cstdint>

#include "Platform/Windows.h"

namespace vemo::lumio::test {

class PrintedWindow {
public:
    explicit PrintedWindow(HWND w) {
        RECT rc{};
        GetClientRect(w, &rc);
        width = rc.right;
        height = rc.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        // A negative height stores the top row first, so At can index by y * width.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        // GDI may batch drawing; the flush completes it before the bitmap's memory is read
        // directly.
        GdiFlush();
    }
    ~PrintedWindow() {
        // A bitmap still selected into a DC cannot be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    PrintedWindow(const PrintedWindow&) = delete;
    PrintedWindow& operator=(const PrintedWindow&) = delete;

    COLORREF At(int x, int y) const {
        if (!bits || x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
        const uint32_t p = bits[size_t(y) * width + x];
        // Red and blue change places: the pixel 0x00FF8000 becomes the COLORREF 0x000080FF.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF colour, int left, int right, int top, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += At(x, y) == colour;
        return n;
    }
    int width = 0, height = 0;

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

}  // namespace vemo::lumio::test
