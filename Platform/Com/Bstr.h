#pragma once
// BSTR: a length-prefixed, NUL-terminated wide string owned by whoever receives it.
//
// The length (in WCHAR units) is stored just before the characters, so a BSTR is also a
// plain terminated string. A NULL BSTR is the empty string: SysStringLen(NULL) is 0 and
// SysFreeString(NULL) does nothing. The characters may include NULs (SysAllocStringLen).

#include "Platform/Base/WinTypes.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* LPOLESTR;

// A copy of the terminated string (NULL for NULL or when memory runs out).
BSTR SysAllocString(LPCOLESTR psz);
// len characters copied from pch (when pch is not NULL; else left zero), then a NUL.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
