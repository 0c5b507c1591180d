#pragma once
// The class library's smart types: CComPtr<T> and CComQIPtr<T> (an interface reference),
// CComBSTR (a BSTR it owns), CComVariant (a VARIANT it clears).
//
// An interface's id is found as IID_<name> by the macros and through vemo::platform::com::IidOf<T>,
// which VEMO_DECLARE_IID(T, iid) specialises at namespace scope (the layer's interfaces are
// declared); __uuidof(T) is IidOf<T>().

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
    CComPtr(CComPtr&& o) noexcept : p(o.p) { o.p = nullptr; }
    ~CComPtr() { Release(); }
    CComPtr& operator=(T* q) {
        if (q) q->AddRef();
        Release();
        p = q;
        return *this;
    }
    CComPtr& operator=(const CComPtr& o) { return *this = o.p; }
    CComPtr& operator=(CComPtr&& o) noexcept {
        if (this != &o) {
            Release();
            p = o.p;
            o.p = nullptr;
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
    void Attach(T* q) {
        Release();
        p = q;
    }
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
    CComQIPtr(IUnknown* u) { Ask(u); }  // NOLINT
    CComQIPtr& operator=(T* p) {
        CComPtr<T>::operator=(p);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& o) {
        CComPtr<T>::operator=(o.p);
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
        if (this != &o) {
            SysFreeString(m_str);
            m_str = o.Copy();
        }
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

class CComVariant : public tagVARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v) {  // NOLINT
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    CComVariant(LPCOLESTR s) {  // NOLINT
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(s ? s : L"");
    }
    CComVariant(int n) {  // NOLINT
        VariantInit(this);
        vt = VT_I4;
        lVal = n;
    }
    CComVariant(LONG n, VARTYPE type = VT_I4) {  // NOLINT
        VariantInit(this);
        vt = type;
        lVal = n;
    }
    CComVariant(bool b) {  // NOLINT
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(IDispatch* d) {  // NOLINT
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = d;
        if (d) d->AddRef();
    }
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& v) {
        if (this != &v) VariantCopy(this, &v);
        return *this;
    }
    CComVariant& operator=(const VARIANT& v) {
        VariantCopy(this, &v);
        return *this;
    }
    HRESULT Clear() { return VariantClear(this); }
    HRESULT Detach(VARIANT* out) {
        if (!out) return E_POINTER;
        VariantClear(out);
        *out = *this;
        VariantInit(this);
        return S_OK;
    }
};
