#pragma once
// The keyword-highlighting document as the skin engine builds it, for the text services'
// tests and benchmark.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/CodePage.h"

namespace vemo::test {

// The highlighting document as the skin engine builds it: the text in code page 936 with
// "\cf1 "/"\cf0 " around each occurrence of the keyword, bytes above 0xA0 as \'xx, "\", "{"
// and "}" escaped, line breaks as paragraph marks.
inline std::string HighlightDocument(const std::wstring& text, const std::wstring& keyword, COLORREF colour,
                                      const std::wstring& face, int lfHeight) {
    std::wstring marked;
    for (size_t i = 0; i < text.size();) {
        if (!keyword.empty() && text.compare(i, keyword.size(), keyword) == 0) {
            marked += L"#$%~" + keyword + L"~%$#";
            i += keyword.size();
        } else {
            marked += text[i++];
        }
    }
    auto escape = [](const std::string& ansi) {
        std::string out;
        for (unsigned char b : ansi) {
            char hex[8];
            if (b > 0xA0) {
                std::snprintf(hex, sizeof hex, "\\'%2.2x", b);
                out += hex;
            } else if (b == '\\' || b == '{' || b == '}') {
                out += '\\';
                out += static_cast<char>(b);
            } else if (b == '\n') {
                out += "\\par ";
            } else if (b != '\r') {
                out += static_cast<char>(b);
            }
        }
        return out;
    };
    std::string body = escape(vemo::text::ConvertToCodePage(marked, 936));
    for (auto [from, to] : {std::pair<std::string, std::string>{"#$%~", "\\cf1 "}, {"~%$#", "\\cf0 "}}) {
        for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
            body.replace(at, from.size(), to);
    }
    char colours[96];
    std::snprintf(colours, sizeof colours, "{\\colortbl ;\\red%d\\green%d\\blue%d;}\n", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    char size[16];
    std::snprintf(size, sizeof size, "\\fs%d", (std::abs(lfHeight) / 2) * 3);
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 " +
           escape(vemo::text::ConvertToCodePage(face, 936)) + ";}}\n" + colours + "\\viewkind4\\uc1\\pard\\tx720\\lang2052\\f0" +
           size + " " + body + "\\par\n}";
}

}  // namespace vemo::test
