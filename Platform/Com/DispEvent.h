#pragma once
// Event sinks of the class library: IDispEventSimpleImpl<nID, T, &DIID> receives the events of
// a dispinterface and calls T's handlers by the sink map, each described by an _ATL_FUNC_INFO
// (its parameters' VARTYPEs; VT_BYREF types get the caller's pointers, so what a handler writes
// there goes back to the source).
//
//   BEGIN_SINK_MAP(CConnect)
//       SINK_ENTRY_INFO(1, DIID_ApplicationEvents2, 4, &CConnect::OnDocumentOpen, &kOneDispatch)
//   END_SINK_MAP()
//
// DispEventAdvise/DispEventUnadvise connect it to a source's connection point; advising a
// sink that is advised fails with E_FAIL. The sink's IDispatch face answers QueryInterface for
// IUnknown, IDispatch and the DIID with itself, AddRef/Release with 1 (unless the object it
// is part of counts them), GetTypeInfoCount/GetTypeInfo/GetIDsOfNames with E_NOTIMPL, and
// Invoke by the map (a DISPID without an entry: S_OK without effect).
//
// A handler's parameters are integer-sized (integers, VARIANT_BOOL, BSTR, interface pointers,
// pointers): VT_R4/VT_R8 and VARIANT by value are not called (DISP_E_TYPEMISMATCH).

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/TypeLib.h"

#define _ATL_MAX_VARTYPES 8

struct _ATL_FUNC_INFO {
    CALLCONV cc;
    VARTYPE vtReturn;
    SHORT nParams;
    VARTYPE pVarTypes[_ATL_MAX_VARTYPES];
};

template <class T>
struct _ATL_EVENT_ENTRY {
    UINT nControlID;
    const IID* piid;
    DISPID dispid;
    void (T::*pfn)();
    _ATL_FUNC_INFO* pInfo;
};

#define BEGIN_SINK_MAP(_class)                                  \
    typedef _class _atl_event_classtype;                        \
    static const _ATL_EVENT_ENTRY<_class>* _GetSinkMap() {      \
        static const _ATL_EVENT_ENTRY<_class> map[] = {
#define SINK_ENTRY_INFO(id, iid, dispid, fn, info) \
    {id, &(iid), dispid, reinterpret_cast<void (_atl_event_classtype::*)()>(fn), info},
#define END_SINK_MAP()              \
    {0, nullptr, 0, nullptr, nullptr} \
    }                               \
    ;                               \
    return map;                     \
    }

namespace vemo::platform::com::detail {

// The sink face: laid out as IDispatch, with its QueryInterface under a name of its own so
// that the object's COM map does not answer for it.
struct DispEventFace {
    virtual HRESULT _LocDEQueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~DispEventFace() = default;

public:
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

// The call words of an event's arguments as the handler's description wants them; false (with
// the argument's place) when one does not fit.
bool EventWords(const _ATL_FUNC_INFO& info, DISPPARAMS* params, intptr_t* words, UINT* place);

// Calls a member function pointer (the compiler's two-word form) on `object`; the value the
// function leaves in the integer result register (its result when it returns one).
template <class T>
intptr_t CallMember(T* object, void (T::*pfn)(), const intptr_t* words, int count) {
    struct Words {
        uintptr_t ptr;
        ptrdiff_t adj;
    } w;
    static_assert(sizeof w == sizeof pfn);
    std::memcpy(&w, &pfn, sizeof w);
    char* self = reinterpret_cast<char*>(object) + w.adj;
    void* fn = (w.ptr & 1) ? *reinterpret_cast<void**>(*reinterpret_cast<char**>(self) + w.ptr - 1)
                           : reinterpret_cast<void*>(w.ptr);
    return CallFunction(fn, self, words, count);
}

}  // namespace vemo::platform::com::detail

template <UINT nID, class T, const IID* pdiid>
class IDispEventSimpleImpl : public vemo::platform::com::detail::DispEventFace {
public:
    static constexpr DWORD kNotAdvised = 0xFEFEFEFE;

    HRESULT _LocDEQueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, *pdiid)) {
            *ppvObject = this;
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispidMember, REFIID, LCID, WORD, DISPPARAMS* pdispparams, VARIANT*, EXCEPINFO*,
                   UINT* puArgErr) override {
        for (const _ATL_EVENT_ENTRY<T>* e = T::_GetSinkMap(); e->piid; ++e) {
            if (e->nControlID != nID || e->dispid != dispidMember || !IsEqualIID(*e->piid, *pdiid)) continue;
            if (!e->pInfo) return E_UNEXPECTED;
            intptr_t words[_ATL_MAX_VARTYPES] = {};
            UINT place = 0;
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            if (!vemo::platform::com::detail::EventWords(*e->pInfo, pdispparams ? pdispparams : &none, words, &place)) {
                if (puArgErr) *puArgErr = place;
                return DISP_E_TYPEMISMATCH;
            }
            vemo::platform::com::detail::CallMember(static_cast<T*>(this), e->pfn, words, e->pInfo->nParams);
            return S_OK;
        }
        return S_OK;
    }

    // The sink's IDispatch.
    IDispatch* SinkDispatch() { return reinterpret_cast<IDispatch*>(static_cast<DispEventFace*>(this)); }

    HRESULT DispEventAdvise(IUnknown* pUnk, const IID* piid = pdiid) {
        if (m_dwEventCookie != kNotAdvised) return E_FAIL;
        DWORD cookie = 0;
        const HRESULT hr = AtlAdvise(pUnk, reinterpret_cast<IUnknown*>(SinkDispatch()), *piid, &cookie);
        if (SUCCEEDED(hr)) m_dwEventCookie = cookie;
        return hr;
    }
    HRESULT DispEventUnadvise(IUnknown* pUnk, const IID* piid = pdiid) {
        if (m_dwEventCookie == kNotAdvised) return CONNECT_E_NOCONNECTION;
        const HRESULT hr = AtlUnadvise(pUnk, *piid, m_dwEventCookie);
        if (SUCCEEDED(hr)) m_dwEventCookie = kNotAdvised;
        return hr;
    }

    DWORD m_dwEventCookie = kNotAdvised;
};
