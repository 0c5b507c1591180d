#pragma once
// What the layer's small automation objects without type information share:
// - DispatchWithoutTypeInfo<I> (I is IDispatch or an interface derived from it) answers
//   GetTypeInfoCount with 0 (E_POINTER without a place for the count) and GetTypeInfo with
//   E_NOTIMPL; the object derives from it instead of from I and gives the rest.
// - IdsOfNamesIgnoringCase is GetIDsOfNames over a table of members (each with a name, of char or
//   wchar_t, and an id) compared without regard to case. The first name is the member's; the
//   others would name its arguments, which are not offered. E_POINTER without names or ids;
//   every id is DISPID_UNKNOWN but the member's; DISP_E_UNKNOWNNAME when any name is unknown.

#include <cwctype>

#include "Platform/Com/Dispatch.h"

namespace vemo::platform::com {

template <class I = IDispatch>
class DispatchWithoutTypeInfo : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
};

// True when the table's name (char or wchar_t) and the asked name are the same without case.
// Characters that are the same need no folding; two ASCII characters that differ even with
// ASCII letters folded differ in every locale (most names of a table differ from the asked one
// in their first character), so only the rest is asked of towlower.
template <class Char>
bool SameNameIgnoringCase(const Char* name, const wchar_t* asked) {
    if (!name || !asked) return false;
    auto ascii = [](wint_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; };
    for (;; ++name, ++asked) {
        const auto a = static_cast<wint_t>(*name);
        const auto b = static_cast<wint_t>(*asked);
        if (a != b) {
            if (a < 128 && b < 128 && ascii(a) != ascii(b)) return false;
            if (std::towlower(a) != std::towlower(b)) return false;
        }
        if (!*name) return true;
    }
}

template <class Table>
HRESULT IdsOfNamesIgnoringCase(const Table& members, LPOLESTR* names, UINT count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT k = 0; k < count; ++k) {
        ids[k] = DISPID_UNKNOWN;
        if (k == 0)
            for (const auto& member : members)
                if (SameNameIgnoringCase(member.name, names[k])) {
                    ids[k] = member.id;
                    break;
                }
        if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

}  // namespace vemo::platform::com
