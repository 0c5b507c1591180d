#pragma once
// ICallbackInterface as the worker calls it: the dual automation interface of the word
// processor add-in's Connect object, reached through COMAddIns.Item(ProgID).Object.
//
// In the add-in's process the object answers the interface itself. From this process the
// object is a proxy of the word processor's automation, which carries IDispatch only: the
// worker registers a face of the interface for both interface ids (RegisterCallbackFaces),
// which the proxy hands out when the add-in's object answers that id, and which makes
// UpdateStyle (DISPID 56) and InsertReferences (DISPID 54) through IDispatch::Invoke. A failing
// call answers the add-in's HRESULT (the scode of its EXCEPINFO) with the add-in's description
// as the thread's error object. The ribbon callbacks are not made across processes.

#include "Platform/Com/Dispatch.h"

struct ICallbackInterface : IDispatch {
    virtual HRESULT OnButtonClicked(IDispatch* pRibbonControl) = 0;
    virtual HRESULT OnGetImage(BSTR strValue, IDispatch** ppdispImage) = 0;
    virtual HRESULT OnGetLabel(IDispatch* pRibbonControl, BSTR* pbsLabel) = 0;
    virtual HRESULT RibbonLoaded(IDispatch* pRibbonControl) = 0;
    virtual HRESULT UpdateStyle(BSTR bsPath, VARIANT_BOOL* bRet) = 0;
    virtual HRESULT InsertReferences(BSTR bsRefsXML, VARIANT_BOOL* pRet) = 0;
};

namespace proposalsmith {

inline constexpr DISPID kDispidInsertReferences = 54;
inline constexpr DISPID kDispidUpdateStyle = 56;

// Once per process, before the add-in is looked up.
void RegisterCallbackFaces();

}  // namespace proposalsmith
