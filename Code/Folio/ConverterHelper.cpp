// The converter's COM class ConverterHelper ("Folio.ConverterHelper.1") and the server module
// (registration, class objects, DllInstall "user").

#include <mutex>
#include <string>

#include "Code/Folio/ConverterHelperEx.h"
#include "Common/Log/CxLog.h"
#include "Header/Folio/IConverterHelper.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Text/CodePage.h"

namespace {

// Lets COM clients queue office conversions and hear of their outcome. A request arrives through
// the interface itself or through Invoke, which first turns its VARIANTs into narrow strings and
// integers; it is then widened into a ConvertRequest and queued on the object's worker. The
// outcome comes back on the worker's thread, where a static callback posts a heap record to the
// requester's window and then fires the event under the sink lock. The worker starts in
// FinalConstruct and has to be stopped before the sinks are dropped. The exported functions at the
// end hand registration and class objects to the one module object.
class CFolioModule : public CAtlDllModuleT<CFolioModule> {
public:
    // A registry script that writes %APPID% gets this GUID in its place.
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", L"{515BC2D9-B7A0-4457-A722-79315D407779}");
    }
};
CFolioModule _AtlModule;

void LockModule() { _AtlModule.Lock(); }
void UnlockModule() { _AtlModule.Unlock(); }

// A narrow argument of Invoke: a BSTR (converted to the ANSI code page) or a by-reference
// char pointer; false for anything else.
bool NarrowArgument(const VARIANT& v, std::string* keep, char** out) {
    const VARIANT* p = &v;
    // Script callers may pass a variable as a by-reference VARIANT. One level is unwrapped, so a
    // BSTR inside it is still seen as a BSTR.
    if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
    // The converted bytes live in *keep, so *out is good only while the caller's string exists
    // unchanged. A null BSTR gives an empty text, not a null pointer.
    if (p->vt == VT_BSTR) {
        *keep = vemo::text::WideToAnsi(p->bstrVal ? std::wstring(p->bstrVal) : std::wstring());
        *out = keep->data();
        return true;
    }
    if (p->vt == (VT_BYREF | VT_I1)) {
        *out = static_cast<char*>(p->byref);
        return true;
    }
    // Null and empty count as a match with a null pointer; AsynAddFileReq then answers S_FALSE for
    // a path instead of Invoke reporting a type mismatch.
    if (p->vt == VT_NULL || p->vt == VT_EMPTY) {
        *out = nullptr;
        return true;
    }
    return false;
}

// Returns false, with *out untouched, for a type outside the list, such as a BSTR. Invoke uses
// that to tell a window given as a number from one given as text.
bool IntArgument(const VARIANT& v, long* out) {
    const VARIANT* p = &v;
    if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
    switch (p->vt) {
        case VT_I4: case VT_INT: *out = p->lVal; return true;
        // A value above 0x7FFFFFFF turns negative here and is restored by the cast to ULONG in
        // Invoke: 0xFFFFFFFF becomes -1 and then 0xFFFFFFFF again.
        case VT_UI4: case VT_UINT: *out = static_cast<long>(p->ulVal); return true;
        case VT_I2: *out = p->iVal; return true;
        case VT_I1: *out = p->cVal; return true;
        case VT_UI1: *out = p->bVal; return true;
        case VT_BYREF | VT_I4: *out = *p->plVal; return true;
        default: return false;
    }
}

class CConverterHelper : public CComObjectRootEx<CComMultiThreadModel>,
                         public CComCoClass<CConverterHelper, &CLSID_ConverterHelper>,
                         public IDispatchImpl<IConverterHelper, &IID_IConverterHelper, &LIBID_FolioLib, 1, 0>,
                         public IConnectionPointContainer {
public:
    CConverterHelper() : m_events(static_cast<IConverterHelper*>(this), this, DIID__IConverterHelperEvents) {}

    DECLARE_REGISTRY_RESOURCEID(102)
    DECLARE_NOT_AGGREGATABLE(CConverterHelper)

    BEGIN_COM_MAP(CConverterHelper)
    COM_INTERFACE_ENTRY(IConverterHelper)
    COM_INTERFACE_ENTRY2(IDispatch, IConverterHelper)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    HRESULT FinalConstruct() {
        // The worker gets a plain pointer to this object and no reference is counted for it, so
        // FinalRelease has to stop the worker before the object goes away.
        m_worker.Start(&CConverterHelper::OnConvertResult, this);
        return S_OK;
    }
    void FinalRelease() {
        // Stop comes before the lock is taken: it waits for a running report, and that report
        // needs m_sinkLock in OnConvertResult. Holding the lock here first would deadlock the two.
        m_worker.Stop();
        std::lock_guard<std::mutex> g(m_sinkLock);
        m_events.DropAll();
    }

    // --- IConverterHelper
    HRESULT AsynAddFileReq(char* apSourcePath, char* apTargetPath, LONG alConvType, ULONG aulFileId,
                           char* apDelFile) override {
        // S_FALSE is a success code, so SUCCEEDED holds for a refused request too; only a
        // comparison with S_OK tells that it was queued.
        if (!apSourcePath || !*apSourcePath || !apTargetPath || !*apTargetPath) return S_FALSE;
        ConvertRequest r;
        r.source = vemo::text::AnsiToWide(apSourcePath);
        r.target = vemo::text::AnsiToWide(apTargetPath);
        r.convType = alConvType;
        r.fileId = aulFileId;
        // Despite its name, the last argument carries the window that is to receive the result.
        r.resultWindow = WindowOfArgument(apDelFile);
        m_worker.AddFile(std::move(r));
        return S_OK;
    }

    HRESULT GetApplicationInfo(LONG alType, unsigned char* apResult) override {
        if (!apResult) return S_FALSE;
        // Only the low byte of a version fits the result: 16 stays 16.
        auto byte = [](int v) { return static_cast<unsigned char>(v & 0xFF); };
        switch (alType) {
            case 0: *apResult = byte(GetAppVersion(L"Word.Application")); break;
            case 1: *apResult = byte(GetAppVersion(L"Excel.Application")); break;
            case 2: *apResult = byte(GetAppVersion(L"PowerPoint.Application")); break;
            case 3: *apResult = IsPdfAddinInstalled() ? 1 : 0; break;
            case 4: *apResult = IsPdfExportServiceReady() ? 1 : 0; break;
            case 5: *apResult = IsNEWordAddinLoaded() ? 1 : 0; break;
            // An unknown type leaves the caller's byte as it was and still answers S_OK.
            default: break;
        }
        return S_OK;
    }

    // Through IDispatch: the narrow texts come as BSTRs (or by-reference chars), the window as
    // an integer, the result byte by reference.
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override {
        if (!params) return E_INVALIDARG;
        // DISPPARAMS holds the arguments last to first: of five, arg(0) is rgvarg[4] and arg(4) is
        // rgvarg[0]. The count has to be checked before the first use, as the unsigned index would
        // wrap.
        auto arg = [&](UINT i) -> const VARIANT& { return params->rgvarg[params->cArgs - 1 - i]; };
        if (id == 1) {
            if (params->cArgs != 5) return DISP_E_BADPARAMCOUNT;
            // These strings own the bytes that source, target and window may point to, so they
            // have to outlive the call to AsynAddFileReq, which makes wide copies of the paths.
            std::string s, t, w;
            char *source = nullptr, *target = nullptr, *window = nullptr;
            long type = 0, fileId = 0, handle = 0;
            if (!NarrowArgument(arg(0), &s, &source) || !NarrowArgument(arg(1), &t, &target) || !IntArgument(arg(2), &type) ||
                !IntArgument(arg(3), &fileId))
                return DISP_E_TYPEMISMATCH;
            // The integer form is tried first. Going through ULONG zero-extends the handle on
            // 64-bit: a long holding 0xFFFF1234 becomes 0x00000000FFFF1234, not a sign-extended
            // value.
            if (IntArgument(arg(4), &handle)) window = WindowArgument(reinterpret_cast<HWND>(static_cast<UINT_PTR>(
                                                  static_cast<ULONG>(handle))));
            else if (!NarrowArgument(arg(4), &w, &window)) return DISP_E_TYPEMISMATCH;
            const HRESULT hr = AsynAddFileReq(source, target, type, static_cast<ULONG>(fileId), window);
            // The method's own code travels in the result while Invoke answers S_OK, so a refused
            // request reaches a script as the number 1 (S_FALSE).
            if (result) {
                VariantInit(result);
                result->vt = VT_I4;
                result->lVal = hr;
            }
            return S_OK;
        }
        if (id == 2) {
            if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
            long type = 0;
            if (!IntArgument(arg(0), &type)) return DISP_E_TYPEMISMATCH;
            const VARIANT& out = arg(1);
            unsigned char byte = 0;
            HRESULT hr;
            if (out.vt == (VT_BYREF | VT_UI1)) {
                hr = GetApplicationInfo(type, static_cast<unsigned char*>(out.byref));
            } else if (out.vt == (VT_BYREF | VT_I4)) {
                // Loaded beforehand because GetApplicationInfo writes nothing for an unknown type;
                // the low byte of the caller's value is then what goes back.
                byte = static_cast<unsigned char>(*out.plVal);
                hr = GetApplicationInfo(type, &byte);
                *out.plVal = byte;
            } else {
                hr = GetApplicationInfo(type, nullptr);
            }
            if (result) {
                VariantInit(result);
                result->vt = VT_I4;
                result->lVal = hr;
            }
            return S_OK;
        }
        return IDispatchImpl::Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

    // --- connection point of _IConverterHelperEvents
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (!IsEqualIID(riid, DIID__IConverterHelperEvents)) return CONNECT_E_NOCONNECTION;
        // The pointer handed out carries a reference that the caller has to release.
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    // The worker's report: the record posted to the result window (freed here when it cannot
    // be posted), then the event.
    static void OnConvertResult(int result, ULONG fileId, ULONG* flags, HWND window, void* user) {
        auto* self = static_cast<CConverterHelper*>(user);
        if (!self) return;
        auto* info = new ConvertResultInfo;
        info->result = result;
        // The flags are copied to the heap because the worker's variable is gone by the time the
        // window reads the message. Once posted, the record belongs to the receiver.
        info->flags = flags ? new ULONG(*flags) : nullptr;
        // No window: the message would go to this worker's own queue, which nobody reads.
        if (!window || !PostMessageW(window, WM_CONVERT_RESULT, reinterpret_cast<WPARAM>(info), static_cast<LPARAM>(fileId))) {
            CXLOG_ERR(L"the result of file %u cannot be posted (window %p): dropped", static_cast<unsigned>(fileId),
                      static_cast<void*>(window));
            FreeConvertResultInfo(info);
        }
        LONG code = result;
        ULONG id = fileId;
        // The event shows 0 where the worker passed no flags (result 3), while the posted record
        // keeps the null pointer.
        ULONG env = flags ? *flags : 0;
        // The by-reference arguments for code, id and env point to locals of this call, so a sink
        // must not keep them after it returns.
        VARIANT a[4];
        for (VARIANT& v : a) VariantInit(&v);
        a[0].vt = VT_BYREF | VT_I4;
        a[0].plVal = &code;
        a[1].vt = VT_BYREF | VT_UI4;
        a[1].byref = &id;
        a[2].vt = VT_BYREF | VT_I1;
        a[2].byref = WindowArgument(window);
        a[3].vt = VT_BYREF | VT_UI4;
        a[3].byref = &env;
        // Keeps FinalRelease from dropping the sinks while they are being called.
        std::lock_guard<std::mutex> g(self->m_sinkLock);
        self->m_events.Fire(DISPID_ConvertResult, {a[0], a[1], a[2], a[3]});
    }

private:
    vemo::platform::com::ConnectionPoint m_events;
    std::mutex m_sinkLock;
    // Declared last and so destroyed first: its destructor calls Stop while the lock and the
    // connection point still exist.
    ConverterHelperEx m_worker;
};

OBJECT_ENTRY_AUTO(CLSID_ConverterHelper, CConverterHelper)

struct ModuleHold {
    // Runs while the library is loaded, before a client can create an object, so the worker's
    // threads find both hooks set when they start.
    ModuleHold() {
        ConverterHelperEx::s_lockModule = LockModule;
        ConverterHelperEx::s_unlockModule = UnlockModule;
    }
} g_moduleHold;

}  // namespace

STDAPI_(BOOL) DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved) {
    _AtlModule.m_hInstance = hInstance;
    return _AtlModule.DllMain(dwReason, lpReserved);
}
STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) { return _AtlModule.DllGetClassObject(rclsid, riid, ppv); }
STDAPI DllRegisterServer() {
    HRESULT hr = _AtlModule.UpdateRegistryFromResource(101, TRUE);
    // The class entries are written only after resource 101 succeeded; DllUnregisterServer goes in
    // the reverse order.
    if (SUCCEEDED(hr)) hr = _AtlModule.DllRegisterServer();
    return hr;
}
STDAPI DllUnregisterServer() {
    const HRESULT hr = _AtlModule.DllUnregisterServer();
    _AtlModule.UpdateRegistryFromResource(101, FALSE);
    return hr;
}
// "user" (any case) registers for the current user alone; a failed registration is undone.
STDAPI DllInstall(BOOL bInstall, LPCWSTR cmdLine) {
    return vemo::platform::com::InstallServer(bInstall, cmdLine, &DllRegisterServer, &DllUnregisterServer);
}
