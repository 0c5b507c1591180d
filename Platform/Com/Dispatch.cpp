/*
 * Implements the VARIANT, GUID and connection point basics that the COM classes stand on. The Arg
 * functions read a VARIANT by way of Deref, the SetOut functions write through its references, and
 * the Variant builders make arguments for calls. Events start in ConnectionPoint::Fire, which
 * passes its arguments last first to the IDispatch of each sink that Advise stored. A sink stays
 * referenced in m_sinks until Unadvise or DropAll releases it.
 */
#include "Platform/Com/Dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// Overwrites without freeing, so it suits fresh storage or a value whose contents have been handed
// on. Use VariantClear on a value that owns something.
void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
    // Zeroing the double also zeroes the pointer and integer members that share its storage.
    pvarg->dblVal = 0;
}

// Frees only what the VARIANT owns: its string or its interface reference. VT_BYREF types fall to
// the default, so the storage they point to is left alone. The value ends as VT_EMPTY, which makes
// a second call harmless.
HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    switch (pvarg->vt) {
        case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (pvarg->punkVal) pvarg->punkVal->Release();
            break;
        default: break;
    }
    VariantInit(pvarg);
    return S_OK;
}

// Strings are duplicated and interface pointers get a further reference, so both VARIANTs can be
// cleared independently. A VT_BYREF value is copied as a pointer, and both then refer to the same
// storage.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src) return E_INVALIDARG;
    // Clearing dest would otherwise free the very contents about to be copied.
    if (dest == src) return S_OK;
    VariantClear(dest);
    *dest = *src;
    if (src->vt == VT_BSTR) {
        dest->bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
        if (src->bstrVal && !dest->bstrVal) {
            VariantInit(dest);
            return E_OUTOFMEMORY;
        }
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
        src->punkVal->AddRef();
    }
    return S_OK;
}

namespace {

// Returns 0 to 15, or -1 for a character that is no hex digit.
int Hex(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

// Accepts only the braced form with hyphens, in either letter case. The result is written after
// the whole string has matched, so a failure leaves *out unchanged.
HRESULT CLSIDFromString(LPCOLESTR s, CLSID* out) {
    if (!s || !out) return E_INVALIDARG;
    // {8-4-4-4-12}
    static const char pattern[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    unsigned char bytes[16];
    int nibbles = 0;
    for (int i = 0; pattern[i]; ++i) {
        // Stopping at the terminator keeps the loop from reading past a short string.
        if (!s[i]) return CO_E_CLASSSTRING;
        if (pattern[i] != 'x') {
            if (s[i] != static_cast<wchar_t>(pattern[i])) return CO_E_CLASSSTRING;
            continue;
        }
        const int h = Hex(s[i]);
        if (h < 0) return CO_E_CLASSSTRING;
        // The first digit of a pair is the high half and must be assigned, as bytes starts
        // uninitialised. For "4F", 0x40 is stored first and 0x0F is then joined to it.
        if (nibbles % 2 == 0) bytes[nibbles / 2] = static_cast<unsigned char>(h << 4);
        else bytes[nibbles / 2] |= static_cast<unsigned char>(h);
        ++nibbles;
    }
    // The pattern has 38 characters, so index 38 must be the terminator. It can be read because
    // none of the earlier characters was null.
    if (s[38]) return CO_E_CLASSSTRING;
    // The bytes are in text order, highest first: 00 02 04 00 becomes 0x00020400.
    out->Data1 = (static_cast<unsigned long>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    out->Data2 = static_cast<unsigned short>((bytes[4] << 8) | bytes[5]);
    out->Data3 = static_cast<unsigned short>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) out->Data4[i] = bytes[8 + i];
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) { return CLSIDFromString(lpsz, lpiid); }

// Needs room for 38 characters and the terminator. The return value 39 counts the terminator, and
// 0 means that nothing was written.
int StringFromGUID2(REFGUID g, LPOLESTR out, int cchMax) {
    if (!out || cchMax < 39) return 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    for (int i = 0; i < 39; ++i) out[i] = static_cast<OLECHAR>(buf[i]);
    return 39;
}

namespace {

// Random bytes for GUIDs, taken from the system a page at a time: an import of a thousand
// records makes three thousand GUIDs, and a call to the system for each of them was a twentieth
// of the import's time. A process made by fork starts a pool of its own. False when the system
// has none to give.
bool GuidRandomBytes(unsigned char (&out)[16]) {
    thread_local unsigned char pool[4096];
    // Starting at the pool's end makes the first call fill it. One fill of 4096 bytes serves 256
    // GUIDs.
    thread_local size_t used = sizeof pool;
    thread_local pid_t owner = 0;
    // After a fork the child holds a copy of the parent's pool and would hand out the same GUIDs.
    if (owner != getpid()) used = sizeof pool;
    if (used + sizeof out > sizeof pool) {
        size_t got = 0;
        while (got < sizeof pool) {
            const ssize_t n = getrandom(pool + got, sizeof pool - got, 0);
            // A signal can interrupt the call before it delivers bytes, so it is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            // The used count still stands at the end of the pool or too near it, so the next call
            // tries a fresh fill.
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        used = 0;
        owner = getpid();
    }
    std::memcpy(out, pool + used, sizeof out);
    // Bytes already handed out are wiped from the pool.
    std::memset(pool + used, 0, sizeof out);
    used += sizeof out;
    return true;
}

}  // namespace

HRESULT CoCreateGuid(GUID* g) {
    if (!g) return E_POINTER;
    unsigned char b[16];
    if (!GuidRandomBytes(b)) return E_FAIL;
    // Sets the version to 4, for random GUIDs: 0xAB becomes 0x4B, so Data3 starts with the digit
    // 4.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // Sets the two top bits to binary 10, the standard variant: 0xFF becomes 0xBF.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    g->Data1 = (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) | (static_cast<DWORD>(b[2]) << 8) | b[3];
    g->Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    g->Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) g->Data4[i] = b[8 + i];
    return S_OK;
}

// Asks the source for its container, then the container for the connection point of iid. Each
// interface is released once it has served. The cookie in *pdw is what AtlUnadvise needs later,
// with the same source and iid.
HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw) {
    if (!pUnkCP || !pUnk || !pdw) return E_INVALIDARG;
    IConnectionPointContainer* cpc = nullptr;
    HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
    if (FAILED(hr)) return hr;
    IConnectionPoint* cp = nullptr;
    hr = cpc->FindConnectionPoint(iid, &cp);
    cpc->Release();
    if (FAILED(hr)) return hr;
    hr = cp->Advise(pUnk, pdw);
    cp->Release();
    return hr;
}

HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw) {
    if (!pUnkCP) return E_INVALIDARG;
    IConnectionPointContainer* cpc = nullptr;
    HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
    if (FAILED(hr)) return hr;
    IConnectionPoint* cp = nullptr;
    hr = cpc->FindConnectionPoint(iid, &cp);
    cpc->Release();
    if (FAILED(hr)) return hr;
    hr = cp->Unadvise(dw);
    cp->Release();
    return hr;
}

namespace vemo::platform::com {

namespace {

// Follows nested VARIANT references to the value itself. At most three are followed to a result,
// so a VARIANT that refers to itself ends in null instead of looping forever. A null reference
// also gives null.
const VARIANT* Deref(const VARIANT& v) {
    const VARIANT* p = &v;
    for (int depth = 0; depth < 4 && p; ++depth) {
        if (p->vt == (VT_BYREF | VT_VARIANT)) p = p->pvarVal;
        else if (p->vt == VT_VARIANT) return nullptr;
        else return p;
    }
    return nullptr;
}

}  // namespace

// Numbers are converted without rounding: VT_R8 2.9 gives 2. Booleans give 1 or 0, not -1. Text,
// objects and empty values return false and leave *out untouched.
bool ArgInt(const VARIANT& v, LONG* out) {
    const VARIANT* p = Deref(v);
    if (!p || !out) return false;
    const bool ref = (p->vt & VT_BYREF) != 0;
    if (ref && !p->byref) return false;
    switch (p->vt & ~VT_BYREF) {
        case VT_I4: *out = ref ? *p->plVal : p->lVal; return true;
        case VT_INT: *out = ref ? *p->pintVal : p->intVal; return true;
        case VT_UI4: *out = static_cast<LONG>(ref ? *static_cast<ULONG*>(p->byref) : p->ulVal); return true;
        case VT_I2: *out = ref ? *p->piVal : p->iVal; return true;
        case VT_UI2: *out = ref ? *static_cast<unsigned short*>(p->byref) : p->uiVal; return true;
        case VT_I1: *out = ref ? *static_cast<CHAR*>(p->byref) : p->cVal; return true;
        case VT_UI1: *out = ref ? *static_cast<BYTE*>(p->byref) : p->bVal; return true;
        case VT_BOOL: *out = (ref ? *p->pboolVal : p->boolVal) ? 1 : 0; return true;
        case VT_R4: *out = static_cast<LONG>(ref ? *p->pfltVal : p->fltVal); return true;
        case VT_R8: *out = static_cast<LONG>(ref ? *p->pdblVal : p->dblVal); return true;
        default: return false;
    }
}

bool ArgDouble(const VARIANT& v, double* out) {
    const VARIANT* p = Deref(v);
    if (!p || !out) return false;
    const bool ref = (p->vt & VT_BYREF) != 0;
    if (ref && !p->byref) return false;
    switch (p->vt & ~VT_BYREF) {
        case VT_R4: *out = ref ? *p->pfltVal : p->fltVal; return true;
        case VT_R8: *out = ref ? *p->pdblVal : p->dblVal; return true;
        // Integers and booleans go through ArgInt. The real types are handled above because ArgInt
        // would cut their fractions.
        default: {
            LONG l = 0;
            if (!ArgInt(*p, &l)) return false;
            *out = l;
            return true;
        }
    }
}

// Accepts strings only, with no conversion of numbers. A null BSTR counts as empty text and
// succeeds, and taking the length from SysStringLen keeps embedded null characters.
bool ArgText(const VARIANT& v, std::wstring* out) {
    const VARIANT* p = Deref(v);
    if (!p || !out) return false;
    if (p->vt == VT_BSTR) {
        *out = p->bstrVal ? std::wstring(p->bstrVal, SysStringLen(p->bstrVal)) : std::wstring();
        return true;
    }
    if (p->vt == (VT_BYREF | VT_BSTR) && p->pbstrVal) {
        *out = *p->pbstrVal ? std::wstring(*p->pbstrVal, SysStringLen(*p->pbstrVal)) : std::wstring();
        return true;
    }
    return false;
}

// The pointer is lent: a caller that keeps it must add its own reference.
IDispatch* ArgObject(const VARIANT& v) {
    const VARIANT* p = Deref(v);
    if (!p) return nullptr;
    if (p->vt == VT_DISPATCH) return p->pdispVal;
    if (p->vt == (VT_BYREF | VT_DISPATCH) && p->ppdispVal) return *p->ppdispVal;
    return nullptr;
}

// Puts an object into the caller's storage, releasing what the slot held. The slot gets a
// reference of its own, so the caller keeps the one it has. A null object empties the slot.
bool SetOutObject(VARIANT& v, IDispatch* object) {
    if (!(v.vt & VT_BYREF) || !v.byref) return false;
    switch (v.vt & ~VT_BYREF) {
        case VT_DISPATCH:
            if (*v.ppdispVal) (*v.ppdispVal)->Release();
            *v.ppdispVal = object;
            break;
        case VT_VARIANT:
            VariantClear(v.pvarVal);
            v.pvarVal->vt = VT_DISPATCH;
            v.pvarVal->pdispVal = object;
            break;
        default:
            return false;
    }
    if (object) object->AddRef();
    return true;
}

bool GetProperty(IDispatch* object, DISPID id, VARIANT* value) {
    if (!object || !value) return false;
    // The old contents are overwritten, not freed, so value must own nothing on entry. The caller
    // clears the result.
    VariantInit(value);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return SUCCEEDED(object->Invoke(id, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr));
}

bool SetOutInt(VARIANT& v, LONG value) {
    if (!(v.vt & VT_BYREF) || !v.byref) return false;
    switch (v.vt & ~VT_BYREF) {
        case VT_I4: *v.plVal = value; return true;
        case VT_INT: *v.pintVal = value; return true;
        case VT_R4: *v.pfltVal = static_cast<float>(value); return true;
        case VT_R8: *v.pdblVal = value; return true;
        // A VARIANT slot takes on the type VT_I4, whereas the typed slots above keep theirs.
        case VT_VARIANT:
            VariantClear(v.pvarVal);
            v.pvarVal->vt = VT_I4;
            v.pvarVal->lVal = value;
            return true;
        default: return false;
    }
}

VARIANT IntVariant(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT FloatVariant(float value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = value;
    return v;
}

// The VARIANT owns the new BSTR, so whoever receives it must clear it.
VARIANT TextVariant(const std::wstring& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

// No reference is added, so the VARIANT must not be cleared and must not outlive the caller's
// reference. VariantCopy makes an owning copy.
VARIANT LentObjectVariant(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

// The target must live as long as the VARIANT is used. Clearing the VARIANT does not touch it.
VARIANT OutIntVariant(LONG* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_I4;
    v.plVal = target;
    return v;
}

HRESULT EventSink::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, m_events)) {
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT EventSink::GetTypeInfoCount(UINT* pctinfo) {
    // Zero tells the caller that there is no type information to ask for.
    if (pctinfo) *pctinfo = 0;
    return S_OK;
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    // The caller receives a counted reference and must release it.
    m_container->AddRef();
    *ppCPC = m_container;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    IDispatch* d = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) return CONNECT_E_CANNOTCONNECT;
    *cookie = ++m_next;
    // QueryInterface already counted this reference; the map keeps it until Unadvise or DropAll.
    m_sinks[*cookie] = d;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    auto it = m_sinks.find(cookie);
    if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
    it->second->Release();
    m_sinks.erase(it);
    return S_OK;
}

// The arguments come in natural order and are reversed for DISPPARAMS: {a, b, c} is sent as c, b,
// a. The vector is the function's own copy, but strings and objects inside still belong to the
// caller and are not freed here.
void ConnectionPoint::Fire(DISPID id, std::vector<VARIANT> args, VARIANT* result) {
    std::reverse(args.begin(), args.end());
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    std::vector<IDispatch*> sinks;
    // A handler may advise or unadvise while it runs, which changes m_sinks. The copied list keeps
    // the loop valid, and the extra reference keeps a removed sink alive until its call is over.
    for (auto& [cookie, d] : m_sinks) {
        d->AddRef();
        sinks.push_back(d);
    }
    for (IDispatch* d : sinks) {
        // Each sink's result replaces the previous one, so the last sink called decides. The
        // caller must pass an initialised VARIANT, since clearing reads its type.
        if (result) VariantClear(result);
        d->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
        d->Release();
    }
}

// Cookies given out earlier then make Unadvise return CONNECT_E_NOCONNECTION.
void ConnectionPoint::DropAll() {
    for (auto& [cookie, d] : m_sinks) d->Release();
    m_sinks.clear();
}

}  // namespace vemo::platform::com
