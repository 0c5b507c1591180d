// The note-saving control: a full control that tells whether the former generation's program
// is installed and hands a page's records to the product as a notes exchange file.
//
// Pages may call it as safe for untrusted callers (IObjectSafety answers as hosts expect), so
// BatchDownload acts only for a page of a trusted site (NotesFile.h: local, or https on a host
// HostBook names; a program's own container counts as local) and only after the user agreed
// in a box that names the site and the number of records; anything else answers false and
// writes nothing.
#include <string>

#include "Code/Quobex/NotesFile.h"
#include "Header/Quobex/IZyNCtrl.h"
#include "Platform/Controls/AtlControl.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ObjectSite.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Xml/Markup.h"

namespace {

class CQuobexModule : public CAtlDllModuleT<CQuobexModule> {};
CQuobexModule _AtlModule;

constexpr wchar_t kName[] = L"ZyNCtrl";

class CZyNCtrl : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CZyNCtrl, &CLSID_ZyNCtrl>,
                 public IDispatchImpl<IZyNCtrl, &IID_IZyNCtrl, &LIBID_QuobexLib, 1, 0>,
                 public IOleControlImpl<CZyNCtrl>,
                 public IOleObjectImpl<CZyNCtrl>,
                 public IOleInPlaceActiveObjectImpl<CZyNCtrl>,
                 public IViewObjectExImpl<CZyNCtrl>,
                 public IOleInPlaceObjectWindowlessImpl<CZyNCtrl>,
                 public ISupportErrorInfo,
                 public IObjectWithSiteImpl<CZyNCtrl>,
                 public IQuickActivateImpl<CZyNCtrl>,
                 public IDataObjectImpl<CZyNCtrl>,
                 public IProvideClassInfo2Impl<&CLSID_ZyNCtrl, nullptr, &LIBID_QuobexLib>,
                 public IObjectSafety,
                 public CComControl<CZyNCtrl> {
public:

    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    DECLARE_REGISTRY_RESOURCEID(102)
    DECLARE_AGGREGATABLE(CZyNCtrl)

    BEGIN_COM_MAP(CZyNCtrl)
    COM_INTERFACE_ENTRY(IZyNCtrl)
    COM_INTERFACE_ENTRY2(IDispatch, IZyNCtrl)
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
    COM_INTERFACE_ENTRY(IObjectWithSite)
    COM_INTERFACE_ENTRY(IQuickActivate)
    COM_INTERFACE_ENTRY(IDataObject)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IObjectSafety)
    END_COM_MAP()

    BEGIN_MSG_MAP(CZyNCtrl)
    CHAIN_MSG_MAP(CComControl<CZyNCtrl>)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return IsEqualIID(riid, IID_IZyNCtrl) ? S_OK : S_FALSE; }

    // The bounds framed with the current pen and brush, "ZyNCtrl" centred on its baseline at
    // the middle; drawing stays inside the bounds.
    HRESULT OnDraw(ATL_DRAWINFO& di) override {
        const RECT rc{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
        vemo::platform::com::DrawCentredText(di.hdcDraw, rc, kName, true);
        return S_OK;
    }

    HRESULT IsInstallPelago(VARIANT_BOOL* bInstall) override {
        if (!bInstall) return E_POINTER;
        *bInstall = quobex::PelagoInstalled() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT BatchDownload(BSTR bsXML, VARIANT_BOOL* bSuccess) override {
        if (!bSuccess) return E_POINTER;
        *bSuccess = VARIANT_FALSE;
        const std::wstring xml = bsXML ? std::wstring(bsXML, SysStringLen(bsXML)) : std::wstring();
        if (xml.empty() || xml.find(L'\0') != std::wstring::npos) return S_OK;
        const int records = quobex::RecordCount(xml);
        if (records == 0 && !IsWellFormed(xml)) return S_OK;
        std::wstring host;
        if (!quobex::SiteAllowed(PageUrl(), &host)) return S_OK;
        const std::wstring question =
            host + L" 要把 " + std::to_wstring(records) + L" 条题录交给 Vemo Lumio 导入，是否继续？";
        if (MessageBoxW(nullptr, question.c_str(), L"提示", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
            return S_OK;
        wchar_t appData[MAX_PATH] = {};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return S_OK;
        const std::wstring path = quobex::SaveNotesFile(xml, std::wstring(appData) + L"\\Ostar\\");
        if (path.empty()) return S_OK;
        *bSuccess = VARIANT_TRUE;
        ShellExecuteW(nullptr, L"Open", path.c_str(), L"", nullptr, SW_SHOW);
        return S_OK;
    }

    // IObjectSafety: every interface the control has supports use by untrusted callers and
    // nothing else; the enabled options start empty.
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) override {
        if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
        const HRESULT hr = Has(riid);
        *pdwSupportedOptions = SUCCEEDED(hr) ? INTERFACESAFE_FOR_UNTRUSTED_CALLER : 0;
        *pdwEnabledOptions = SUCCEEDED(hr) ? m_safety : 0;
        return hr;
    }
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) override {
        const HRESULT hr = Has(riid);
        if (FAILED(hr)) return hr;
        if (dwOptionSetMask & ~static_cast<DWORD>(INTERFACESAFE_FOR_UNTRUSTED_CALLER)) return E_FAIL;
        m_safety = (m_safety & ~dwOptionSetMask) | (dwEnabledOptions & dwOptionSetMask);
        return S_OK;
    }

private:
    static bool IsWellFormed(const std::wstring& xml);

    HRESULT Has(REFIID riid) {
        IUnknown* face = nullptr;
        const HRESULT hr = static_cast<IZyNCtrl*>(this)->QueryInterface(riid, reinterpret_cast<void**>(&face));
        if (SUCCEEDED(hr) && face) face->Release();
        return hr;
    }

    // The address of the page hosting the control: the document its site (or client site)
    // gives; empty for a container that is no page.
    std::wstring PageUrl() {
        for (IUnknown* site : {m_spUnkSite, m_spClientSite}) {
            if (!site) continue;
            IHTMLDocument2* doc = nullptr;
            if (FAILED(site->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc))) || !doc) continue;
            BSTR url = nullptr;
            const HRESULT hr = doc->get_URL(&url);
            doc->Release();
            std::wstring text = url ? std::wstring(url, SysStringLen(url)) : std::wstring();
            SysFreeString(url);
            // A page whose address cannot be read is no trusted one.
            return SUCCEEDED(hr) ? (text.empty() ? L"about:blank" : text) : L"unknown:";
        }
        return L"";
    }

    DWORD m_safety = 0;
};

bool CZyNCtrl::IsWellFormed(const std::wstring& xml) {
    CMarkup doc;
    return doc.SetDoc(xml) && doc.IsWellFormed();
}

OBJECT_ENTRY_AUTO(CLSID_ZyNCtrl, CZyNCtrl)

}  // namespace

STDAPI_(BOOL) DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    _AtlModule.m_hInstance = hInstance;
    return _AtlModule.DllMain(dwReason, lpReserved);
}
STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _AtlModule.DllGetClassObject(rclsid, riid, ppv); }
STDAPI DllRegisterServer() { return _AtlModule.DllRegisterServer(); }
STDAPI DllUnregisterServer() { return _AtlModule.DllUnregisterServer(); }
// "user" (any case) registers for the current user alone; a failed registration is undone.
STDAPI DllInstall(BOOL bInstall, LPCWSTR cmdLine) {
    return vemo::platform::com::InstallServer(bInstall, cmdLine, &DllRegisterServer, &DllUnregisterServer);
}
