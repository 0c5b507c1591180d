#pragma once
// A small dispatch object of one interface: derive DispatchObject<I> (I derived from
// IDispatch) and give the interface id. It starts with one reference and deletes itself with
// its last; QueryInterface answers IUnknown, IDispatch and that id; it has no type
// information and no names, and Invoke answers DISP_E_MEMBERNOTFOUND unless overridden.

#include <atomic>

#include "Platform/Com/Dispatch.h"

namespace vemo::platform::com {

template <class I>
class DispatchObject : public I {
public:
    explicit DispatchObject(const IID& iid) : m_iid(iid) {}
    virtual ~DispatchObject() = default;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, m_iid))
            return E_NOINTERFACE;
        *ppv = static_cast<I*>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    IID m_iid;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace vemo::platform::com
