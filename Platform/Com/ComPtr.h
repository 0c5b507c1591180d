#pragma once
// The class library's smart types: CComPtr<T> and CComQIPtr<T> (an interface reference),
// CComBSTR (a BSTR it owns), CComVariant (a VARIANT it clears).
//
// An interface's id is found as IID_<name> by the macros and through vemo::platform::com::IidOf<T>,
// which VEMO_DECLARE_IID(T, iid) specialises at namespace scope (the layer's interfaces are
// declared); __uuidof(T) is IidOf<T>().

#include <memory>
#include <string>
#include <utility>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/ErrorInfo.h"

namespace vemo::platform::com {
template <class T>
struct IidOf;
}  // namespace vemo::platform::com

#define VEMO_DECLARE_IID(T, iid)                                \
    template <>                                                 \
    struct vemo::platform::com::IidOf<T> {                      \
        static const IID& Get() { return iid; }                 \
    };
#define __uuidof(T) (::vemo::platform::com::IidOf<std::remove_cv_t<std::remove_reference_t<T>>>::Get())

VEMO_DECLARE_IID(IUnknown, IID_IUnknown)
VEMO_DECLARE_IID(IDispatch, IID_IDispatch)
VEMO_DECLARE_IID(IErrorInfo, IID_IErrorInfo)
VEMO_DECLARE_IID(ISupportErrorInfo, IID_ISupportErrorInfo)
VEMO_DECLARE_IID(IConnectionPointContainer, IID_IConnectionPointContainer)
VEMO_DECLARE_IID(IConnectionPoint, IID_IConnectionPoint)

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : p(p) {  // NOLINT: as the class library converts
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& o) : CComPtr(o.p) {}
    // Takes o's reference: no reference is added or released, and o is left empty.
    CComPtr(CComPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    ~CComPtr() { Release(); }
    CComPtr& operator=(T* q) {
        if (q) q->AddRef();
        Release();
        p = q;
        return *this;
    }
    CComPtr& operator=(const CComPtr& o) { return *this = o.p; }
    // Releases the reference held and takes o's; o is left empty.
    CComPtr& operator=(CComPtr&& o) noexcept {
        if (this != std::addressof(o)) {
            T* taken = std::exchange(o.p, nullptr);
            Release();
            p = taken;
        }
        return *this;
    }

    operator T*() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    // The address to receive a new reference (the pointer must be empty).
    T** operator&() { return &p; }
    bool operator!() const { return !p; }

    void Release() {
        if (T* q = p) {
            p = nullptr;
            q->Release();
        }
    }
    // Takes q's reference as its own (none is added) after releasing the one it held.
    void Attach(T* q) {
        T* old = std::exchange(p, q);
        if (old) old->Release();
    }
    // Hands its reference to the caller and is left empty.
    T* Detach() { return std::exchange(p, nullptr); }
    HRESULT CopyTo(T** pp) const {
        if (!pp) return E_POINTER;
        *pp = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!p) return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
    bool IsEqualObject(IUnknown* other) const {
        if (!p && !other) return true;
        if (!p || !other) return false;
        CComPtr<IUnknown> a, b;
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        return a.p == b.p;
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        Release();
        return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        CLSID clsid{};
        const HRESULT hr = CLSIDFromProgID(progId, &clsid);
        return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, context);
    }

    T* p = nullptr;
};

// A reference asked for T's interface (piid) from whatever it is given.
template <class T, const IID* piid = nullptr>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() = default;
    CComQIPtr(T* p) : CComPtr<T>(p) {}  // NOLINT
    CComQIPtr(const CComQIPtr& o) : CComPtr<T>(o.p) {}
    CComQIPtr(CComQIPtr&& o) noexcept : CComPtr<T>(std::move(o)) {}
    CComQIPtr(IUnknown* u) { Ask(u); }  // NOLINT
    CComQIPtr& operator=(T* p) {
        CComPtr<T>::operator=(p);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& o) {
        CComPtr<T>::operator=(o.p);
        return *this;
    }
    CComQIPtr& operator=(CComQIPtr&& o) noexcept {
        CComPtr<T>::operator=(std::move(o));
        return *this;
    }
    CComQIPtr& operator=(IUnknown* u) {
        this->Release();
        Ask(u);
        return *this;
    }

private:
    void Ask(IUnknown* u) {
        if (u) u->QueryInterface(piid ? *piid : __uuidof(T), reinterpret_cast<void**>(&this->p));
    }
};

class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(LPCOLESTR s) : m_str(s ? SysAllocString(s) : nullptr) {}  // NOLINT
    CComBSTR(int len, LPCOLESTR s) : m_str(SysAllocStringLen(s, static_cast<UINT>(len))) {}
    CComBSTR(const CComBSTR& o) : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(std::exchange(o.m_str, nullptr)) {}
    ~CComBSTR() { SysFreeString(m_str); }
    CComBSTR& operator=(const CComBSTR& o) {
        if (this != std::addressof(o)) {
            SysFreeString(m_str);
            m_str = o.Copy();
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& o) noexcept {
        if (this != std::addressof(o)) Attach(std::exchange(o.m_str, nullptr));
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR s) {
        BSTR n = s ? SysAllocString(s) : nullptr;
        SysFreeString(m_str);
        m_str = n;
        return *this;
    }
    operator BSTR() const { return m_str; }
    BSTR* operator&() { return &m_str; }
    bool operator!() const { return !m_str; }
    unsigned int Length() const { return SysStringLen(m_str); }
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* out) const {
        if (!out) return E_POINTER;
        *out = Copy();
        return S_OK;
    }
    void Attach(BSTR s) {
        SysFreeString(m_str);
        m_str = s;
    }
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    void Empty() {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT Append(LPCOLESTR s) {
        const std::wstring joined = std::wstring(m_str ? m_str : L"", Length()) + (s ? s : L"");
        Attach(SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size())));
        return S_OK;
    }
    CComBSTR& operator+=(LPCOLESTR s) {
        Append(s);
        return *this;
    }

    BSTR m_str = nullptr;
};

// A VARIANT that owns what it holds (a string, an object reference) and clears it when it goes.
// It is made from the value types the variant carries: bool (VT_BOOL); int (VT_I4, or VT_INT or
// VT_ERROR when asked; LONG and HRESULT are int here); long (stored in 32 bits as the class
// library's long is: VT_I4 or VT_ERROR); unsigned int and unsigned long (VT_UI4 or VT_UINT);
// char (VT_I1), BYTE (VT_UI1), short (VT_I2), unsigned short (VT_UI2), float (VT_R4), double
// (VT_R8); a string (VT_BSTR, a copy; a null string is made empty); an object (VT_DISPATCH or
// VT_UNKNOWN, a reference added).
class CComVariant : public tagVARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    CComVariant(const VARIANT& v) {  // NOLINT
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    // Takes what v holds without copying it (no string copied, no reference added); v is left empty.
    CComVariant(CComVariant&& v) noexcept : tagVARIANT(static_cast<const VARIANT&>(v)) { VariantInit(&v); }
    CComVariant(LPCOLESTR s) {  // NOLINT
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(s ? s : L"");
    }
    // The whole string, NULs inside it too.
    CComVariant(const CComBSTR& s) {  // NOLINT
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = s.m_str ? s.Copy() : SysAllocString(L"");
    }
    CComVariant(bool b) {  // NOLINT
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(int n, VARTYPE type = VT_I4) {  // NOLINT
        VariantInit(this);
        if (type == VT_INT) {
            vt = VT_INT;
            intVal = n;
        } else if (type == VT_ERROR) {
            vt = VT_ERROR;
            scode = n;
        } else {
            vt = VT_I4;
            lVal = n;
        }
    }
    CComVariant(long n, VARTYPE type = VT_I4) : CComVariant(static_cast<int>(n), type == VT_ERROR ? VT_ERROR : VT_I4) {}  // NOLINT
    CComVariant(unsigned int n, VARTYPE type = VT_UI4) {  // NOLINT
        VariantInit(this);
        if (type == VT_UINT) {
            vt = VT_UINT;
            uintVal = n;
        } else {
            vt = VT_UI4;
            ulVal = n;
        }
    }
    CComVariant(unsigned long n, VARTYPE type = VT_UI4) : CComVariant(static_cast<unsigned int>(n), type) {}  // NOLINT
    CComVariant(char c) {  // NOLINT
        VariantInit(this);
        vt = VT_I1;
        cVal = c;
    }
    CComVariant(BYTE b) {  // NOLINT
        VariantInit(this);
        vt = VT_UI1;
        bVal = b;
    }
    CComVariant(short n) {  // NOLINT
        VariantInit(this);
        vt = VT_I2;
        iVal = n;
    }
    CComVariant(unsigned short n) {  // NOLINT
        VariantInit(this);
        vt = VT_UI2;
        uiVal = n;
    }
    CComVariant(float f) {  // NOLINT
        VariantInit(this);
        vt = VT_R4;
        fltVal = f;
    }
    CComVariant(double d) {  // NOLINT
        VariantInit(this);
        vt = VT_R8;
        dblVal = d;
    }
    CComVariant(IDispatch* d) {  // NOLINT
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = d;
        if (d) d->AddRef();
    }
    CComVariant(IUnknown* u) {  // NOLINT
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = u;
        if (u) u->AddRef();
    }
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& v) {
        if (this != &v) VariantCopy(this, &v);
        return *this;
    }
    // Clears what it held and takes what v holds; v is left empty.
    CComVariant& operator=(CComVariant&& v) noexcept {
        if (this != &v) {
            VariantClear(this);
            *static_cast<VARIANT*>(this) = v;
            VariantInit(&v);
        }
        return *this;
    }
    CComVariant& operator=(const VARIANT& v) {
        VariantCopy(this, &v);
        return *this;
    }
    HRESULT Clear() { return VariantClear(this); }
    // Clears what it held and takes what *src holds (no copy, no reference added); *src is left
    // empty without being cleared.
    HRESULT Attach(VARIANT* src) {
        if (!src) return E_INVALIDARG;
        if (src == this) return S_OK;
        VariantClear(this);
        *static_cast<VARIANT*>(this) = *src;
        VariantInit(src);
        return S_OK;
    }
    // Clears *out and hands it what this variant holds; this variant is left empty.
    HRESULT Detach(VARIANT* out) {
        if (!out) return E_POINTER;
        if (out == this) return S_OK;
        VariantClear(out);
        *out = *this;
        VariantInit(this);
        return S_OK;
    }
};
