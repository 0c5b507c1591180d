#pragma once
// What the sortable list's files share about cells: the cell kinds (the high word of a cell
// value), the kind of each column id, the record type pictures, fixed colours, and the
// comparison of keys and search texts without regard to case.

#include <cwchar>
#include <cwctype>
#include <string>

#include "Platform/Windows.h"

namespace GridView {

inline constexpr COLORREF kBackground = RGB(251, 251, 251);
inline constexpr COLORREF kHeaderBackground = RGB(252, 252, 252);
inline constexpr COLORREF kFocusOutline = RGB(192, 192, 192);
inline constexpr int kScrollBarWidth = 8;

// Cell kinds (high word of a cell value); the low word is an icon key, 0xFFFF for none.
enum ECellKind { eCellText = 0, eCellIconBehind = 1, eCellImportance = 2, eCellReadState = 3, eCellProgress = 4,
                 eCellSkinItem = 5, eCellFileIcon = 6 };

inline int KindOfColumn(int id) {
    switch (id) {
        case 2: return eCellImportance;
        case 3: return eCellProgress;
        case 4: return eCellSkinItem;
        case 5: return eCellIconBehind;
        case 11: return eCellReadState;
        case 21: return eCellSkinItem;
        default: return eCellText;
    }
}

// The value a new cell of the column gets: its kind, and no icon (the read state: icon 0).
inline int NewCellValue(int columnId) {
    const int kind = KindOfColumn(columnId);
    return (kind << 16) | (kind == eCellReadState ? 0 : 0xFFFF);
}

// The literature type picture of a type number (the type column's cell text).
inline const wchar_t* TypeSkinItem(int type) {
    switch (type) {
        case 1: case 14: return L"@50050";
        case 2: case 4: return L"@50046";
        case 3: return L"@50047";
        case 5: return L"@50049";
        case 6: return L"@50048";
        case 8: return L"@50054";
        case 9: return L"@50051";
        case 10: return L"@50053";
        case 11: return L"@50052";
        default: return L"@50055";
    }
}

inline long Number(const std::wstring& s) { return std::wcstol(s.c_str(), nullptr, 10); }

// The decimal text of a number (what std::to_wstring writes, without its formatted output).
inline std::wstring IntText(long long v) {
    wchar_t buf[24];
    wchar_t* end = buf + 24;
    wchar_t* p = end;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        *--p = static_cast<wchar_t>(L'0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) *--p = L'-';
    return std::wstring(p, end);
}

// One character in lower case; Latin letters and the common Han block without a library call.
inline wchar_t LowerChar(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
    if (c >= 0x3000 && c <= 0x9FFF) return c;
    return static_cast<wchar_t>(std::towlower(c));
}

inline std::wstring Lower(const std::wstring& s) {
    std::wstring out = s;
    for (wchar_t& c : out) c = LowerChar(c);
    return out;
}

// Whether the text holds the needle (already in lower case) without regard to case.
inline bool ContainsLowered(const std::wstring& text, const std::wstring& needle) {
    if (needle.empty()) return true;
    if (text.size() < needle.size()) return false;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (LowerChar(text[i]) != needle[0]) continue;
        size_t j = 1;
        while (j < needle.size() && LowerChar(text[i + j]) == needle[j]) ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

// Whether two texts (row keys, type names) are one without regard to case.
inline bool SameTextNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

}  // namespace GridView
