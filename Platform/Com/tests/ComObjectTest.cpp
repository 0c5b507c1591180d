// The server classes inside one process: construction with FinalConstruct's results, the COM
// map's answers, the module's lock count, and the global interface table across threads.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ComPtr.h"

namespace {

// Drives a small COM class through its creator, its class factory and the module's exports, and
// checks the results by return codes, counters and the module's lock count. Each test shares one
// module object and the probe's globals, so a test has to release every probe it makes and put
// back what it changed, or a later test starts from a wrong count or a failing construction. The
// probe notes what happens to it in those globals because the object itself may already be gone
// when the test looks.
class CTestModule : public CAtlDllModuleT<CTestModule> {};
CTestModule _AtlModule;

// {0A1B2C3D-0000-4000-8000-000000000001}
const IID IID_IFirst = {0x0A1B2C3D, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
const IID IID_ISecond = {0x0A1B2C3D, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
const CLSID CLSID_Probe = {0x0A1B2C3D, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

struct IFirst : IUnknown {
    virtual int First() = 0;
};
struct ISecond : IUnknown {
    virtual int Second() = 0;
};

// What the probe's FinalConstruct answers, and what happened to the probes.
HRESULT g_construct = S_OK;
int g_finalReleases = 0;
ULONG g_countDuringConstruct = 0;

// Both interfaces derive from IUnknown without virtual inheritance, so one probe holds two
// IUnknown subobjects at different addresses. The map lists ISecond first although IFirst is the
// first base, which lets a test tell map order from base order.
class CProbe : public CComObjectRootEx<CComMultiThreadModel>,
               public CComCoClass<CProbe, &CLSID_Probe>,
               public IFirst,
               public ISecond {
public:
    DECLARE_NOT_AGGREGATABLE(CProbe)
    DECLARE_NO_REGISTRY()

    BEGIN_COM_MAP(CProbe)
    COM_INTERFACE_ENTRY(ISecond)
    COM_INTERFACE_ENTRY(IFirst)
    END_COM_MAP()

    HRESULT FinalConstruct() {
        // Copied out here because a failed construction leaves no object to ask afterwards.
        g_countDuringConstruct = static_cast<ULONG>(m_dwRef);
        return g_construct;
    }
    void FinalRelease() { ++g_finalReleases; }
    int First() override { return 1; }
    int Second() override { return 2; }
};
// Enters the class in the module's object map, where DllGetClassObject finds it by CLSID.
OBJECT_ENTRY_AUTO(CLSID_Probe, CProbe)

TEST(ComObject, FinalConstructRunsWithOneReferenceAndAFailureDestroysTheObject) {
    // S_FALSE counts as success and comes back as S_OK, while a failure code reaches the caller
    // unchanged. FinalRelease is expected once in every row: after Release for the first two,
    // during the failed creation for the others.
    const struct {
        HRESULT construct;
        HRESULT created;
        int releases;
    } cases[] = {{S_OK, S_OK, 1}, {S_FALSE, S_OK, 1}, {E_OUTOFMEMORY, E_OUTOFMEMORY, 1}, {E_FAIL, E_FAIL, 1}};
    for (const auto& c : cases) {
        g_construct = c.construct;
        g_finalReleases = 0;
        g_countDuringConstruct = 0;
        IFirst* first = nullptr;
        EXPECT_EQ(CProbe::_CreatorClass::CreateInstance(nullptr, IID_IFirst, reinterpret_cast<void**>(&first)), c.created);
        EXPECT_EQ(g_countDuringConstruct, 1u);
        if (SUCCEEDED(c.created)) {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(_AtlModule.GetLockCount(), 1);
            EXPECT_EQ(_AtlModule.DllCanUnloadNow(), S_FALSE);
            first->Release();
        } else {
            EXPECT_EQ(first, nullptr);
        }
        EXPECT_EQ(g_finalReleases, c.releases) << c.construct;
        EXPECT_EQ(_AtlModule.GetLockCount(), 0);
        EXPECT_EQ(_AtlModule.DllCanUnloadNow(), S_OK);
    }
    // The last row leaves E_FAIL here, which would make every later probe creation fail.
    g_construct = S_OK;
}

TEST(ComObject, TheComMapAnswersInItsOrderAndIUnknownIsTheFirstEntry) {
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(_AtlModule.DllGetClassObject(CLSID_Probe, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    CComPtr<IUnknown> outer;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
    IUnknown* a = nullptr;
    // A non-null outer object asks for aggregation, which DECLARE_NOT_AGGREGATABLE turns down.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&a)), CLASS_E_NOAGGREGATION);
    ISecond* second = nullptr;
    IFirst* first = nullptr;
    ASSERT_EQ(outer->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)), S_OK);
    ASSERT_EQ(outer->QueryInterface(IID_IFirst, reinterpret_cast<void**>(&first)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(second), outer.p);  // IUnknown: the first entry
    EXPECT_EQ(second->Second(), 2);
    EXPECT_EQ(first->First(), 1);
    IUnknown* again = nullptr;
    // Asked through IFirst, the object must still answer with ISecond's IUnknown, since COM
    // identity is decided by comparing IUnknown pointers.
    ASSERT_EQ(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, outer.p);
    EXPECT_EQ(first->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&a)), E_NOINTERFACE);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(first->QueryInterface(IID_IFirst, nullptr), E_POINTER);
    // These raw pointers own references; one left over would keep the probe alive and the final
    // S_OK out of reach.
    again->Release();
    first->Release();
    second->Release();
    // LockServer holds the module like an object.
    factory->LockServer(TRUE);
    outer.Release();
    EXPECT_EQ(_AtlModule.DllCanUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    // The factory pointer is still held here, so holding a factory without LockServer does not
    // keep the module in use.
    EXPECT_EQ(_AtlModule.DllCanUnloadNow(), S_OK);
}

TEST(ComObject, TheGlobalInterfaceTableHandsAnInterfaceToAnotherThread) {
    CComPtr<IGlobalInterfaceTable> git, second;
    ASSERT_EQ(_AtlModule.GetGITPtr(&git), S_OK);
    ASSERT_EQ(_AtlModule.GetGITPtr(&second), S_OK);
    EXPECT_EQ(git.p, second.p);
    CComPtr<IFirst> first;
    ASSERT_EQ(CProbe::_CreatorClass::CreateInstance(nullptr, IID_IFirst, reinterpret_cast<void**>(&first)), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(first, IID_IFirst, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    int answer = 0;
    // The join comes before answer is read, so a plain int is enough; it stays 0 if the lookup
    // fails.
    std::thread([&] {
        IFirst* got = nullptr;
        if (SUCCEEDED(git->GetInterfaceFromGlobal(cookie, IID_IFirst, reinterpret_cast<void**>(&got)))) {
            answer = got->First();
            got->Release();
        }
    }).join();
    EXPECT_EQ(answer, 1);
    first.Release();
    // The count is of living objects, not references: one probe, kept by the table's own
    // reference. Revoking the cookie drops that and destroys the probe.
    EXPECT_EQ(_AtlModule.GetLockCount(), 1);  // the table still holds it
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(_AtlModule.GetLockCount(), 0);
    IFirst* gone = nullptr;
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IFirst, reinterpret_cast<void**>(&gone)), E_INVALIDARG);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
}

// This module has no registry scripts and no type library: the classes' step succeeds, the type
// library's fails and ends the run, and the thread's locale is the caller's again either way.
TEST(ComObject, RegistrationRestoresTheThreadLocaleAndStopsAtTheFirstFailure) {
    ASSERT_TRUE(SetThreadLocale(2052));
    EXPECT_EQ(_AtlModule.DllRegisterServer(), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(GetThreadLocale(), 2052u);
    // FALSE leaves the type library out, so only the classes' step decides the result.
    EXPECT_EQ(_AtlModule.DllRegisterServer(FALSE), S_OK);
    EXPECT_EQ(_AtlModule.DllUnregisterServer(), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(GetThreadLocale(), 2052u);
}

TEST(ComObject, TheModuleRefusesItsCallsAfterItsEnd) {
    CTestModule ended;  // a second module object ends like a library being unloaded
    ended.DllMain(DLL_PROCESS_DETACH, nullptr);
    // Starts non-null so that the check below proves the refused call cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(ended.DllGetClassObject(CLSID_Probe, IID_IClassFactory, &out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    // Constructing the second module pointed this global at it; it must lead back to the lasting
    // module before the local one goes out of scope.
    _pAtlModule = &_AtlModule;
}

}  // namespace
