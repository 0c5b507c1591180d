#pragma once
// The interfaces of the add-in's type library (WordLinkX64.idl), as the module's classes
// implement them and callers in this process reach them directly.

#include "Platform/Com/Dispatch.h"

// {8DAE9B2A-33A6-416A-9521-2001B53812A2}
inline const GUID LIBID_VemoReferenceAddinX64Lib = {0x8DAE9B2A, 0x33A6, 0x416A, {0x95, 0x21, 0x20, 0x01, 0xB5, 0x38, 0x12, 0xA2}};
// {DCCF9437-21DF-4207-A467-8D8C1B5ADD83}
inline const CLSID CLSID_Connect = {0xDCCF9437, 0x21DF, 0x4207, {0xA4, 0x67, 0x8D, 0x8C, 0x1B, 0x5A, 0xDD, 0x83}};
// {5977E388-042F-4CC1-A8CE-073CBF03AE45}
inline const IID IID_ICallbackInterface = {0x5977E388, 0x042F, 0x4CC1, {0xA8, 0xCE, 0x07, 0x3C, 0xBF, 0x03, 0xAE, 0x45}};
// {EC25720A-C74B-41C7-AB8D-BCD21B5E6C7F}
inline const CLSID CLSID_TaskpaneControlX64 = {0xEC25720A, 0xC74B, 0x41C7, {0xAB, 0x8D, 0xBC, 0xD2, 0x1B, 0x5E, 0x6C, 0x7F}};
// {7737E56E-6934-4F39-A468-F2CEA9E4349F}
inline const IID IID_ITaskpaneControlX64 = {0x7737E56E, 0x6934, 0x4F39, {0xA4, 0x68, 0xF2, 0xCE, 0xA9, 0xE4, 0x34, 0x9F}};

// The ribbon callbacks and the automation methods (dispatch ids 51 to 56).
struct ICallbackInterface : IDispatch {
    virtual HRESULT OnButtonClicked(IDispatch* pRibbonControl) = 0;             // 51
    virtual HRESULT OnGetImage(BSTR strValue, IDispatch** ppdispImage) = 0;     // 52
    virtual HRESULT OnGetLabel(IDispatch* pRibbonControl, BSTR* pbsLabel) = 0;  // 53
    virtual HRESULT RibbonLoaded(IDispatch* pRibbonControl) = 0;                // 55
    virtual HRESULT UpdateStyle(BSTR bsPath, VARIANT_BOOL* bRet) = 0;           // 56
    virtual HRESULT InsertReferences(BSTR bsRefsXML, VARIANT_BOOL* pRet) = 0;   // 54
};

struct ITaskpaneControlX64 : IDispatch {};
