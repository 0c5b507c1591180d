#pragma once
// The style editor object "ShapeCraft.StyleEditObj" (in-process server libShapeCraft.so) as its
// hosts call it: they make it by class id or ProgID, call ShowEditDlg or ShowEditDlgEx on their
// user-interface thread (the call runs the editor modally) and may connect a sink to
// _IStyleEditObjEvents to accept or refuse the name of a style saved as a new file.
//
// Both methods answer S_OK with a new BSTR in *pbstrRet ("path|name" of the last save under a
// new name during the call, else the empty text) or DISP_E_EXCEPTION with an error object whose
// description is "文件不存在" or "不是正确的样式文件!"; *pbstrRet is then left alone.

#include "Platform/Com/Dispatch.h"

// {743333CE-AF10-46AF-9DF5-1E9CE1804DCF}
inline constexpr GUID LIBID_ShapeCraftLib = {0x743333CE, 0xAF10, 0x46AF, {0x9D, 0xF5, 0x1E, 0x9C, 0xE1, 0x80, 0x4D, 0xCF}};
// {C2FB4DA1-3F44-45EB-B44E-1F7CCA6983AC}
inline constexpr CLSID CLSID_StyleEditObj = {0xC2FB4DA1, 0x3F44, 0x45EB, {0xB4, 0x4E, 0x1F, 0x7C, 0xCA, 0x69, 0x83, 0xAC}};
// {B506DFA6-6AD3-404F-A7B7-4B27FB8537DD}
inline constexpr IID IID_IStyleEditObj = {0xB506DFA6, 0x6AD3, 0x404F, {0xA7, 0xB7, 0x4B, 0x27, 0xFB, 0x85, 0x37, 0xDD}};
// {1E80C3C4-13AC-46FB-8434-3D648B79A5B7}
inline constexpr IID DIID__IStyleEditObjEvents = {0x1E80C3C4, 0x13AC, 0x46FB, {0x84, 0x34, 0x3D, 0x64, 0x8B, 0x79, 0xA5, 0xB7}};

inline constexpr wchar_t kStyleEditObjProgId[] = L"ShapeCraft.StyleEditObj";
// IsNewFileNameValid(BSTR bstrNewName, VARIANT_BOOL* vRet): a sink sets *vRet to VARIANT_FALSE
// to refuse the name; it finds VARIANT_TRUE or what the sink before it left.
inline constexpr DISPID DISPID_IsNewFileNameValid = 1;

struct IStyleEditObj : IDispatch {
    // DISPID 1; the result comes first (it is not a return-value parameter).
    virtual HRESULT ShowEditDlg(BSTR* pbstrRet, BSTR bstrPath, LONG lShowParam) = 0;
    // DISPID 2; lParentHwnd the owner window of the editor.
    virtual HRESULT ShowEditDlgEx(BSTR* pbstrRet, BSTR bstrPath, LONG lParentHwnd, LONG lShowParam) = 0;
};
