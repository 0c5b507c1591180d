#include "Code/ProposalSmith/DispatchDriver.h"

#include <vector>

#include "Code/ProposalSmith/WordAutomation.h"

namespace proposalsmith {

VARIANT Omitted() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

CDispatchDriver::CDispatchDriver(IDispatch* object, bool addRef) : m_object(object) {
    if (m_object && addRef) m_object->AddRef();
}

CDispatchDriver::~CDispatchDriver() { Release(); }

CDispatchDriver::CDispatchDriver(CDispatchDriver&& other) noexcept : m_object(other.m_object) {
    other.m_object = nullptr;
}

CDispatchDriver& CDispatchDriver::operator=(CDispatchDriver&& other) noexcept {
    if (this != &other) {
        Release();
        m_object = other.m_object;
        other.m_object = nullptr;
    }
    return *this;
}

bool CDispatchDriver::Attach(IUnknown* object) {
    Release();
    if (!object) return false;
    IDispatch* d = nullptr;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) return false;
    m_object = d;
    return true;
}

void CDispatchDriver::Release() {
    if (m_object) m_object->Release();
    m_object = nullptr;
}

HRESULT CDispatchDriver::Invoke(DISPID id, WORD flags, std::initializer_list<VARIANT*> args, VARIANT* result) {
    m_failure.clear();
    if (!m_object) return E_POINTER;
    // DISPPARAMS hold the last argument first; each one by reference.
    std::vector<VARIANT> refs(args.size());
    std::size_t i = args.size();
    for (VARIANT* a : args) {
        --i;
        VariantInit(&refs[i]);
        refs[i].vt = VT_BYREF | VT_VARIANT;
        refs[i].pvarVal = a;
    }
    DISPPARAMS params{refs.empty() ? nullptr : refs.data(), nullptr, static_cast<UINT>(refs.size()), 0};
    VARIANT ignored;
    VariantInit(&ignored);
    EXCEPINFO excep{};
    HRESULT hr = m_object->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &ignored, &excep, nullptr);
    VariantClear(&ignored);
    return Outcome(hr, excep);
}

HRESULT CDispatchDriver::Outcome(HRESULT hr, EXCEPINFO& excep) {
    if (FAILED(hr)) {
        if (hr == DISP_E_EXCEPTION && excep.scode) hr = excep.scode;
        m_failure = excep.bstrDescription && SysStringLen(excep.bstrDescription) ? std::wstring(excep.bstrDescription)
                                                                                  : HResultMessage(hr);
    }
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    return hr;
}

HRESULT CDispatchDriver::Put(DISPID id, const VARIANT& value) {
    m_failure.clear();
    if (!m_object) return E_POINTER;
    VARIANT arg = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    EXCEPINFO excep{};
    return Outcome(m_object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &excep, nullptr), excep);
}

HRESULT CDispatchDriver::GetChild(DISPID id, CDispatchDriver* out, std::initializer_list<VARIANT*> args) {
    out->Release();
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = Invoke(id, DISPATCH_PROPERTYGET | (args.size() ? DISPATCH_METHOD : 0), args, &v);
    if (SUCCEEDED(hr)) {
        if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) out->Attach(v.punkVal);
        if (!*out) hr = E_NOINTERFACE;
    }
    VariantClear(&v);
    return hr;
}

}  // namespace proposalsmith
