#pragma once
// Inside the HTML facility: small text helpers of the page view's parts. Not a public header.

#include <cwctype>
#include <string>

namespace vemo::platform::html::detail {

inline std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Without white space at either end.
inline std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace vemo::platform::html::detail
