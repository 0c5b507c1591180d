#pragma once
// What an object says of its class: IProvideClassInfo (its coclass's type information) and
// IProvideClassInfo2 (GetGUID: its default event interface), as controls answer their hosts.

#include "Platform/Com/Dispatch.h"

#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1

extern const IID IID_IProvideClassInfo;
extern const IID IID_IProvideClassInfo2;

struct IProvideClassInfo : IUnknown {
    virtual HRESULT GetClassInfo(ITypeInfo** ppTI) = 0;
};
struct IProvideClassInfo2 : IProvideClassInfo {
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;
};
