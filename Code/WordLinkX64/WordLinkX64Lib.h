#pragma once
// The interfaces of the add-in's type library (identity/AddIn.idl.in), as the module's classes
// implement them and callers in this process reach them directly.

#include "Platform/Com/Dispatch.h"
#include "WordLinkIdentity.h"

// The ids of this build (WordLinkIdentity.h, written by the build).
inline const GUID LIBID_AddInLib = WORDLINK_LIBID;
inline const CLSID CLSID_Connect = WORDLINK_CONNECT;
inline const IID IID_ICallbackInterface = WORDLINK_CALLBACK;
inline const CLSID CLSID_TaskpaneControl = WORDLINK_PANE;
inline const IID IID_ITaskpaneControl = WORDLINK_PANE_INTERFACE;

// The ribbon callbacks and the automation methods (dispatch ids 51 to 56).
struct ICallbackInterface : IDispatch {
    virtual HRESULT OnButtonClicked(IDispatch* pRibbonControl) = 0;             // 51
    virtual HRESULT OnGetImage(BSTR strValue, IDispatch** ppdispImage) = 0;     // 52
    virtual HRESULT OnGetLabel(IDispatch* pRibbonControl, BSTR* pbsLabel) = 0;  // 53
    virtual HRESULT RibbonLoaded(IDispatch* pRibbonControl) = 0;                // 55
    virtual HRESULT UpdateStyle(BSTR bsPath, VARIANT_BOOL* bRet) = 0;           // 56
    virtual HRESULT InsertReferences(BSTR bsRefsXML, VARIANT_BOOL* pRet) = 0;   // 54
};

struct ITaskpaneControl : IDispatch {};
