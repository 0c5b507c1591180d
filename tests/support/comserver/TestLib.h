#pragma once
// The interfaces of the test server library comserver-testlib, as its clients (the tests and
// the benchmark) call them directly.

#include "Platform/Com/Dispatch.h"

// {6B1F0C2E-3D4A-4E5B-9C6D-7E8F90A1B2C3}
inline const GUID LIBID_VemoComServerTestLib = {0x6B1F0C2E, 0x3D4A, 0x4E5B, {0x9C, 0x6D, 0x7E, 0x8F, 0x90, 0xA1, 0xB2, 0xC3}};
// {7C2A1D3F-4E5B-4F6C-8D7E-9FA0B1C2D3E4}
inline const CLSID CLSID_TestCalc = {0x7C2A1D3F, 0x4E5B, 0x4F6C, {0x8D, 0x7E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4}};
// {8D3B2E4A-5F6C-4A7D-9E8F-A0B1C2D3E4F5}
inline const IID IID_ICalc = {0x8D3B2E4A, 0x5F6C, 0x4A7D, {0x9E, 0x8F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}};
// {9E4C3F5B-6A7D-4B8E-8F9A-B1C2D3E4F5A6}
inline const IID DIID__ICalcEvents = {0x9E4C3F5B, 0x6A7D, 0x4B8E, {0x8F, 0x9A, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6}};
// {A05D4A6C-7B8E-4C9F-9A0B-C2D3E4F5A6B7}
inline const CLSID CLSID_TestPane = {0xA05D4A6C, 0x7B8E, 0x4C9F, {0x9A, 0x0B, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7}};
// {B16E5B7D-8C9F-4DA0-8B1C-D3E4F5A6B7C8}
inline const IID IID_ITestPane = {0xB16E5B7D, 0x8C9F, 0x4DA0, {0x8B, 0x1C, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7, 0xC8}};

struct ICalc : IDispatch {
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
    virtual HRESULT Concat(BSTR a, BSTR b, BSTR* joined) = 0;
    virtual HRESULT IsPositive(LONG n, VARIANT_BOOL* positive) = 0;
    // Fails with E_FAIL and an error object whose description is `why`.
    virtual HRESULT Fail(BSTR why) = 0;
    // n becomes n * 2, text gets "!" appended.
    virtual HRESULT Swap(LONG* n, BSTR* text) = 0;
    // Fires Ringing(n, &cancel) to every sink: whether one cancelled.
    virtual HRESULT Ring(LONG n, VARIANT_BOOL* cancelled) = 0;
    virtual HRESULT Identity(IDispatch* object, IDispatch** same) = 0;
    // The text's length, negated when flag is VARIANT_FALSE.
    virtual HRESULT Last(BSTR text, VARIANT_BOOL flag, LONG* length) = 0;
};

struct ITestPane : IDispatch {};

// The text the test pane draws centred in its window.
inline constexpr const wchar_t* kTestPaneText = L"ComServerPane";
