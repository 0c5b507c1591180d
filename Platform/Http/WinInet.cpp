/*
 * Probes whether a host accepts connections, with a short-lived curl handle, and reads the user's
 * proxy setting from the registry. The proxy query packs a struct and its two texts into one
 * buffer of the caller, and SystemProxyServer calls it twice, first for the size and then for the
 * data. The functions keep no state between calls; the BOOL ones leave the reason of a failure in
 * SetLastError.
 */
#include "Platform/Http/WinInet.h"

#include <curl/curl.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Http/HttpErrors.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"

BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD) {
    if (!url || !*url || !(flags & FLAG_ICC_FORCE_CONNECTION)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::string address = vemo::text::WideToUtf8(url);
    CURL* curl = curl_easy_init();
    if (!curl) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    // The transfer ends once the connection stands; no HTTP request is sent.
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An empty string turns proxies off, also one named by the environment variables libcurl
    // reads, so the probe goes straight to the host.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
        return FALSE;
    }
    return TRUE;
}

namespace {

std::wstring ProxyServerSetting() {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    DWORD enabled = 0, size = sizeof(enabled);
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"ProxyEnable", RRF_RT_REG_DWORD, nullptr, &enabled, &size) !=
            ERROR_SUCCESS ||
        enabled == 0)
        return L"";
    // The first read passes no buffer and only learns the size in bytes, terminator included.
    size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"ProxyServer", RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return L"";
    std::wstring server(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"ProxyServer", RRF_RT_REG_SZ, nullptr, server.data(), &size) !=
        ERROR_SUCCESS)
        return L"";
    // The size counted the terminator; cutting at the first null keeps it out of the string's
    // length.
    server.resize(wcsnlen(server.c_str(), server.size()));
    return server;
}

}  // namespace

BOOL InternetQueryOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength) {
    if (hInternet || dwOption != INTERNET_OPTION_PROXY || !lpdwBufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring server = ProxyServerSetting();
    // Two characters more than the server: its terminator and the empty bypass text. For "p:80"
    // that is 4 + 2 = 6 wide characters after the struct.
    const DWORD needed = static_cast<DWORD>(sizeof(INTERNET_PROXY_INFO) + (server.size() + 2) * sizeof(wchar_t));
    if (!lpBuffer || *lpdwBufferLength < needed) {
        *lpdwBufferLength = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* info = static_cast<INTERNET_PROXY_INFO*>(lpBuffer);
    auto* texts = reinterpret_cast<wchar_t*>(static_cast<char*>(lpBuffer) + sizeof(INTERNET_PROXY_INFO));
    std::memcpy(texts, server.c_str(), (server.size() + 1) * sizeof(wchar_t));
    texts[server.size() + 1] = L'\0';
    info->dwAccessType = server.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY;
    info->lpszProxy = texts;
    info->lpszProxyBypass = texts + server.size() + 1;
    *lpdwBufferLength = needed;
    return TRUE;
}

std::wstring vemo::http::SystemProxyServer() {
    DWORD size = 0;
    InternetQueryOptionW(nullptr, INTERNET_OPTION_PROXY, nullptr, &size);
    if (size < sizeof(INTERNET_PROXY_INFO)) return {};
    std::vector<unsigned char> buffer(size);
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PROXY, buffer.data(), &size)) return {};
    const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer.data());
    if (info->dwAccessType != INTERNET_OPEN_TYPE_PROXY || !info->lpszProxy) return {};
    // The text lies in the local buffer, so it is copied into the returned string before the
    // buffer goes.
    return info->lpszProxy;
}
