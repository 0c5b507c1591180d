// The process's table of creatable classes.
#include "Platform/Com/ClassTable.h"

#include <mutex>
#include <vector>

namespace {

struct Table {
    std::mutex lock;
    std::vector<std::pair<CLSID, vemo::platform::com::ClassMaker>> classes;
};
Table& T() {
    static auto* t = new Table;
    return *t;
}

}  // namespace

namespace vemo::platform::com {

void RegisterClassMaker(REFCLSID clsid, ClassMaker maker) {
    std::lock_guard<std::mutex> g(T().lock);
    for (auto& [id, m] : T().classes) {
        if (IsEqualGUID(id, clsid)) {
            m = maker;
            return;
        }
    }
    T().classes.emplace_back(clsid, maker);
}

}  // namespace vemo::platform::com

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    vemo::platform::com::ClassMaker maker = nullptr;
    {
        std::lock_guard<std::mutex> g(T().lock);
        for (const auto& [id, m] : T().classes)
            if (IsEqualGUID(id, rclsid)) maker = m;
    }
    if (!maker) return REGDB_E_CLASSNOTREG;
    IUnknown* object = maker();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}
