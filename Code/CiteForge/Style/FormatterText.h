#pragma once
// Small text helpers shared by the parts of the reference-list formatter.

#include <climits>
#include <string>
#include <vector>

#include "Header/Records/Doi.h"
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


// Pages that are no page numbers: article numbers ("e0815", "S12-S15"). True when the text holds
// a digit and every part of it (parts joined by "+") starts with a letter; `out` is then the text as it
// stands, trimmed, its range dashes written as `separator`.
inline bool ArticleNumberPages(const std::wstring& pages, const std::wstring& separator, std::wstring& out) {
    const std::wstring text = Trim(pages);
    if (text.empty() || text.find_first_of(L"0123456789") == std::wstring::npos) return false;
    for (const std::wstring& part : Split(text, L'+')) {
        const std::wstring t = Trim(part);
        if (t.empty() || !((t[0] >= L'a' && t[0] <= L'z') || (t[0] >= L'A' && t[0] <= L'Z'))) return false;
    }
    out.clear();
    for (wchar_t c : text) {
        const bool dash = c == L'-' || c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014;
        if (dash && !out.empty() && out.back() != L'-')
            out += separator;
        else if (!dash)
            out += c;
    }
    return true;
}

// A DOI as printed: the DOI a record's field holds, its prefix taken off; empty for any other
// text (a key made up for a record without a DOI is no DOI).
inline std::wstring DoiText(const std::wstring& field) { return vemo::records::DoiOf(field); }

// A date that names only a year, or a year and a month ("2014", "2014//", "2014/03", "2014-03-",
// "2014/3//" as reference files write them): its year and month (0 when missing). False for any
// other text, a full date among them.
inline bool PartialDate(const std::wstring& date, int& year, int& month) {
    const std::wstring text = Trim(date);
    size_t i = 0;
    auto number = [&](size_t maxDigits, int& value) {
        size_t digits = 0;
        value = 0;
        while (i < text.size() && digits < maxDigits && text[i] >= L'0' && text[i] <= L'9') {
            value = value * 10 + (text[i++] - L'0');
            ++digits;
        }
        return digits;
    };
    auto separator = [&] {
        if (i < text.size() && (text[i] == L'/' || text[i] == L'-' || text[i] == L'.')) {
            ++i;
            return true;
        }
        return false;
    };
    if (number(4, year) != 4) return false;
    month = 0;
    int day = 0;
    if (separator() && number(2, month) > 0 && separator() && number(2, day) > 0) return false;  // a whole date
    while (separator()) {
    }
    if (i != text.size()) return false;  // more than a year and a month (a season, a time)
    if (month < 0 || month > 12) return false;
    return true;
}


// Whether a text carries TeX mark-up as BibTeX files write titles ("{VLSI}", "{F}rench",
// "$O(n \log n)$").
inline bool HasTexMarkup(const std::wstring& text) {
    return text.find_first_of(L"{}$") != std::wstring::npos;
}

// The text of a title as printed: braces that protect case are left out, and so are the dollars
// of TeX math, font commands ("{\em vivo}") and other commands' backslashes ("\log" -> "log";
// "\!" and "\," go). `kept[i]` says
// whether character i of the result stood inside braces (its case is kept as written).
inline std::wstring WithoutTexMarkup(const std::wstring& text, std::vector<bool>& kept) {
    std::wstring out;
    kept.clear();
    int depth = 0;
    bool math = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'{') {
            ++depth;
        } else if (c == L'}') {
            if (depth > 0) --depth;
        } else if (c == L'$') {
            math = !math;
        } else if (c == L'\\' && i + 1 < text.size()) {
            const wchar_t next = text[i + 1];
            if (next == L'!' || next == L',' || next == L';' || next == L':') {
                ++i;  // TeX spacing
            } else if (!((next >= L'a' && next <= L'z') || (next >= L'A' && next <= L'Z'))) {
                out += next;  // an escaped character ("\&", "\%", "\$")
                kept.push_back(depth > 0 || math);
                ++i;
            } else {
                // A command: a font command goes with the blank after it ("{\em vivo}"), any
                // other keeps its name as text ("\log").
                size_t end = i + 1;
                while (end < text.size() && ((text[end] >= L'a' && text[end] <= L'z') || (text[end] >= L'A' && text[end] <= L'Z')))
                    ++end;
                static const wchar_t* const kFontCommands[] = {
                    L"em", L"it", L"bf", L"sc", L"rm", L"sl", L"tt", L"sf", L"emph", L"textit", L"textbf",
                    L"textsc", L"textrm", L"textsl", L"texttt", L"textsf", L"textup", L"mathrm", L"mathit",
                    L"mathbf", L"mathsf", L"mathtt", L"mathcal", L"textnormal"};
                const std::wstring name = text.substr(i + 1, end - i - 1);
                for (const wchar_t* font : kFontCommands) {
                    if (name == font) {
                        i = end - 1;
                        if (end < text.size() && text[end] == L' ') ++i;
                        break;
                    }
                }
            }
        } else {
            out += c;
            kept.push_back(depth > 0 || math);
        }
    }
    return out;
}


// `spelled` (a spelling rule's result of `plain`) with the case of `plain`'s kept characters
// (see WithoutTexMarkup) put back; the two are matched letter by letter, blanks apart.
inline std::wstring KeepProtectedCase(const std::wstring& plain, const std::vector<bool>& kept, std::wstring spelled) {
    size_t i = 0, j = 0;
    while (i < plain.size() && j < spelled.size()) {
        if (vemo::text::ToLowerChar(plain[i]) == vemo::text::ToLowerChar(spelled[j])) {
            if (kept[i]) spelled[j] = plain[i];
            ++i, ++j;
        } else if (IsBlank(plain[i])) {
            ++i;
        } else if (IsBlank(spelled[j])) {
            ++j;
        } else {
            break;
        }
    }
    return spelled;
}

}  // namespace citeforge::detail
