#pragma once
// Interface ids and IUnknown, the minimal base of the layer's reference-counted interfaces:
// AddRef, Release and QueryInterface by interface id.

#include <cstring>

#include "Platform/Base/WinTypes.h"

typedef GUID IID;
typedef const IID& REFIID;
typedef const GUID& REFGUID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }

#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif

extern const IID IID_IUnknown;
// The null GUID (an interface id "none", as a call with IID_NULL asks).
extern const GUID GUID_NULL;
#define IID_NULL GUID_NULL

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
