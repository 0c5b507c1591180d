#pragma once
// The width of a text in a face of the Gdi fonts as a page lays it out (a character height in
// pixels, bold or not): for tests that click at a boundary between characters of a page.

#include <string>

#include "Platform/Gdi/Gdi.h"

namespace vemo::test {

inline int TextWidth(const std::wstring& text, const wchar_t* face, int pixels = 12, bool bold = false) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return static_cast<int>(size.cx);
}

}  // namespace vemo::test
