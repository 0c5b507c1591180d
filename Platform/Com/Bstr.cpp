// BSTR allocation: one block holding the length, the characters and a NUL.
#include "Platform/Com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

// The header keeps the characters aligned for wchar_t.
struct alignas(alignof(std::max_align_t)) Header {
    UINT length;
};

Header* HeaderOf(BSTR s) { return reinterpret_cast<Header*>(s) - 1; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* pch, UINT len) {
    if (len > (std::numeric_limits<UINT>::max() - sizeof(Header)) / sizeof(OLECHAR) - 1) return nullptr;
    const size_t chars = static_cast<size_t>(len) * sizeof(OLECHAR);
    void* block = std::malloc(sizeof(Header) + chars + sizeof(OLECHAR));
    if (!block) return nullptr;
    Header* h = static_cast<Header*>(block);
    h->length = len;
    BSTR s = reinterpret_cast<BSTR>(h + 1);
    // Without characters to copy the string is all NULs.
    if (pch) std::memcpy(s, pch, chars);
    else std::memset(s, 0, chars);
    s[len] = L'\0';
    return s;
}

BSTR SysAllocString(LPCOLESTR psz) {
    if (!psz) return nullptr;
    const size_t n = std::wcslen(psz);
    if (n > std::numeric_limits<UINT>::max()) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(n));
}

void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(HeaderOf(bstrString));
}

UINT SysStringLen(BSTR pbstr) { return pbstr ? HeaderOf(pbstr)->length : 0; }
