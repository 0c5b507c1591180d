#pragma once
// Small text helpers shared by the parts of the reference-list formatter.

#include <climits>
#include <string>
#include <vector>

#include "Platform/Text/Locale.h"

namespace citeforge::detail {

inline bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x3000;
}

inline std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = vemo::text::ToUpperChar(c);
    return s;
}

inline std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = vemo::text::ToLowerChar(c);
    return s;
}

// Pieces between separators, empty ones skipped.
inline std::vector<std::wstring> Split(const std::wstring& s, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(separator, start);
        if (end == std::wstring::npos) end = s.size();
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The leading integer of a text as the C runtime's _wtoi reads it (blanks, a sign, digits),
// held within the range of int.
inline int LeadingInt(const std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        v = v * 10 + (s[i] - L'0');
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return v > INT_MAX ? INT_MIN : static_cast<int>(-v);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

}  // namespace citeforge::detail
