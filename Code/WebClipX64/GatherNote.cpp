// The browser clipper's class and module exports. Compiled twice: as WebClipX64 with the
// identities of GatherNoteX64, and with WEBCLIP_OTHER_BROWSER as WebClip with those of
// GatherNote; the behaviour is the same.
#include <string>

#include "Code/WebClipX64/HandOver.h"
#include "Header/WebClipX64/IGatherNote.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ObjectSite.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Window/Window.h"

namespace {

#ifdef WEBCLIP_OTHER_BROWSER
using IClipper = IGatherNote;
// Macros let &kIid and &kClsid in CGatherNote's base list name the GUID objects themselves.
#define kIid IID_IGatherNote
#define kClsid CLSID_GatherNote
#define kLibid LIBID_WebClipLib
constexpr wchar_t kAppId[] = L"{A1339DB5-0E01-458E-B0F8-CFEE65E99E62}";
// StartJotPad looks up the loaded module by this name, so it must match the binary's name or
// JotPad is not started.
constexpr wchar_t kModuleName[] = L"WebClip";
#else
using IClipper = IGatherNoteX64;
#define kIid IID_IGatherNoteX64
#define kClsid CLSID_GatherNoteX64
#define kLibid LIBID_WebClipX64Lib
constexpr wchar_t kAppId[] = L"{CE766608-5944-4B79-B646-CBE20DC67D42}";
constexpr wchar_t kModuleName[] = L"WebClipX64";
#endif

// Registry resources: the module's AppID script, the class's, the browser menu entries.
constexpr UINT kModuleScript = 101, kClassScript = 102, kMenuScript = 103;

class CWebClipModule : public CAtlDllModuleT<CWebClipModule> {
public:
    // ATL's registrar puts this value wherever a registration script says %APPID%.
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", kAppId);
    }
};
CWebClipModule _AtlModule;

// A key message as a keyboard sends it: repeat count 1, the scan code in bits 16..23, and
// for a release the previous-state and transition bits 30 and 31.
LPARAM KeyLParam(UINT scan, bool up) {
    // Scan code 0x1D gives 0x1D0001 for a press and 0xC01D0001 for a release.
    LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
    if (up) lp |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    return lp;
}

// Null counts as empty. The stored length is used, so an embedded NUL does not end the text, and
// the caller still frees the BSTR.
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// Reference counts are not interlocked, so an object belongs to a single-threaded apartment. Both
// interface methods go through SaveIEData, which keeps nothing between calls.
class CGatherNote : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CGatherNote, &kClsid>,
                    public IDispatchImpl<IClipper, &kIid, &kLibid, 1, 0>,
                    public IObjectWithSiteImpl<CGatherNote> {
public:
    DECLARE_REGISTRY_RESOURCEID(kClassScript)
    DECLARE_AGGREGATABLE(CGatherNote)

    BEGIN_COM_MAP(CGatherNote)
    COM_INTERFACE_ENTRY_IID(kIid, IClipper)
    COM_INTERFACE_ENTRY2(IDispatch, IClipper)
    COM_INTERFACE_ENTRY(IObjectWithSite)
    END_COM_MAP()

    HRESULT CreateNoteFromIE(IDispatch* pDocument) override { return SaveIEData(pDocument, 0); }
    // The mode also goes out as the Type element, so its numbers are part of what the receiver
    // reads.
    HRESULT SaveWebPageFromIE(IDispatch* pDocument) override { return SaveIEData(pDocument, 1); }

private:
    // One hand-over: mode 0 the selection as a note, 1 the whole page.
    static HRESULT SaveIEData(IDispatch* document, int mode) {
        // S_FALSE passes SUCCEEDED, so a caller has to compare the value to notice that nothing
        // was handed over.
        if (!document) return S_FALSE;
        IHTMLDocument2* doc = nullptr;
        if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc))) || !doc)
            return S_FALSE;
        // Starting from false makes a failed query count as "nothing selected".
        VARIANT_BOOL copyEnabled = VARIANT_FALSE;
        BSTR copy = SysAllocString(L"Copy");
        doc->queryCommandEnabled(copy, &copyEnabled);
        SysFreeString(copy);
        if (mode == 0) {
            if (copyEnabled != VARIANT_TRUE) {
                // Released before the box, which blocks until the user closes it.
                doc->Release();
                MessageBoxW(nullptr, L"保存笔记前请先选择网页内容。", L"提示", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
                return S_OK;
            }
            // The Param text does not carry the selection; it travels on the clipboard, so the
            // copy has to come before the hand-over. SendMessageW returns only once the window has
            // handled each message. With no focus window in this thread the copy is skipped and
            // the hand-over still runs.
            if (HWND focus = GetFocus()) {
                SendMessageW(focus, WM_KEYDOWN, VK_CONTROL, KeyLParam(0x1D, false));
                SendMessageW(focus, WM_KEYDOWN, 'C', KeyLParam(0x2E, false));
                // The high word 1 marks an accelerator: wParam is 0x1000F.
                SendMessageW(focus, WM_COMMAND, MAKEWPARAM(15, 1), 0);
                Sleep(10);
                SendMessageW(focus, WM_KEYUP, VK_CONTROL, KeyLParam(0x1D, true));
                SendMessageW(focus, WM_KEYUP, 'C', KeyLParam(0x2E, true));
            }
        }
        BSTR url = nullptr, title = nullptr;
        // If get_URL fails, get_title is not called and title stays null, which SysFreeString
        // accepts. The check of read waits until both strings are freed.
        const bool read = SUCCEEDED(doc->get_URL(&url)) && SUCCEEDED(doc->get_title(&title));
        doc->Release();
        const std::wstring pageUrl = Text(url), pageTitle = Text(title);
        SysFreeString(url);
        SysFreeString(title);
        if (!read) return S_FALSE;
        const std::wstring shownUrl = mode == 1 ? pageUrl : std::wstring();
        // The page decides how long the title is; running out of memory here becomes an HRESULT,
        // as no C++ exception may cross a COM call.
        try {
            if (webclip::FindMainWindow()) {
                // Neither branch looks at the bool it gets back: a refused send or a failed start
                // still ends in S_OK.
                webclip::SendToMain(webclip::ParamText(pageTitle, mode, shownUrl));
            } else {
                webclip::StartJotPad(kModuleName, webclip::CappedParamText(pageTitle, mode, shownUrl));
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
};

// Enters the class in ATL's object map, where DllGetClassObject and DllRegisterServer find it.
OBJECT_ENTRY_AUTO(kClsid, CGatherNote)

}  // namespace

STDAPI_(BOOL) DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    _AtlModule.m_hInstance = hInstance;
    return _AtlModule.DllMain(dwReason, lpReserved);
}
STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _AtlModule.DllGetClassObject(rclsid, riid, ppv); }
// The first failure ends the sequence and is returned. The menu entries come last, after the class
// they call is registered.
STDAPI DllRegisterServer() {
    HRESULT hr = _AtlModule.UpdateRegistryFromResource(kModuleScript, TRUE);
    if (SUCCEEDED(hr)) hr = _AtlModule.DllRegisterServer();
    if (SUCCEEDED(hr)) hr = _AtlModule.UpdateRegistryFromResource(kMenuScript, TRUE);
    return hr;
}
// Runs in the reverse order, and each step runs even if an earlier one failed; only the class's
// result is reported.
STDAPI DllUnregisterServer() {
    _AtlModule.UpdateRegistryFromResource(kMenuScript, FALSE);
    const HRESULT hr = _AtlModule.DllUnregisterServer();
    _AtlModule.UpdateRegistryFromResource(kModuleScript, FALSE);
    return hr;
}
// "user" (any case) registers for the current user alone; a failed registration is undone.
STDAPI DllInstall(BOOL bInstall, LPCWSTR cmdLine) {
    return vemo::platform::com::InstallServer(bInstall, cmdLine, &DllRegisterServer, &DllUnregisterServer);
}
