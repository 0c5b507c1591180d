#pragma once
// URL monikers: blocking download of an address into a file.

#include "Platform/Base/WinTypes.h"
#include "Platform/Http/HttpErrors.h"

typedef void* LPUNKNOWN;
typedef void* LPBINDSTATUSCALLBACK;

// Downloads szURL (http or https, redirects followed) into szFileName. S_OK when the server
// answered with a success status and the file was written; else an Internet error HRESULT,
// INET_E_DOWNLOAD_FAILURE for an error status, or E_FAIL when the file cannot be written. The
// file appears whole or not at all (an existing file is replaced only on success). The caller
// object and the callback are accepted and not used.
HRESULT URLDownloadToFileW(LPUNKNOWN pCaller, LPCWSTR szURL, LPCWSTR szFileName, DWORD dwReserved,
                           LPBINDSTATUSCALLBACK lpfnCB);
