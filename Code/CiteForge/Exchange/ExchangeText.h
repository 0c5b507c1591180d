#pragma once
// Small text helpers the readers and writers share: trimming, case-insensitive comparison of
// the ASCII tags and names the formats use, integer reading with the C library's atoi rules,
// and line starts.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Text/NoCase.h"

namespace citeforge::exchange {

inline bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x3000 ||
           c == 0xA0;
}

inline wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

inline std::wstring_view TrimView(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline std::wstring Trim(std::wstring_view s) { return std::wstring(TrimView(s)); }

inline bool EqualsNoCase(std::wstring_view a, std::wstring_view b) { return vemo::text::EqualsAsciiNoCase(a, b); }

inline std::wstring LowerAscii(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = AsciiLower(c);
    return out;
}

// The integer at the start of s as atoi reads it: leading white space, an optional sign,
// decimal digits; 0 when there are none. Values beyond the int range are clamped.
// *end (when given) receives the index after the digits (or 0 when none were read).
inline int LeadingInt(std::wstring_view s, size_t* end = nullptr) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) {
        neg = s[i] == L'-';
        ++i;
    }
    size_t digits = i;
    int64_t v = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
        if (v < 10000000000LL) v = v * 10 + (s[i] - L'0');
        ++i;
    }
    if (i == digits) {
        if (end) *end = 0;
        return 0;
    }
    if (end) *end = i;
    if (neg) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

// A dash of a page range: the hyphen and the typographic dashes real files use.
inline bool IsDash(wchar_t c) { return c == L'-' || c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014 || c == 0x2212; }

// True when position i of text begins a line: the start of the text (after a byte-order
// mark, which loaded text keeps) or right after CR or LF.
inline bool IsLineStart(std::wstring_view text, size_t i) {
    if (i == 0) return true;
    if (i == 1 && text[0] == 0xFEFF) return true;
    return text[i - 1] == L'\r' || text[i - 1] == L'\n';
}

// The end of the line holding position i: its CR, its LF or the end of the text.
inline size_t LineEndAt(std::wstring_view text, size_t i) {
    while (i < text.size() && text[i] != L'\r' && text[i] != L'\n') ++i;
    return i;
}

// The first occurrence of needle at a line start at or after `from`; npos when none.
inline size_t FindAtLineStart(std::wstring_view text, std::wstring_view needle, size_t from) {
    for (size_t p = text.find(needle, from); p != std::wstring_view::npos; p = text.find(needle, p + 1)) {
        if (IsLineStart(text, p)) return p;
    }
    return std::wstring_view::npos;
}

}  // namespace citeforge::exchange
