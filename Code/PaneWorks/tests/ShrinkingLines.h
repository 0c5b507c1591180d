#pragma once
// The rich text layout rule for one run, the plain way, for the tests to compare the control's
// layout with: the end of the rest is cut off (a trailing Latin word whole, else one
// character) until it ends before the right edge; an empty line that cannot take one cut takes
// characters while they fit, at least one; white space after a break is dropped.

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"

namespace pwtest {

// The lines of text w laid out from x = 0 in a box `right` pixels wide, in the font selected
// into dc.
inline std::vector<std::wstring> ShrinkingLines(HDC dc, std::wstring w, int right) {
    auto width = [&](size_t len) {
        SIZE s{0, 0};
        if (len) GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(len), &s);
        return static_cast<int>(s.cx);
    };
    auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    std::vector<std::wstring> lines;
    std::wstring line;
    int x = 0;
    while (!w.empty()) {
        size_t len = w.size();
        const bool wrapped = x + width(len) >= right;
        if (wrapped) {
            // Every character is at least a pixel wide: the cuts beyond `right` characters
            // are all too long, and the loop can start among the first right + 1.
            len = std::min(len, static_cast<size_t>(std::max(right, 0)) + 1);
            while (len > 0 && x + width(len) >= right) {
                if (!letter(w[len - 1])) --len;
                else
                    while (len > 0 && letter(w[len - 1])) --len;
            }
            if (len == 0 && line.empty()) {
                len = 1;
                while (len < w.size() && x + width(len + 1) <= right) ++len;
            }
        }
        x += width(len);
        line += w.substr(0, len);
        w.erase(0, len);
        if (wrapped) {
            lines.push_back(line);
            line.clear();
            x = 0;
            while (!w.empty() && std::iswspace(w[0])) w.erase(0, 1);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace pwtest
