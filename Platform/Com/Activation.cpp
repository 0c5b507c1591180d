// In-process servers found through the registry, their class objects and unloading; the
// process's global interface table; AtlReportError.
#include "Platform/Com/Activation.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Counted.h"
#include "Platform/Com/TaskMemory.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Resource.h"

// {00000001-0000-0000-C000-000000000046}
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000146-0000-0000-C000-000000000046}
const IID IID_IGlobalInterfaceTable = {0x00000146, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000323-0000-0000-C000-000000000046}
const CLSID CLSID_StdGlobalInterfaceTable = {0x00000323, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

std::wstring GuidText(REFGUID g) {
    wchar_t buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

// The default value of HKCR\path, empty when there is none.
std::wstring ClassesText(const std::wstring& path) {
    wchar_t buf[4096];
    DWORD size = sizeof buf;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf,
                     &size) != ERROR_SUCCESS)
        return L"";
    return buf;
}

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT (*)();

struct Server {
    HMODULE module = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
};

struct Servers {
    std::recursive_mutex lock;
    std::map<std::string, Server> byPath;  // by native path
};
Servers& S() {
    static auto* s = new Servers;
    return *s;
}

// The server library of a path, loaded on first use.
HRESULT Load(const std::wstring& path, Server& out) {
    const std::string native = vemo::platform::NativePath(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return CO_E_DLLNOTFOUND;
    std::lock_guard<std::recursive_mutex> g(S().lock);
    auto it = S().byPath.find(native);
    if (it != S().byPath.end()) {
        out = it->second;
        return S_OK;
    }
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return CO_E_ERRORINDLL;
    Server server;
    server.module = module;
    server.getClassObject = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    server.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    if (!server.getClassObject) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    S().byPath[native] = server;
    out = server;
    return S_OK;
}

// A class object over a maker of the process's table.
class MakerFactory final : public vemo::platform::com::detail::Counted<IClassFactory> {
public:
    explicit MakerFactory(vemo::platform::com::ClassMaker maker) : m_maker(maker) {}
    const IID& FirstIid() const override { return IID_IClassFactory; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* object = m_maker();
        if (!object) return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~MakerFactory() override = default;
    vemo::platform::com::ClassMaker m_maker;
};

// The class object of a local server: each CreateInstance activates the class (a running
// server's class object, else the registered program started).
class LocalFactory final : public vemo::platform::com::detail::Counted<IClassFactory> {
public:
    explicit LocalFactory(REFCLSID clsid) : m_clsid(clsid) {}
    const IID& FirstIid() const override { return IID_IClassFactory; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return vemo::platform::com::detail::CreateLocalInstance(m_clsid, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ~LocalFactory() override = default;
    CLSID m_clsid;
};

// The process's global interface table.
class GlobalTable final : public IGlobalInterfaceTable {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IGlobalInterfaceTable)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IGlobalInterfaceTable*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT RegisterInterfaceInGlobal(IUnknown* unk, REFIID riid, DWORD* cookie) override {
        if (!unk || !cookie) return E_INVALIDARG;
        *cookie = 0;
        IUnknown* held = nullptr;
        const HRESULT hr = unk->QueryInterface(riid, reinterpret_cast<void**>(&held));
        if (FAILED(hr)) return hr;
        std::lock_guard<std::mutex> g(m_lock);
        *cookie = ++m_next;
        m_entries[*cookie] = held;
        return S_OK;
    }
    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
        IUnknown* held = nullptr;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_entries.find(cookie);
            if (it == m_entries.end()) return E_INVALIDARG;
            held = it->second;
            m_entries.erase(it);
        }
        held->Release();
        return S_OK;
    }
    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override {
        if (!ppv) return E_INVALIDARG;
        *ppv = nullptr;
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_entries.find(cookie);
        if (it == m_entries.end()) return E_INVALIDARG;
        return it->second->QueryInterface(riid, ppv);
    }

private:
    std::mutex m_lock;
    std::map<DWORD, IUnknown*> m_entries;
    DWORD m_next = 0;
};

IUnknown* MakeGlobalTable() {
    static auto* table = new GlobalTable;
    return table;
}

const bool g_globalTable = (vemo::platform::com::RegisterClassMaker(CLSID_StdGlobalInterfaceTable, MakeGlobalTable), true);

}  // namespace

namespace vemo::platform::com::detail {

bool HasInprocServer(REFCLSID clsid) { return !ClassesText(L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32").empty(); }

HRESULT RegisteredProgId(const wchar_t* progId, CLSID* clsid) {
    std::wstring name = progId;
    for (int hop = 0; hop < 2 && !name.empty(); ++hop) {
        const std::wstring text = ClassesText(name + L"\\CLSID");
        if (!text.empty()) return SUCCEEDED(CLSIDFromString(text.c_str(), clsid)) ? S_OK : CO_E_CLASSSTRING;
        name = ClassesText(name + L"\\CurVer");
    }
    return CO_E_CLASSSTRING;
}

}  // namespace vemo::platform::com::detail

HRESULT ProgIDFromCLSID(REFCLSID clsid, wchar_t** progId) {
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    const std::wstring text = ClassesText(L"CLSID\\" + GuidText(clsid) + L"\\ProgID");
    if (text.empty()) return REGDB_E_CLASSNOTREG;
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!out) return E_OUTOFMEMORY;
    std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
    *progId = out;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (vemo::platform::com::ClassMaker maker = vemo::platform::com::detail::ProcessClass(rclsid)) {
        auto* factory = new MakerFactory(maker);
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    const std::wstring path = (dwClsContext & CLSCTX_INPROC_SERVER)
                                  ? ClassesText(L"CLSID\\" + GuidText(rclsid) + L"\\InprocServer32")
                                  : std::wstring();
    if (path.empty() && (dwClsContext & CLSCTX_LOCAL_SERVER) && vemo::platform::com::detail::HasLocalServer(rclsid)) {
        auto* factory = new LocalFactory(rclsid);
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    Server server;
    const HRESULT hr = Load(path, server);
    if (FAILED(hr)) return hr;
    return server.getClassObject(rclsid, riid, ppv);
}

void CoFreeUnusedLibraries() {
    std::lock_guard<std::recursive_mutex> g(S().lock);
    for (auto it = S().byPath.begin(); it != S().byPath.end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            FreeLibrary(it->second.module);
            it = S().byPath.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT AtlReportError(const CLSID& clsid, LPCOLESTR lpszDesc, const IID& iid, HRESULT hRes) {
    wchar_t* progId = nullptr;
    ProgIDFromCLSID(clsid, &progId);
    vemo::platform::com::SetThreadError(lpszDesc, progId ? progId : L"", iid);
    CoTaskMemFree(progId);
    return hRes ? hRes : DISP_E_EXCEPTION;
}
