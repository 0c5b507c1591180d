#pragma once
// The browser clipper as browsers call it: class GatherNoteX64 of the module WebClipX64
// (ProgID "WebClipX64.GatherNoteX64"), and its build with the identities of the other
// browser, GatherNote of WebClip ("WebClip.GatherNote"); each with its dual interface whose
// two methods take the page's document object:
//   dispid 1 CreateNoteFromIE: the page's selection becomes a note (copied to the clipboard by
//            the browser's copy command, then handed over);
//   dispid 2 SaveWebPageFromIE: the whole page is handed over to be saved.
// The hand-over is the Param text (<Param><Title/><Type/><Url/></Param>) sent to the main
// program's notify port, or, without a main program window, the command line of JotPad
// started from the module's own folder.

#include "Platform/Com/Dispatch.h"

// WebClipX64
// {96239B63-9B47-47FE-9AA6-1CB40EE49CE9}
inline const GUID LIBID_WebClipX64Lib = {0x96239B63, 0x9B47, 0x47FE, {0x9A, 0xA6, 0x1C, 0xB4, 0x0E, 0xE4, 0x9C, 0xE9}};
// {4B2BF075-CB27-4243-98F2-26EC622AE73C}
inline const CLSID CLSID_GatherNoteX64 = {0x4B2BF075, 0xCB27, 0x4243, {0x98, 0xF2, 0x26, 0xEC, 0x62, 0x2A, 0xE7, 0x3C}};
// {4181C8D1-C79A-47D1-9B5C-CE35E4996B96}
inline const IID IID_IGatherNoteX64 = {0x4181C8D1, 0xC79A, 0x47D1, {0x9B, 0x5C, 0xCE, 0x35, 0xE4, 0x99, 0x6B, 0x96}};

// WebClip
// {2FDAA111-9442-4826-9A27-BDF63A12FB18}
inline const GUID LIBID_WebClipLib = {0x2FDAA111, 0x9442, 0x4826, {0x9A, 0x27, 0xBD, 0xF6, 0x3A, 0x12, 0xFB, 0x18}};
// {B17C95EC-463D-4D2B-A70E-4B0885B686E0}
inline const CLSID CLSID_GatherNote = {0xB17C95EC, 0x463D, 0x4D2B, {0xA7, 0x0E, 0x4B, 0x08, 0x85, 0xB6, 0x86, 0xE0}};
// {BD6B4F5C-1EA3-4400-88B8-136D87BC8297}
inline const IID IID_IGatherNote = {0xBD6B4F5C, 0x1EA3, 0x4400, {0x88, 0xB8, 0x13, 0x6D, 0x87, 0xBC, 0x82, 0x97}};

inline constexpr DISPID DISPID_CREATENOTEFROMIE = 1;
inline constexpr DISPID DISPID_SAVEWEBPAGEFROMIE = 2;

// Both builds' interfaces have this shape. S_FALSE for a null document, one without
// IHTMLDocument2, or a title or URL that cannot be read; S_OK otherwise (a failed send or
// start is only logged).
struct IGatherNoteX64 : IDispatch {
    virtual HRESULT CreateNoteFromIE(IDispatch* pDocument) = 0;
    virtual HRESULT SaveWebPageFromIE(IDispatch* pDocument) = 0;
};
struct IGatherNote : IDispatch {
    virtual HRESULT CreateNoteFromIE(IDispatch* pDocument) = 0;
    virtual HRESULT SaveWebPageFromIE(IDispatch* pDocument) = 0;
};
