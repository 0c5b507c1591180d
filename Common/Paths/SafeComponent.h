#pragma once
// The one rule by which a name or id becomes a path component inside the sync folder, shared by
// the data server and its clients so that both name the same folders: separators and ":"
// become "_", and "." or ".." becomes "_". Other text stays as it is.

#include <string>

inline std::wstring SafeComponent(std::wstring s) {
    for (wchar_t& ch : s)
        if (ch == L'\\' || ch == L'/' || ch == L':') ch = L'_';
    if (s == L"." || s == L"..") s = L"_";
    return s;
}
