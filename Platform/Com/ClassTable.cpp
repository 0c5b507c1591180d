// The process's table of creatable classes.
#include "Platform/Com/ClassTable.h"

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Activation.h"

#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Keeps two process-wide lists, class id to maker function and lower-cased ProgID to class id, and
// creates objects from them. One mutex guards both lists, and lookups scan them linearly.
// CoCreateInstance asks the process's own makers first, whatever context was passed, then a local
// server, then a class factory. CLSIDFromProgID likewise falls back to the registered ProgIDs only
// after its list has no match.
struct Table {
    std::mutex lock;
    std::vector<std::pair<CLSID, vemo::platform::com::ClassMaker>> classes;
    std::vector<std::pair<std::wstring, CLSID>> progIds;
};

std::wstring Lower(const wchar_t* s) {
    std::wstring out = s ? s : L"";
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}
Table& T() {
    // Never deleted, so registrations from static initialisers and calls during static destruction
    // both find a live table.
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

void RegisterProgId(const wchar_t* progId, REFCLSID clsid) {
    std::lock_guard<std::mutex> g(T().lock);
    // Keys are stored already lowered, so lookups compare with plain equality; a null ProgID
    // becomes the empty key.
    const std::wstring key = Lower(progId);
    for (auto& [name, id] : T().progIds) {
        if (name == key) {
            id = clsid;
            return;
        }
    }
    T().progIds.emplace_back(key, clsid);
}

}  // namespace vemo::platform::com

HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    const std::wstring key = Lower(progId);
    {
        // The inner scope drops the lock before the registered lookup below.
        std::lock_guard<std::mutex> g(T().lock);
        for (const auto& [name, id] : T().progIds) {
            if (name == key) {
                *clsid = id;
                return S_OK;
            }
        }
    }
    return vemo::platform::com::detail::RegisteredProgId(progId, clsid);
}

namespace vemo::platform::com::detail {

ClassMaker ProcessClass(REFCLSID clsid) {
    std::lock_guard<std::mutex> g(T().lock);
    // Hands back the function pointer so that the caller runs the maker unlocked; the mutex is not
    // recursive, so a maker that registers classes would otherwise deadlock.
    for (const auto& [id, m] : T().classes)
        if (IsEqualGUID(id, clsid)) return m;
    return nullptr;
}

}  // namespace vemo::platform::com::detail

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (vemo::platform::com::ClassMaker maker = vemo::platform::com::detail::ProcessClass(rclsid)) {
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        IUnknown* object = maker();
        if (!object) return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        // Drops the maker's reference: on success the caller keeps the one QueryInterface added,
        // on failure the new object goes away.
        object->Release();
        return hr;
    }
    // A local server: its object straight away (no class object proxy on the way).
    if ((dwClsContext & CLSCTX_LOCAL_SERVER) &&
        !((dwClsContext & CLSCTX_INPROC_SERVER) && vemo::platform::com::detail::HasInprocServer(rclsid))) {
        // CLSCTX_LOCAL_SERVER alone (4) always gets here; CLSCTX_ALL (7) does only when the class
        // has no in-process server.
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        return vemo::platform::com::detail::CreateLocalInstance(rclsid, riid, ppv);
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }
