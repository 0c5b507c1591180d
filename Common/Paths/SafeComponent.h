#pragma once
// The one rule by which a name or id becomes a path component inside the sync folder, shared by
// the data server and its clients so that both name the same folders. Every name that came from
// a request, a record or a web answer (unit, folder, record, user and file names) goes through
// it before it becomes part of a path:
// - separators of both kinds and ":" (drive paths) become "_", so no name climbs out of its
//   folder or names an absolute path;
// - NUL and the other control characters become "_" (a NUL would cut the path short);
// - "." and ".." become "_";
// - a name longer than kMaxComponentBytes (in UTF-8) is cut at a character boundary, keeping
//   its extension when it has a short one, so that "<name>_<GUID>" still fits a file name.
// Other text stays as it is.

#include <cstddef>
#include <string>

inline constexpr size_t kMaxComponentBytes = 200;

inline size_t Utf8Length(wchar_t ch) {
    const unsigned long c = static_cast<unsigned long>(ch);
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

inline size_t Utf8Length(const std::wstring& s) {
    size_t bytes = 0;
    for (wchar_t ch : s) bytes += Utf8Length(ch);
    return bytes;
}

inline std::wstring SafeComponent(std::wstring s, size_t maxBytes = kMaxComponentBytes) {
    for (wchar_t& ch : s)
        if (ch == L'\\' || ch == L'/' || ch == L':' || (ch >= 0 && ch < 0x20) || ch == 0x7F) ch = L'_';
    if (s == L"." || s == L"..") s = L"_";
    if (Utf8Length(s) <= maxBytes) return s;
    std::wstring ext;
    const size_t dot = s.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0 && s.size() - dot <= 16 && Utf8Length(s.substr(dot)) < maxBytes)
        ext = s.substr(dot);
    size_t budget = maxBytes - Utf8Length(ext);
    std::wstring cut;
    for (wchar_t ch : s) {
        const size_t n = Utf8Length(ch);
        if (n > budget) break;
        budget -= n;
        cut += ch;
    }
    return cut + ext;
}

// The folder of a learning unit's files: "<unit name>_<unit GUID>", both made safe and the name
// cut so that the whole stays within kMaxComponentBytes.
inline std::wstring UnitFolderName(const std::wstring& vunName, const std::wstring& vunGuid) {
    const std::wstring guid = SafeComponent(vunGuid, 64);
    return SafeComponent(vunName, kMaxComponentBytes - Utf8Length(guid) - 1) + L"_" + guid;
}
