#pragma once
// The submission service's object "ManuscriptPost.PaperSubmitObj" (local server
// build/bin/ManuscriptPost) as its clients call it: they create it out of process and ask it to
// open, bring forward, count and close the service's windows by their entry texts, and to let
// the user pick a journal's citation style.
//
// Entry texts are "ID[@HWND][#N]": the window definition ID of the service's configuration,
// the caller's window in decimal and a number the caller gets back with the messages
// "InitPaperSubmitWnd" (when the window opens; lParam the window) and "ClosePaperSubmitWnd"
// (when it ends). ShowWindow takes several entries separated by spaces. CloseWindowContainID and
// GetNumContainID take a text to match: "@OWNER" means the entries of exactly that caller
// ("@11" is not "@111" or "@4711"), any other text the entries that contain it. Every method answers
// S_OK but for an unknown window definition (DISP_E_EXCEPTION, "找不到对应窗口信息!"), a text
// longer than 64 Ki characters (E_INVALIDARG) and a null out pointer (E_POINTER).

#include "Platform/Com/Dispatch.h"

// {288774B6-F832-4058-AB10-9B27E6D0A1EE}
inline constexpr GUID LIBID_PaperSubmitLibLib = {0x288774B6, 0xF832, 0x4058, {0xAB, 0x10, 0x9B, 0x27, 0xE6, 0xD0, 0xA1, 0xEE}};
// {B99C49FE-C3C0-4BF4-A482-086C11BC518F}
inline constexpr CLSID CLSID_PaperSubmitObj = {0xB99C49FE, 0xC3C0, 0x4BF4, {0xA4, 0x82, 0x08, 0x6C, 0x11, 0xBC, 0x51, 0x8F}};
// {3BDC24B2-7D48-4B58-A9A5-4EDE720CE0C6}
inline constexpr IID IID_IPaperSubmitObj = {0x3BDC24B2, 0x7D48, 0x4B58, {0xA9, 0xA5, 0x4E, 0xDE, 0x72, 0x0C, 0xE0, 0xC6}};
// {4AAA7030-6A14-464F-94F0-A5BBFD3A7A02}
inline constexpr IID DIID__IPaperSubmitObjEvents = {0x4AAA7030, 0x6A14, 0x464F, {0x94, 0xF0, 0xA5, 0xBB, 0xFD, 0x3A, 0x7A, 0x02}};

inline constexpr wchar_t kPaperSubmitObjProgId[] = L"ManuscriptPost.PaperSubmitObj";

struct IPaperSubmitObj : IDispatch {
    virtual HRESULT SetLocalCfgPath(BSTR bstrCfg) = 0;                                             // 1
    virtual HRESULT CheckUpdate(BSTR bstrIP, BSTR bstrPort) = 0;                                   // 2
    virtual HRESULT ShowWindow(BSTR bstrWndID, VARIANT_BOOL bShowModal, VARIANT_BOOL* pbExist) = 0;  // 3
    virtual HRESULT SelectNewStyle(BSTR bstrWndID, VARIANT_BOOL bShowModal, BSTR* bstrRet) = 0;      // 4
    virtual HRESULT GetDefaultStylePath(BSTR* bstrPath) = 0;                                       // 5
    virtual HRESULT CloseWindow(BSTR bstrID) = 0;                                                  // 6
    virtual HRESULT IsWindowExist(BSTR bstrID, VARIANT_BOOL* pbExist) = 0;                         // 7
    virtual HRESULT CloseWindowContainID(BSTR bstrID, BSTR bstrIDExclude) = 0;                     // 8
    virtual HRESULT GetNumContainID(BSTR bstrID, LONG* pNuml) = 0;                                 // 9
};
