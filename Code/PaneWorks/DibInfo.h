#pragma once
// The description of a 32-bit top-down DIB section of a size, as the engine's pictures,
// blends and test canvases use it.

#include "Platform/Gdi/Gdi.h"

namespace Oru {

inline BITMAPINFO TopDown32Info(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace Oru
