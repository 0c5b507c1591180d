// comserver-testlib: two creatable classes on the server classes of Platform/Com. TestCalc is a
// dual interface answered from the type library, with an error object, out parameters and
// events; TestPane is a full control that draws kTestPaneText centred.

#include "Platform/Controls/AtlControl.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Gdi/GdiText.h"
#include "tests/support/comserver/TestLib.h"

namespace {

class CTestModule : public CAtlDllModuleT<CTestModule> {
public:
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override { return registrar->AddReplacement(L"APPID", L""); }
};
CTestModule _AtlModule;

class CTestCalc : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CTestCalc, &CLSID_TestCalc>,
                  public ISupportErrorInfo,
                  public IConnectionPointContainer,
                  public IDispatchImpl<ICalc, &IID_ICalc, &LIBID_VemoComServerTestLib, 1, 0> {
public:
    CTestCalc() : m_events(static_cast<ICalc*>(this), this, DIID__ICalcEvents) {}

    DECLARE_REGISTRY_RESOURCEID(101)
    DECLARE_NOT_AGGREGATABLE(CTestCalc)

    BEGIN_COM_MAP(CTestCalc)
    COM_INTERFACE_ENTRY(ICalc)
    COM_INTERFACE_ENTRY2(IDispatch, ICalc)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    void FinalRelease() { m_events.DropAll(); }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return IsEqualIID(riid, IID_ICalc) ? S_OK : S_FALSE; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID__ICalcEvents)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    HRESULT Add(LONG a, LONG b, LONG* sum) override {
        if (!sum) return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
    HRESULT Concat(BSTR a, BSTR b, BSTR* joined) override {
        if (!joined) return E_POINTER;
        const std::wstring text = std::wstring(a ? a : L"", SysStringLen(a)) + std::wstring(b ? b : L"", SysStringLen(b));
        *joined = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return S_OK;
    }
    HRESULT IsPositive(LONG n, VARIANT_BOOL* positive) override {
        if (!positive) return E_POINTER;
        *positive = n > 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Fail(BSTR why) override { return Error(why ? why : L"", IID_ICalc, E_FAIL); }
    HRESULT Swap(LONG* n, BSTR* text) override {
        if (!n || !text) return E_POINTER;
        *n *= 2;
        const std::wstring t = std::wstring(*text ? *text : L"", SysStringLen(*text)) + L"!";
        SysFreeString(*text);
        *text = SysAllocString(t.c_str());
        return S_OK;
    }
    HRESULT Ring(LONG n, VARIANT_BOOL* cancelled) override {
        if (!cancelled) return E_POINTER;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT ref;
        VariantInit(&ref);
        ref.vt = VT_BYREF | VT_BOOL;
        ref.pboolVal = &cancel;
        m_events.Fire(1, {vemo::platform::com::IntVariant(n), ref});
        *cancelled = cancel;
        return S_OK;
    }
    HRESULT Identity(IDispatch* object, IDispatch** same) override {
        if (!same) return E_POINTER;
        *same = object;
        if (object) object->AddRef();
        return S_OK;
    }
    HRESULT Last(BSTR text, VARIANT_BOOL flag, LONG* length) override {
        if (!length) return E_POINTER;
        const LONG n = static_cast<LONG>(SysStringLen(text));
        *length = flag ? n : -n;
        return S_OK;
    }

private:
    vemo::platform::com::ConnectionPoint m_events;
};

OBJECT_ENTRY_AUTO(CLSID_TestCalc, CTestCalc)

class CTestPane : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CTestPane, &CLSID_TestPane>,
                  public IDispatchImpl<ITestPane, &IID_ITestPane, &LIBID_VemoComServerTestLib, 1, 0>,
                  public IOleControlImpl<CTestPane>,
                  public IOleObjectImpl<CTestPane>,
                  public IOleInPlaceActiveObjectImpl<CTestPane>,
                  public IViewObjectExImpl<CTestPane>,
                  public IOleInPlaceObjectWindowlessImpl<CTestPane>,
                  public ISupportErrorInfo,
                  public IQuickActivateImpl<CTestPane>,
                  public IDataObjectImpl<CTestPane>,
                  public IProvideClassInfo2Impl<&CLSID_TestPane, nullptr, &LIBID_VemoComServerTestLib>,
                  public CComControl<CTestPane> {
public:
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    DECLARE_REGISTRY_RESOURCEID(102)

    BEGIN_COM_MAP(CTestPane)
    COM_INTERFACE_ENTRY(ITestPane)
    COM_INTERFACE_ENTRY2(IDispatch, ITestPane)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY2(IViewObject2, IViewObjectEx)
    COM_INTERFACE_ENTRY2(IViewObject, IViewObjectEx)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY2(IOleInPlaceObject, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_MSG_MAP(CTestPane)
    CHAIN_MSG_MAP(CComControl<CTestPane>)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return IsEqualIID(riid, IID_ITestPane) ? S_OK : S_FALSE; }

    // The text centred on the middle of the bounds, its baseline at the vertical middle,
    // clipped to the bounds (the earlier clip restored).
    HRESULT OnDraw(ATL_DRAWINFO& di) override {
        const RECT rc{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
        vemo::platform::com::DrawCentredText(di.hdcDraw, rc, kTestPaneText);
        return S_OK;
    }
};

OBJECT_ENTRY_AUTO(CLSID_TestPane, CTestPane)

}  // namespace

STDAPI_(BOOL) DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    _AtlModule.m_hInstance = hInstance;
    return _AtlModule.DllMain(dwReason, lpReserved);
}
STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _AtlModule.DllGetClassObject(rclsid, riid, ppv); }
STDAPI DllRegisterServer() { return _AtlModule.DllRegisterServer(); }
STDAPI DllUnregisterServer() { return _AtlModule.DllUnregisterServer(); }
