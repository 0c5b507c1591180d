#include "Code/PaneWorks/ValueText.h"

#include <cwctype>
#include <limits>

namespace Oru {

std::wstring TrimText(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
    while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::wstring UpperText(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}

std::wstring LowerText(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

std::vector<std::wstring> SplitText(const std::wstring& s, wchar_t sep) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::wstring::npos) end = s.size();
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

int ReadDecimal(const wchar_t* s) {
    if (!s) return 0;
    while (*s && std::iswspace(static_cast<wint_t>(*s))) ++s;
    bool neg = false;
    if (*s == L'+' || *s == L'-') neg = *s++ == L'-';
    long long v = 0;
    for (; *s >= L'0' && *s <= L'9'; ++s) {
        v = v * 10 + (*s - L'0');
        if (v > 2147483648LL) v = 2147483648LL;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

long long ReadHexValue(const wchar_t* s) {
    if (!s) return 0;
    while (*s && std::iswspace(static_cast<wint_t>(*s))) ++s;
    bool neg = false;
    if (*s == L'+' || *s == L'-') neg = *s++ == L'-';
    if (s[0] == L'0' && (s[1] == L'x' || s[1] == L'X') && std::iswxdigit(static_cast<wint_t>(s[2]))) s += 2;
    long long v = 0;
    for (;; ++s) {
        int d;
        if (*s >= L'0' && *s <= L'9') d = *s - L'0';
        else if (*s >= L'a' && *s <= L'f') d = *s - L'a' + 10;
        else if (*s >= L'A' && *s <= L'F') d = *s - L'A' + 10;
        else break;
        v = v * 16 + d;
        if (v > 0xFFFFFFFFLL) v = 0x100000000LL;  // saturate: out of range
    }
    return neg ? -v : v;
}

double ReadReal(const wchar_t* s) {
    if (!s) return 0;
    wchar_t* end = nullptr;
    double v = std::wcstod(s, &end);
    return end == s ? 0.0 : v;
}

}  // namespace Oru
