#pragma once
// The compiler's COM support classes, under their names: _bstr_t (a shared BSTR), _variant_t,
// _com_error (a failing HRESULT with its error object) and _com_ptr_t with
// _COM_SMARTPTR_TYPEDEF(I, iid), which declares IPtr; _com_issue_error(ex) throws _com_error.
//
// _com_error's ErrorMessage() is the HRESULT's system text (FormatMessageW); Description() and
// Source() come from the error object it was given, or, made from an HRESULT alone, from the
// thread's error object at that moment (taken, as GetErrorInfo takes it), else empty.

#include <memory>
#include <string>

#include "Platform/Com/ComPtr.h"

class _bstr_t {
public:
    _bstr_t() = default;
    _bstr_t(const wchar_t* s) : m_text(s ? std::make_shared<Text>(SysAllocString(s)) : nullptr) {}  // NOLINT
    _bstr_t(const char* s);  // NOLINT: UTF-8 (the ANSI code page here)
    // fCopy false takes the BSTR over.
    _bstr_t(BSTR s, bool fCopy) : m_text(std::make_shared<Text>(fCopy && s ? SysAllocStringLen(s, SysStringLen(s)) : s)) {}

    operator const wchar_t*() const { return m_text ? m_text->b : nullptr; }
    operator wchar_t*() const { return m_text ? m_text->b : nullptr; }
    BSTR GetBSTR() const { return m_text ? m_text->b : nullptr; }
    BSTR copy() const { return m_text && m_text->b ? SysAllocStringLen(m_text->b, SysStringLen(m_text->b)) : nullptr; }
    unsigned int length() const { return m_text ? SysStringLen(m_text->b) : 0; }
    void Attach(BSTR s) { m_text = std::make_shared<Text>(s); }
    BSTR Detach() {
        BSTR out = m_text ? std::exchange(m_text->b, nullptr) : nullptr;
        m_text.reset();
        return out;
    }
    _bstr_t& operator+=(const _bstr_t& o) {
        const std::wstring joined = std::wstring(*this ? static_cast<const wchar_t*>(*this) : L"", length()) +
                                    std::wstring(o ? static_cast<const wchar_t*>(o) : L"", o.length());
        m_text = std::make_shared<Text>(SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size())));
        return *this;
    }
    bool operator!() const { return !GetBSTR(); }
    explicit operator bool() const { return GetBSTR() != nullptr; }
    bool operator==(const _bstr_t& o) const {
        return std::wstring_view(GetBSTR() ? GetBSTR() : L"", length()) == std::wstring_view(o.GetBSTR() ? o.GetBSTR() : L"", o.length());
    }

private:
    struct Text {
        explicit Text(BSTR s) : b(s) {}
        ~Text() { SysFreeString(b); }
        Text(const Text&) = delete;
        Text& operator=(const Text&) = delete;
        BSTR b;
    };
    std::shared_ptr<Text> m_text;
};

class _variant_t : public tagVARIANT {
public:
    _variant_t() { VariantInit(this); }
    _variant_t(const VARIANT& v) {  // NOLINT
        VariantInit(this);
        VariantCopy(this, &v);
    }
    _variant_t(const _variant_t& v) : _variant_t(static_cast<const VARIANT&>(v)) {}
    _variant_t(VARIANT& v, bool fCopy) {
        VariantInit(this);
        if (fCopy) VariantCopy(this, &v);
        else *static_cast<VARIANT*>(this) = v, VariantInit(&v);
    }
    _variant_t(long n, VARTYPE type = VT_I4) {  // NOLINT
        VariantInit(this);
        vt = type == VT_ERROR ? VT_ERROR : VT_I4;
        lVal = n;
    }
    _variant_t(int n) : _variant_t(static_cast<long>(n)) {}  // NOLINT
    _variant_t(bool b) {  // NOLINT
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    _variant_t(const wchar_t* s) {  // NOLINT
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(s ? s : L"");
    }
    _variant_t(const _bstr_t& s) : _variant_t(static_cast<const wchar_t*>(s)) {}  // NOLINT
    _variant_t(IDispatch* d, bool fAddRef = true) {  // NOLINT
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = d;
        if (d && fAddRef) d->AddRef();
    }
    ~_variant_t() { VariantClear(this); }
    _variant_t& operator=(const _variant_t& v) {
        if (this != &v) VariantCopy(this, &v);
        return *this;
    }
    _variant_t& operator=(const VARIANT& v) {
        VariantCopy(this, &v);
        return *this;
    }
    void Clear() { VariantClear(this); }
    VARIANT Detach() {
        VARIANT out = *this;
        VariantInit(this);
        return out;
    }
    // The value as a number (what ArgInt reads), 0 otherwise.
    operator long() const;
    operator bool() const;
    operator _bstr_t() const;
    operator IDispatch*() const;  // a new reference
};

class _com_error {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false);
    _com_error(const _com_error& o);
    _com_error& operator=(const _com_error& o);
    virtual ~_com_error();

    HRESULT Error() const { return m_hr; }
    WORD WCode() const;
    IErrorInfo* ErrorInfo() const;  // a new reference, or null
    // The system's text of the HRESULT.
    const wchar_t* ErrorMessage() const;
    _bstr_t Description() const;
    _bstr_t Source() const;
    _GUID GUID() const;

private:
    HRESULT m_hr;
    IErrorInfo* m_info = nullptr;
    mutable std::wstring m_message;
};

// Throws _com_error(hr) (with the thread's error object).
[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID riid);

template <class I, const IID* piid>
struct _com_IIID {
    typedef I Interface;
    static const IID& GetIID() { return *piid; }
};

// A reference that asks for its interface by QueryInterface and throws _com_error on failures
// of CreateInstance.
template <class IIID>
class _com_ptr_t {
public:
    typedef typename IIID::Interface Interface;
    _com_ptr_t() = default;
    _com_ptr_t(std::nullptr_t) {}  // NOLINT
    _com_ptr_t(Interface* p, bool fAddRef = true) : m_p(p) {  // NOLINT
        if (p && fAddRef) p->AddRef();
    }
    template <class Q>
    _com_ptr_t(Q* other) {  // NOLINT: any other interface, asked
        if (other) other->QueryInterface(IIID::GetIID(), reinterpret_cast<void**>(&m_p));
    }
    _com_ptr_t(const _com_ptr_t& o) : _com_ptr_t(o.m_p) {}
    ~_com_ptr_t() { Release(); }
    _com_ptr_t& operator=(const _com_ptr_t& o) {
        if (o.m_p) o.m_p->AddRef();
        Release();
        m_p = o.m_p;
        return *this;
    }
    _com_ptr_t& operator=(Interface* p) {
        if (p) p->AddRef();
        Release();
        m_p = p;
        return *this;
    }
    template <class Q>
    _com_ptr_t& operator=(Q* other) {
        Interface* p = nullptr;
        if (other) other->QueryInterface(IIID::GetIID(), reinterpret_cast<void**>(&p));
        Release();
        m_p = p;
        return *this;
    }
    Interface* operator->() const {
        if (!m_p) _com_issue_error(E_POINTER);
        return m_p;
    }
    operator Interface*() const { return m_p; }
    Interface** operator&() {
        Release();
        return &m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator!() const { return !m_p; }
    void Release() {
        if (Interface* p = m_p) {
            m_p = nullptr;
            p->Release();
        }
    }
    void Attach(Interface* p) {
        Release();
        m_p = p;
    }
    Interface* Detach() { return std::exchange(m_p, nullptr); }
    Interface* GetInterfacePtr() const { return m_p; }
    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        Release();
        return CoCreateInstance(clsid, outer, context, IIID::GetIID(), reinterpret_cast<void**>(&m_p));
    }
    HRESULT CreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        CLSID clsid{};
        const HRESULT hr = CLSIDFromProgID(progId, &clsid);
        return FAILED(hr) ? hr : CreateInstance(clsid, outer, context);
    }
    template <class Q>
    HRESULT QueryInterface(const IID& iid, Q** pp) const {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iid, reinterpret_cast<void**>(pp));
    }

private:
    Interface* m_p = nullptr;
};

#define _COM_SMARTPTR_TYPEDEF(Interface, iid) typedef _com_ptr_t<_com_IIID<Interface, &(iid)>> Interface##Ptr
