#pragma once
// The DOI of a literature record as other programs take one.
//
// `sDOI` holds a DOI when the record has one; a record without one holds a key of the
// system's own there (the MD5 text of its title and a time, a GUID), which is the record's
// identity for the data server, the duplicate check and the system's own XML file, and no DOI
// to anyone else. What goes out to other programs (exchange files, printed entries, the
// citation data of documents) therefore takes `sDOI` only when it is a DOI: "10.", a registrant
// of digits and points, "/" and a suffix, after an optional "doi:" or resolver address in
// front of it ("https://doi.org/", "http://dx.doi.org/", ...), blanks around it ignored.

#include <string>
#include <string_view>

namespace vemo::records {

namespace doi_detail {

inline bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x3000 || c == 0xA0;
}

inline std::wstring_view Trimmed(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// True when `s` starts with `prefix` (ASCII letters compared without case).
inline bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        wchar_t a = s[i], b = prefix[i];
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a + 32);
        if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b + 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace doi_detail

// The DOI that `field` holds, without a prefix ("10.1016/j.x.2016.06.001"); empty when the
// field holds none (a key of the system's own, an address of another kind, free text).
inline std::wstring DoiOf(std::wstring_view field) {
    using namespace doi_detail;
    std::wstring_view doi = Trimmed(field);
    static constexpr std::wstring_view kPrefixes[] = {L"https://doi.org/", L"http://doi.org/", L"https://dx.doi.org/",
                                                      L"http://dx.doi.org/", L"doi:"};
    for (std::wstring_view prefix : kPrefixes) {
        if (StartsWithNoCase(doi, prefix)) {
            doi = Trimmed(doi.substr(prefix.size()));
            break;
        }
    }
    if (doi.size() < 6 || doi.substr(0, 3) != L"10.") return std::wstring();
    const size_t slash = doi.find(L'/');
    if (slash == std::wstring_view::npos || slash < 4 || slash + 1 >= doi.size()) return std::wstring();
    for (size_t i = 3; i < slash; ++i) {
        if ((doi[i] < L'0' || doi[i] > L'9') && doi[i] != L'.') return std::wstring();
    }
    return std::wstring(doi);
}

inline bool IsDoi(std::wstring_view field) { return !DoiOf(field).empty(); }

}  // namespace vemo::records
