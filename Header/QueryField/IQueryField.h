#pragma once
// The search box control QueryField as its hosts call it: class QueryField (ProgID
// "QueryField.QueryField"), hosted windowless in an "AtlAxWin140" window or by a host's own
// windowless site, with its dual interface IQueryField and its events _ISearchEditEvents
// (OnEnChange(text) with the edit box's whole text after every change, OnClear() after the
// clear button emptied it).

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Storage.h"

// {4913C4AE-955C-4318-B1E6-C5571FC3C1ED}
inline const GUID LIBID_QueryFieldLib = {0x4913C4AE, 0x955C, 0x4318, {0xB1, 0xE6, 0xC5, 0x57, 0x1F, 0xC3, 0xC1, 0xED}};
// {70883968-8AF2-4483-9FDD-FEF820179722}
inline const CLSID CLSID_QueryField = {0x70883968, 0x8AF2, 0x4483, {0x9F, 0xDD, 0xFE, 0xF8, 0x20, 0x17, 0x97, 0x22}};
// {B2121641-5099-48B3-BAE6-A7FD3DCCA96F}
inline const IID IID_IQueryField = {0xB2121641, 0x5099, 0x48B3, {0xBA, 0xE6, 0xA7, 0xFD, 0x3D, 0xCC, 0xA9, 0x6F}};
// {1460D334-AE6C-4AA4-B6E6-3CFCC2DD2E3A}
inline const IID DIID__ISearchEditEvents = {0x1460D334, 0xAE6C, 0x4AA4, {0xB6, 0xE6, 0x3C, 0xFC, 0xC2, 0xDD, 0x2E, 0x3A}};

// Persistence (IPersistStreamInit, and IPersistStorage in a storage's stream "Contents"): the
// box writes a version word (0x0E00), then "_cx" and "_cy" (its extent in HIMETRIC, 4-byte
// unsigned, 5080 each at first), then "Enabled" and "Prompt" as variants (a VARTYPE word, then
// VT_BOOL's 2 bytes, or VT_BSTR's byte count with the terminating NUL, 0 for none, and the
// UTF-16 text with that NUL).

inline constexpr DISPID DISPID_QUERYFIELD_ONENCHANGE = 1;
inline constexpr DISPID DISPID_QUERYFIELD_ONCLEAR = 2;

// Calls made before the control is active in place act on the stored state alone (Prompt,
// Enabled, SetStyle) or do nothing (EditText, SetFocus, SetLimitText; GetWnd gives 0).
struct IQueryField : IDispatch {
    virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pbool) = 0;
    // S_FALSE for a null pointer.
    virtual HRESULT get_Prompt(BSTR* prompt) = 0;
    virtual HRESULT put_Prompt(BSTR prompt) = 0;
    // The edit box's whole text; S_FALSE for a null pointer.
    virtual HRESULT get_EditText(BSTR* text) = 0;
    // A non-empty text opens the edit box first; an empty one closes it again.
    virtual HRESULT put_EditText(BSTR text) = 0;
    virtual HRESULT SetFocus() = 0;
    // Whether the search glass shows while the edit box is hidden (no redraw).
    virtual HRESULT SetStyle(VARIANT_BOOL bShowSearchImg) = 0;
    virtual HRESULT GetWnd(ULONG* hWnd) = 0;
    virtual HRESULT SetLimitText(ULONG nChar) = 0;
};
