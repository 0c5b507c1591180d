#pragma once
// The base of the host's small automation objects handed to add-ins (ribbon, ribbon control,
// task pane, task pane factory): a reference count, QueryInterface for IUnknown, IDispatch
// and the interface's own id, and GetIDsOfNames over a table of names (without case).

#include <atomic>
#include <cwctype>
#include <utility>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/DispatchWithoutTypeInfo.h"

namespace vemo::platform::word::host {

template <class Interface>
class HostObject : public com::DispatchWithoutTypeInfo<Interface> {
public:
    HostObject(const IID& iid, std::vector<std::pair<const wchar_t*, DISPID>> names)
        : m_iid(iid), m_names(std::move(names)) {}
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, m_iid)) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT k = 0; k < count; ++k) {
            ids[k] = DISPID_UNKNOWN;
            for (const auto& [name, id] : m_names)
                if (names[k] && wcscasecmp(names[k], name) == 0) ids[k] = id;
            if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

protected:
    virtual ~HostObject() = default;

private:
    std::atomic<ULONG> m_refs{1};
    IID m_iid;
    std::vector<std::pair<const wchar_t*, DISPID>> m_names;
};

}  // namespace vemo::platform::word::host
