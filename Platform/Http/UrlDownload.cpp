#include "Platform/Http/UrlMon.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "Platform/Http/Transfer.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

HRESULT URLDownloadToFileW(LPUNKNOWN, LPCWSTR szURL, LPCWSTR szFileName, DWORD, LPBINDSTATUSCALLBACK) {
    if (!szURL || !*szURL || !szFileName || !*szFileName) return E_INVALIDARG;
    vemo::http::Request req;
    req.url = vemo::text::WideToUtf8(szURL);
    vemo::http::Response resp;
    HRESULT hr = vemo::http::Perform(req, resp);
    if (FAILED(hr)) return hr;
    if (resp.status < 200 || resp.status >= 300) return INET_E_DOWNLOAD_FAILURE;

    std::string path = vemo::platform::NativePath(szFileName);
    std::string part = path + ".part";
    {
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        if (!f) return E_FAIL;
        f.write(resp.body.data(), static_cast<std::streamsize>(resp.body.size()));
        f.close();
        if (f.fail()) {
            std::remove(part.c_str());
            return E_FAIL;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return E_FAIL;
    }
    return S_OK;
}
