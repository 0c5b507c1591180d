#pragma once
// Inside the controls: the reference count and QueryInterface answer of the layer's own COM
// objects (data objects, shell items, file dialogs). Not a public header.

#include <atomic>

#include "Platform/Com/Unknown.h"

namespace vemo::platform::controls::detail {

// Derive as Counted<IInterface>; the object starts with one reference and deletes itself
// with its last.
template <class Base>
class Counted : public Base {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG r = --refs_;
        if (!r) delete this;
        return r;
    }

protected:
    virtual ~Counted() = default;
    // QueryInterface's answer: this object (referenced) when known, else E_NOINTERFACE.
    HRESULT Answer(bool known, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = known ? this : nullptr;
        if (!known) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace vemo::platform::controls::detail
