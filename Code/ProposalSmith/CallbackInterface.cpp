#include "Code/ProposalSmith/CallbackInterface.h"

#include <atomic>
#include <mutex>

#include "Code/ProposalSmith/WorkerBuild.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Com/Remoting.h"

namespace proposalsmith {

namespace {

// The interface over a proxy's IDispatch, answering the one interface id it was made for.
class CallbackFace final : public ICallbackInterface {
public:
    CallbackFace(IDispatch* proxy, const IID& iid) : m_proxy(proxy), m_iid(iid) { m_proxy->AddRef(); }
    ~CallbackFace() { m_proxy->Release(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, m_iid)) {
            *ppv = static_cast<ICallbackInterface*>(this);
            AddRef();
            return S_OK;
        }
        return m_proxy->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override { return m_proxy->GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override { return m_proxy->GetTypeInfo(i, lcid, info); }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        return m_proxy->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override {
        return m_proxy->Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

    HRESULT OnButtonClicked(IDispatch*) override { return E_NOTIMPL; }
    HRESULT OnGetImage(BSTR, IDispatch**) override { return E_NOTIMPL; }
    HRESULT OnGetLabel(IDispatch*, BSTR*) override { return E_NOTIMPL; }
    HRESULT RibbonLoaded(IDispatch*) override { return E_NOTIMPL; }
    HRESULT UpdateStyle(BSTR path, VARIANT_BOOL* ok) override { return CallWithText(kDispidUpdateStyle, path, ok); }
    HRESULT InsertReferences(BSTR xml, VARIANT_BOOL* ok) override {
        return CallWithText(kDispidInsertReferences, xml, ok);
    }

private:
    HRESULT CallWithText(DISPID id, BSTR text, VARIANT_BOOL* ok) {
        if (!ok) return E_POINTER;
        *ok = VARIANT_FALSE;
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = text;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO excep{};
        HRESULT hr = m_proxy->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep, nullptr);
        if (hr == DISP_E_EXCEPTION) {
            hr = excep.scode ? excep.scode : E_FAIL;
            ICreateErrorInfo* create = nullptr;
            if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
                create->SetGUID(m_iid);
                if (excep.bstrDescription) create->SetDescription(excep.bstrDescription);
                if (excep.bstrSource) create->SetSource(excep.bstrSource);
                IErrorInfo* info = nullptr;
                if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
                    SetErrorInfo(0, info);
                    info->Release();
                }
                create->Release();
            }
        }
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        if (SUCCEEDED(hr)) {
            if (result.vt == VT_BOOL) *ok = result.boolVal;
            else if (result.vt == VT_I4 || result.vt == VT_I2) *ok = result.lVal ? VARIANT_TRUE : VARIANT_FALSE;
        }
        VariantClear(&result);
        return hr;
    }

    IDispatch* m_proxy;
    IID m_iid;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace

void RegisterCallbackFaces() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const IID& iid : {kCallbackIid32, kCallbackIid64}) {
            vemo::platform::com::RegisterDualFace(iid, [iid](IDispatch* proxy) -> IUnknown* {
                return static_cast<ICallbackInterface*>(new CallbackFace(proxy, iid));
            });
        }
    });
}

}  // namespace proposalsmith
