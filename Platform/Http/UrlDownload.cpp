/*
 * Fetches the address wholly into memory through Perform and writes the file only after a 2xx
 * status, so a failed download leaves an existing target as it was.
 */
#include "Platform/Http/UrlMon.h"

#include <string>

#include "Platform/Http/Transfer.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/Unicode.h"

HRESULT URLDownloadToFileW(LPUNKNOWN, LPCWSTR szURL, LPCWSTR szFileName, DWORD, LPBINDSTATUSCALLBACK) {
    if (!szURL || !*szURL || !szFileName || !*szFileName) return E_INVALIDARG;
    vemo::http::Request req;
    req.url = vemo::text::WideToUtf8(szURL);
    vemo::http::Response resp;
    HRESULT hr = vemo::http::Perform(req, resp);
    if (FAILED(hr)) return hr;
    if (resp.status < 200 || resp.status >= 300) return INET_E_DOWNLOAD_FAILURE;

    // A true result means the replacement failed, so it maps to E_FAIL.
    return vemo::platform::ReplaceFileAtomically(vemo::platform::NativePath(szFileName), resp.body) ? E_FAIL : S_OK;
}
