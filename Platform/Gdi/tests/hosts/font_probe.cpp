// Measures text twice in a fresh process, so a test can watch what the font set-up logs.
#include <cstdio>

#include "Platform/Gdi/Gdi.h"

int main() {
    HDC dc = CreateCompatibleDC(nullptr);
    for (int i = 0; i < 2; ++i) {
        HFONT f = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, i ? L"宋体" : L"Arial");
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s{};
        if (!GetTextExtentPoint32W(dc, L"文献 text", 7, &s) || s.cx <= 0) return 1;
        SelectObject(dc, old);
        DeleteObject(f);
    }
    std::printf("measured\n");
    DeleteDC(dc);
    return 0;
}
