#pragma once
// The server classes of an in-process COM server, under the class library's names:
//
// - CComObjectRootEx<ThreadModel>: the reference count of an object (CComSingleThreadModel:
//   plain, CComMultiThreadModel: atomic), FinalConstruct/FinalRelease hooks.
// - BEGIN_COM_MAP / COM_INTERFACE_ENTRY / COM_INTERFACE_ENTRY2 / COM_INTERFACE_ENTRY_IID /
//   END_COM_MAP: QueryInterface answers in the map's order; IUnknown is the first entry.
//   COM_INTERFACE_ENTRY(I) names the interface id IID_I.
// - CComObject<T> (holds a module lock while it lives), CComObjectNoLock<T> (the cached class
//   factories); their creation runs FinalConstruct with the count held at 1: a failing result
//   destroys the object and is returned, S_FALSE counts as success.
// - CComCoClass<T, &CLSID> with a class factory (CComClassFactory) and DECLARE_NOT_AGGREGATABLE
//   / DECLARE_AGGREGATABLE (an outer object is refused with CLASS_E_NOAGGREGATION by both: no
//   class here is aggregated), DECLARE_REGISTRY_RESOURCEID (the class's registry script; a class
//   with DECLARE_OLEMISC_STATUS adds the replacement "OLEMISC"), Error (AtlReportError).
// - CAtlDllModuleT<T>: the one module object of a server library (its lock count, its object
//   map, DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer, GetGITPtr).
//   OBJECT_ENTRY_AUTO(CLSID, class) puts a class into the map of the library it is compiled
//   into; the map keeps the order of the entries' construction (a library's files in link
//   order). The module handle comes from DllMain (m_hInstance), or from the module's own address.
//   With AtlSetPerUserRegistration(true) (Registrar.h) it registers for the user alone;
//   vemo::platform::com::InstallServer is the body of a server's DllInstall.
//
// The map and the module pointer belong to the library that compiles this header in (hidden
// symbols), so each server library of a process has its own.

#include <atomic>
#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Com/Registrar.h"
#include "Platform/Com/TypeLib.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Locale.h"

#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#endif
// The entry points a server library exports (DllMain, DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer, DllUnregisterServer): STDAPI DllCanUnloadNow(), STDAPI_(BOOL) DllMain(...).
#ifndef STDAPI
#define STDAPI extern "C" __attribute__((visibility("default"))) HRESULT
#define STDAPI_(type) extern "C" __attribute__((visibility("default"))) type
#endif
#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(t) t
#define STDMETHOD(m) virtual HRESULT m
#define STDMETHOD_(t, m) virtual t m
#endif

extern const IID IID_IClassFactory;
extern const IID IID_IGlobalInterfaceTable;
extern const CLSID CLSID_StdGlobalInterfaceTable;

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

// The process's table of interfaces for use from any thread (made by CoCreateInstance of
// CLSID_StdGlobalInterfaceTable; every instance is the same table).
struct IGlobalInterfaceTable : IUnknown {
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) = 0;
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD dwCookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) = 0;
};

// Sets the thread's error object (description, source the class's ProgID, iid) and returns
// hRes, or DISP_E_EXCEPTION when hRes is 0.
HRESULT AtlReportError(const CLSID& clsid, LPCOLESTR lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0);

// ---------------------------------------------------------------------------------------------
// Thread models and the object root

class CComSingleThreadModel {
public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(++*p); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
};
class CComMultiThreadModel {
public:
    static ULONG Increment(LONG* p) { return static_cast<ULONG>(__atomic_add_fetch(p, 1, __ATOMIC_ACQ_REL)); }
    static ULONG Decrement(LONG* p) { return static_cast<ULONG>(__atomic_sub_fetch(p, 1, __ATOMIC_ACQ_REL)); }
};

struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    DWORD_PTR dw;  // the interface's offset in the object
};

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    // The module's registry script without the OLEMISC replacement (DECLARE_OLEMISC_STATUS
    // hides these two).
    static constexpr bool _kHasOleMisc = false;
    static constexpr DWORD _kOleMisc = 0;

    static HRESULT InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!entries || !entries->piid) return E_NOINTERFACE;
        const bool unknown = IsEqualIID(iid, IID_IUnknown);
        for (const _ATL_INTMAP_ENTRY* e = entries; e->piid; ++e) {
            if (unknown || IsEqualIID(*e->piid, iid)) {
                auto* p = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + e->dw);
                p->AddRef();
                *ppv = p;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

    LONG m_dwRef = 0;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    typedef ThreadModel _ThreadModel;
    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
    void Lock() {}
    void Unlock() {}
};
typedef CComObjectRootEx<CComSingleThreadModel> CComObjectRoot;

namespace vemo::platform::com::detail {
template <class Base, class Derived>
DWORD_PTR OffsetOfClass() {
    // The base's place inside the class (an address that is not 0 stands for an object).
    constexpr DWORD_PTR kPlace = 0x1000;
    return reinterpret_cast<DWORD_PTR>(static_cast<Base*>(reinterpret_cast<Derived*>(kPlace))) - kPlace;
}
template <class Base, class Via, class Derived>
DWORD_PTR OffsetOfClassVia() {
    constexpr DWORD_PTR kPlace = 0x1000;
    return reinterpret_cast<DWORD_PTR>(static_cast<Base*>(static_cast<Via*>(reinterpret_cast<Derived*>(kPlace)))) -
           kPlace;
}
}  // namespace vemo::platform::com::detail

namespace vemo::platform::com::detail {
// What an object answers beyond its COM map (a control: the host's interface,
// Platform/Controls/AtlControl.h).
template <class T>
HRESULT ExtraQueryInterface(T* object, REFIID iid, void** ppv) {
    if constexpr (requires { object->_ControlQueryInterface(iid, ppv); }) return object->_ControlQueryInterface(iid, ppv);
    else return E_NOINTERFACE;
}
}  // namespace vemo::platform::com::detail

#define BEGIN_COM_MAP(x)                                                           \
public:                                                                            \
    typedef x _ComMapClass;                                                        \
    IUnknown* _GetRawUnknown() {                                                   \
        return reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(this) + _GetEntries()->dw); \
    }                                                                              \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) {                \
        HRESULT hr = this->InternalQueryInterface(this, _GetEntries(), iid, ppvObject); \
        if (hr == E_NOINTERFACE)                                                   \
            hr = ::vemo::platform::com::detail::ExtraQueryInterface(this, iid, ppvObject); \
        return hr;                                                                 \
    }                                                                              \
    static const _ATL_INTMAP_ENTRY* _GetEntries() {                                \
        static const _ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(x) {&IID_##x, ::vemo::platform::com::detail::OffsetOfClass<x, _ComMapClass>()},
#define COM_INTERFACE_ENTRY_IID(iid, x) {&(iid), ::vemo::platform::com::detail::OffsetOfClass<x, _ComMapClass>()},
#define COM_INTERFACE_ENTRY2(x, x2) {&IID_##x, ::vemo::platform::com::detail::OffsetOfClassVia<x, x2, _ComMapClass>()},
#define COM_INTERFACE_ENTRY2_IID(iid, x, x2) \
    {&(iid), ::vemo::platform::com::detail::OffsetOfClassVia<x, x2, _ComMapClass>()},
#define END_COM_MAP()                                     \
    {nullptr, 0}                                          \
    }                                                     \
    ;                                                     \
    return _entries;                                      \
    }                                                     \
    virtual ULONG AddRef() = 0;                           \
    virtual ULONG Release() = 0;                          \
    virtual HRESULT QueryInterface(REFIID, void**) = 0;

// ---------------------------------------------------------------------------------------------
// The module

class CAtlModule;

namespace vemo::platform::com::detail {

struct ObjectMapEntry {
    const CLSID* pclsid;
    HRESULT (*pfnUpdateRegistry)(BOOL bRegister);
    HRESULT (*pfnGetClassObject)(void* pv, REFIID riid, void** ppv);  // the class factory's creator
    HRESULT (*pfnCreateInstance)(void* pv, REFIID riid, void** ppv);  // the class's creator
    std::atomic<IUnknown*> pCF{nullptr};                               // the cached class factory
};

// The object map and the module of the library this is compiled into.
[[gnu::visibility("hidden")]] inline std::vector<ObjectMapEntry*>& ModuleObjectMap() {
    static std::vector<ObjectMapEntry*> map;
    return map;
}
[[gnu::visibility("hidden")]] inline CAtlModule*& ModulePointer() {
    static CAtlModule* module = nullptr;
    return module;
}

// UpdateRegistryFromResource of the library's module, with the class's replacements.
HRESULT UpdateClassRegistry(UINT id, BOOL bRegister, bool hasOleMisc, DWORD oleMisc);

}  // namespace vemo::platform::com::detail

#define _pAtlModule (::vemo::platform::com::detail::ModulePointer())

// What a module adds to the replacements of every script it runs.
struct IRegistrarBase {
    virtual HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item) = 0;
    virtual HRESULT ClearReplacements() = 0;

protected:
    ~IRegistrarBase() = default;
};

class CAtlModule {
public:
    CAtlModule() { _pAtlModule = this; }
    virtual ~CAtlModule() {
        Term();
        if (_pAtlModule == this) _pAtlModule = nullptr;
    }
    CAtlModule(const CAtlModule&) = delete;
    CAtlModule& operator=(const CAtlModule&) = delete;

    virtual LONG Lock() { return __atomic_add_fetch(&m_nLockCnt, 1, __ATOMIC_ACQ_REL); }
    virtual LONG Unlock() { return __atomic_sub_fetch(&m_nLockCnt, 1, __ATOMIC_ACQ_REL); }
    virtual LONG GetLockCount() { return __atomic_load_n(&m_nLockCnt, __ATOMIC_ACQUIRE); }

    // The process's global interface table (made on first use), with a reference for the caller.
    HRESULT GetGITPtr(IGlobalInterfaceTable** ppGIT) {
        if (!ppGIT) return E_POINTER;
        *ppGIT = nullptr;
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_pGIT) {
            const HRESULT hr = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&m_pGIT));
            if (FAILED(hr)) return hr;
        }
        m_pGIT->AddRef();
        *ppGIT = m_pGIT;
        return S_OK;
    }

    virtual HRESULT AddCommonRGSReplacements(IRegistrarBase* /*pRegistrar*/) { return S_OK; }

    // The module's file (its handle from DllMain, else the library holding this object).
    HINSTANCE GetModuleInstance() {
        if (!m_hInstance) m_hInstance = vemo::platform::ModuleHandleOfAddress(this);
        return m_hInstance;
    }

    // Runs the module's registry script `nResID` with "MODULE" (the module's path), the
    // module's common replacements and the entries given.
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister, _ATL_REGMAP_ENTRY* pMapEntries = nullptr) {
        struct Collect final : IRegistrarBase {
            std::vector<vemo::platform::com::Replacement> items;
            HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item) override {
                if (!key) return E_INVALIDARG;
                items.push_back({key, item ? item : L""});
                return S_OK;
            }
            HRESULT ClearReplacements() override {
                items.clear();
                return S_OK;
            }
        } registrar;
        wchar_t path[4096] = {};
        GetModuleFileNameW(GetModuleInstance(), path, 4096);
        registrar.AddReplacement(L"MODULE", path);
        HRESULT hr = AddCommonRGSReplacements(&registrar);
        if (FAILED(hr)) return hr;
        for (_ATL_REGMAP_ENTRY* e = pMapEntries; e && e->szKey; ++e) registrar.AddReplacement(e->szKey, e->szData);
        return vemo::platform::com::RunRegistryResource(GetModuleInstance(), nResID, bRegister != FALSE,
                                                        registrar.items);
    }

    // Lets the cached class factories and the interface table go.
    void Term() {
        for (auto* e : vemo::platform::com::detail::ModuleObjectMap())
            if (IUnknown* cf = e->pCF.exchange(nullptr)) cf->Release();
        if (m_pGIT) {
            m_pGIT->Release();
            m_pGIT = nullptr;
        }
    }

    HINSTANCE m_hInstance = nullptr;
    bool m_bInitialized = true;

protected:
    LONG m_nLockCnt = 0;
    std::mutex m_lock;  // the object map's: one class factory per class
    IGlobalInterfaceTable* m_pGIT = nullptr;
};

template <class T>
class CAtlModuleT : public CAtlModule {};

namespace vemo::platform::com::detail {

// Registers (or removes) the type library of the module's file ("TYPELIB" 1), for the user when
// per-user registration is on.
inline HRESULT RegisterModuleTypeLibrary(CAtlModule& module, bool doRegister) {
    wchar_t path[4096] = {};
    GetModuleFileNameW(module.GetModuleInstance(), path, 4096);
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLib(path, &lib);
    if (FAILED(hr)) return hr;
    bool perUser = false;
    AtlGetPerUserRegistration(&perUser);
    if (doRegister) {
        hr = perUser ? RegisterTypeLibForUser(lib, path, nullptr) : RegisterTypeLib(lib, path, nullptr);
    } else {
        TLIBATTR* attr = nullptr;
        hr = lib->GetLibAttr(&attr);
        if (SUCCEEDED(hr)) {
            hr = (perUser ? UnRegisterTypeLibForUser : UnRegisterTypeLib)(attr->guid, attr->wMajorVerNum,
                                                                         attr->wMinorVerNum, attr->lcid, attr->syskind);
            lib->ReleaseTLibAttr(attr);
        }
    }
    lib->Release();
    return hr;
}

}  // namespace vemo::platform::com::detail

namespace vemo::platform::com {

// What a server's DllInstall does: registers (bInstall) or unregisters through the module's
// own DllRegisterServer and DllUnregisterServer, for the current user alone when the command
// line is "user" (any case), else for the machine; a failed registration is undone.
inline HRESULT InstallServer(BOOL bInstall, LPCWSTR cmdLine, HRESULT (*registerServer)(),
                             HRESULT (*unregisterServer)()) {
    std::wstring arg(cmdLine ? cmdLine : L"");
    for (auto& c : arg) c = static_cast<wchar_t>(towlower(c));
    const bool perUser = arg == L"user";
    if (perUser) AtlSetPerUserRegistration(true);
    const HRESULT hr = bInstall ? registerServer() : unregisterServer();
    if (bInstall && FAILED(hr)) unregisterServer();
    if (perUser) AtlSetPerUserRegistration(false);
    return hr;
}

}  // namespace vemo::platform::com

template <class T>
class CAtlDllModuleT : public CAtlModuleT<T> {
public:
    // Keeps the handle on every call; at detach the module lets its class factories go.
    BOOL DllMain(DWORD dwReason, LPVOID /*lpReserved*/) {
        if (dwReason == DLL_PROCESS_ATTACH) return this->m_bInitialized ? TRUE : FALSE;
        if (dwReason == DLL_PROCESS_DETACH) {
            this->Term();
            this->m_bInitialized = false;
        }
        return TRUE;
    }

    HRESULT DllCanUnloadNow() { return this->GetLockCount() == 0 ? S_OK : S_FALSE; }

    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!this->m_bInitialized) return E_UNEXPECTED;
        for (auto* e : vemo::platform::com::detail::ModuleObjectMap()) {
            if (!IsEqualGUID(*e->pclsid, rclsid)) continue;
            if (!e->pCF.load(std::memory_order_acquire)) {
                std::lock_guard<std::mutex> g(this->m_lock);
                if (!e->pCF.load(std::memory_order_acquire)) {
                    IUnknown* cf = nullptr;
                    const HRESULT hr = e->pfnGetClassObject(reinterpret_cast<void*>(e->pfnCreateInstance), IID_IUnknown,
                                                            reinterpret_cast<void**>(&cf));
                    if (FAILED(hr)) return hr;
                    e->pCF.store(cf, std::memory_order_release);
                }
            }
            return e->pCF.load(std::memory_order_acquire)->QueryInterface(riid, ppv);
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    }

    HRESULT DllRegisterServer(BOOL bRegTypeLib = TRUE) { return RegisterServer(true, bRegTypeLib); }
    HRESULT DllUnregisterServer(BOOL bUnRegTypeLib = TRUE) { return RegisterServer(false, bUnRegTypeLib); }

private:
    HRESULT RegisterServer(bool doRegister, BOOL typeLib) {
        const LCID locale = GetThreadLocale();
        SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
        HRESULT hr = S_OK;
        for (auto* e : vemo::platform::com::detail::ModuleObjectMap()) {
            hr = e->pfnUpdateRegistry(doRegister ? TRUE : FALSE);
            if (FAILED(hr)) break;
        }
        if (SUCCEEDED(hr) && typeLib) hr = TypeLibrary(doRegister);
        SetThreadLocale(locale);
        return hr;
    }

    HRESULT TypeLibrary(bool doRegister) { return vemo::platform::com::detail::RegisterModuleTypeLibrary(*this, doRegister); }
};

// ---------------------------------------------------------------------------------------------
// Objects and their creation

template <class Base>
class CComObject : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObject(void* = nullptr) {
        if (_pAtlModule) _pAtlModule->Lock();
    }
    virtual ~CComObject() {
        this->m_dwRef = -(0x7FFFFFFF / 2);
        this->FinalRelease();
        if (_pAtlModule) _pAtlModule->Unlock();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override {
        const ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }

    // A new object (count 0) after FinalConstruct, or the failure.
    static HRESULT CreateInstance(CComObject<Base>** pp);
};

template <class Base>
class CComObjectNoLock : public Base {
public:
    typedef Base _BaseClass;
    explicit CComObjectNoLock(void* = nullptr) {}
    virtual ~CComObjectNoLock() {
        this->m_dwRef = -(0x7FFFFFFF / 2);
        this->FinalRelease();
    }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override {
        const ULONG l = this->InternalRelease();
        if (l == 0) delete this;
        return l;
    }
    HRESULT QueryInterface(REFIID iid, void** ppvObject) override { return this->_InternalQueryInterface(iid, ppvObject); }
};

namespace vemo::platform::com::detail {
// Construction's second half: FinalConstruct with the count held at 1.
template <class T>
HRESULT Construct(T* p) {
    p->InternalAddRef();
    const HRESULT hr = p->FinalConstruct();
    p->InternalRelease();
    return hr;
}
}  // namespace vemo::platform::com::detail

template <class Base>
HRESULT CComObject<Base>::CreateInstance(CComObject<Base>** pp) {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    auto* p = new (std::nothrow) CComObject<Base>();
    if (!p) return E_OUTOFMEMORY;
    const HRESULT hr = vemo::platform::com::detail::Construct(p);
    if (FAILED(hr)) {
        delete p;
        return hr;
    }
    *pp = p;
    return hr;
}

template <class T>
class CComCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (pv) return CLASS_E_NOAGGREGATION;
        T* p = new (std::nothrow) T(pv);
        if (!p) return E_OUTOFMEMORY;
        HRESULT hr = vemo::platform::com::detail::Construct(p);
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr)) delete p;
        return hr;
    }
};

// The class factory of a class: CreateInstance runs the class's creator, LockServer holds the
// module.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObj) override {
        if (!ppvObj) return E_POINTER;
        *ppvObj = nullptr;
        if (!m_pfnCreateInstance) return E_UNEXPECTED;
        return m_pfnCreateInstance(pUnkOuter, riid, ppvObj);
    }
    HRESULT LockServer(BOOL fLock) override {
        if (!_pAtlModule) return E_UNEXPECTED;
        if (fLock) _pAtlModule->Lock();
        else _pAtlModule->Unlock();
        return S_OK;
    }
    void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<HRESULT (*)(void*, REFIID, void**)>(pv); }

    HRESULT (*m_pfnCreateInstance)(void* pv, REFIID riid, void** ppv) = nullptr;
};

// The creator of a class factory: the factory gets the class's creator.
template <class T>
class CComFactoryCreator {
public:
    static HRESULT CreateInstance(void* pv, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        auto* p = new (std::nothrow) CComObjectNoLock<T>();
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(pv);
        HRESULT hr = vemo::platform::com::detail::Construct(p);
        if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
        if (FAILED(hr)) delete p;
        return hr;
    }
};

#define DECLARE_CLASSFACTORY() typedef CComFactoryCreator<CComClassFactory> _ClassFactoryCreatorClass;
#define DECLARE_NOT_AGGREGATABLE(x) typedef CComCreator<CComObject<x>> _CreatorClass;
#define DECLARE_AGGREGATABLE(x) typedef CComCreator<CComObject<x>> _CreatorClass;
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#define DECLARE_REGISTRY_RESOURCEID(x)                                                                   \
    static HRESULT UpdateRegistry(BOOL bRegister) {                                                      \
        return ::vemo::platform::com::detail::UpdateClassRegistry(x, bRegister, _kHasOleMisc, _kOleMisc); \
    }
#define DECLARE_NO_REGISTRY() \
    static HRESULT UpdateRegistry(BOOL) { return S_OK; }
#define DECLARE_OLEMISC_STATUS(x)              \
    static DWORD _GetMiscStatus() { return x; } \
    static constexpr bool _kHasOleMisc = true;  \
    static constexpr DWORD _kOleMisc = (x);

// ISupportErrorInfo for one interface: S_OK for *piid, S_FALSE for any other.
template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return IsEqualIID(riid, *piid) ? S_OK : S_FALSE; }
};

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    DECLARE_CLASSFACTORY()
    DECLARE_AGGREGATABLE(T)
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static HRESULT Error(LPCOLESTR lpszDesc, const IID& iid = GUID_NULL, HRESULT hRes = 0) {
        return AtlReportError(GetObjectCLSID(), lpszDesc, iid, hRes);
    }
    template <class Q>
    static HRESULT CreateInstance(Q** pp, const IID& iid) {
        return T::_CreatorClass::CreateInstance(nullptr, iid, reinterpret_cast<void**>(pp));
    }
};

namespace vemo::platform::com::detail {

inline HRESULT UpdateClassRegistry(UINT id, BOOL bRegister, bool hasOleMisc, DWORD oleMisc) {
    if (!_pAtlModule) return E_UNEXPECTED;
    if (!hasOleMisc) return _pAtlModule->UpdateRegistryFromResource(id, bRegister);
    const std::wstring misc = std::to_wstring(oleMisc);
    _ATL_REGMAP_ENTRY entries[] = {{L"OLEMISC", misc.c_str()}, {nullptr, nullptr}};
    return _pAtlModule->UpdateRegistryFromResource(id, bRegister, entries);
}

// Adds a class to the library's object map when the library's statics are made.
template <class T>
struct ObjectEntryAdder {
    explicit ObjectEntryAdder(const CLSID* clsid) {
        entry.pclsid = clsid;
        entry.pfnUpdateRegistry = &T::UpdateRegistry;
        entry.pfnGetClassObject = &T::_ClassFactoryCreatorClass::CreateInstance;
        entry.pfnCreateInstance = &T::_CreatorClass::CreateInstance;
        ModuleObjectMap().push_back(&entry);
    }
    ~ObjectEntryAdder() {
        auto& map = ModuleObjectMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (*it == &entry) {
                map.erase(it);
                break;
            }
    }
    ObjectMapEntry entry;
};

}  // namespace vemo::platform::com::detail

#define OBJECT_ENTRY_AUTO(clsid, class) \
    static ::vemo::platform::com::detail::ObjectEntryAdder<class> _vemo_object_entry_##class(&(clsid));
