#pragma once
// WinINet's connection check and the system's proxy setting.
//
// InternetCheckConnectionW(url, FLAG_ICC_FORCE_CONNECTION, 0) opens a TCP connection to the
// host and port of the URL (http 80, https 443 unless the URL names a port) and closes it
// again: TRUE when the connection was made within 5 s. Without the flag, or without a URL,
// it answers FALSE with ERROR_NOT_SUPPORTED (there is no cached-server list to consult here).

#include <string>

#include "Platform/Base/WinTypes.h"

#define FLAG_ICC_FORCE_CONNECTION 0x00000001

BOOL InternetCheckConnectionW(LPCWSTR url, DWORD flags, DWORD reserved);

// InternetQueryOptionW(NULL, INTERNET_OPTION_PROXY, buffer, &size) reads the user's proxy
// setting: the values ProxyEnable (REG_DWORD) and ProxyServer (REG_SZ, "host:port") of
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings. The answer
// is an INTERNET_PROXY_INFO whose texts lie in the same buffer after it: access type
// INTERNET_OPEN_TYPE_PROXY with the server when ProxyEnable is non-zero and ProxyServer is not
// empty, else INTERNET_OPEN_TYPE_DIRECT with empty texts. A buffer too small (or none) gives
// FALSE with ERROR_INSUFFICIENT_BUFFER and *size the bytes needed; a session handle or
// another option gives FALSE with ERROR_INVALID_PARAMETER.
#define INTERNET_OPTION_PROXY 38
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

typedef void* HINTERNET;

typedef struct {
    DWORD dwAccessType;
    LPCWSTR lpszProxy;
    LPCWSTR lpszProxyBypass;
} INTERNET_PROXY_INFO;

BOOL InternetQueryOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength);

namespace vemo::http {

// The server of the user's proxy setting, as InternetQueryOptionW(INTERNET_OPTION_PROXY) gives
// it ("host:port" as stored); empty when the connection is direct.
std::wstring SystemProxyServer();

}  // namespace vemo::http
