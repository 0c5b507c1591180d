#pragma once
// Inside the layer: the reference count and QueryInterface of the layer's own small COM
// objects (error objects, type libraries, class objects). Not a public header.

#include <atomic>

#include "Platform/Com/Unknown.h"

namespace vemo::platform::com::detail {

// Derive as Counted<IFace, ...>: the object starts with one reference and deletes itself with
// its last. QueryInterface answers IUnknown and the first interface with the first face; a
// class with more faces answers them in Other.
template <class First, class... More>
class Counted : public First, public More... {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        void* face = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, FirstIid()) ? static_cast<First*>(this) : Other(riid);
        *ppv = face;
        if (!face) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }

protected:
    virtual ~Counted() = default;
    virtual const IID& FirstIid() const = 0;
    virtual void* Other(REFIID) { return nullptr; }

private:
    std::atomic<ULONG> m_refs{1};
};

}  // namespace vemo::platform::com::detail
