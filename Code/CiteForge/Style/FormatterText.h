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

// A DOI as printed: the text of a DOI ("10." and a registrant, then "/" and a suffix), a
// "https://doi.org/" or "doi:" in front of it taken off; empty for any other text (a key made
// up for a record without a DOI is no DOI).
inline std::wstring DoiText(const std::wstring& field) {
    std::wstring doi = Trim(field);
    static const wchar_t* const kPrefixes[] = {L"https://doi.org/", L"http://doi.org/", L"https://dx.doi.org/",
                                               L"http://dx.doi.org/", L"doi:"};
    for (const wchar_t* prefix : kPrefixes) {
        const std::wstring p(prefix);
        if (doi.size() >= p.size() && Lower(doi.substr(0, p.size())) == p) {
            doi = Trim(doi.substr(p.size()));
            break;
        }
    }
    if (doi.size() < 6 || doi.compare(0, 3, L"10.") != 0) return std::wstring();
    const size_t slash = doi.find(L'/');
    if (slash == std::wstring::npos || slash < 4 || slash + 1 >= doi.size()) return std::wstring();
    for (size_t i = 3; i < slash; ++i) {
        if ((doi[i] < L'0' || doi[i] > L'9') && doi[i] != L'.') return std::wstring();
    }
    return doi;
}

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

}  // namespace citeforge::detail
