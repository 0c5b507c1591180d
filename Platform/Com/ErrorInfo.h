#pragma once
// Error objects: the description of a failure that a server sets on its thread before it
// returns a failing HRESULT, and that the caller takes (once) from its thread.
//
// CreateErrorInfo makes an empty object to fill through ICreateErrorInfo; SetErrorInfo puts
// an object on the calling thread (replacing the one there; null clears it); GetErrorInfo
// takes it off (S_FALSE and null when there is none), so a second GetErrorInfo finds nothing.
// ISupportErrorInfo tells a caller whether an interface of an object sets error objects.

#include "Platform/Com/Bstr.h"
#include "Platform/Com/Unknown.h"

extern const IID IID_IErrorInfo;
extern const IID IID_ICreateErrorInfo;
extern const IID IID_ISupportErrorInfo;

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* pGUID) = 0;
    virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID rguid) = 0;
    virtual HRESULT SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;
};

struct ISupportErrorInfo : IUnknown {
    // S_OK when the interface riid of this object sets error objects, S_FALSE otherwise.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

// S_OK with a new object (one reference), E_POINTER without a target.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// dwReserved must be 0. The thread keeps a reference to the object.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// S_OK with the thread's object (its reference passes to the caller) or S_FALSE with null.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);

namespace vemo::platform::com {

// An error object made and set on the thread in one step (what AtlReportError and the type
// information's Invoke use): S_OK, or the failure of making it.
HRESULT SetThreadError(const wchar_t* description, const wchar_t* source, REFGUID iid);

}  // namespace vemo::platform::com
