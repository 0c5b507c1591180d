/*
 * Turns the raw parameters of an IDispatch call into arguments in call order, runs the member and
 * packs its answer or failure. Invoke checks the id against Names(), wraps the parameters in Args
 * and hands both to the derived class's Call, which answers through the Set functions. Failure
 * text travels apart from the HRESULT: Fail stores it per thread during Call, and Invoke copies it
 * into EXCEPINFO or leaves it for LastFailureText. Args keeps pointers into the caller's
 * DISPPARAMS, so it must not outlive the call.
 */
#include "Platform/Word/Automation.h"

#include <cwctype>

#include "Platform/Word/Story.h"

namespace vemo::platform::word {

namespace {

// One text per thread, so calls running on different threads don't overwrite each other's
// description. It stays after the call until the next Invoke on the thread clears it.
thread_local std::u16string t_failure;

// Follows references to variants down to the value itself. Other by-reference kinds, such as
// VT_BYREF | VT_BOOL, come back as they are, and null stays null.
const VARIANT* Deref(const VARIANT* v) {
    while (v && (v->vt == (VT_BYREF | VT_VARIANT))) v = v->pvarVal;
    return v;
}

}  // namespace

Args::Args(DISPPARAMS* params, WORD flags) {
    if (!params) return;
    UINT positional = params->cArgs;
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && params->cArgs > 0) {
        // The value is the named argument DISPID_PROPERTYPUT, else the last one (rgvarg[0]).
        m_put = &params->rgvarg[0];
        for (UINT k = 0; k < params->cNamedArgs; ++k)
            if (params->rgdispidNamedArgs && params->rgdispidNamedArgs[k] == DISPID_PROPERTYPUT) m_put = &params->rgvarg[k];
        positional = params->cArgs - 1;
        // COM passes arguments last first. For Item(7) = 5, rgvarg is {5, 7}: m_put takes
        // rgvarg[0], positional is 1 and m_args gets rgvarg[1], the 7.
        for (UINT k = 0; k < positional; ++k) m_args.push_back(&params->rgvarg[params->cArgs - 1 - k]);
        return;
    }
    for (UINT k = 0; k < positional; ++k) m_args.push_back(&params->rgvarg[positional - 1 - k]);
}

bool Args::Missing(std::size_t i) const {
    const VARIANT* v = Deref(At(i));
    return !v || v->vt == VT_EMPTY || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

// Tries the kinds from strictest to loosest and writes *out only on success, so a caller may set a
// default beforehand. Past the Missing check, At(i) and the dereferenced pointer are not null.
bool Args::Int(std::size_t i, long* out) const {
    if (Missing(i)) return false;
    LONG v;
    if (com::ArgInt(*At(i), &v)) {
        *out = v;
        return true;
    }
    double d;
    if (com::ArgDouble(*At(i), &d)) {
        *out = static_cast<long>(d);
        return true;
    }
    const VARIANT* p = Deref(At(i));
    if (p->vt == VT_BOOL) {
        *out = p->boolVal ? -1 : 0;
        return true;
    }
    if (p->vt == (VT_BYREF | VT_BOOL)) {
        *out = *p->pboolVal ? -1 : 0;
        return true;
    }
    std::wstring t;
    if (com::ArgText(*At(i), &t)) {
        wchar_t* end = nullptr;
        long v2 = std::wcstol(t.c_str(), &end, 10);
        // The whole text must be a decimal number: "12" gives 12, while "12a" and empty text are
        // refused.
        if (end && *end == 0 && !t.empty()) {
            *out = v2;
            return true;
        }
    }
    return false;
}

bool Args::Double(std::size_t i, double* out) const {
    if (Missing(i)) return false;
    if (com::ArgDouble(*At(i), out)) return true;
    long v;
    if (Int(i, &v)) {
        *out = v;
        return true;
    }
    return false;
}

bool Args::Bool(std::size_t i, bool* out) const {
    long v;
    if (!Int(i, &v)) return false;
    *out = v != 0;
    return true;
}

bool Args::Text(std::size_t i, std::u16string* out) const {
    if (Missing(i)) return false;
    std::wstring t;
    if (com::ArgText(*At(i), &t)) {
        *out = ToU16(t);
        return true;
    }
    return false;
}

IDispatch* Args::Object(std::size_t i) const {
    if (Missing(i)) return nullptr;
    const VARIANT* v = Deref(At(i));
    if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) return v->pdispVal;
    if (v->vt == (VT_BYREF | VT_DISPATCH)) return *v->ppdispVal;
    return nullptr;
}

bool Args::PutInt(long* out) const {
    if (!m_put) return false;
    // A null DISPPARAMS makes an empty Args; with the put value as its one argument, a property
    // put is converted by the same rules as a positional argument.
    Args one(nullptr, 0);
    one.m_args.push_back(m_put);
    return one.Int(0, out);
}

bool Args::PutDouble(double* out) const {
    if (!m_put) return false;
    Args one(nullptr, 0);
    one.m_args.push_back(m_put);
    return one.Double(0, out);
}

bool Args::PutText(std::u16string* out) const {
    if (!m_put) return false;
    Args one(nullptr, 0);
    one.m_args.push_back(m_put);
    if (one.Text(0, out)) return true;
    const VARIANT* v = Deref(m_put);
    // Text counts an empty or null variant as missing, but putting one to a text property means
    // clearing it.
    if (v && (v->vt == VT_EMPTY || v->vt == VT_NULL)) {
        out->clear();
        return true;
    }
    return false;
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // Both ids get the same pointer, which COM requires for comparing objects by their IUnknown. A
    // QueryMore that succeeds must add the reference itself.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT hr = QueryMore(riid, ppv);
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}

ULONG DispatchObject::Release() {
    // The count is copied first because m_refs is gone once the object deletes itself.
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excep, UINT*) {
    bool known = false;
    for (const MemberName& m : Names())
        if (m.id == id) known = true;
    if (!known) return DISP_E_MEMBERNOTFOUND;
    CComVariant local;
    // The result is an out parameter that may hold garbage, so it is initialised rather than
    // cleared.
    if (result) VariantInit(result);
    t_failure.clear();
    HRESULT hr;
    {
        // The object lives through its own call (a Close may drop the last outside reference).
        const CComPtr<DispatchObject> alive(this);
        hr = Call(id, flags, Args(params, flags), result ? result : &local);
    }
    // The object may already be destroyed here, as alive has let go; what follows must use locals
    // and t_failure, not members.
    if (FAILED(hr)) {
        if (result) VariantClear(result);
        if (t_failure.empty()) t_failure = u"The call failed.";
        if (excep) {
            *excep = EXCEPINFO{};
            excep->bstrSource = MakeBstr(u"Word");
            excep->bstrDescription = MakeBstr(t_failure);
            excep->scode = hr;
            return DISP_E_EXCEPTION;
        }
    }
    return hr;
}

HRESULT Fail(HRESULT hr, const std::u16string& description) {
    t_failure = description;
    return hr;
}

HRESULT Fail(HRESULT hr, const char* description) { return Fail(hr, ToU16(std::string(description))); }

std::u16string LastFailureText() { return t_failure; }

void SetInt(VARIANT* v, long value) {
    if (!v) return;
    VariantClear(v);
    v->vt = VT_I4;
    v->lVal = value;
}

void SetBool(VARIANT* v, bool value) {
    if (!v) return;
    VariantClear(v);
    v->vt = VT_BOOL;
    v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetFloat(VARIANT* v, double value) {
    if (!v) return;
    VariantClear(v);
    v->vt = VT_R4;
    v->fltVal = static_cast<float>(value);
}

void SetText(VARIANT* v, const std::u16string& text) {
    if (!v) return;
    VariantClear(v);
    v->vt = VT_BSTR;
    v->bstrVal = MakeBstr(text);
}

void SetObject(VARIANT* v, IDispatch* object) {
    if (!v) return;
    VariantClear(v);
    v->vt = VT_DISPATCH;
    // The temporary pointer adds a reference and Detach passes it to the variant, whose
    // VariantClear will release it.
    v->pdispVal = CComPtr<IDispatch>(object).Detach();
}

void TakeObject(VARIANT* v, DispatchObject* object) {
    // Adopted before the null check, so that with no result variant the new object is released
    // instead of leaked.
    CComPtr<DispatchObject> taken = Adopt(object);
    if (!v) return;
    VariantClear(v);
    v->vt = VT_DISPATCH;
    v->pdispVal = taken.Detach();
}

BSTR MakeBstr(const std::u16string& text) {
    std::wstring w = ToWide(text);
    // Allocated by length, so embedded null characters survive. The caller owns the string and
    // frees it with SysFreeString, or gives it to a VARIANT that does.
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::u16string FromBstr(BSTR b) { return b ? ToU16(std::wstring(b, SysStringLen(b))) : std::u16string(); }

}  // namespace vemo::platform::word
