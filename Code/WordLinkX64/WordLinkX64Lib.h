#pragma once
// The interfaces of the add-in's type library (identity/AddIn.idl.in), as the module's classes
// implement them and callers in this process reach them directly.

#include "Platform/Com/Dispatch.h"

// The ids and names of this build, defined by Identity.cpp from the build's generated
// WordLinkIdentity.h. Identity.cpp is the one source each build compiles for itself: the other
// sources of the add-in reach the build's identity through these alone, so both builds link
// the same objects of them.
extern const GUID LIBID_AddInLib;
extern const CLSID CLSID_Connect;
extern const IID IID_ICallbackInterface;
extern const CLSID CLSID_TaskpaneControl;
extern const IID IID_ITaskpaneControl;

namespace wordlink::identity {

// The ProgID under which the host's add-in collection holds this build (and the source of its
// automation errors).
extern const wchar_t* const kProgId;
// The text the task-pane control draws.
extern const wchar_t* const kPaneText;
// The prefix of the loading trace's lines.
extern const wchar_t* const kTracePrefix;

}  // namespace wordlink::identity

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
